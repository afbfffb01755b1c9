/*
 * Lays equally sized images out in a grid, row by row, each with its caption above it.
 * MakeContactSheet sizes and fills the sheet, then PlaceTile blends the pixels in while
 * OpenImageIO draws the labels into the same memory.
 */
#include "cli/ContactSheet.h"

#include <OpenImageIO/imagebuf.h>
#include <OpenImageIO/imagebufalgo.h>

#include <algorithm>
#include <stdexcept>

namespace velbrin::cli {
namespace {

constexpr std::int32_t kMargin = 12;
constexpr std::int32_t kCaption = 28;
constexpr int kFontSize = 16;
constexpr std::uint8_t kBackground = 40;
constexpr std::int32_t kChecker = 8;

// Straight-alpha "over" onto an opaque checkerboard, rounded to nearest.
void PlaceTile(const Raster<std::uint8_t>& tile, Raster<std::uint8_t>& sheet, std::int32_t left, std::int32_t top)
{
    for (std::int32_t y = 0; y < tile.height; ++y) {
        for (std::int32_t x = 0; x < tile.width; ++x) {
            const std::uint8_t* in = tile.Pixel(x, y);
            std::uint8_t* out = sheet.Pixel(left + x, top + y);
            // Counted from the tile's own corner, so the squares fall alike in each tile.
            const int checker = ((x / kChecker + y / kChecker) % 2) ? 200 : 150;
            const int alpha = in[3];
            for (int c = 0; c < 3; ++c) {
                // Adding 127 before dividing rounds to nearest: 255 at alpha 128 over 150 is
                // (32640 + 19050 + 127) / 255 = 203.
                out[c] = static_cast<std::uint8_t>((in[c] * alpha + checker * (255 - alpha) + 127) / 255);
            }
            out[3] = 255;
        }
    }
}

}  // namespace

// Throws for no tiles, no columns or tiles of unequal size. A label that cannot be drawn does not
// throw: the sheet is still returned and labelError holds the first reason.
Raster<std::uint8_t> MakeContactSheet(const std::vector<SheetTile>& tiles, int columns, std::string& labelError)
{
    labelError.clear();
    if (tiles.empty() || columns < 1) {
        throw std::invalid_argument("a contact sheet needs tiles and at least one column");
    }
    const std::int32_t tileWidth = tiles.front().image.width;
    const std::int32_t tileHeight = tiles.front().image.height;
    const auto count = static_cast<std::int32_t>(tiles.size());
    // Rounds up, so 7 tiles in 3 columns take 3 rows.
    const std::int32_t rows = (count + columns - 1) / columns;
    const std::int32_t cellWidth = tileWidth + kMargin;
    const std::int32_t cellHeight = tileHeight + kCaption + kMargin;

    // A cell carries its margin on the right and below; the extra one covers the left and top
    // edges. Three 100-pixel tiles make 12 + 3 * 112 = 348.
    auto sheet = Raster<std::uint8_t>::Make(kMargin + columns * cellWidth, kMargin + rows * cellHeight);
    for (std::size_t i = 0; i < sheet.rgba.size(); i += 4) {
        std::fill_n(sheet.rgba.begin() + static_cast<std::ptrdiff_t>(i), 3, kBackground);
        sheet.rgba[i + 3] = 255;
    }

    // Wraps the sheet's own pixels instead of copying them, so text lands in the sheet; its buffer
    // must not be resized while canvas is in use.
    OIIO::ImageBuf canvas(OIIO::ImageSpec(sheet.width, sheet.height, 4, OIIO::TypeDesc::UINT8), sheet.rgba.data());
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    for (std::int32_t i = 0; i < count; ++i) {
        const SheetTile& tile = tiles[static_cast<std::size_t>(i)];
        if (tile.image.width != tileWidth || tile.image.height != tileHeight) {
            throw std::invalid_argument("contact sheet tiles differ in size: " + tile.label);
        }
        const std::int32_t left = kMargin + (i % columns) * cellWidth;
        const std::int32_t top = kMargin + (i / columns) * cellHeight;
        PlaceTile(tile.image, sheet, left, top + kCaption);
        // The y position is the text's baseline, leaving 8 pixels for descenders. After one
        // failure no more labels are tried, but tiles are still placed.
        if (labelError.empty() &&
            !OIIO::ImageBufAlgo::render_text(canvas, left, top + kCaption - 8, tile.label, kFontSize, "DejaVuSans",
                                             white)) {
            labelError = canvas.geterror();
            if (labelError.empty()) {
                // An empty labelError means success, so a failure without a message needs a text.
                labelError = "text rendering failed";
            }
        }
    }
    return sheet;
}

}  // namespace velbrin::cli
