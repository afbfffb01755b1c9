// Rendering rows of an output buffer through the core, and moving pixels
// between the straight-RGBA layouts other hosts use and the core's own
// (alpha, red, green, blue; core/Pixels.h).
//
// Only the component order changes: values keep their type and scale, so a
// trip into the core's layout and back gives every bit back.
#pragma once

#include <cstdint>

#include "core/Compositor.h"
#include "core/Pixels.h"
#include "core/RenderContext.h"

namespace velbrin {

// A pixel stored red, green, blue, alpha.
template <class Component>
struct RgbaPixel {
    Component red, green, blue, alpha;
};

// The core's pixel of the same component type and full scale. The hosts that
// store RGBA take 16-bit components over the whole range, full scale 65535
// (Pixel16Full); the After Effects host's 32768 (Pixel16) comes in the core's
// own layout and never passes through here.
template <class Component>
struct CorePixelOf;
template <>
struct CorePixelOf<std::uint8_t> {
    using type = Pixel8;
};
template <>
struct CorePixelOf<std::uint16_t> {
    using type = Pixel16Full;
};
template <>
struct CorePixelOf<float> {
    using type = PixelFloat;
};
template <class Component>
using CorePixelFor = typename CorePixelOf<Component>::type;

template <class Component>
void ToCoreRow(const RgbaPixel<Component>* in, CorePixelFor<Component>* out, std::int32_t count)
{
    for (std::int32_t x = 0; x < count; ++x) {
        out[x] = {in[x].alpha, in[x].red, in[x].green, in[x].blue};
    }
}

template <class Component>
void FromCoreRow(const CorePixelFor<Component>* in, RgbaPixel<Component>* out, std::int32_t count)
{
    for (std::int32_t x = 0; x < count; ++x) {
        out[x] = {in[x].red, in[x].green, in[x].blue, in[x].alpha};
    }
}

// Composites output pixels (first, y) to (last - 1, y), in the output
// buffer's coordinates (the context's output origin places them in the
// layer), into out[0 .. last - first).
template <class Pixel>
void CompositeRow(const RenderContext& context, std::int32_t y, std::int32_t first, std::int32_t last, Pixel* out)
{
    void* refcon = const_cast<RenderContext*>(&context);  // the compositor only reads it
    for (std::int32_t x = first; x < last; ++x) {
        CompositePixel<Pixel>(refcon, x, y, nullptr, out + (x - first));
    }
}

}  // namespace velbrin
