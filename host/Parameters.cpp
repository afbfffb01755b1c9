#include "host/Parameters.h"

#include <cstring>

#include "core/RenderContext.h"
#include "effect/ParameterTable.h"

namespace {

// Stable identifiers saved in projects. They do not follow the index order
// (the weights came first); never renumber them.
enum ParameterId : A_long {
    kIdWeightRed = 1,
    kIdWeightGreen = 2,
    kIdWeightBlue = 3,
    kIdTransformStart = 4,
    kIdAnchor = 5,
    kIdDistance = 6,
    kIdDirection = 7,
    kIdScale = 8,
    kIdRotation = 9,
    kIdTransformEnd = 10,
    kIdHueShift = 11,
    kIdBlendMethod = 12,
    kIdTiling = 13,
    kIdWeightStart = 14,
    kIdWeightEnd = 15,
};

// Popup entries; the host keeps the pointer, so they live as long as the module.
constexpr const char kBlendMethodChoices[] = "Add|Negative Add";
constexpr const char kTilingChoices[] = "Off|Repeat|Mirror|Slide";

// Whole units in signed 16.16 fixed point, formed without a signed overflow.
PF_Fixed ToFixed(A_long whole)
{
    return static_cast<PF_Fixed>(static_cast<A_u_long>(whole) << 16);
}

// A record of all zero bytes carrying the type, the identifier and the name
// (cut to the 31 characters the host's buffer holds).
PF_ParamDef ClearedRecord(PF_ParamType type, A_long id, const char* name)
{
    PF_ParamDef def;
    std::memset(&def, 0, sizeof def);
    def.param_type = type;
    def.uu.id = id;
    if (name != nullptr) {
        std::strncpy(def.name, name, sizeof def.name - 1);
    }
    return def;
}

// Appends the record after the parameters added so far (index -1).
PF_Err Add(PF_InData* in_data, PF_ParamDef& def)
{
    return in_data->inter.add_param(in_data->effect_ref, -1, &def);
}

PF_Err AddGroupStart(PF_InData* in_data, const char* name, A_long id)
{
    PF_ParamDef def = ClearedRecord(PF_Param_GROUP_START, id, name);
    return Add(in_data, def);
}

// Group ends carry no name.
PF_Err AddGroupEnd(PF_InData* in_data, A_long id)
{
    PF_ParamDef def = ClearedRecord(PF_Param_GROUP_END, id, nullptr);
    return Add(in_data, def);
}

// A point the host reads as percentages of the layer size, free to leave the layer.
PF_Err AddPointParameter(PF_InData* in_data, const char* name, A_long defaultPercent, A_long id)
{
    PF_ParamDef def = ClearedRecord(PF_Param_POINT, id, name);
    def.u.td.x_dephault = ToFixed(defaultPercent);
    def.u.td.y_dephault = ToFixed(defaultPercent);
    def.u.td.x_value = def.u.td.x_dephault;
    def.u.td.y_value = def.u.td.y_dephault;
    return Add(in_data, def);
}

// A slider as the shared table describes it: ranges, default, decimals, and
// whether the host shows it as a percentage.
PF_Err AddFloatSliderParameter(PF_InData* in_data, const velbrin::SliderSpec& spec, A_long id)
{
    PF_ParamDef def = ClearedRecord(PF_Param_FLOAT_SLIDER, id, spec.label);
    def.u.fs_d.valid_min = static_cast<PF_FpShort>(spec.validMin);
    def.u.fs_d.valid_max = static_cast<PF_FpShort>(spec.validMax);
    def.u.fs_d.slider_min = static_cast<PF_FpShort>(spec.sliderMin);
    def.u.fs_d.slider_max = static_cast<PF_FpShort>(spec.sliderMax);
    def.u.fs_d.dephault = static_cast<PF_FpShort>(spec.defaultValue);
    def.u.fs_d.value = def.u.fs_d.dephault;
    def.u.fs_d.precision = static_cast<A_short>(spec.decimals);
    def.u.fs_d.display_flags = spec.percent ? PF_ValueDisplayFlag_PERCENT : 0;
    return Add(in_data, def);
}

// `choices` lists the entries separated by "|"; values are 1-based.
PF_Err AddPopupParameter(PF_InData* in_data, const char* name, A_short numChoices, A_short dephault,
                         const char* choices, A_long id)
{
    PF_ParamDef def = ClearedRecord(PF_Param_POPUP, id, name);
    def.u.pd.num_choices = numChoices;
    def.u.pd.dephault = dephault;
    def.u.pd.value = dephault;
    def.u.pd.u.namesptr = choices;
    return Add(in_data, def);
}

}  // namespace

