// The effect's parameters in the units a user sees, and their conversion into
// the raw values the rendering core reads, shared by every adapter (the
// command-line renderer, the OpenFX and frei0r plug-ins, the Python module),
// so that the same settings give the same bits everywhere.
//
// Angles and the anchor become signed 16.16 fixed point, as the first host
// delivers them: lround(value * 65536), in double. The anchor is first taken
// to the render resolution as (X * num) / den. Distance, Scale and the weights
// pass as the doubles they are; popups go by their 1-based value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/RenderContext.h"
#include "effect/ParameterTable.h"

namespace velbrin {

struct UserValues {
    std::optional<std::array<double, 2>> anchor;  // full-resolution layer pixels, y down; none: the centre
    double distance = kDistanceSpec.defaultValue;  // full-resolution pixels
    double direction = kDirectionSpec.defaultDegrees;
    double scale = kScaleSpec.defaultValue;  // percent
    double rotation = kRotationSpec.defaultDegrees;
    std::array<double, 3> weights{kWeightRedSpec.defaultValue, kWeightGreenSpec.defaultValue,
                                  kWeightBlueSpec.defaultValue};  // percent
    double hue = kHueShiftSpec.defaultDegrees;
    std::int32_t blend = kBlendMethodDefault;
    std::int32_t tiling = kTilingDefault;
};

// Render resolution over full resolution, per axis.
struct RenderRatio {
    std::int32_t num = 1;
    std::int32_t den = 1;
};

struct LayerSize {
    std::int32_t width;
    std::int32_t height;
};

// The valid range of each number control, in the order distance, scale,
// weight red, green, blue. A caller that drives a module of another build may
// pass the ranges that module declares.
struct SliderRange {
    std::string label;
    double min;
    double max;
};
using SliderRanges = std::array<SliderRange, 5>;
SliderRanges EffectSliderRanges();

// How a caller spells each value in its errors ("--distance", "distance=", ...).
struct ValueNames {
    std::string anchorX, anchorY, distance, direction, scale, rotation, weightRed, weightGreen, weightBlue, hue;
    std::string layer = "the layer";  // the image the layer comes from ("image", "'in.png'")
};

// A value the conversion refuses; what() is one line naming the value as the
// caller spells it and the range it must lie in.
struct ValueError : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// lround(value * 65536) when that fits a signed 32-bit integer, else nothing.
std::optional<Fixed> ToFixed(double value);

// lround(value * 65536), saturated to the signed 32-bit range; NaN gives 0.
Fixed SaturatedFixed(double value);

// The shortest text that reads back as exactly `value`.
std::string FormatNumber(double value);

// Checked conversion: throws ValueError for a number outside `ranges` (NaN
// included), an angle or anchor outside the 16.16 range, or a layer too large
// for its centre, the default anchor, to fit the 16.16 range at the render
// resolution (more than 65535 pixels a side there).
RawParameters ToRawParameters(const UserValues& values, LayerSize fullResolution, RenderRatio ratio,
                              const ValueNames& names, const SliderRanges& ranges = EffectSliderRanges());

// Lenient conversion for hosts that must render whatever they are handed:
// numbers are clamped into the controls' valid ranges (NaN passes through, as
// the core renders it), angles and the anchor saturate at the 16.16 range and
// NaN there gives 0. Never throws.
RawParameters ToRawParametersClamped(const UserValues& values, LayerSize fullResolution, RenderRatio ratio);

}  // namespace velbrin
