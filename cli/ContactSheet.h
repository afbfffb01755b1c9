// A labelled contact sheet: equal-sized tiles in a grid, each over a
// checkerboard (so that alpha shows) under a caption.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/Raster.h"

namespace velbrin::cli {

struct SheetTile {
    std::string label;
    Raster<std::uint8_t> image;  // every tile has the size of the first
};

// An opaque sheet. Captions are drawn with OpenImageIO's text rendering in the
// DejaVu Sans font; when that fails the captions from there on are left out and
// `labelError` says why (it stays empty otherwise).
Raster<std::uint8_t> MakeContactSheet(const std::vector<SheetTile>& tiles, int columns, std::string& labelError);

}  // namespace velbrin::cli
