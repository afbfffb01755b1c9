/*
 * Computes each pixel from its coordinates alone, in layers where a later one overwrites an
 * earlier. The upper half takes a bar colour and the lower half a grey; grid lines go over both,
 * and the ring and cross go over the grid. Alpha is set last and apart from the colour, so the
 * grid lines fade along with the ramp.
 */
#include "cli/TestChart.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace velbrin::cli {
namespace {

using Rgb = std::array<std::uint8_t, 3>;

// White, yellow, cyan, green, magenta, red, blue, black.
constexpr std::array<Rgb, 8> kBars{{{235, 235, 235},
                                    {235, 235, 16},
                                    {16, 235, 235},
                                    {16, 235, 16},
                                    {235, 16, 235},
                                    {235, 16, 16},
                                    {16, 16, 235},
                                    {16, 16, 16}}};

}  // namespace

Raster<std::uint8_t> MakeTestChart(std::int32_t width, std::int32_t height)
{
    auto chart = Raster<std::uint8_t>::Make(width, height);
    const std::int32_t barsBottom = height / 2;
    // With height 480 the fade starts at row 360; a height below 4 has no fading rows.
    const std::int32_t alphaTop = height - height / 4;
    const std::int32_t cx = width / 2;
    const std::int32_t cy = height / 2;
    const std::int32_t radius = std::min(width, height) / 4;
    // At least 8, so the remainders below never divide by zero on a tiny chart.
    const std::int32_t grid = std::max(8, std::min(width, height) / 6);

    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            Rgb colour;
            if (y < barsBottom) {
                // At width 640 a bar is 80 columns: x = 79 gives 0, x = 80 gives 1 and x = 639
                // gives 7, the last index.
                colour = kBars[static_cast<std::size_t>(x * 8 / width)];
            } else {
                // Dividing by width - 1 brings the last column to exactly 255; the max covers a
                // width of 1.
                const auto grey = static_cast<std::uint8_t>(x * 255 / std::max(1, width - 1));
                colour = {grey, grey, grey};
            }
            if (x % grid == 0 || y % grid == 0) {
                colour = {128, 128, 128};
            }
            const std::int32_t dx = x - cx;
            const std::int32_t dy = y - cy;
            const std::int32_t distanceSquared = dx * dx + dy * dy;
            const bool onRing = distanceSquared >= (radius - 2) * (radius - 2) && distanceSquared <= radius * radius;
            const bool onCross = (std::abs(dx) <= 1 && std::abs(dy) <= radius / 3) ||
                                 (std::abs(dy) <= 1 && std::abs(dx) <= radius / 3);
            if (onRing || onCross) {
                colour = {255, 255, 255};
            }
            std::uint8_t* pixel = chart.Pixel(x, y);
            pixel[0] = colour[0];
            pixel[1] = colour[1];
            pixel[2] = colour[2];
            // Opaque above, fading from opaque at the left to clear at the right below.
            pixel[3] = y < alphaTop ? 255 : static_cast<std::uint8_t>(255 - x * 255 / std::max(1, width - 1));
        }
    }
    return chart;
}

}  // namespace velbrin::cli
