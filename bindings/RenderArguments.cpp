/*
 * Checks library arguments one by one and copies them into cli::RenderOptions, stopping at the
 * first bad one with a UsageError that names it. PythonNames supplies the spelling used in the
 * messages for numbers. Absent optional arguments leave the option at its own default.
 */
#include "bindings/RenderArguments.h"

#include <cmath>
#include <utility>
#include <vector>

#include "cli/TextValues.h"

namespace velbrin::bindings {
namespace {

using cli::Choice;
using cli::UsageError;

// Returns the value unchanged, so that each assignment below can check and copy in one expression.
// NaN and both infinities are refused.
double Finite(const std::string& name, double value)
{
    if (!std::isfinite(value)) {
        throw UsageError(name + ": '" + FormatNumber(value) + "' is not a finite number");
    }
    return value;
}

}  // namespace

const cli::OptionNames& PythonNames()
{
    // Filled by position: the order must follow the fields of ValueNames, or messages would blame
    // the wrong argument.
    static const cli::OptionNames names{{"anchor[0]", "anchor[1]", "distance", "direction", "scale", "rotation",
                                         "weights[0]", "weights[1]", "weights[2]", "hue", "image"},
                                        "region"};
    return names;
}

cli::RenderOptions ToRenderOptions(const RenderArguments& arguments)
{
    const ValueNames& names = PythonNames().values;
    cli::RenderOptions options;
    if (arguments.anchor) {
        options.anchor = std::array<double, 2>{Finite(names.anchorX, (*arguments.anchor)[0]),
                                               Finite(names.anchorY, (*arguments.anchor)[1])};
    }
    options.distance = Finite(names.distance, arguments.distance);
    options.direction = Finite(names.direction, arguments.direction);
    options.scale = Finite(names.scale, arguments.scale);
    options.rotation = Finite(names.rotation, arguments.rotation);
    options.weights = {Finite(names.weightRed, arguments.weights[0]), Finite(names.weightGreen, arguments.weights[1]),
                       Finite(names.weightBlue, arguments.weights[2])};
    options.hue = Finite(names.hue, arguments.hue);
    options.blend = Choice<std::int32_t>("blend", arguments.blend, {{"add", kBlendAdd}, {"negative-add", kBlendNegativeAdd}});
    options.tiling = Choice<std::int32_t>(
        "tiling", arguments.tiling,
        {{"off", kTilingOff}, {"repeat", kTilingRepeat}, {"mirror", kTilingMirror}, {"slide", kTilingSlide}});

    const auto [num, den] = arguments.downsample;
    // The host renders at full resolution or below, never above.
    if (num < 1 || den < num) {
        throw UsageError("downsample: (" + std::to_string(num) + ", " + std::to_string(den) +
                         ") must satisfy 1 <= N <= D");
    }
    options.downsample = {num, den};
    if (arguments.region) {
        const auto& r = *arguments.region;
        // Only copied here: the layer's size, which a check of the region needs, is not known yet.
        options.region = LayerRect{r[0], r[1], r[2], r[3]};
    }
    options.protocol = Choice<cli::Protocol>("render", arguments.render,
                                             {{"smart", cli::Protocol::Smart}, {"legacy", cli::Protocol::Legacy}});
    if (arguments.depth) {
        // Turned into text so that the depth goes through the same Choice lookup as the named
        // options.
        options.depth = Choice<int>("depth", std::to_string(*arguments.depth), {{"8", 8}, {"16", 16}, {"32", 32}});
    }
    if (arguments.threads) {
        if (*arguments.threads < 1 || *arguments.threads > 1024) {
            throw UsageError("threads: " + std::to_string(*arguments.threads) + " is outside the range 1 to 1024");
        }
        options.threads = *arguments.threads;
    }
    // Needs both options already set. cli::FrameFor fills in a request for the smart protocol
    // alone, so without this test the region would be dropped silently.
    if (options.region && options.protocol == cli::Protocol::Legacy) {
        throw UsageError("region needs the smart render: the single-call render always renders the whole layer");
    }
    return options;
}

}  // namespace velbrin::bindings
