/*
 * Tells an OpenFX host what the effect is and which clips and parameters it has. Describe sets the
 * properties that hold in every context; DescribeInContext then defines the clips and parameters,
 * the same ones for each context because it ignores its arguments. Each parameter passes through
 * DefineParam, which creates it and sets the shared properties, and a helper for its kind adds
 * range, default and display. Labels, ranges and defaults come from shared constants, and nothing
 * is kept here between calls.
 */
#include "ofx/Describe.h"

#include <array>
#include <string>
#include <string_view>

#include "effect/ParameterTable.h"
#include "ofx/HostSuites.h"
#include "ofx/Identity.h"
#include "ofx/Properties.h"
#include "ofx/Status.h"

namespace velbrin::ofx {
namespace {

// The 16.16 range the other host's angles and points hold.
constexpr double kFixedMin = -32768.0;
// The largest 32-bit integer over 65536, so just under 32768; the range is one step short of
// symmetric.
constexpr double kFixedMax = 2147483647.0 / 65536.0;

// What each value control does and in what unit, as the host's tooltip.
const char* HintOf(const char* name)
{
    // Keyed by parameter name. The size must equal the number of rows: a larger one would leave
    // null names at the end, and building a string_view from null is undefined.
    static constexpr std::array<std::array<const char*, 2>, 11> kHints{{
        {kParamAnchor, "The point the copies scale and turn about, and that Distance moves from (canonical pixels)."},
        {kParamDistance, "How far each copy moves along Direction at 100 % weight (pixels at full size)."},
        {kParamDirection, "The direction the copies move in (degrees; 0 is up, 90 to the right)."},
        {kParamScale, "The size of each copy at 100 % weight, about the Anchor (percent)."},
        {kParamRotation, "How far each copy turns about the Anchor at 100 % weight, clockwise (degrees)."},
        {kParamWeightRed, "How much of Distance, Scale and Rotation the red copy takes; negative goes the other way "
                          "(percent)."},
        {kParamWeightGreen, "How much of Distance, Scale and Rotation the green copy takes; negative goes the other "
                            "way (percent)."},
        {kParamWeightBlue, "How much of Distance, Scale and Rotation the blue copy takes; negative goes the other way "
                           "(percent)."},
        {kParamHueShift, "Turns the colour each copy shows around the hue circle (degrees)."},
        {kParamBlendMethod, "Add sums the copies' colours; Negative Add sums their inverted colours."},
        {kParamTiling, "What the copies show beyond the Source's edges: nothing, the Source repeated, mirrored, or "
                       "its edge pixels slid out."},
    }};
    for (const auto& [param, hint] : kHints) {
        // Compares the text, not the pointers, so a name matches wherever its characters are
        // stored.
        if (std::string_view(param) == name) return hint;
    }
    // The two groups have no row and end up here; DefineParam then sets no hint.
    return nullptr;
}

// Defines one parameter and returns its property set, so that the caller can add what its type
// needs. The identifier doubles as the script name. A null parent leaves the parameter at the top
// level, outside both groups.
OfxPropertySetHandle DefineParam(OfxParamSetHandle set, const char* type, const char* name, const char* label,
                                 const char* parent)
{
    OfxPropertySetHandle props = nullptr;
    // props stays null until paramDefine fills it, so the status is checked before any property is
    // set.
    Check(Suites().parameter->paramDefine(set, type, name, &props));
    SetString(props, kOfxPropLabel, label);
    SetString(props, kOfxParamPropScriptName, name);
    if (parent != nullptr) SetString(props, kOfxParamPropParent, parent);
    if (const char* hint = HintOf(name)) SetString(props, kOfxParamPropHint, hint);
    return props;
}

// The valid limits bound what the parameter may hold, while the display limits only set the ends
// of the slider. A typed value can therefore lie beyond the slider and still be accepted.
void DefineSlider(OfxParamSetHandle set, const char* name, const SliderSpec& spec, const char* parent)
{
    OfxPropertySetHandle props = DefineParam(set, kOfxParamTypeDouble, name, spec.label, parent);
    SetString(props, kOfxParamPropDoubleType, kOfxParamDoubleTypePlain);
    SetDouble(props, kOfxParamPropDefault, spec.defaultValue);
    SetDouble(props, kOfxParamPropMin, spec.validMin);
    SetDouble(props, kOfxParamPropMax, spec.validMax);
    SetDouble(props, kOfxParamPropDisplayMin, spec.sliderMin);
    SetDouble(props, kOfxParamPropDisplayMax, spec.sliderMax);
    SetInt(props, kOfxParamPropDigits, spec.decimals);
}

// The control shows one turn either way, but the parameter holds the whole fixed-point range: 720
// degrees, two full turns, is off the control and still valid.
void DefineAngle(OfxParamSetHandle set, const char* name, const AngleSpec& spec, const char* parent)
{
    OfxPropertySetHandle props = DefineParam(set, kOfxParamTypeDouble, name, spec.label, parent);
    SetString(props, kOfxParamPropDoubleType, kOfxParamDoubleTypeAngle);
    SetDouble(props, kOfxParamPropDefault, spec.defaultDegrees);
    SetDouble(props, kOfxParamPropMin, kFixedMin);
    SetDouble(props, kOfxParamPropMax, kFixedMax);
    SetDouble(props, kOfxParamPropDisplayMin, -360.0);
    SetDouble(props, kOfxParamPropDisplayMax, 360.0);
    SetInt(props, kOfxParamPropDigits, 1);
}

// Takes popupDefault counted from 1: a value of 3 becomes 2 and selects entries[2]. A popupDefault
// of 0 would give -1, which is no option.
template <std::size_t N>
void DefineChoice(OfxParamSetHandle set, const char* name, const char* label,
                  const std::array<const char*, N>& entries, std::int32_t popupDefault)
{
    OfxPropertySetHandle props = DefineParam(set, kOfxParamTypeChoice, name, label, nullptr);
    for (std::size_t i = 0; i < N; ++i) {
        // Option i is entries[i], and the parameter's value is that position. Reordering the
        // entries would change what an already saved choice means.
        Suites().property->propSetString(props, kOfxParamPropChoiceOption, static_cast<int>(i), entries[i]);
    }
    // Choices count from 0, the other host's popups from 1.
    SetInt(props, kOfxParamPropDefault, popupDefault - 1);
}

// Source and output get the same terms: RGBA only, tiles accepted, no access to other frames, and
// the clip must be connected.
void DefineClip(OfxImageEffectHandle descriptor, const char* name)
{
    OfxPropertySetHandle props = nullptr;
    Check(Suites().imageEffect->clipDefine(descriptor, name, &props));
    SetStrings(props, kOfxImageEffectPropSupportedComponents, {kOfxImageComponentRGBA});
    SetInt(props, kOfxImageEffectPropSupportsTiles, 1);
    SetInt(props, kOfxImageEffectPropTemporalClipAccess, 0);
    SetInt(props, kOfxImageClipPropOptional, 0);
}

// The anchor's default is the centre of the project. A host that knows
// normalised defaults scales (0.5, 0.5) to it; one that refuses them gets a
// canonical default it will take, the marker that instance creation moves to
// the centre of that instance's project.
void DefineAnchorDefault(OfxPropertySetHandle anchor)
{
    // Called directly because the status decides the branch. The coordinate system has to be
    // settled before the default, which is read in its units: in a 1920 by 1080 project, (0.5,
    // 0.5) means (960, 540).
    if (Suites().property->propSetString(anchor, kOfxParamPropDefaultCoordinateSystem, 0,
                                         kOfxParamCoordinatesNormalised) == kOfxStatOK) {
        SetDoubles(anchor, kOfxParamPropDefault, {kAnchorDefaultFraction, kAnchorDefaultFraction});
    } else {
        // Both coordinates carry the marker, and instance creation must look for this same
        // constant.
        SetDoubles(anchor, kOfxParamPropDefault, {kAnchorUnsetDefault, kAnchorUnsetDefault});
    }
}

}  // namespace

OfxStatus Describe(OfxImageEffectHandle descriptor)
{
    OfxPropertySetHandle props = nullptr;
    Check(Suites().imageEffect->getPropertySet(descriptor, &props));
    SetString(props, kOfxPropLabel, kPluginLabel);
    SetString(props, kOfxPropShortLabel, kPluginLabel);
    SetString(props, kOfxPropLongLabel, kPluginLabel);
    SetString(props, kOfxPropPluginDescription, kPluginDescription);
    SetString(props, kOfxImageEffectPluginPropGrouping, kPluginGrouping);
    // A context added here also needs the clips and parameters of DescribeInContext to suit it.
    SetStrings(props, kOfxImageEffectPropSupportedContexts,
               {kOfxImageEffectContextFilter, kOfxImageEffectContextGeneral});
    SetStrings(props, kOfxImageEffectPropSupportedPixelDepths, {kOfxBitDepthByte, kOfxBitDepthShort, kOfxBitDepthFloat});
    SetInt(props, kOfxImageEffectPropSupportsMultiResolution, 1);
    // The host may ask for part of a frame, so rendering must keep to the window it is given.
    SetInt(props, kOfxImageEffectPropSupportsTiles, 1);
    SetInt(props, kOfxImageEffectPropTemporalClipAccess, 0);
    // Promises that the host may render several frames at once, even on one instance, so render
    // code must not change shared state without a guard.
    SetString(props, kOfxImageEffectPluginRenderThreadSafety, kOfxImageEffectRenderFullySafe);
    // The effect splits rows over the host's threads itself.
    SetInt(props, kOfxImageEffectPluginPropHostFrameThreading, 0);
    SetInt(props, kOfxImageEffectPluginPropSingleInstance, 0);
    // Source and output then share one bit depth, and by the next line one pixel aspect ratio, so
    // rendering need not convert between them.
    SetInt(props, kOfxImageEffectPropSupportsMultipleClipDepths, 0);
    SetInt(props, kOfxImageEffectPropSupportsMultipleClipPARs, 0);
    return kOfxStatOK;
}

OfxStatus DescribeInContext(OfxImageEffectHandle descriptor, OfxPropertySetHandle /*inArgs*/)
{
    DefineClip(descriptor, kOfxImageEffectSimpleSourceClipName);
    DefineClip(descriptor, kOfxImageEffectOutputClipName);

    OfxParamSetHandle set = nullptr;
    Check(Suites().imageEffect->getParamSet(descriptor, &set));

    // The group is defined ahead of its members, which refer to it by name as their parent.
    DefineParam(set, kOfxParamTypeGroup, kGroupTransform, kTransformGroupLabel, nullptr);
    OfxPropertySetHandle anchor = DefineParam(set, kOfxParamTypeDouble2D, kParamAnchor, kAnchorLabel, kGroupTransform);
    SetString(anchor, kOfxParamPropDoubleType, kOfxParamDoubleTypeXYAbsolute);
    DefineAnchorDefault(anchor);
    // Hosts that draw point handles let the user drag the anchor; the others
    // refuse the property, which changes nothing.
    SetInt(anchor, kOfxParamPropUseHostOverlayHandle, 1);
    DefineSlider(set, kParamDistance, kDistanceSpec, kGroupTransform);
    DefineAngle(set, kParamDirection, kDirectionSpec, kGroupTransform);
    DefineSlider(set, kParamScale, kScaleSpec, kGroupTransform);
    DefineAngle(set, kParamRotation, kRotationSpec, kGroupTransform);

    DefineParam(set, kOfxParamTypeGroup, kGroupWeight, kWeightGroupLabel, nullptr);
    DefineSlider(set, kParamWeightRed, kWeightRedSpec, kGroupWeight);
    DefineSlider(set, kParamWeightGreen, kWeightGreenSpec, kGroupWeight);
    DefineSlider(set, kParamWeightBlue, kWeightBlueSpec, kGroupWeight);

    // These last three have no parent and stand outside the groups.
    DefineAngle(set, kParamHueShift, kHueShiftSpec, nullptr);
    DefineChoice(set, kParamBlendMethod, kBlendMethodLabel, kBlendMethodEntries, kBlendMethodDefault);
    DefineChoice(set, kParamTiling, kTilingLabel, kTilingEntries, kTilingDefault);
    return kOfxStatOK;
}

}  // namespace velbrin::ofx
