/*
 * Computes a synthetic image pixel by pixel from its coordinates alone, so equal sizes give equal
 * pictures at any run. FillTestPattern works out colour and alpha as doubles between 0 and 1, and
 * Quantise converts them to the component type of the pixel format.
 */
#include "bench/TestPattern.h"

#include <cmath>

namespace velbrin::bench {
namespace {

// A cheap integer hash for per-pixel noise in [0, 1).
double Noise(std::uint32_t x, std::uint32_t y, std::uint32_t salt) {
    std::uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u ^ salt * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    // Keeps the top 24 bits and scales them by 2^-24, so the result stays below 1.
    return static_cast<double>(h >> 8) * 0x1p-24;
}

template <class Pixel>
typename PixelTraits<Pixel>::Component Quantise(double value) {
    using Component = typename PixelTraits<Pixel>::Component;
    if constexpr (PixelTraits<Pixel>::kFullScale == 1.0) {
        return static_cast<Component>(value);
    } else {
        // The cast truncates, so adding 0.5 rounds non-negative values to nearest: at a full scale
        // of 255, 0.5 becomes 128.
        return static_cast<Component>(value * PixelTraits<Pixel>::kFullScale + 0.5);
    }
}

}  // namespace

template <class Pixel>
void FillTestPattern(void* data, std::int32_t rowbytes, std::int32_t width, std::int32_t height) {
    const double cx = 0.6 * width, cy = 0.4 * height, radius = 0.15 * (width < height ? width : height);
    for (std::int32_t y = 0; y < height; ++y) {
        // Widened before multiplying so that the byte offset of a late row cannot overflow 32
        // bits.
        auto* row = reinterpret_cast<Pixel*>(static_cast<char*>(data) + static_cast<std::ptrdiff_t>(y) * rowbytes);
        for (std::int32_t x = 0; x < width; ++x) {
            const auto ux = static_cast<std::uint32_t>(x), uy = static_cast<std::uint32_t>(y);
            // The ramps and noise keep all three colours between 0.1 and 1, so they need no clamp;
            // new terms must keep to that.
            const double red = 0.5 + 0.4 * std::sin(x * 0.013 + y * 0.007) + 0.1 * Noise(ux, uy, 1);
            const double green = 0.3 + 0.6 * y / height + 0.1 * Noise(ux, uy, 2);
            const double blue = 0.2 + 0.5 * x / width + 0.3 * Noise(ux, uy, 3);
            const double dist = std::hypot(x - cx, y - cy);
            // Zero up to the radius, one from 1.5 radii on: at 1920x1080 the radius is 162, and a
            // distance of 202.5 gives 0.5.
            double alpha = (dist - radius) / (0.5 * radius);
            alpha = alpha < 0.0 ? 0.0 : (alpha > 1.0 ? 1.0 : alpha);
            row[x] = Pixel{Quantise<Pixel>(alpha), Quantise<Pixel>(red), Quantise<Pixel>(green), Quantise<Pixel>(blue)};
        }
    }
}

template void FillTestPattern<Pixel8>(void*, std::int32_t, std::int32_t, std::int32_t);
template void FillTestPattern<Pixel16>(void*, std::int32_t, std::int32_t, std::int32_t);
template void FillTestPattern<Pixel16Full>(void*, std::int32_t, std::int32_t, std::int32_t);
template void FillTestPattern<PixelFloat>(void*, std::int32_t, std::int32_t, std::int32_t);

}  // namespace velbrin::bench
