// The render of one output window of RGBA pixels, shared by the adapters
// whose hosts store RGBA: the Source pixels the window can read go into the
// core's layout band by band, the core composites the window's rows, and each
// row leaves through a row buffer into the host's layout.
//
// The adapters differ only in who runs the bands and where rows live: they
// pass a band runner and row access. Layer coordinates are the core's (x to
// the right, y downwards, origin at the layer's top-left).
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "core/RenderContext.h"
#include "effect/CoreRows.h"
#include "effect/Premultiplication.h"
#include "effect/RowBands.h"
#include "effect/ScratchPool.h"
#include "effect/SourceReach.h"

namespace velbrin {

struct FrameGeometry {
    std::int32_t layerWidth, layerHeight;  // at the render resolution, at least 1
    LayerRect held;                        // layer pixels the Source holds; may be empty
    LayerRect window;                      // layer pixels to render, not empty
};

// Renders `geometry.window`. `sourcePixel(column, row)` is the address of the
// Source's layer pixel (column, row), anywhere in `held`, with the rest of
// that row to the right of it; `outputRow(row)` the address of the output
// pixel at (window.left, row). `runBands(first, last, work)` calls
// work(RowBand) over bands covering rows [first, last) on any threads and
// returns false when the render is to stop. The converted Source lives in
// memory borrowed from `scratch`, or in fresh memory where it is null.
// Returns false when it stopped. Throws std::length_error for rows the core
// cannot address and std::bad_alloc when memory runs out.
template <class Component, class SourcePixel, class OutputRow, class RunBands>
bool RenderWindow(const RawParameters& raw, DownsampleRatio ratioX, DownsampleRatio ratioY,
                  const FrameGeometry& geometry, AlphaMode alpha, const SourcePixel& sourcePixel,
                  const OutputRow& outputRow, const RunBands& runBands, ScratchPool* scratch = nullptr)
{
    using CorePixel = CorePixelFor<Component>;
    static_assert(std::is_trivially_copyable_v<CorePixel> && alignof(CorePixel) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    const LayerRect& window = geometry.window;

    // The maps first, without a Source: they tell which pixels to convert.
    RenderContext context{};
    BuildRenderContext(raw, ratioX, ratioY, nullptr, {0, 0, 0, 0}, geometry.layerWidth, geometry.layerHeight,
                       context);
    const LayerRect reach = Intersect(geometry.held, SourceReach(context, window));

    const std::int32_t width = reach.right - reach.left;
    const std::int32_t height = reach.bottom - reach.top;
    if (width > std::numeric_limits<std::int32_t>::max() / static_cast<std::int32_t>(sizeof(CorePixel))) {
        throw std::length_error("Source rows too long for the core");
    }
    // Not initialised: every pixel is written before the core reads it. The
    // pixels are trivial types, which the byte buffer holds as an array.
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (count > std::numeric_limits<std::size_t>::max() / sizeof(CorePixel)) throw std::bad_alloc();
    const ScratchPool::Lease memory =
        scratch != nullptr ? scratch->Acquire(count * sizeof(CorePixel)) : ScratchPool::Fresh(count * sizeof(CorePixel));
    CorePixel* const pixels = static_cast<CorePixel*>(memory.Data());
    const auto heldRow = [&](std::int32_t row) { return pixels + static_cast<std::size_t>(row) * width; };
    if (!runBands(0, height, [&](RowBand band) {
            for (std::int32_t row = band.first; row < band.last; ++row) {
                CorePixel* into = heldRow(row);
                ToCoreRow(sourcePixel(reach.left, reach.top + row), into, width);
                if (alpha == AlphaMode::Premultiplied) UnpremultiplyRow(into, width);
            }
        })) {
        return false;
    }

    // The maps stay; only the Source fields change (as BuildRenderContext
    // would set them for this buffer), so a call pays for the maps once.
    const SourceImage source{pixels, width * static_cast<std::int32_t>(sizeof(CorePixel)), width, height};
    const bool converted = width > 0 && height > 0;
    context.source = converted ? &source : nullptr;
    context.sourceOriginX = reach.left;
    context.sourceOriginY = reach.top;
    context.sourceWidth = converted ? width : 0;
    context.sourceHeight = converted ? height : 0;
    DeriveFastPathFields(context);
    context.outputOriginX = window.left;
    context.outputOriginY = window.top;

    const std::int32_t outputWidth = window.right - window.left;
    return runBands(0, window.bottom - window.top, [&](RowBand band) {
        std::vector<CorePixel> row(static_cast<std::size_t>(outputWidth));
        for (std::int32_t y = band.first; y < band.last; ++y) {
            CompositeRow(context, y, 0, outputWidth, row.data());
            RgbaPixel<Component>* out = outputRow(window.top + y);
            FromCoreRow(row.data(), out, outputWidth);
            if (alpha == AlphaMode::Premultiplied) PremultiplyRow(out, outputWidth);
        }
    });
}

}  // namespace velbrin
