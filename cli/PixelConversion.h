// Exact conversion between image-file samples and the host's world pixels, so
// that renders are reproducible to the bit.
//
// Into a world of full scale Fw (255, 32768 or 1.0) from a file sample v:
//   integer file (full scale Fs 255 or 65535), integer world: floor((v * Fw) / Fs + 0.5)
//   integer file, float world:                                (float)(v / Fs)
//   float file, integer world:                                floor(clamp(v, 0, 1) * Fw + 0.5)
//   float file, float world:                                  v as stored
// Out of a world, with x the normalised component (c / 255, c / 32768 or the float):
//   integer file: floor(clamp(x, 0, 1) * Fs + 0.5);  float file: (float)x, unclamped.
// The clamp sends NaN to 0, so no conversion ever leaves the integer range.
//
// World pixels are alpha, red, green, blue (core/Pixels.h); rasters are red,
// green, blue, alpha. Both carry straight alpha.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

#include "cli/Raster.h"
#include "core/Pixels.h"

namespace velbrin::cli {

// The pixels of a host world: `data` is pixel (0, 0), rows are `rowbytes` apart.
struct WorldPixels {
    void* data;
    std::ptrdiff_t rowbytes;
    std::int32_t width;
    std::int32_t height;
};

template <class WorldPixel>
WorldPixel* RowOf(const WorldPixels& world, std::int32_t y)
{
    return reinterpret_cast<WorldPixel*>(static_cast<std::byte*>(world.data) + y * world.rowbytes);
}

// Calls `visit` with a value of the world pixel type of `depth` (8, 16 or 32).
template <class Visit>
decltype(auto) WithWorldPixel(int depth, Visit&& visit)
{
    switch (depth) {
    case 8:
        return visit(Pixel8{});
    case 16:
        return visit(Pixel16{});
    case 32:
        return visit(PixelFloat{});
    }
    throw std::invalid_argument("pixel depth must be 8, 16 or 32");
}

namespace detail {

inline double Clamp01(double x)
{
    return x > 0.0 ? (x < 1.0 ? x : 1.0) : 0.0;  // NaN fails both tests and becomes 0
}

template <class Sample>
constexpr double kFileScale = static_cast<double>(FileFullScale<Sample>());

}  // namespace detail

template <class WorldPixel, class Sample>
typename PixelTraits<WorldPixel>::Component ToWorldComponent(Sample v)
{
    using Component = typename PixelTraits<WorldPixel>::Component;
    constexpr double kWorldScale = PixelTraits<WorldPixel>::kFullScale;
    if constexpr (std::is_floating_point_v<Component>) {
        if constexpr (std::is_floating_point_v<Sample>) {
            return v;
        } else {
            return static_cast<float>(static_cast<double>(v) / detail::kFileScale<Sample>);
        }
    } else if constexpr (std::is_floating_point_v<Sample>) {
        return static_cast<Component>(std::floor(detail::Clamp01(v) * kWorldScale + 0.5));
    } else {
        return static_cast<Component>(
            std::floor((static_cast<double>(v) * kWorldScale) / detail::kFileScale<Sample> + 0.5));
    }
}

template <class Sample, class WorldPixel>
Sample ToFileSample(typename PixelTraits<WorldPixel>::Component c)
{
    const double x = PixelTraits<WorldPixel>::Normalise(static_cast<double>(c));
    if constexpr (std::is_floating_point_v<Sample>) {
        return static_cast<Sample>(x);
    } else {
        return static_cast<Sample>(std::floor(detail::Clamp01(x) * detail::kFileScale<Sample> + 0.5));
    }
}

// Writes `image` into `world`, which must have the image's size.
template <class WorldPixel>
void FillWorld(const FileImage& image, const WorldPixels& world)
{
    std::visit(
        [&](const auto& raster) {
            for (std::int32_t y = 0; y < raster.height; ++y) {
                WorldPixel* row = RowOf<WorldPixel>(world, y);
                for (std::int32_t x = 0; x < raster.width; ++x) {
                    const auto* in = raster.Pixel(x, y);
                    row[x].red = ToWorldComponent<WorldPixel>(in[0]);
                    row[x].green = ToWorldComponent<WorldPixel>(in[1]);
                    row[x].blue = ToWorldComponent<WorldPixel>(in[2]);
                    row[x].alpha = ToWorldComponent<WorldPixel>(in[3]);
                }
            }
        },
        image);
}

// Reads `world` into a raster of the file sample type `Sample`.
template <class Sample, class WorldPixel>
Raster<Sample> ReadWorld(const WorldPixels& world)
{
    auto raster = Raster<Sample>::Make(world.width, world.height);
    for (std::int32_t y = 0; y < world.height; ++y) {
        const WorldPixel* row = RowOf<WorldPixel>(world, y);
        for (std::int32_t x = 0; x < world.width; ++x) {
            Sample* out = raster.Pixel(x, y);
            out[0] = ToFileSample<Sample, WorldPixel>(row[x].red);
            out[1] = ToFileSample<Sample, WorldPixel>(row[x].green);
            out[2] = ToFileSample<Sample, WorldPixel>(row[x].blue);
            out[3] = ToFileSample<Sample, WorldPixel>(row[x].alpha);
        }
    }
    return raster;
}

}  // namespace velbrin::cli
