// The velbrin extension module: the effect on NumPy arrays, through the same
// in-process host, conversions and checks as `velbrin render`.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <memory>
#include <utility>

#include "cli/Effect.h"
#include "cli/TextValues.h"
#include "effect/ParameterTable.h"
#include "python/binding/ArrayImage.h"
#include "python/binding/EffectInfo.h"
#include "python/binding/LinkedModule.h"
#include "python/binding/RenderArguments.h"

namespace velbrin::python {
namespace {

namespace py = pybind11;

// A fresh instance for every render, as the host would set one up: renders on
// other threads share nothing with it, and its call log dies with it.
std::unique_ptr<cli::Effect> NewEffect() { return std::make_unique<cli::Effect>(LinkedModule()); }

// The order of steps matters: the image is copied while the GIL is held, the arguments are checked
// next, and the effect renders from the copy without the GIL. Errors about the image pass through
// unchanged because the copy is made outside the try block; a cli::UsageError raised inside it
// becomes a Python ValueError with the same message.
py::array Render(const py::handle& image, const RenderArguments& arguments)
{
    cli::FileImage layer = RasterFromArray(image);
    // Used twice: for the depth handed to FrameFor and for the type the result is converted back
    // to, so a uint8 image rendered at depth 32 still returns as uint8.
    const cli::SampleType sampleType = cli::SampleTypeOf(layer);
    cli::FileImage rendered;
    try {
        const cli::RenderOptions options = ToRenderOptions(arguments);
        const auto effect = NewEffect();
        // The ranges come from the new effect itself, and PythonNames() supplies the argument
        // names for messages, such as weights[0] for the red weight.
        const cli::FrameRequest frame = cli::FrameFor(options, {cli::WidthOf(layer), cli::HeightOf(layer)},
                                                      cli::DepthFor(sampleType), effect->Ranges(), PythonNames());
        effect->Host().SetThreads(options.threads);
        // The layer is the render's own copy, so other Python threads may run
        // (and change the caller's array) meanwhile.
        py::gil_scoped_release release;
        // No Python object may be touched in this statement. The GIL is taken back when the try
        // block ends, also when an exception unwinds it, so both the handler and ArrayFromRaster
        // run with it held.
        rendered = cli::FromWorld(effect->Render(layer, frame), sampleType);
    } catch (const cli::UsageError& error) {
        throw py::value_error(error.what());
    }
    return ArrayFromRaster(std::move(rendered));
}

// Becomes the docstring of render. The ranges and choices are typed out as text, so a change to
// the checks, such as the limit of 1024 threads in ToRenderOptions, has to be repeated here.
constexpr const char* kRenderDoc = R"doc(Renders the effect on an image array and returns a new array.

The same bits as `velbrin render` on a file holding the same pixels with the
same options: the arguments have the options' meanings, units, defaults and
ranges.

image: H x W x 4 (straight RGBA), H x W x 3 (RGB, full alpha) or H x W (grey)
    array of uint8, uint16 or float32, any strides. Never modified.
anchor: (x, y) in full-resolution layer pixels, y down; None: the layer centre.
distance: in full-resolution pixels (-30000 to 30000).
direction: degrees, 0 up, 90 right.
scale: percent (10 to 1000).
rotation: degrees.
weights: red, green and blue weights in percent (-1000 to 1000 each).
hue: hue shift in degrees.
blend: "add" or "negative-add".
tiling: "off", "repeat", "mirror" or "slide": what fills positions outside the layer.
downsample: (N, D), 1 <= N <= D: render at N/D resolution on both axes.
region: (left, top, right, bottom) output request in render-resolution pixels,
    right and bottom exclusive (smart render only); the output is the request
    clipped to the layer. None: the whole layer.
render: "smart" (pre-render then render) or "legacy" (the single-call render).
depth: 8, 16 or 32 bits per channel of the host's worlds; None: 8 for uint8,
    16 for uint16, 32 for float32.
threads: render threads, 1 to 1024; None: all cores.

Returns an array of the input's dtype, H' x W' x 4 with straight alpha, H' x W'
the render-resolution layer or the clipped region.

Raises ValueError for a value `velbrin render` refuses (with its message, the
argument named as here), TypeError or ValueError for an image of another
dtype or shape or without pixels, RuntimeError if the effect fails to render.
The GIL is released while the effect renders.)doc";

// Becomes the docstring of info; keep the keys it lists in step with those EffectInfo sets.
constexpr const char* kInfoDoc = R"doc(What `velbrin info` shows, as plain data.

A dict: name, match_name, category, entry_point, kind, api_version and
support_url (what the module registers), about (its about text), version,
version_text, out_flags and out_flags2 (global setup), and parameters: one dict
per parameter after the input layer, with index, name, id, type and, by type,
default, valid and slider ranges, decimals, percent, popup entries.)doc";

}  // namespace
}  // namespace velbrin::python

// Runs when Python imports the module: it registers render and info and sets the version
// attribute. The default values below are evaluated then too, once, and not at each call.
PYBIND11_MODULE(velbrin, m)
{
    namespace py = pybind11;
    using namespace velbrin;
    using namespace pybind11::literals;

    m.doc() = "RQ Velbrin on NumPy arrays: three moved, scaled and turned copies of the image, one per colour "
              "channel, bit-identical to `velbrin render`.";
    // Everything after image is keyword-only. pybind11 converts the arguments before the lambda
    // runs, so a weights sequence of the wrong length raises TypeError there, while image is taken
    // as a plain object and left for RasterFromArray to judge.
    m.def(
        "render",
        [](const py::object& image, std::optional<std::array<double, 2>> anchor, double distance, double direction,
           double scale, double rotation, std::array<double, 3> weights, double hue, std::string blend,
           std::string tiling, std::array<int, 2> downsample, std::optional<std::array<int, 4>> region,
           std::string render, std::optional<int> depth, std::optional<int> threads) {
            // The braces fill RenderArguments by position, so their order must follow its fields.
            // Swapping two neighbours of the same type, such as scale and rotation, would still
            // compile.
            return python::Render(image, {anchor, distance, direction, scale, rotation, weights, hue, std::move(blend),
                                          std::move(tiling), downsample, region, std::move(render), depth, threads});
        },
        "image"_a, py::kw_only(), "anchor"_a = py::none(), "distance"_a = kDistanceSpec.defaultValue,
        "direction"_a = kDirectionSpec.defaultDegrees, "scale"_a = kScaleSpec.defaultValue,
        "rotation"_a = kRotationSpec.defaultDegrees,
        "weights"_a = std::array<double, 3>{kWeightRedSpec.defaultValue, kWeightGreenSpec.defaultValue,
                                            kWeightBlueSpec.defaultValue},
        "hue"_a = kHueShiftSpec.defaultDegrees, "blend"_a = "add", "tiling"_a = "mirror",
        "downsample"_a = std::array<int, 2>{1, 1}, "region"_a = py::none(), "render"_a = "smart",
        "depth"_a = py::none(), "threads"_a = py::none(), python::kRenderDoc);
    // Builds a new effect for each call and drops it once the dict is filled; the dict holds
    // Python values of its own.
    m.def(
        "info", [] { return python::EffectInfo(*python::NewEffect()); }, python::kInfoDoc);
    // Read from the effect rather than written here, at the price of building one during import:
    // an exception from it makes the import fail.
    m.attr("__version__") = python::VersionOf(*python::NewEffect());
}
