// Images as image files hold them, between the file and the host's worlds.
//
// A Raster keeps four interleaved components per pixel in the order red,
// green, blue, alpha, in the file's own sample type and units: 8-bit files
// 0..255, 16-bit files 0..65535, float files as stored (1.0 is full scale).
// Alpha is always straight (not premultiplied) here; files that store it
// associated are converted when read and written (see ImageFile.h). An image
// without alpha gets full alpha on reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <variant>
#include <vector>

namespace velbrin::cli {

template <class Sample>
struct Raster {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<Sample> rgba;  // width * height * 4 samples, rows top to bottom

    static constexpr int kChannels = 4;

    static Raster Make(std::int32_t width, std::int32_t height)
    {
        return Raster{width, height,
                      std::vector<Sample>(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kChannels)};
    }
    Sample* Pixel(std::int32_t x, std::int32_t y) { return rgba.data() + Offset(x, y); }
    const Sample* Pixel(std::int32_t x, std::int32_t y) const { return rgba.data() + Offset(x, y); }

private:
    std::size_t Offset(std::int32_t x, std::int32_t y) const
    {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
               kChannels;
    }
};

// The three sample types an image file is read as: 8-bit and 16-bit integer
// files keep their values, every other file is read as float.
using FileImage = std::variant<Raster<std::uint8_t>, Raster<std::uint16_t>, Raster<float>>;

// The sample type of each alternative of FileImage, in its order.
enum class SampleType { UInt8, UInt16, Float };

inline SampleType SampleTypeOf(const FileImage& image) { return static_cast<SampleType>(image.index()); }

inline std::int32_t WidthOf(const FileImage& image)
{
    return std::visit([](const auto& raster) { return raster.width; }, image);
}
inline std::int32_t HeightOf(const FileImage& image)
{
    return std::visit([](const auto& raster) { return raster.height; }, image);
}

// Full scale of a file sample type: the value of an opaque alpha.
template <class Sample>
constexpr Sample FileFullScale()
{
    if constexpr (std::is_floating_point_v<Sample>) {
        return Sample(1);
    } else {
        return std::numeric_limits<Sample>::max();
    }
}

}  // namespace velbrin::cli
