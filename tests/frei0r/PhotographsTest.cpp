// f0r_update on real photographs equals `velbrin render --depth 8` with the
// mapped options, bit for bit, for a table of settings: the defaults, values
// inside [0, 1], and values beyond it that the map clamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cli/ImageFile.h"
#include "tests/frei0r/Frei0rPlugin.h"
#include "tests/frei0r/OtherHost.h"

namespace velbrin::frei0r::test {
namespace {

using Image = cli::Raster<std::uint8_t>;

// Each row states one setting twice, as plug-in values and as options worked out by hand, so an
// error in the plug-in's mapping shows up as differing pixels. The options are a function because
// the anchor is in pixels and depends on the photograph's size.
struct Setting {
    const char* name;
    std::vector<double> values;  // the twelve frei0r values; empty: the defaults
    // The same settings as velbrin's options, for a frame of the given size.
    std::function<cli::RenderOptions(const Image&)> options;
};

cli::RenderOptions Options(std::array<double, 2> anchor, double distance, double direction, double scale,
                           double rotation, std::array<double, 3> weights, double hue, std::int32_t blend,
                           std::int32_t tiling)
{
    cli::RenderOptions options;
    options.anchor = anchor;
    options.distance = distance;
    options.direction = direction;
    options.scale = scale;
    options.rotation = rotation;
    options.weights = weights;
    options.hue = hue;
    options.blend = blend;
    options.tiling = tiling;
    return options;
}

const Setting kSettings[] = {
    {"defaults", {}, [](const Image&) { return cli::RenderOptions{}; }},
    {"inside",
     {0.3, 0.6, 0.3, 0.1, 0.15, 0.05, 0.9, 0.4, 0.1, 0.2, 1.0, 0.0},
     [](const Image& image) {
         // Worked from the values above: 0.3 * 500 = 150 pixels, 0.1 * 360 = 36 degrees, 0.15 *
         // 1000 = 150 %, and for red 0.9 * 400 - 200 = 160 %.
         return Options({0.3 * image.width, 0.6 * image.height}, 150.0, 36.0, 150.0, 18.0, {160.0, -40.0, -160.0},
                        72.0, kBlendNegativeAdd, kTilingOff);
     }},
    {"repeat turned",
     {0.5, 0.5, 0.05, 0.625, 0.08, 0.125, 0.7, 0.3, 0.6, 0.5, 0.0, 1.0 / 3.0},
     [](const Image& image) {
         // Tiling 1/3 * 3 = 1 picks Repeat, and direction is 0.625 * 360 = 225 degrees.
         return Options({0.5 * image.width, 0.5 * image.height}, 25.0, 225.0, 80.0, 45.0, {80.0, -80.0, 40.0},
                        180.0, kBlendAdd, kTilingRepeat);
     }},
    {"beyond, clamped high",
     {1.5, -0.25, 61.0, 2.5, 1.7, -0.5, 3.0, 2.0, -0.6, 1.25, 0.7, 1.4},
     [](const Image& image) {
         // Distance 61 * 500 = 30500 clamps to 30000 and scale 1700 to 1000, while direction 2.5 *
         // 360 = 900 stays whole turns and all. Tiling 1.4 * 3 = 4.2 ends at the last mode, Slide.
         return Options({1.5 * image.width, -0.25 * image.height}, 30000.0, 900.0, 1000.0, -180.0,
                        {1000.0, 600.0, -440.0}, 450.0, kBlendNegativeAdd, kTilingSlide);
     }},
    {"beyond, clamped low",
     {-0.5, 2.0, -0.1, 0.25, -1.0, 0.25, -3.0, -0.2, 4.0, -0.5, -3.0, -1.0},
     [](const Image& image) {
         // Scale -1000 clamps to 10, red -3 * 400 - 200 = -1400 to -1000 and blue 1400 to 1000;
         // green, at -280, is within range and stays.
         return Options({-0.5 * image.width, 2.0 * image.height}, -50.0, 90.0, 10.0, 90.0, {-1000.0, -280.0, 1000.0},
                        -180.0, kBlendAdd, kTilingOff);
     }},
};

TEST(Frei0rPhotographs, EqualTheOtherHostsRenderBitForBit)
{
    const Frei0rPlugin plugin(PluginPath());
    for (const char* name : {"astronaut.png", "coffee.png", "chelsea.png", "rocket.jpg"}) {
        // std::get throws unless the file was read as 8-bit samples.
        const Image photo = std::get<Image>(cli::ReadImageFile(std::string(VELBRIN_PHOTO_DIR) + "/" + name));
        for (const Setting& setting : kSettings) {
            const Image ours = plugin.Render(photo, setting.values);
            const Image reference = RenderInOtherHost(photo, setting.options(photo));
            // The index reported below counts samples, four to a pixel: sample 10 is the blue of
            // pixel 2.
            const auto mismatch = std::mismatch(ours.rgba.begin(), ours.rgba.end(), reference.rgba.begin());
            EXPECT_TRUE(mismatch.first == ours.rgba.end())
                << name << ", " << setting.name << ": first difference at sample "
                << (mismatch.first - ours.rgba.begin());
        }
    }
}

}  // namespace
}  // namespace velbrin::frei0r::test
