/*
 * Turns user-facing settings into the raw parameters of the core along two paths. The checked path
 * tests the layer size, then the number controls, then the anchor and angles, and throws
 * ValueError at the first value that does not fit; the lenient path clamps or saturates instead.
 * Both take the anchor to the render resolution through the same helper and round through ToFixed,
 * so a setting that both accept gives the same raw value.
 */
#include "effect/UserValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace velbrin {
namespace {

constexpr double kFixedOne = 65536.0;
// The 16.16 range: -32768 to 32767 + 65535/65536.
constexpr double kFixedMin = -32768.0;
// The largest signed 32-bit integer over 65536, which a double holds exactly.
constexpr double kFixedMax = 2147483647.0 / kFixedOne;

// Takes the valid range, not the narrower slider range, so a typed value may lie beyond what the
// slider shows.
SliderRange RangeOf(const SliderSpec& spec)
{
    return {spec.label, spec.validMin, spec.validMax};
}

void CheckRange(const std::string& name, double value, const SliderRange& range)
{
    // Written as a negated "inside" test so that NaN, which fails every comparison, is refused
    // too.
    if (!(value >= range.min && value <= range.max)) {
        throw ValueError(name + " " + FormatNumber(value) + " is outside the range of " + range.label + ": " +
                         FormatNumber(range.min) + " to " + FormatNumber(range.max));
    }
}

Fixed CheckedAngle(const std::string& name, double degrees)
{
    const auto raw = ToFixed(degrees);
    if (!raw) {
        throw ValueError(name + " " + FormatNumber(degrees) +
                         " does not fit the host's 16.16 fixed point: it must lie within " + FormatNumber(kFixedMin) +
                         " to " + FormatNumber(kFixedMax));
    }
    return *raw;
}

// The anchor coordinate at the render resolution, before its 16.16 rounding.
double AtRenderResolution(double value, RenderRatio ratio)
{
    // Worked in double, so an odd coordinate keeps its fraction: 101 at 1/2 gives 50.5, which
    // becomes 3309568 in 16.16.
    return (value * ratio.num) / ratio.den;
}

Fixed CheckedAnchor(const std::string& name, double value, RenderRatio ratio)
{
    const auto raw = ToFixed(AtRenderResolution(value, ratio));
    if (!raw) {
        // The limits apply after scaling, so the message scales them back to the full-resolution
        // units the caller typed: at 1/2 the lower limit reads -65536.
        const double scale = static_cast<double>(ratio.den) / ratio.num;
        throw ValueError(name + " " + FormatNumber(value) + " does not fit the host's 16.16 fixed point at " +
                         std::to_string(ratio.num) + "/" + std::to_string(ratio.den) +
                         " resolution: it must lie within " + FormatNumber(kFixedMin * scale) + " to " +
                         FormatNumber(kFixedMax * scale));
    }
    return *raw;
}

// The default anchor is the layer's centre, so a layer whose centre the 16.16
// range cannot hold is refused as the layer it is, whatever the anchor.
void CheckLayerSize(const std::string& layer, LayerSize full, RenderRatio ratio)
{
    // At full resolution a side of 65535 has its centre at 32767.5, which fits; 65536 puts it at
    // 32768, one step past the largest 16.16 value.
    const bool fits = ToFixed(AtRenderResolution(full.width * kAnchorDefaultFraction, ratio)) &&
                      ToFixed(AtRenderResolution(full.height * kAnchorDefaultFraction, ratio));
    if (!fits) {
        const bool downsampled = ratio.num != ratio.den;
        throw ValueError(layer + " is " + std::to_string(full.width) + "x" + std::to_string(full.height) +
                         " pixels, larger than the host's 16.16 fixed point can address: at most 65535 pixels a "
                         "side at the render resolution" +
                         (downsampled ? " (here " + std::to_string(ratio.num) + "/" + std::to_string(ratio.den) + ")"
                                      : std::string()));
    }
}

std::array<double, 2> AnchorOrCentre(const UserValues& values, LayerSize fullResolution)
{
    // The anchor is replaced as a pair: either both coordinates come from the caller or both from
    // the centre.
    return values.anchor.value_or(std::array<double, 2>{fullResolution.width * kAnchorDefaultFraction,
                                                        fullResolution.height * kAnchorDefaultFraction});
}

// Clamps into [min, max]; NaN fails both tests and passes through.
double Clamped(double value, const SliderSpec& spec)
{
    if (value < spec.validMin) return spec.validMin;
    if (value > spec.validMax) return spec.validMax;
    return value;
}

}  // namespace

