#include "effect/RgbaFrame.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "effect/RowBands.h"

namespace velbrin {
namespace {

std::size_t PixelIndex(std::int32_t x, std::int32_t y, std::int32_t width)
{
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
}

// Runs bandWork(band) over bands covering the rows of a `height`-row frame, on
// up to `threads` threads.
template <class BandWork>
void ForEachBand(std::int32_t height, int threads, const BandWork& bandWork)
{
    const int count = std::clamp(threads, 1, static_cast<int>(height));
    RowBands bands(0, height, BandRowsFor(height, count));
    RunOnThreads(count, [&](int) {
        for (RowBand band = bands.Next(); !band.Empty(); band = bands.Next()) bandWork(band);
    });
}

}  // namespace

template <class Component>
void RenderRgbaFrame(const RawParameters& raw, const RgbaPixel<Component>* in, RgbaPixel<Component>* out,
                     std::int32_t width, std::int32_t height, int threads)
{
    using CorePixel = CorePixelFor<Component>;
    if (width <= 0 || height <= 0) return;
    if (width > std::numeric_limits<std::int32_t>::max() / static_cast<std::int32_t>(sizeof(CorePixel))) {
        throw std::length_error("frame rows too long for the core");
    }

    // Left uninitialised: every pixel is written below, and zeroing a whole
    // frame first would cost a pass on one thread.
    const std::unique_ptr<CorePixel[]> layer(new CorePixel[PixelIndex(0, height, width)]);
    ForEachBand(height, threads, [&](RowBand band) {
        for (std::int32_t y = band.first; y < band.last; ++y) {
            ToCoreRow(in + PixelIndex(0, y, width), layer.get() + PixelIndex(0, y, width), width);
        }
    });

    const SourceImage source{layer.get(), width * static_cast<std::int32_t>(sizeof(CorePixel)), width, height};
    RenderContext context{};
    BuildRenderContext(raw, {1, 1}, {1, 1}, &source, {0, 0, width, height}, width, height, context);
    context.outputOriginX = 0;
    context.outputOriginY = 0;

    ForEachBand(height, threads, [&](RowBand band) {
        std::vector<CorePixel> row(static_cast<std::size_t>(width));
        for (std::int32_t y = band.first; y < band.last; ++y) {
            CompositeRow(context, y, 0, width, row.data());
            FromCoreRow(row.data(), out + PixelIndex(0, y, width), width);
        }
    });
}

// The 8-bit frame is the one a host hands over so far; another component
// type is one more line here, and a test of it.
template void RenderRgbaFrame<std::uint8_t>(const RawParameters&, const RgbaPixel<std::uint8_t>*,
                                            RgbaPixel<std::uint8_t>*, std::int32_t, std::int32_t, int);

}  // namespace velbrin
