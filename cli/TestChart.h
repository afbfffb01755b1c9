// The built-in test chart of `velbrin demo`: colour bars, a grey ramp, a grid
// and a centre mark, with an alpha gradient along the bottom, so that the
// channel copies, the tiling at the edges and the alpha handling all show.
#pragma once

#include <cstdint>

#include "cli/Raster.h"

namespace velbrin::cli {

// Integer arithmetic only: the same size gives the same pixels everywhere.
Raster<std::uint8_t> MakeTestChart(std::int32_t width, std::int32_t height);

}  // namespace velbrin::cli
