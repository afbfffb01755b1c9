// Bilinear sampling of the source with tiling.
#pragma once

#include <cstdint>

#include "core/Pixels.h"
#include "core/RenderContext.h"

namespace velbrin {

// Premultiplied, tap-weighted sums of one bilinear sample, full scale 1.0.
struct ChannelSample {
    double red, green, blue, alpha;
};

// Folds one integer layer coordinate into [0, period) by the tiling mode, or
// returns -1 where there is no pixel (always outside [0, period) when the
// period is 0 or less, and with Off or an unknown mode). Defined for every
// int32 input.
std::int32_t WrapCoordinate(std::int32_t coordinate, std::int32_t period, std::int32_t mode);

// Samples the source at layer position (x, y) with bilinear weights over the
// four nearest pixel centres. Taps of weight 0 are skipped unread; the others
// are folded by the tiling mode and read only inside the usable window
// (sourceWidth x sourceHeight from the source origin), so no position, however
// large or NaN, reads outside it. The depth of Pixel must match the source
// buffer's.
template <class Pixel>
ChannelSample& SampleChannel(ChannelSample& result, const RenderContext& context, double x, double y);

extern template ChannelSample& SampleChannel<Pixel8>(ChannelSample&, const RenderContext&, double, double);
extern template ChannelSample& SampleChannel<Pixel16>(ChannelSample&, const RenderContext&, double, double);
extern template ChannelSample& SampleChannel<Pixel16Full>(ChannelSample&, const RenderContext&, double, double);
extern template ChannelSample& SampleChannel<PixelFloat>(ChannelSample&, const RenderContext&, double, double);

}  // namespace velbrin
