// The velbrin extension module: the effect on NumPy arrays, through the same
// in-process host, conversions and checks as `velbrin render`.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <utility>

#include "bindings/LinkedModule.h"
#include "bindings/RenderArguments.h"
#include "cli/Effect.h"
#include "cli/TextValues.h"
#include "effect/ParameterTable.h"
#include "python/binding/ArrayImage.h"
#include "python/binding/EffectInfo.h"

namespace velbrin::python {
namespace {

namespace py = pybind11;
using bindings::LinkedModule;
using bindings::PythonNames;
using bindings::RenderArguments;
using bindings::ToRenderOptions;

// A fresh instance for every render, as the host would set one up: renders on
// other threads share nothing with it, and its call log dies with it.
std::unique_ptr<cli::Effect> NewEffect() { return std::make_unique<cli::Effect>(LinkedModule()); }

py::array Render(const py::handle& image, const RenderArguments& arguments)
{
    cli::FileImage layer = RasterFromArray(image);
    const cli::SampleType sampleType = cli::SampleTypeOf(layer);
    cli::FileImage rendered;
    try {
        const cli::RenderOptions options = ToRenderOptions(arguments);
        const auto effect = NewEffect();
        const cli::FrameRequest frame = cli::FrameFor(options, {cli::WidthOf(layer), cli::HeightOf(layer)},
                                                      cli::DepthFor(sampleType), effect->Ranges(), PythonNames());
        effect->Host().SetThreads(options.threads);
        // The layer is the render's own copy, so other Python threads may run
        // (and change the caller's array) meanwhile.
        py::gil_scoped_release release;
        rendered = cli::FromWorld(effect->Render(layer, frame), sampleType);
    } catch (const cli::UsageError& error) {
        throw py::value_error(error.what());
    }
    return ArrayFromRaster(std::move(rendered));
}

}  // namespace
}  // namespace velbrin::python

// The extension under the velbrin package, whose render() checks the
// arguments' types and shapes the image before it calls this one.
PYBIND11_MODULE(_velbrin, m)
{
    namespace py = pybind11;
    using namespace velbrin;
    using namespace pybind11::literals;

    m.doc() = "The effect's C++ side; velbrin.render and velbrin.info are its interface.";
    m.def(
        "render",
        [](const py::object& image, std::optional<std::array<double, 2>> anchor, double distance, double direction,
           double scale, double rotation, std::array<double, 3> weights, double hue, std::string blend,
           std::string tiling, std::array<int, 2> downsample, std::optional<std::array<int, 4>> region,
           std::string render, std::optional<int> depth, std::optional<int> threads) {
            return python::Render(image, {anchor, distance, direction, scale, rotation, weights, hue, std::move(blend),
                                          std::move(tiling), downsample, region, std::move(render), depth, threads});
        },
        "image"_a, py::kw_only(), "anchor"_a, "distance"_a, "direction"_a, "scale"_a, "rotation"_a, "weights"_a,
        "hue"_a, "blend"_a, "tiling"_a, "downsample"_a, "region"_a, "render"_a, "depth"_a, "threads"_a);
    m.def("info", [] { return python::ToPython(bindings::EffectInfo(*python::NewEffect())); });
    m.attr("__version__") = bindings::VersionOf(*python::NewEffect());
}
