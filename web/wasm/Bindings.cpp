// The WebAssembly module's entry points for the npm package and the page:
// render() on pixels the JavaScript side has copied into the module's memory,
// and info(). The options arrive already checked for their JavaScript types
// (web/npm/options.js); their values go through the Python module's checks,
// so the messages are the same.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "cli/Effect.h"
#include "cli/TestChart.h"
#include "cli/TextValues.h"
#include "bindings/LinkedModule.h"
#include "bindings/RenderArguments.h"
#include "web/wasm/WasmInfo.h"

namespace velbrin::wasm {
namespace {

using emscripten::val;

template <std::size_t N, class Number>
std::array<Number, N> NumbersOf(const val& list)
{
    std::array<Number, N> numbers{};
    for (std::size_t i = 0; i < N; ++i) numbers[i] = list[i].as<Number>();
    return numbers;
}

// The options object holds every argument, defaults filled in; null stands
// for Python's None.
bindings::RenderArguments ArgumentsOf(const val& options)
{
    bindings::RenderArguments arguments;
    if (!options["anchor"].isNull()) arguments.anchor = NumbersOf<2, double>(options["anchor"]);
    arguments.distance = options["distance"].as<double>();
    arguments.direction = options["direction"].as<double>();
    arguments.scale = options["scale"].as<double>();
    arguments.rotation = options["rotation"].as<double>();
    arguments.weights = NumbersOf<3, double>(options["weights"]);
    arguments.hue = options["hue"].as<double>();
    arguments.blend = options["blend"].as<std::string>();
    arguments.tiling = options["tiling"].as<std::string>();
    arguments.downsample = NumbersOf<2, int>(options["downsample"]);
    if (!options["region"].isNull()) arguments.region = NumbersOf<4, int>(options["region"]);
    arguments.render = options["render"].as<std::string>();
    if (!options["depth"].isNull()) arguments.depth = options["depth"].as<int>();
    arguments.threads = 1;  // the module has no threads of its own
    return arguments;
}

template <class Sample>
cli::FileImage RasterOf(std::uintptr_t pixels, std::int32_t width, std::int32_t height)
{
    auto raster = cli::Raster<Sample>::Make(width, height);
    std::memcpy(raster.rgba.data(), reinterpret_cast<const void*>(pixels), raster.rgba.size() * sizeof(Sample));
    return raster;
}

cli::FileImage LayerOf(std::uintptr_t pixels, std::int32_t width, std::int32_t height, int sampleType)
{
    switch (static_cast<cli::SampleType>(sampleType)) {
    case cli::SampleType::UInt8:
        return RasterOf<std::uint8_t>(pixels, width, height);
    case cli::SampleType::UInt16:
        return RasterOf<std::uint16_t>(pixels, width, height);
    case cli::SampleType::Float:
        break;
    }
    return RasterOf<float>(pixels, width, height);
}

val Failure(const char* kind, const std::string& message)
{
    val failure = val::object();
    failure.set("error", kind);
    failure.set("message", message);
    return failure;
}

// {data, width, height}, data a copy (new Uint8Array(view) copies) of the rendered samples in a new
// Uint8Array (bytes; the JavaScript side views them as its own array type),
// or {error: "range" | "render", message}.
val Render(std::uintptr_t pixels, std::int32_t width, std::int32_t height, int sampleType, val options)
{
    try {
        const cli::FileImage layer = LayerOf(pixels, width, height, sampleType);
        const cli::RenderOptions renderOptions = bindings::ToRenderOptions(ArgumentsOf(options));
        cli::Effect effect(bindings::LinkedModule());
        const cli::FrameRequest frame =
            cli::FrameFor(renderOptions, {width, height}, cli::DepthFor(cli::SampleTypeOf(layer)), effect.Ranges(),
                          bindings::PythonNames());
        effect.Host().SetThreads(1);
        const cli::FileImage rendered = cli::FromWorld(effect.Render(layer, frame), cli::SampleTypeOf(layer));
        return std::visit(
            [](const auto& raster) {
                const auto bytes = raster.rgba.size() * sizeof(raster.rgba[0]);
                val result = val::object();
                result.set("data", val::global("Uint8Array")
                                       .new_(emscripten::typed_memory_view(
                                           bytes, reinterpret_cast<const std::uint8_t*>(raster.rgba.data()))));
                result.set("width", raster.width);
                result.set("height", raster.height);
                return result;
            },
            rendered);
    } catch (const cli::UsageError& error) {
        return Failure("range", error.what());
    } catch (const std::exception& error) {
        return Failure("render", error.what());
    }
}

// The test chart of `velbrin demo` at the given size, 8-bit straight RGBA.
val TestChart(std::int32_t width, std::int32_t height)
{
    const auto chart = cli::MakeTestChart(width, height);
    return val::global("Uint8Array").new_(emscripten::typed_memory_view(chart.rgba.size(), chart.rgba.data()));
}

}  // namespace
}  // namespace velbrin::wasm

EMSCRIPTEN_BINDINGS(velbrin)
{
    emscripten::function("render", &velbrin::wasm::Render);
    emscripten::function("info", &velbrin::wasm::Info);
    emscripten::function("testChart", &velbrin::wasm::TestChart);
}
