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

// The frame the arguments ask for on a layer; py::value_error for a value
// `velbrin render` would refuse.
cli::FrameRequest FrameOf(cli::Effect& effect, const cli::RenderOptions& options, const ArrayLayer& layer)
{
    try {
        return cli::FrameFor(options, layer.size, cli::DepthFor(layer.type), effect.Ranges(), PythonNames());
    } catch (const cli::UsageError& error) {
        throw py::value_error(error.what());
    }
}

cli::RenderOptions OptionsOf(const RenderArguments& arguments)
{
    try {
        return ToRenderOptions(arguments);
    } catch (const cli::UsageError& error) {
        throw py::value_error(error.what());
    }
}

py::array Render(const py::handle& image, const RenderArguments& arguments)
{
    const cli::FileImage layer = RasterFromArray(image);
    const ArrayLayer checked{{cli::WidthOf(layer), cli::HeightOf(layer)}, cli::SampleTypeOf(layer)};
    const cli::RenderOptions options = OptionsOf(arguments);
    const auto effect = NewEffect();
    const cli::FrameRequest frame = FrameOf(*effect, options, checked);
    effect->Host().SetThreads(options.threads);
    cli::FileImage rendered;
    {
        // The layer is the render's own copy, so other Python threads may run
        // (and change the caller's array) meanwhile.
        py::gil_scoped_release release;
        rendered = cli::FromWorld(effect->Render(layer, frame), checked.type);
    }
    return ArrayFromRaster(std::move(rendered));
}

// (height, width) of what render returns for this image, known before it
// renders, with the same checks and messages.
py::tuple ResultShape(const py::handle& image, const RenderArguments& arguments)
{
    const ArrayLayer layer = LayerOfArray(image);
    const auto effect = NewEffect();
    const LayerSize size = cli::ResultSize(FrameOf(*effect, OptionsOf(arguments), layer), layer.size);
    return py::make_tuple(size.height, size.width);
}

// Defines `name` with the keyword arguments of velbrin.render after the image.
template <class Function>
void DefineWithArguments(py::module_& m, const char* name, Function function)
{
    using namespace pybind11::literals;
    m.def(
        name,
        [function](const py::object& image, std::optional<std::array<double, 2>> anchor, double distance,
                   double direction, double scale, double rotation, std::array<double, 3> weights, double hue,
                   std::string blend, std::string tiling, std::array<int, 2> downsample,
                   std::optional<std::array<int, 4>> region, std::string render, std::optional<int> depth,
                   std::optional<int> threads) {
            return function(image, RenderArguments{anchor, distance, direction, scale, rotation, weights, hue,
                                                   std::move(blend), std::move(tiling), downsample, region,
                                                   std::move(render), depth, threads});
        },
        "image"_a, py::kw_only(), "anchor"_a, "distance"_a, "direction"_a, "scale"_a, "rotation"_a, "weights"_a,
        "hue"_a, "blend"_a, "tiling"_a, "downsample"_a, "region"_a, "render"_a, "depth"_a, "threads"_a);
}

}  // namespace
}  // namespace velbrin::python

// The extension under the velbrin package, whose render() checks the
// arguments' types and shapes the image before it calls this one.
PYBIND11_MODULE(_velbrin, m)
{
    namespace py = pybind11;
    using namespace velbrin;

    m.doc() = "The effect's C++ side; velbrin.render and velbrin.info are its interface.";
    python::DefineWithArguments(m, "render", &python::Render);
    python::DefineWithArguments(m, "result_shape", &python::ResultShape);
    m.def("info", [] { return python::ToPython(bindings::EffectInfo(*python::NewEffect())); });
    m.attr("__version__") = bindings::VersionOf(*python::NewEffect());
}
