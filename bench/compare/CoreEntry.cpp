// The two entry points a revision's core exposes to CompareBuilds: compiled
// against that revision's headers into a shared library of its own, so that
// two revisions' pixel paths can run side by side in one process.
#include <cstdint>

#include "core/Compositor.h"
#include "core/Pixels.h"
#include "core/RenderContext.h"

using velbrin::RenderContext;

// A context for the given parameters and source, owned by the caller (see
// velbrin_compare_free_context).
extern "C" [[gnu::visibility("default")]] void* velbrin_compare_build_context(const velbrin::RawParameters* params,
                                                                              const velbrin::SourceImage* source) {
    auto* context = new RenderContext{};
    const velbrin::LayerRect window{0, 0, source->width, source->height};
    velbrin::BuildRenderContext(*params, {1, 1}, {1, 1}, source, window, source->width, source->height, *context);
    return context;
}

extern "C" [[gnu::visibility("default")]] void velbrin_compare_free_context(void* context) {
    delete static_cast<RenderContext*>(context);
}

namespace {

template <class Pixel>
void RenderRow(void* context, std::int32_t y, std::int32_t width, void* row) {
    auto* out = static_cast<Pixel*>(row);
    for (std::int32_t x = 0; x < width; ++x) velbrin::CompositePixel<Pixel>(context, x, y, out + x, out + x);
}

}  // namespace

// CompositePixel over one output row of `width` pixels at depth 8, 16 or 32.
extern "C" [[gnu::visibility("default")]] void velbrin_compare_render_row(int depth, void* context, std::int32_t y,
                                                                           std::int32_t width, void* row) {
    if (depth == 8) RenderRow<velbrin::Pixel8>(context, y, width, row);
    if (depth == 16) RenderRow<velbrin::Pixel16>(context, y, width, row);
    if (depth == 32) RenderRow<velbrin::PixelFloat>(context, y, width, row);
}
