// One frame of the filter: the host's RGBA8888 frame as the layer, rendered
// whole at full resolution on all the machine's cores.
#pragma once

#include <cstdint>

#include "frei0r/Instance.h"

namespace velbrin::frei0r {

// Renders `in` into `out` (width * height pixels each, R, G, B, A bytes in
// memory order, straight alpha). Never throws: when the render fails (memory,
// threads, a frame too large) `out` is left transparent black.
void RenderFrame(const Instance& instance, const std::uint32_t* in, std::uint32_t* out) noexcept;

}  // namespace velbrin::frei0r
