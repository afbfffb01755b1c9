// Small fixtures shared by the core tests: guard-banded source buffers and
// contexts built from friendly parameter values.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/Pixels.h"
#include "core/RenderContext.h"

namespace velbrin::test {

// 16.16 fixed point from degrees or pixels.
constexpr Fixed ToFixed(double value) { return static_cast<Fixed>(value * 65536.0); }

// A source buffer of columns x rows pixels inside a band of `guard` pixels on
// every side, each row padded by `padBytes` more. Every byte not written
// through Set() is 0xFF: an opaque full-colour pixel at 8 and 16 bits (65535
// reads as 2.0) and NaN in float, so a stray read shows up in any sum.
template <class Pixel>
class GuardedImage {
public:
    GuardedImage(std::int32_t columns, std::int32_t rows, std::int32_t guard = 0, std::int32_t padBytes = 0)
        : guard_(guard),
          rowbytes_(static_cast<std::int32_t>((columns + 2 * guard) * sizeof(Pixel)) + padBytes),
          bytes_(static_cast<std::size_t>(rowbytes_) * (rows + 2 * guard), 0xFF) {
        view_.data = &bytes_[Offset(0, 0)];
        view_.rowbytes = rowbytes_;
        view_.width = columns;
        view_.height = rows;
    }

    // Column and row count from the view's pixel (0, 0); the guard band lies
    // at negative positions and past width and height.
    void Set(std::int32_t column, std::int32_t row, const Pixel& pixel) {
        std::memcpy(&bytes_[Offset(column, row)], &pixel, sizeof(Pixel));
    }

    void Fill(const Pixel& pixel) {
        for (std::int32_t row = 0; row < view_.height; ++row) {
            for (std::int32_t column = 0; column < view_.width; ++column) Set(column, row, pixel);
        }
    }

    const SourceImage& View() const { return view_; }

private:
    std::size_t Offset(std::int32_t column, std::int32_t row) const {
        return static_cast<std::size_t>(row + guard_) * rowbytes_ +
               static_cast<std::size_t>(column + guard_) * sizeof(Pixel);
    }

    std::int32_t guard_;
    std::int32_t rowbytes_;
    std::vector<unsigned char> bytes_;
    SourceImage view_{};
};

// Parameters under which every copy shows the layer unchanged: no move, scale
// or turn, weights 100/0/-100, hue 0, Add, tiling Off.
inline RawParameters NeutralParameters() {
    RawParameters p{};
    p.distance = 0.0;
    p.scale = 100.0;
    p.weightRed = 100.0;
    p.weightGreen = 0.0;
    p.weightBlue = -100.0;
    p.blendMethod = kBlendAdd;
    p.tiling = kTilingOff;
    return p;
}

// The neutral parameters with the copies moved, scaled and turned about an
// anchor: distance in pixels, angles in degrees, scale in percent.
inline RawParameters TransformedParameters(double anchorX, double anchorY, double distance, double direction,
                                           double scale, double rotation) {
    RawParameters p = NeutralParameters();
    p.anchorX = ToFixed(anchorX);
    p.anchorY = ToFixed(anchorY);
    p.distance = distance;
    p.direction = ToFixed(direction);
    p.scale = scale;
    p.rotation = ToFixed(rotation);
    return p;
}

// A context at full resolution over a source that holds the whole layer.
inline RenderContext BuildFullResolution(const RawParameters& params, const SourceImage* source,
                                         std::int32_t layerWidth, std::int32_t layerHeight) {
    RenderContext context{};
    const LayerRect window{0, 0, layerWidth, layerHeight};
    BuildRenderContext(params, DownsampleRatio{1, 1}, DownsampleRatio{1, 1}, source, window, layerWidth, layerHeight,
                       context);
    return context;
}

// A context for sampling `source` as the whole layer with the given tiling.
inline RenderContext SamplingContext(const SourceImage& source, std::int32_t tilingMode) {
    RawParameters params = NeutralParameters();
    params.tiling = tilingMode;
    return BuildFullResolution(params, &source, source.width, source.height);
}

// Copy k samples the source at the output position plus (dx, dy), for itself.
inline void SetOffset(RenderContext& context, int k, double dx, double dy) {
    context.channels[k] = ChannelMap{1.0, 0.0, 0.0, 1.0, dx, dy, -1};
    DeriveFastPathFields(context);
}

// Exact comparison of the four components of a pixel or a sample.
template <class Components>
void ExpectComponents(const Components& actual, double alpha, double red, double green, double blue) {
    EXPECT_EQ(actual.alpha, alpha);
    EXPECT_EQ(actual.red, red);
    EXPECT_EQ(actual.green, green);
    EXPECT_EQ(actual.blue, blue);
}

}  // namespace velbrin::test
