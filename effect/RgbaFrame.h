// A whole-frame render of a straight-RGBA image, for the adapters whose hosts
// hand over whole frames: the frame is the layer, at full resolution, and the
// output covers it exactly, as the first host's single-call render does with
// a whole layer.
//
// The core reads its own pixel layout, so the frame is first copied into it;
// the output may therefore be the input itself.
#pragma once

#include <cstdint>

#include "core/RenderContext.h"
#include "effect/CoreRows.h"

namespace velbrin {

// Renders `raw` over the `width` x `height` frame `in` (rows top to bottom, no
// padding) into `out` of the same shape, which may be `in` itself, splitting
// rows over `threads` threads (fewer on frames of fewer rows). Throws
// std::bad_alloc when memory runs out and std::length_error for a frame whose
// rows the core cannot address; `out` is then partly written.
template <class Component>
void RenderRgbaFrame(const RawParameters& raw, const RgbaPixel<Component>* in, RgbaPixel<Component>* out,
                     std::int32_t width, std::int32_t height, int threads);

}  // namespace velbrin
