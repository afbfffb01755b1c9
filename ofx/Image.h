// An image fetched from a clip, handed back to the host when it goes out of
// scope, whatever way the action ends.
#pragma once

#include <cstddef>
#include <string>

#include "ofx/OfxApi.h"

namespace velbrin::ofx {

class FetchedImage {
public:
    // Fetches the clip's image at `time`: a failed or empty fetch is
    // kOfxStatFailed (thrown as a StatusError).
    FetchedImage(OfxImageClipHandle clip, OfxTime time);
    ~FetchedImage();
    FetchedImage(const FetchedImage&) = delete;
    FetchedImage& operator=(const FetchedImage&) = delete;

    // Address of pixel (x, y), in pixel coordinates inside Bounds().
    std::byte* PixelAddress(int x, int y, std::size_t pixelBytes) const
    {
        return data_ + static_cast<std::ptrdiff_t>(y - bounds_.y1) * rowBytes_ +
               static_cast<std::ptrdiff_t>(x - bounds_.x1) * static_cast<std::ptrdiff_t>(pixelBytes);
    }

    const OfxRectI& Bounds() const { return bounds_; }
    const OfxRectI& RegionOfDefinition() const { return rod_; }
    const std::string& Depth() const { return depth_; }
    const std::string& Components() const { return components_; }

private:
    OfxPropertySetHandle handle_ = nullptr;
    std::byte* data_ = nullptr;
    std::ptrdiff_t rowBytes_ = 0;
    OfxRectI bounds_{};
    OfxRectI rod_{};
    std::string depth_;
    std::string components_;
};

}  // namespace velbrin::ofx
