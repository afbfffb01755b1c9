// Which source pixels a render of an output window can read, so that an
// adapter converts only those into the core's layout.
#pragma once

#include "core/RenderContext.h"

namespace velbrin {

// The layer rectangle holding every source pixel the render of `window`
// (layer pixels) can read through the context's channel maps, tiling folded
// in: each copy's footprint corners, evaluated exactly as the compositor
// evaluates them at the window's outermost pixel centres, and the pixel past
// each corner's, each copy folded on its own and the three put together in
// one rectangle. The result lies inside the layer and may be empty; where
// the reach cannot be bounded (non-finite maps, positions past 2^30) it is
// the whole layer.
LayerRect SourceReach(const RenderContext& context, const LayerRect& window);

// The smallest rectangle holding both; an empty one adds nothing.
LayerRect Around(const LayerRect& a, const LayerRect& b);

// The intersection of two layer rectangles; empty ones come back as {0,0,0,0}.
LayerRect Intersect(const LayerRect& a, const LayerRect& b);

}  // namespace velbrin
