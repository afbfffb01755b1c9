// One output pixel from the three channel copies.
#pragma once

#include <cstdint>

#include "core/Pixels.h"

namespace velbrin {

// The per-pixel function in the shape the host's iterate suites call:
// refcon is the RenderContext, (x, y) the output column and row, the input
// pixel is never read. Always returns 0; a null refcon writes nothing.
template <class Pixel>
std::int32_t CompositePixel(void* refcon, std::int32_t x, std::int32_t y, Pixel* inputPixel, Pixel* outputPixel);

extern template std::int32_t CompositePixel<Pixel8>(void*, std::int32_t, std::int32_t, Pixel8*, Pixel8*);
extern template std::int32_t CompositePixel<Pixel16>(void*, std::int32_t, std::int32_t, Pixel16*, Pixel16*);
extern template std::int32_t CompositePixel<PixelFloat>(void*, std::int32_t, std::int32_t, PixelFloat*, PixelFloat*);

}  // namespace velbrin
