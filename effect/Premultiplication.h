// Premultiplied RGBA in and out of the core, which composites straight
// colour: colour is divided by alpha on the way in and multiplied by the
// output's alpha on the way out.
//
// Float is exact to the operation (one division, one multiplication). At 8
// and 16 bits each of the two steps rounds to nearest once, so a trip costs
// at most one level; colour above its alpha (not a valid premultiplied
// pixel) saturates at full scale, and alpha 0 gives colour 0.
#pragma once

#include <algorithm>
#include <cstdint>

#include "effect/CoreRows.h"

namespace velbrin {

enum class AlphaMode { Straight, Premultiplied };

namespace premultiplication {

template <class Component>
struct Levels;
template <>
struct Levels<std::uint8_t> {
    static constexpr std::uint32_t kFull = 255;
};
template <>
struct Levels<std::uint16_t> {
    static constexpr std::uint32_t kFull = 65535;
};

template <class Component>
Component Divide(Component colour, Component alpha)
{
    if (alpha == 0) return 0;
    constexpr std::uint64_t full = Levels<Component>::kFull;
    const std::uint64_t straight = (std::uint64_t{colour} * full + alpha / 2) / alpha;
    return static_cast<Component>(std::min(straight, full));
}

inline float Divide(float colour, float alpha)
{
    return alpha == 0.0f ? 0.0f : colour / alpha;
}

template <class Component>
Component Multiply(Component colour, Component alpha)
{
    // The full scales are odd, so the product never lies halfway.
    constexpr std::uint32_t full = Levels<Component>::kFull;
    return static_cast<Component>((std::uint32_t{colour} * alpha + full / 2) / full);
}

inline float Multiply(float colour, float alpha)
{
    return colour * alpha;
}

}  // namespace premultiplication

// Straight colour from premultiplied, in the core's layout, in place.
template <class CorePixel>
void UnpremultiplyRow(CorePixel* row, std::int32_t count)
{
    using premultiplication::Divide;
    for (std::int32_t x = 0; x < count; ++x) {
        CorePixel& p = row[x];
        p = {p.alpha, Divide(p.red, p.alpha), Divide(p.green, p.alpha), Divide(p.blue, p.alpha)};
    }
}

// Premultiplied colour from straight, in the hosts' layout, in place.
template <class Component>
void PremultiplyRow(RgbaPixel<Component>* row, std::int32_t count)
{
    using premultiplication::Multiply;
    for (std::int32_t x = 0; x < count; ++x) {
        RgbaPixel<Component>& p = row[x];
        p = {Multiply(p.red, p.alpha), Multiply(p.green, p.alpha), Multiply(p.blue, p.alpha), p.alpha};
    }
}

}  // namespace velbrin