PF_Err AddAngleParameter(PF_InData* in_data, const char* name, A_long defaultDegrees, A_long id)
{
    PF_ParamDef def = ClearedRecord(PF_Param_ANGLE, id, name);
    def.flags = PF_ParamFlag_START_COLLAPSED;
    def.u.ad.dephault = ToFixed(defaultDegrees);
    def.u.ad.value = def.u.ad.dephault;
    return Add(in_data, def);
}

namespace {

PF_Err AddAngleParameter(PF_InData* in_data, const velbrin::AngleSpec& spec, A_long id)
{
    return AddAngleParameter(in_data, spec.label, static_cast<A_long>(spec.defaultDegrees), id);
}

}  // namespace

PF_Err SetupParameters(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* /*params*/[], PF_LayerDef* /*output*/)
{
    // Group records only shape the user interface, so a host that refuses one
    // still gets every value parameter; the first group failure stops the
    // later group adds and is reported once the value parameters are in.
    using namespace velbrin;
    PF_Err groupResult = AddGroupStart(in_data, kTransformGroupLabel, kIdTransformStart);

    constexpr A_long kAnchorPercent = static_cast<A_long>(kAnchorDefaultFraction * 100.0);
    if (PF_Err err = AddPointParameter(in_data, kAnchorLabel, kAnchorPercent, kIdAnchor)) return err;
    if (PF_Err err = AddFloatSliderParameter(in_data, kDistanceSpec, kIdDistance)) return err;
    if (PF_Err err = AddAngleParameter(in_data, kDirectionSpec, kIdDirection)) return err;
    if (PF_Err err = AddFloatSliderParameter(in_data, kScaleSpec, kIdScale)) return err;
    if (PF_Err err = AddAngleParameter(in_data, kRotationSpec, kIdRotation)) return err;
    if (groupResult == PF_Err_NONE) groupResult = AddGroupEnd(in_data, kIdTransformEnd);

    if (groupResult == PF_Err_NONE) groupResult = AddGroupStart(in_data, kWeightGroupLabel, kIdWeightStart);
    if (PF_Err err = AddFloatSliderParameter(in_data, kWeightRedSpec, kIdWeightRed)) return err;
    if (PF_Err err = AddFloatSliderParameter(in_data, kWeightGreenSpec, kIdWeightGreen)) return err;
    if (PF_Err err = AddFloatSliderParameter(in_data, kWeightBlueSpec, kIdWeightBlue)) return err;
    if (groupResult == PF_Err_NONE) groupResult = AddGroupEnd(in_data, kIdWeightEnd);

    if (PF_Err err = AddAngleParameter(in_data, kHueShiftSpec, kIdHueShift)) return err;
    if (PF_Err err = AddPopupParameter(in_data, kBlendMethodLabel, static_cast<A_short>(kBlendMethodEntries.size()),
                                       kBlendMethodDefault,
                                       kBlendMethodChoices, kIdBlendMethod))
        return err;
    if (PF_Err err = AddPopupParameter(in_data, kTilingLabel, static_cast<A_short>(kTilingEntries.size()), kTilingDefault,
                                       kTilingChoices, kIdTiling))
        return err;

    out_data->num_params = kParamCount;
    return groupResult;
}
