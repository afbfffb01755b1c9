// A deterministic, photograph-like source for the benchmarks: smooth colour
// ramps with fine noise, mostly opaque with a soft-edged transparent hole, so
// that the sampler meets varied colour and partial alpha as in real footage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Pixels.h"
#include "core/RenderContext.h"

namespace velbrin::bench {

// Writes the pattern into a buffer of the given depth; rows are rowbytes apart.
template <class Pixel>
void FillTestPattern(void* data, std::int32_t rowbytes, std::int32_t width, std::int32_t height);

// A tightly packed image that owns its pixels.
template <class Pixel>
struct OwnedImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<Pixel> pixels;

    OwnedImage(std::int32_t w, std::int32_t h)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h)) {}

    std::int32_t Rowbytes() const { return width * static_cast<std::int32_t>(sizeof(Pixel)); }
    SourceImage View() const { return {pixels.data(), Rowbytes(), width, height}; }
};

template <class Pixel>
OwnedImage<Pixel> MakeTestPattern(std::int32_t width, std::int32_t height) {
    OwnedImage<Pixel> image(width, height);
    FillTestPattern<Pixel>(image.pixels.data(), image.Rowbytes(), width, height);
    return image;
}

}  // namespace velbrin::bench
