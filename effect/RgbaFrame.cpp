/*
 * Renders a whole straight-alpha RGBA frame by passing RenderWindow callbacks that locate input
 * pixels and output rows, and one that spreads the row work over threads pulling bands from a
 * shared RowBands.
 */
#include "effect/RgbaFrame.h"

#include <algorithm>
#include <cstddef>

#include "effect/FrameRender.h"
#include "effect/RowBands.h"

namespace velbrin {

template <class Component>
void RenderRgbaFrame(const RawParameters& raw, const RgbaPixel<Component>* in, RgbaPixel<Component>* out,
                     std::int32_t width, std::int32_t height, int threads)
{
    if (width <= 0 || height <= 0) return;
    // Widened before multiplying: a 50000 x 50000 frame has 2.5 billion pixels, past 32 bits.
    const auto at = [width](std::int32_t x, std::int32_t y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
    };
    const LayerRect frame{0, 0, width, height};
    // The early return guarantees height is at least 1, so the clamp's bounds are ordered; zero or
    // negative threads become 1.
    const int count = std::clamp(threads, 1, static_cast<int>(height));
    RenderWindow<Component>(
        raw, {1, 1}, {1, 1}, {width, height, frame, frame}, AlphaMode::Straight,
        [&](std::int32_t x, std::int32_t y) { return in + at(x, y); },
        [&](std::int32_t y) { return out + at(0, y); },
        [&](std::int32_t first, std::int32_t last, const auto& work) {
            RowBands bands(first, last, BandRowsFor(last - first, count));
            // RunOnThreads returns only after all calls finish, so capturing the local bands by
            // reference holds.
            RunOnThreads(count, [&](int) {
                for (RowBand band = bands.Next(); !band.Empty(); band = bands.Next()) work(band);
            });
            return true;
        });
}

// The 8-bit frame is the one a host hands over so far; another component
// type is one more line here, and a test of it.
template void RenderRgbaFrame<std::uint8_t>(const RawParameters&, const RgbaPixel<std::uint8_t>*,
                                            RgbaPixel<std::uint8_t>*, std::int32_t, std::int32_t, int);

}  // namespace velbrin
