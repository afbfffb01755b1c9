/*
 * Renders one generated chart once per entry of Looks and writes the results, after the untouched
 * chart, as a PNG. A single Effect serves all the renders, while every look starts from fresh
 * options. Tiles follow the order of the table. Nothing is created on disk until all frames have
 * been rendered, so a module that fails leaves no folder behind.
 */
#include "cli/DemoCommand.h"

#include <cctype>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <string>
#include <vector>

#include "cli/ContactSheet.h"
#include "cli/Effect.h"
#include "cli/ImageFile.h"
#include "cli/RenderOptions.h"
#include "cli/TestChart.h"

namespace velbrin::cli {
namespace {

constexpr std::int32_t kChartWidth = 320;
constexpr std::int32_t kChartHeight = 240;
// The original and the seven looks make eight tiles, two full rows of four.
constexpr int kColumns = 4;

struct Look {
    const char* label;
    std::function<void(RenderOptions&)> change;  // from the default options
};

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const std::vector<Look>& Looks()
{
    static const std::vector<Look> looks{
        {"Default (Tiling: Mirror)", [](RenderOptions&) {}},
        {"Tiling: Off", [](RenderOptions& o) { o.tiling = kTilingOff; }},
        {"Tiling: Repeat", [](RenderOptions& o) { o.tiling = kTilingRepeat; }},
        {"Tiling: Slide", [](RenderOptions& o) { o.tiling = kTilingSlide; }},
        // Over opaque pixels Negative Add matches Add; uncovered copies show the difference.
        {"Negative Add, Tiling: Off",
         [](RenderOptions& o) {
             o.blend = kBlendNegativeAdd;
             o.tiling = kTilingOff;
         }},
        {"Hue Shift 120 deg", [](RenderOptions& o) { o.hue = 120.0; }},
        {"Rotation 30 deg, Scale 150%",
         [](RenderOptions& o) {
             o.rotation = 30.0;
             o.scale = 150.0;
         }},
    };
    return looks;
}

}  // namespace

std::filesystem::path RunDemo(const std::filesystem::path& outputDirectory, const std::filesystem::path& modulePath)
{
    Effect effect(ModulePathOr(modulePath));
    const Raster<std::uint8_t> chart = MakeTestChart(kChartWidth, kChartHeight);
    const FileImage layer = chart;

    std::vector<SheetTile> tiles{{"Original", chart}};
    for (const Look& look : Looks()) {
        RenderOptions options;
        look.change(options);
        // Filled by hand instead of through FrameFor: the remaining members keep their defaults,
        // the smart protocol and no request, which renders the whole layer.
        FrameRequest frame;
        frame.params = ToRawParameters(options, {kChartWidth, kChartHeight}, effect.Ranges());
        frame.depth = 8;
        const FileImage rendered = FromWorld(effect.Render(layer, frame), SampleType::UInt8);
        // std::get matches the UInt8 asked of FromWorld one line up; with another sample type it
        // would throw std::bad_variant_access.
        tiles.push_back({look.label, std::get<Raster<std::uint8_t>>(rendered)});
    }

    std::string labelError;
    const Raster<std::uint8_t> sheet = MakeContactSheet(tiles, kColumns, labelError);
    // Missing captions are worth a warning only; the sheet is still written.
    if (!labelError.empty()) {
        std::fprintf(stderr, "velbrin: warning: contact sheet left without captions: %s\n", labelError.c_str());
    }

    std::error_code error;
    // A directory that already exists is not an error here.
    std::filesystem::create_directories(outputDirectory, error);
    if (error) {
        std::string reason = error.message();  // "Permission denied" inside a sentence
        // The cast matters: std::tolower is undefined for negative values other than EOF, which a
        // plain char can hold.
        reason[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(reason[0])));
        throw std::runtime_error("cannot create '" + outputDirectory.string() + "': " + reason);
    }
    const std::filesystem::path path = outputDirectory / "contact-sheet.png";
    // The writer checks the target and settles the file's sample type on construction. Write then
    // insists that the image has that type, so the 8 bits asked for here must agree with the
    // raster.
    ImageFileWriter writer(path, SampleType::UInt8, 8);
    writer.Write(sheet);
    return path;
}

}  // namespace velbrin::cli
