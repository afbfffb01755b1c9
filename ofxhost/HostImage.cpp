/*
 * Keeps a test image in one byte buffer and reaches its pixels through an origin and a signed row
 * stride. The constructor settles depth, stride and origin; Pixel builds an address from them, and
 * Get and Set convert one component there. Callers keep x and y inside the bounds and c within 0
 * to 3.
 */
#include "ofxhost/HostImage.h"

#include <cstring>
#include <stdexcept>

namespace ofxhost {

std::size_t ComponentBytes(const std::string& depth)
{
    if (depth == kOfxBitDepthByte) return 1;
    if (depth == kOfxBitDepthShort) return 2;
    if (depth == kOfxBitDepthFloat) return 4;
    return 0;
}

HostImage::HostImage(OfxRectI bounds, OfxRectI rod, std::string depth, std::size_t rowPadding, bool topRowFirst,
                     std::uint8_t fill)
    : bounds_(bounds), rod_(rod), depth_(std::move(depth))
{
    const std::size_t component = ComponentBytes(depth_);
    // An unknown depth is laid out as one byte per component, matching the last branch of Get and
    // Set.
    bytesPerPixel_ = 4 * (component == 0 ? 1 : component);
    if (Width() < 0 || Height() < 0) throw std::invalid_argument("negative image size");
    const std::size_t stride = static_cast<std::size_t>(Width()) * bytesPerPixel_ + rowPadding;
    storage_.assign(stride * static_cast<std::size_t>(Height()), fill);
    rowBytes_ = static_cast<std::ptrdiff_t>(stride);
    // A 4x3 byte image without padding has stride 16: the origin becomes byte 32 and the row step
    // -16, so y1 is the last stored row.
    if (topRowFirst && Height() > 0) {
        dataOffset_ = stride * static_cast<std::size_t>(Height() - 1);
        rowBytes_ = -rowBytes_;
    }
}

std::uint8_t* HostImage::Pixel(int x, int y)
{
    return Data() + static_cast<std::ptrdiff_t>(y - bounds_.y1) * rowBytes_ +
           static_cast<std::ptrdiff_t>(x - bounds_.x1) * static_cast<std::ptrdiff_t>(bytesPerPixel_);
}

const std::uint8_t* HostImage::Pixel(int x, int y) const
{
    return const_cast<HostImage*>(this)->Pixel(x, y);
}

double HostImage::Get(int x, int y, int c) const
{
    const std::uint8_t* at = Pixel(x, y) + static_cast<std::size_t>(c) * (bytesPerPixel_ / 4);
    if (depth_ == kOfxBitDepthShort) {
        // Copied bytewise because odd row padding can leave the component misaligned.
        std::uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    if (depth_ == kOfxBitDepthFloat) {
        float v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    return *at;
}

void HostImage::Set(int x, int y, int c, double value)
{
    std::uint8_t* at = Pixel(x, y) + static_cast<std::size_t>(c) * (bytesPerPixel_ / 4);
    if (depth_ == kOfxBitDepthShort) {
        // The cast drops the fraction, and the value must fit the type.
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(at, &v, sizeof v);
    } else if (depth_ == kOfxBitDepthFloat) {
        const auto v = static_cast<float>(value);
        std::memcpy(at, &v, sizeof v);
    } else {
        *at = static_cast<std::uint8_t>(value);
    }
}

}  // namespace ofxhost
