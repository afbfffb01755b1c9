/*
 * Copies the user's settings out of the host's parameter records by index, so the result stays
 * usable after SmartRender checks those records back in.
 */
#include "host/ParameterValues.h"

#include "host/Parameters.h"

velbrin::RawParameters ReadRawParameters(PF_ParamDef* const params[])
{
    velbrin::RawParameters raw{};
    raw.anchorX = params[kParamAnchor]->u.td.x_value;
    raw.anchorY = params[kParamAnchor]->u.td.y_value;
    raw.distance = params[kParamDistance]->u.fs_d.value;
    // Angles are signed 16.16 fixed-point degrees: 90 degrees arrives as 5898240.
    raw.direction = params[kParamDirection]->u.ad.value;
    raw.scale = params[kParamScale]->u.fs_d.value;
    raw.rotation = params[kParamRotation]->u.ad.value;
    raw.weightRed = params[kParamWeightRed]->u.fs_d.value;
    raw.weightGreen = params[kParamWeightGreen]->u.fs_d.value;
    raw.weightBlue = params[kParamWeightBlue]->u.fs_d.value;
    raw.hueShift = params[kParamHueShift]->u.ad.value;
    // Popup values are 1-based: "Add" arrives as 1, not 0.
    raw.blendMethod = params[kParamBlendMethod]->u.pd.value;
    raw.tiling = params[kParamTiling]->u.pd.value;
    return raw;
}
