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
extern template std::int32_t CompositePixel<Pixel16Full>(void*, std::int32_t, std::int32_t, Pixel16Full*,
                                                         Pixel16Full*);
extern template std::int32_t CompositePixel<PixelFloat>(void*, std::int32_t, std::int32_t, PixelFloat*, PixelFloat*);

// The instruction sets the pixel path is built for. Every path renders the
// very same bits; CompositePixel takes AVX2 where the processor has it.
enum class PixelPath { kSse2, kAvx2 };

// Whether this processor can run the path (SSE2 is part of x86-64).
bool IsSupported(PixelPath path);

// CompositePixel on a given path, or on SSE2 where the processor lacks it:
// for comparing the paths.
template <class Pixel>
std::int32_t CompositePixelOn(PixelPath path, void* refcon, std::int32_t x, std::int32_t y, Pixel* inputPixel,
                              Pixel* outputPixel);

extern template std::int32_t CompositePixelOn<Pixel8>(PixelPath, void*, std::int32_t, std::int32_t, Pixel8*, Pixel8*);
extern template std::int32_t CompositePixelOn<Pixel16>(PixelPath, void*, std::int32_t, std::int32_t, Pixel16*,
                                                       Pixel16*);
extern template std::int32_t CompositePixelOn<Pixel16Full>(PixelPath, void*, std::int32_t, std::int32_t, Pixel16Full*,
                                                           Pixel16Full*);
extern template std::int32_t CompositePixelOn<PixelFloat>(PixelPath, void*, std::int32_t, std::int32_t, PixelFloat*,
                                                          PixelFloat*);

}  // namespace velbrin
