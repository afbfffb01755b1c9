// The reference every frei0r frame must equal bit for bit: the render
// `velbrin render IN OUT --depth 8` makes with the same options, through the
// native module and our in-process host.
#pragma once

#include <cstdint>

#include "cli/Raster.h"
#include "cli/RenderOptions.h"

namespace velbrin::frei0r::test {

cli::Raster<std::uint8_t> RenderInOtherHost(const cli::Raster<std::uint8_t>& image, const cli::RenderOptions& options);

}  // namespace velbrin::frei0r::test
