// The filter's parameters as frei0r hosts see them, and their map onto the
// effect's values. New parameters only ever join at the end, so that a saved
// project keeps its meaning.
//
// frei0r's convention (and GStreamer's rule) is [0, 1] per double; here [0, 1]
// spans what each control shows in the other host, so a host's slider covers
// the same ground. FFmpeg and MLT pass any double: values beyond [0, 1] extend
// the same line, and the conversion to raw values clamps them to the control's
// valid range. Angles map a whole turn onto [0, 1] and the anchor the frame.
#pragma once

#include <array>
#include <cstdint>

#include "effect/UserValues.h"

namespace velbrin::frei0r {

enum ParamIndex : int {
    kAnchorX,
    kAnchorY,
    kDistance,
    kDirection,
    kScale,
    kRotation,
    kWeightRed,
    kWeightGreen,
    kWeightBlue,
    kHueShift,
    kNegativeAdd,
    kTiling,
    kReferenceWidth,
    kParamCount
};

// Types as frei0r.h numbers them.
enum class ParamType : int { Bool = 0, Double = 1 };

struct ParamSpec {
    const char* name;
    ParamType type;
};

// For index in [0, kParamCount).
const ParamSpec& SpecOf(int index);

// effect value = v * span + origin, in the units a user meets (pixels,
// degrees, percent).
struct ParamLine {
    double origin;
    double span;

    constexpr double At(double v) const { return v * span + origin; }
    constexpr double Inverse(double value) const { return (value - origin) / span; }
};

// The line of a double parameter, for index in [0, kParamCount); null for
// those without one: the anchor (a fraction of the frame), the bool, tiling
// and the reference width.
const ParamLine* LineOf(int index);

// The map of one parameter in a line of text ("Distance = v * 500 pixels"),
// built from the effect's table on the first call, which may throw
// std::bad_alloc; the text lives as long as the library.
const char* ExplanationText(int index);

// The frei0r values of a fresh instance: those that give the effect's defaults.
using ParamValues = std::array<double, kParamCount>;
ParamValues DefaultParamValues();

// Whether a host's value may replace a parameter's: only finite ones can.
bool Accepts(double value);

// The effect's values for a frame of `frame` size. A reference width other
// than 0 and the frame's own scales Distance by frame width / reference width,
// so that a preview at a fraction of the size keeps the look.
UserValues ToUserValues(const ParamValues& values, LayerSize frame);

}  // namespace velbrin::frei0r
