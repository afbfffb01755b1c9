/*
 * Converts between NumPy arrays and the interleaved four-channel rasters of the command-line code.
 * An incoming array is first classified by dtype and shape in LayerOfArray; RasterFromArray then
 * picks the matching Copy instantiation, which widens grey and RGB to RGBA. On the way back,
 * ArrayFromRaster moves the samples to the heap and lets the new array own them, so no pixel is
 * copied. Copy checks nothing itself and relies on CheckShape having passed.
 */
#include "python/binding/ArrayImage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace velbrin::python {
namespace {

namespace py = pybind11;

// Formats a shape as Python prints a tuple, for the error messages: (480, 640, 3), and (5,) with
// the trailing comma for one dimension.
std::string ShapeText(const py::array& array)
{
    std::string text = "(";
    for (py::ssize_t i = 0; i < array.ndim(); ++i) {
        text += (i ? ", " : "") + std::to_string(array.shape(i));
    }
    return text + (array.ndim() == 1 ? ",)" : ")");
}

// Samples are read through memcpy: a strided view need not be aligned.
template <class Sample>
Sample SampleAt(const std::byte* data, py::ssize_t offset)
{
    Sample value;
    std::memcpy(&value, data + offset, sizeof value);
    return value;
}

template <class Sample>
cli::Raster<Sample> Copy(const py::array& array)
{
    // These narrowing casts lose nothing because CheckShape has limited both sides to the int32
    // range.
    const auto height = static_cast<std::int32_t>(array.shape(0));
    const auto width = static_cast<std::int32_t>(array.shape(1));
    const int channels = array.ndim() == 3 ? static_cast<int>(array.shape(2)) : 1;
    const auto* data = static_cast<const std::byte*>(array.data());
    const py::ssize_t rowStride = array.strides(0);
    const py::ssize_t pixelStride = array.strides(1);
    const py::ssize_t channelStride = array.ndim() == 3 ? array.strides(2) : 0;

    auto raster = cli::Raster<Sample>::Make(width, height);
    // Strides are in bytes. A uint8 RGBA array 640 wide is packed with strides 2560, 4 and 1; a
    // crop of a wider array has a larger row stride and takes the loop below.
    const bool packed = channels == 4 && channelStride == sizeof(Sample) && pixelStride == 4 * sizeof(Sample) &&
                        rowStride == width * pixelStride;
    if (packed) {
        std::memcpy(raster.rgba.data(), data, raster.rgba.size() * sizeof(Sample));
        return raster;
    }
    // Grey spreads to red = green = blue, as grey files do.
    const py::ssize_t green = channels >= 3 ? channelStride : 0;
    // Zero offsets make all three reads below hit the same grey sample. For packed RGB floats the
    // offsets are 4 and 8.
    const py::ssize_t blue = channels >= 3 ? 2 * channelStride : 0;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // Computed in signed ssize_t, since a flipped view has negative strides and its data
            // pointer is at the first element, not the lowest address.
            const py::ssize_t at = y * rowStride + x * pixelStride;
            Sample* out = raster.Pixel(x, y);
            out[0] = SampleAt<Sample>(data, at);
            out[1] = SampleAt<Sample>(data, at + green);
            out[2] = SampleAt<Sample>(data, at + blue);
            out[3] = channels == 4 ? SampleAt<Sample>(data, at + 3 * channelStride) : cli::FileFullScale<Sample>();
        }
    }
    return raster;
}

// The number of dimensions is tested first, so that the later shape reads are valid for the array.
void CheckShape(const py::array& array)
{
    const bool shaped = array.ndim() == 2 || (array.ndim() == 3 && (array.shape(2) == 3 || array.shape(2) == 4));
    if (!shaped) {
        throw py::value_error("image: expected an H x W (grey), H x W x 3 (RGB) or H x W x 4 (RGBA) array, got shape " +
                              ShapeText(array));
    }
    if (array.shape(0) == 0 || array.shape(1) == 0) {
        throw py::value_error("image: expected at least one pixel, got shape " + ShapeText(array));
    }
    constexpr py::ssize_t kMost = std::numeric_limits<std::int32_t>::max();
    if (array.shape(0) > kMost || array.shape(1) > kMost) {
        throw py::value_error("image: expected at most " + std::to_string(kMost) + " rows and columns, got shape " +
                              ShapeText(array));
    }
}

template <class Sample>
py::array Adopt(cli::Raster<Sample>&& raster)
{
    // The vector gets a heap address that outlives this call; the data pointer below stays valid
    // as long as nothing resizes it.
    auto samples = std::make_unique<std::vector<Sample>>(std::move(raster.rgba));
    const Sample* data = samples->data();
    py::capsule owner(samples.get(), [](void* p) { delete static_cast<std::vector<Sample>*>(p); });
    // Released only once the capsule exists: if creating it throws, the unique_ptr still frees the
    // samples, and afterwards the capsule alone does.
    samples.release();
    // Passing the capsule as base makes the array refer to the samples instead of copying them,
    // and keeps them alive as long as the array.
    return py::array_t<Sample>({static_cast<py::ssize_t>(raster.height), static_cast<py::ssize_t>(raster.width),
                                static_cast<py::ssize_t>(cli::Raster<Sample>::kChannels)},
                               data, owner);
}

}  // namespace

ArrayLayer LayerOfArray(const py::handle& image)
{
    if (!py::isinstance<py::array>(image)) {
        throw py::type_error("image: expected a numpy.ndarray, got " +
                             std::string(py::str(py::type::of(image).attr("__name__"))));
    }
    const auto array = py::reinterpret_borrow<py::array>(image);
    // isinstance on array_t compares dtypes as NumPy does, byte order included.
    cli::SampleType type;
    if (py::isinstance<py::array_t<std::uint8_t>>(array)) {
        type = cli::SampleType::UInt8;
    } else if (py::isinstance<py::array_t<std::uint16_t>>(array)) {
        type = cli::SampleType::UInt16;
    } else if (py::isinstance<py::array_t<float>>(array)) {
        type = cli::SampleType::Float;
    } else {
        throw py::type_error("image: expected an array of uint8, uint16 or float32 in native byte order, got " +
                             std::string(py::str(array.dtype())));
    }
    CheckShape(array);
    // Width comes first here, while NumPy's shape puts the height first.
    return {{static_cast<std::int32_t>(array.shape(1)), static_cast<std::int32_t>(array.shape(0))}, type};
}

cli::FileImage RasterFromArray(const py::handle& image)
{
    const auto array = py::reinterpret_borrow<py::array>(image);
    // Throws for an unsuitable object before anything reads through the unchecked borrow above.
    switch (LayerOfArray(image).type) {
    case cli::SampleType::UInt8:
        return Copy<std::uint8_t>(array);
    case cli::SampleType::UInt16:
        return Copy<std::uint16_t>(array);
    case cli::SampleType::Float:
        break;
    }
    return Copy<float>(array);
}

py::array ArrayFromRaster(cli::FileImage&& image)
{
    // The visited image is an rvalue, so the raster's samples are moved into Adopt.
    return std::visit([](auto&& raster) { return Adopt(std::move(raster)); }, std::move(image));
}

}  // namespace velbrin::python