SliderRanges EffectSliderRanges()
{
    // The order is a contract: ToRawParameters picks each range by its index, 0 for distance up to
    // 4 for weight blue.
    return {RangeOf(kDistanceSpec), RangeOf(kScaleSpec), RangeOf(kWeightRedSpec), RangeOf(kWeightGreenSpec),
            RangeOf(kWeightBlueSpec)};
}

std::optional<Fixed> ToFixed(double value)
{
    // Scaling by a power of two only shifts the exponent, so the one rounding happens in lround. A
    // product that overflows becomes infinite and fails the test below.
    const double scaled = value * kFixedOne;
    // lround rounds halves away from zero, so these are the exact limits of a
    // result that fits; NaN fails both tests.
    if (!(scaled > -2147483648.5 && scaled < 2147483647.5)) {
        return std::nullopt;
    }
    // The range test has to come first: lround's result is unspecified when it does not fit a
    // long, which is 32 bits on some platforms.
    return static_cast<Fixed>(std::lround(scaled));
}

Fixed SaturatedFixed(double value)
{
    if (const auto fixed = ToFixed(value)) return *fixed;
    // Tested before the sign, since NaN < 0.0 is false and would otherwise saturate to the
    // maximum.
    if (std::isnan(value)) return 0;
    return value < 0.0 ? std::numeric_limits<Fixed>::min() : std::numeric_limits<Fixed>::max();
}

std::string FormatNumber(double value)
{
    char text[64];
    // Tries more digits until the text reads back as the same double: 1234567 fails at 6 digits
    // (1.23457e+06) and passes at 7. Seventeen digits are enough for any finite double; NaN never
    // equals itself, so it runs through every precision and keeps the last text.
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*g", precision, value);
        if (std::strtod(text, nullptr) == value) {
            break;
        }
    }
    return text;
}

RawParameters ToRawParameters(const UserValues& values, LayerSize fullResolution, RenderRatio ratio,
                              const ValueNames& names, const SliderRanges& ranges)
{
    // Goes first so that an oversized layer is reported as such, not as an anchor the caller never
    // set.
    CheckLayerSize(names.layer, fullResolution, ratio);
    CheckRange(names.distance, values.distance, ranges[0]);
    CheckRange(names.scale, values.scale, ranges[1]);
    CheckRange(names.weightRed, values.weights[0], ranges[2]);
    CheckRange(names.weightGreen, values.weights[1], ranges[3]);
    CheckRange(names.weightBlue, values.weights[2], ranges[4]);
    const std::array<double, 2> anchor = AnchorOrCentre(values, fullResolution);

    RawParameters raw{};
    raw.anchorX = CheckedAnchor(names.anchorX, anchor[0], ratio);
    raw.anchorY = CheckedAnchor(names.anchorY, anchor[1], ratio);
    // Unlike the anchor, distance stays in full-resolution pixels; the ratio is not applied to it
    // here.
    raw.distance = values.distance;
    raw.direction = CheckedAngle(names.direction, values.direction);
    raw.scale = values.scale;
    raw.rotation = CheckedAngle(names.rotation, values.rotation);
    raw.weightRed = values.weights[0];
    raw.weightGreen = values.weights[1];
    raw.weightBlue = values.weights[2];
    raw.hueShift = CheckedAngle(names.hue, values.hue);
    raw.blendMethod = values.blend;
    raw.tiling = values.tiling;
    return raw;
}

RawParameters ToRawParametersClamped(const UserValues& values, LayerSize fullResolution, RenderRatio ratio)
{
    // No layer size test on this path: the centre of a layer 70000 pixels wide, 35000 at full
    // resolution, saturates to the largest 16.16 value.
    const std::array<double, 2> anchor = AnchorOrCentre(values, fullResolution);
    RawParameters raw{};
    raw.anchorX = SaturatedFixed(AtRenderResolution(anchor[0], ratio));
    raw.anchorY = SaturatedFixed(AtRenderResolution(anchor[1], ratio));
    // Clamps to the built-in table, as this path takes no ranges from the caller.
    raw.distance = Clamped(values.distance, kDistanceSpec);
    raw.direction = SaturatedFixed(values.direction);
    raw.scale = Clamped(values.scale, kScaleSpec);
    raw.rotation = SaturatedFixed(values.rotation);
    raw.weightRed = Clamped(values.weights[0], kWeightRedSpec);
    raw.weightGreen = Clamped(values.weights[1], kWeightGreenSpec);
    raw.weightBlue = Clamped(values.weights[2], kWeightBlueSpec);
    raw.hueShift = SaturatedFixed(values.hue);
    raw.blendMethod = values.blend;
    raw.tiling = values.tiling;
    return raw;
}

}  // namespace velbrin
