// The effect's controls as a user meets them, in every host: labels, defaults,
// valid ranges (what a control accepts), slider ranges (what it shows at
// first) and decimals. Every adapter declares its controls from this table, so
// the hosts cannot drift apart.
#pragma once

#include <array>
#include <cstdint>

#include "core/RenderContext.h"

namespace velbrin {

// A number control. Distance is in pixels, Scale and the weights in percent.
struct SliderSpec {
    const char* label;
    double defaultValue;
    double validMin, validMax;
    double sliderMin, sliderMax;
    int decimals;
    bool percent;
};

inline constexpr SliderSpec kDistanceSpec{"Distance", 100.0, -30000.0, 30000.0, 0.0, 500.0, 1, false};
inline constexpr SliderSpec kScaleSpec{"Scale", 100.0, 10.0, 1000.0, 50.0, 200.0, 1, true};
inline constexpr SliderSpec kWeightRedSpec{"Weight Red", 100.0, -1000.0, 1000.0, -200.0, 200.0, 1, true};
inline constexpr SliderSpec kWeightGreenSpec{"Weight Green", 0.0, -1000.0, 1000.0, -200.0, 200.0, 1, true};
inline constexpr SliderSpec kWeightBlueSpec{"Weight Blue", -100.0, -1000.0, 1000.0, -200.0, 200.0, 1, true};

// An angle control, in degrees; any value the host's 16.16 fixed point holds.
struct AngleSpec {
    const char* label;
    double defaultDegrees;
};

inline constexpr AngleSpec kDirectionSpec{"Direction", 90.0};
inline constexpr AngleSpec kRotationSpec{"Rotation", 0.0};
inline constexpr AngleSpec kHueShiftSpec{"Hue Shift", 0.0};

// The anchor's default, as a fraction of the layer size: its centre.
inline constexpr double kAnchorDefaultFraction = 0.5;
inline constexpr const char* kAnchorLabel = "Anchor";

// Choice controls: entries in the order of their 1-based popup values.
inline constexpr const char* kBlendMethodLabel = "Blend Method";
inline constexpr std::array<const char*, 2> kBlendMethodEntries{"Add", "Negative Add"};
inline constexpr std::int32_t kBlendMethodDefault = kBlendAdd;
inline constexpr const char* kTilingLabel = "Tiling";
inline constexpr std::array<const char*, 4> kTilingEntries{"Off", "Repeat", "Mirror", "Slide"};
inline constexpr std::int32_t kTilingDefault = kTilingMirror;

// The two groups the controls are shown in.
inline constexpr const char* kTransformGroupLabel = "Transform";
inline constexpr const char* kWeightGroupLabel = "Weight";

}  // namespace velbrin
