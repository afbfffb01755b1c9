/*
 * Hands each raw value to the setter for its slot's kind without converting it, so the caller must
 * supply host encodings. The setters chain on the same Parameters, which is also what comes back,
 * for further calls.
 */
#include "testhost/EffectParameters.h"

#include "host/Parameters.h"

namespace testhost {

Parameters& SetEffectParameters(Parameters& slots, const velbrin::RawParameters& raw) {
    return slots.SetPoint(kParamAnchor, raw.anchorX, raw.anchorY)
        .SetFloat(kParamDistance, raw.distance)
        .SetAngle(kParamDirection, raw.direction)
        .SetFloat(kParamScale, raw.scale)
        .SetAngle(kParamRotation, raw.rotation)
        .SetFloat(kParamWeightRed, raw.weightRed)
        .SetFloat(kParamWeightGreen, raw.weightGreen)
        .SetFloat(kParamWeightBlue, raw.weightBlue)
        .SetAngle(kParamHueShift, raw.hueShift)
        .SetPopup(kParamBlendMethod, raw.blendMethod)
        .SetPopup(kParamTiling, raw.tiling);
}

}  // namespace testhost
