// An image the test host owns and hands to the plug-in: RGBA pixels of one
// depth, rows bottom first as OpenFX lays them out, optionally with padding
// after each row or stored top row first (negative row bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ofx/OfxApi.h"

namespace ofxhost {

class HostImage {
public:
    HostImage() = default;
    // Pixels `bounds`, every byte set to `fill`. `depth` is an OpenFX depth
    // string (byte, short or float).
    HostImage(OfxRectI bounds, OfxRectI rod, std::string depth, std::size_t rowPadding = 0, bool topRowFirst = false,
              std::uint8_t fill = 0);

    const OfxRectI& Bounds() const { return bounds_; }
    const OfxRectI& RegionOfDefinition() const { return rod_; }
    const std::string& Depth() const { return depth_; }
    int Width() const { return bounds_.x2 - bounds_.x1; }
    int Height() const { return bounds_.y2 - bounds_.y1; }
    std::ptrdiff_t RowBytes() const { return rowBytes_; }
    std::size_t BytesPerPixel() const { return bytesPerPixel_; }

    // Pixel (bounds.x1, bounds.y1), as kOfxImagePropData points at it.
    std::uint8_t* Data() { return storage_.data() + dataOffset_; }
    const std::uint8_t* Data() const { return storage_.data() + dataOffset_; }
    std::uint8_t* Pixel(int x, int y);
    const std::uint8_t* Pixel(int x, int y) const;
    // Component c (0 red .. 3 alpha) of pixel (x, y) as a double.
    double Get(int x, int y, int c) const;
    void Set(int x, int y, int c, double value);

    // Every stored byte, padding included.
    const std::vector<std::uint8_t>& Storage() const { return storage_; }

private:
    OfxRectI bounds_{};
    OfxRectI rod_{};
    std::string depth_ = kOfxBitDepthByte;
    std::size_t bytesPerPixel_ = 4;
    std::ptrdiff_t rowBytes_ = 0;
    std::size_t dataOffset_ = 0;
    std::vector<std::uint8_t> storage_;
};

// Bytes of one component of an OpenFX depth: 1, 2 or 4; 0 for others.
std::size_t ComponentBytes(const std::string& depth);

}  // namespace ofxhost
