/*
 * Puts the inline sampling kernel behind ordinary linkable functions, which keep no state between
 * calls.
 */
#include "core/Sampler.h"

#include <cstdint>

#include "core/SampleKernel.h"

namespace velbrin {

std::int32_t WrapCoordinate(std::int32_t coordinate, std::int32_t period, std::int32_t mode) {
    return kernel::Wrap(coordinate, period, mode);
}

template <class Pixel>
ChannelSample& SampleChannel(ChannelSample& result, const RenderContext& context, double x, double y) {
    const kernel::SampleSums sums = kernel::SampleAt<Pixel>(context, kernel::InteriorOf(context), x, y);
    // Aggregate initialisation goes by position, so alpha comes last here although the kernel's
    // sums hold it first.
    result = ChannelSample{kernel::Red(sums), kernel::Green(sums), kernel::Blue(sums), kernel::Alpha(sums)};
    return result;
}

// The header declares these instantiations extern, so callers link to the ones here; a further
// pixel type needs a line in both places.
template ChannelSample& SampleChannel<Pixel8>(ChannelSample&, const RenderContext&, double, double);
template ChannelSample& SampleChannel<Pixel16>(ChannelSample&, const RenderContext&, double, double);
template ChannelSample& SampleChannel<Pixel16Full>(ChannelSample&, const RenderContext&, double, double);
template ChannelSample& SampleChannel<PixelFloat>(ChannelSample&, const RenderContext&, double, double);

}  // namespace velbrin
