#include "core/Sampler.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

namespace velbrin {
namespace {

// floor() of a position as a 32-bit column or row. Everything the int32 range
// cannot hold, NaN included, becomes -2^31; the range is tested first because
// converting such a value would be undefined.
std::int32_t FloorToInt32(double floored) {
    constexpr double kLow = -0x1p31;
    constexpr double kHigh = 0x1p31;
    if (floored >= kLow && floored < kHigh) return static_cast<std::int32_t>(floored);
    return std::numeric_limits<std::int32_t>::min();
}

// The next column or row, wrapping from 2^31 - 1 to -2^31 instead of overflowing.
std::int32_t NextInt32(std::int32_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

template <class Pixel>
Pixel ReadPixel(const SourceImage& image, std::int64_t column, std::int64_t row) {
    const auto* base = static_cast<const unsigned char*>(image.data);
    const std::ptrdiff_t offset = static_cast<std::ptrdiff_t>(row * image.rowbytes) +
                                  static_cast<std::ptrdiff_t>(column * std::int64_t{sizeof(Pixel)});
    Pixel pixel;
    std::memcpy(&pixel, base + offset, sizeof(Pixel));  // rows need not be aligned for Pixel
    return pixel;
}

// Adds one tap of weight w (> 0) at layer column `column`, row `row`.
template <class Pixel>
void AccumulateTap(ChannelSample& result, const RenderContext& context, std::int32_t column, std::int32_t row,
                   double w) {
    using Traits = PixelTraits<Pixel>;

    const std::int32_t wx = WrapCoordinate(column, context.layerWidth, context.tilingMode);
    const std::int32_t wy = WrapCoordinate(row, context.layerHeight, context.tilingMode);
    if (wx < 0 || wy < 0) return;

    // 64-bit: a source origin far below zero must not overflow the subtraction.
    const std::int64_t bx = std::int64_t{wx} - context.sourceOriginX;
    const std::int64_t by = std::int64_t{wy} - context.sourceOriginY;
    if (bx < 0 || by < 0 || bx >= context.sourceWidth || by >= context.sourceHeight) return;

    const Pixel p = ReadPixel<Pixel>(*context.source, bx, by);
    const double t = Traits::Normalise(static_cast<double>(p.alpha) * w);
    result.red += Traits::Normalise(static_cast<double>(p.red)) * t;
    result.green += Traits::Normalise(static_cast<double>(p.green)) * t;
    result.blue += Traits::Normalise(static_cast<double>(p.blue)) * t;
    result.alpha += t;
}

}  // namespace

std::int32_t WrapCoordinate(std::int32_t coordinate, std::int32_t period, std::int32_t mode) {
    if (coordinate >= 0 && coordinate < period) return coordinate;
    if (period <= 0) return -1;

    // 64-bit so that twice the period and the remainders cannot overflow.
    const std::int64_t c = coordinate;
    const std::int64_t n = period;
    switch (mode) {
        case kTilingRepeat: {
            std::int64_t r = c % n;
            if (r < 0) r += n;
            return static_cast<std::int32_t>(r);
        }
        case kTilingMirror: {
            const std::int64_t n2 = 2 * n;
            std::int64_t r = c % n2;
            if (r < 0) r += n2;
            if (r >= n) r = n2 - r - 1;  // the edge pixel repeats at each fold
            return static_cast<std::int32_t>(r);
        }
        case kTilingSlide:
            return coordinate < 0 ? 0 : period - 1;
        default:  // Off, and any value we do not know
            return -1;
    }
}

template <class Pixel>
ChannelSample& SampleChannel(ChannelSample& result, const RenderContext& context, double x, double y) {
    result = ChannelSample{0.0, 0.0, 0.0, 0.0};
    if (context.source == nullptr) return result;

    // Shift so that pixel centres fall on whole numbers.
    const double u = x - 0.5;
    const double v = y - 0.5;
    const double fu = std::floor(u);
    const double fv = std::floor(v);
    const double fx = u - fu;
    const double fy = v - fv;

    const double w00 = (1.0 - fy) * (1.0 - fx);
    const double w10 = (1.0 - fy) * fx;
    const double w01 = (1.0 - fx) * fy;
    const double w11 = fy * fx;

    const std::int32_t x0 = FloorToInt32(fu);
    const std::int32_t y0 = FloorToInt32(fv);
    const std::int32_t x1 = NextInt32(x0);
    const std::int32_t y1 = NextInt32(y0);

    // A zero-weight tap is skipped before any wrapping or reading, so a position
    // on a pixel centre touches exactly one pixel. A NaN weight is not skipped.
    if (!(w00 <= 0.0)) AccumulateTap<Pixel>(result, context, x0, y0, w00);
    if (!(w10 <= 0.0)) AccumulateTap<Pixel>(result, context, x1, y0, w10);
    if (!(w01 <= 0.0)) AccumulateTap<Pixel>(result, context, x0, y1, w01);
    if (!(w11 <= 0.0)) AccumulateTap<Pixel>(result, context, x1, y1, w11);
    return result;
}

template ChannelSample& SampleChannel<Pixel8>(ChannelSample&, const RenderContext&, double, double);
template ChannelSample& SampleChannel<Pixel16>(ChannelSample&, const RenderContext&, double, double);
template ChannelSample& SampleChannel<PixelFloat>(ChannelSample&, const RenderContext&, double, double);

}  // namespace velbrin
