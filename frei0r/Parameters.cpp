#include "frei0r/Parameters.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>

#include "effect/ParameterTable.h"

namespace velbrin::frei0r {
namespace {

using Line = ParamLine;

// [0, 1] spans the slider a control shows in the other host.
constexpr Line SliderLine(const SliderSpec& spec)
{
    // A slider from -100 to 100 would give origin -100 and span 200, so 0.5 maps to 0.
    return {spec.sliderMin, spec.sliderMax - spec.sliderMin};
}

constexpr double kDegreesPerTurn = 360.0;
constexpr Line kAngleLine{0.0, kDegreesPerTurn};
constexpr Line kDistanceLine = SliderLine(kDistanceSpec);
// The other host's Scale slider stops at 200 %; this one reaches the largest
// valid scale instead, with 100 % at 0.1.
constexpr Line kScaleLine{0.0, kScaleSpec.validMax};
constexpr Line kWeightLines[3] = {SliderLine(kWeightRedSpec), SliderLine(kWeightGreenSpec),
                                  SliderLine(kWeightBlueSpec)};

constexpr double kBoolThreshold = 0.5;
// One step fewer than there are entries, so that 0 picks the first and 1 the last.
constexpr double kTilingSteps = static_cast<double>(kTilingEntries.size() - 1);

// One entry per parameter; the double ones name their line, so that what a
// host shows as the explanation is the map itself.
struct Entry {
    ParamSpec spec;
    const char* label;
    const Line* line;  // null: the anchor, the bool and tiling
    // Carries its own leading space, because LineText appends it directly after the number.
    const char* unit;
};

const Entry kEntries[kParamCount] = {
    {{"anchor_x", ParamType::Double}, "Anchor X", nullptr, ""},
    {{"anchor_y", ParamType::Double}, "Anchor Y", nullptr, ""},
    {{"distance", ParamType::Double}, kDistanceSpec.label, &kDistanceLine, " pixels"},
    {{"direction", ParamType::Double}, kDirectionSpec.label, &kAngleLine, " degrees"},
    {{"scale", ParamType::Double}, kScaleSpec.label, &kScaleLine, " %"},
    {{"rotation", ParamType::Double}, kRotationSpec.label, &kAngleLine, " degrees"},
    {{"weight_red", ParamType::Double}, kWeightRedSpec.label, &kWeightLines[0], " %"},
    {{"weight_green", ParamType::Double}, kWeightGreenSpec.label, &kWeightLines[1], " %"},
    {{"weight_blue", ParamType::Double}, kWeightBlueSpec.label, &kWeightLines[2], " %"},
    {{"hue_shift", ParamType::Double}, kHueShiftSpec.label, &kAngleLine, " degrees"},
    {{"negative_add", ParamType::Bool}, kBlendMethodLabel, nullptr, ""},
    {{"tiling", ParamType::Double}, kTilingLabel, nullptr, ""},
    {{"reference_width", ParamType::Double}, "Reference Width", nullptr, ""},
};

std::string LineText(const Entry& entry)
{
    const Line& line = *entry.line;
    std::string text = std::string(entry.label) + " = v * " + FormatNumber(line.span);
    if (line.origin < 0.0) text += " - " + FormatNumber(-line.origin);
    if (line.origin > 0.0) text += " + " + FormatNumber(line.origin);
    return text + entry.unit;
}

std::string ExplanationOf(int index)
{
    const Entry& entry = kEntries[index];
    switch (index) {
    case kAnchorX:
        return std::string(entry.label) + " = v * frame width (pixels, from the left)";
    case kAnchorY:
        return std::string(entry.label) + " = v * frame height (pixels, from the top)";
    case kNegativeAdd:
        return std::string(entry.label) + ": " + kBlendMethodEntries[kBlendNegativeAdd - 1] + " when set, else " +
               kBlendMethodEntries[kBlendAdd - 1];
    case kReferenceWidth:
        return std::string(entry.label) + " = v pixels, the frame width Distance refers to (0: the frame's own)";
    case kTiling: {
        std::string text = std::string(entry.label) + ": round(v * " + FormatNumber(kTilingSteps) + ") picks";
        for (const char* name : kTilingEntries) text += std::string(" ") + name;
        return text;
    }
    default:
        return LineText(entry);
    }
}

// Distance is in pixels of a frame `reference` wide; 0 (and anything not
// positive) means the frame's own width. The quotient comes first, so equal
// widths give the distance exactly. A reference so small that the quotient
// overflows stays finite, so that a distance of 0 stays 0 rather than NaN.
double DistanceScale(double reference, std::int32_t frameWidth)
{
    if (!(reference > 0.0) || reference == frameWidth) return 1.0;
    return std::min(static_cast<double>(frameWidth) / reference, std::numeric_limits<double>::max());
}

std::int32_t TilingOf(double v)
{
    // Clamping comes before the cast, since converting a double beyond the integer's range is
    // undefined. With four entries, v = 0.5 scales to 1.5 and rounds to index 2, and v = 7 ends at
    // index 3.
    return kTilingOff + static_cast<std::int32_t>(std::round(std::clamp(v * kTilingSteps, 0.0, kTilingSteps)));
}

}  // namespace

const ParamSpec& SpecOf(int index)
{
    return kEntries[index].spec;
}

const ParamLine* LineOf(int index)
{
    return kEntries[index].line;
}

const char* ExplanationText(int index)
{
    // Concurrent first calls wait for one build, and if it throws, the next call tries again. The
    // strings never change afterwards, which keeps the returned pointers valid.
    static const std::array<std::string, kParamCount> texts = [] {
        std::array<std::string, kParamCount> all;
        for (int i = 0; i < kParamCount; ++i) all[static_cast<std::size_t>(i)] = ExplanationOf(i);
        return all;
    }();
    return texts[static_cast<std::size_t>(index)].c_str();
}

ParamValues DefaultParamValues()
{
    ParamValues values{};
    values[kAnchorX] = kAnchorDefaultFraction;
    values[kAnchorY] = kAnchorDefaultFraction;
    values[kDistance] = kDistanceLine.Inverse(kDistanceSpec.defaultValue);
    values[kDirection] = kAngleLine.Inverse(kDirectionSpec.defaultDegrees);
    values[kScale] = kScaleLine.Inverse(kScaleSpec.defaultValue);
    values[kRotation] = kAngleLine.Inverse(kRotationSpec.defaultDegrees);
    values[kWeightRed] = kWeightLines[0].Inverse(kWeightRedSpec.defaultValue);
    values[kWeightGreen] = kWeightLines[1].Inverse(kWeightGreenSpec.defaultValue);
    values[kWeightBlue] = kWeightLines[2].Inverse(kWeightBlueSpec.defaultValue);
    values[kHueShift] = kAngleLine.Inverse(kHueShiftSpec.defaultDegrees);
    values[kNegativeAdd] = kBlendMethodDefault == kBlendNegativeAdd ? 1.0 : 0.0;
    values[kTiling] = (kTilingDefault - kTilingOff) / kTilingSteps;
    values[kReferenceWidth] = 0.0;
    return values;
}

bool Accepts(double value)
{
    // NaN would pass through the clamp in TilingOf and reach an integer cast, which has no defined
    // result for it.
    return std::isfinite(value);
}

UserValues ToUserValues(const ParamValues& values, LayerSize frame)
{
    UserValues user;
    user.anchor = std::array<double, 2>{values[kAnchorX] * frame.width, values[kAnchorY] * frame.height};
    // A factor of exactly 1 leaves every distance's bits as they are.
    user.distance = kDistanceLine.At(values[kDistance]) * DistanceScale(values[kReferenceWidth], frame.width);
    user.direction = kAngleLine.At(values[kDirection]);
    user.scale = kScaleLine.At(values[kScale]);
    user.rotation = kAngleLine.At(values[kRotation]);
    for (int k = 0; k < 3; ++k) user.weights[k] = kWeightLines[k].At(values[kWeightRed + k]);
    user.hue = kAngleLine.At(values[kHueShift]);
    user.blend = values[kNegativeAdd] >= kBoolThreshold ? kBlendNegativeAdd : kBlendAdd;
    user.tiling = TilingOf(values[kTiling]);
    return user;
}

}  // namespace velbrin::frei0r
