// The keyword arguments of the library front ends (velbrin.render in Python,
// render() of the npm package), turned into the options of `velbrin render`
// with the same checks and messages, the arguments named as Python spells
// them.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "cli/RawValues.h"
#include "cli/RenderOptions.h"

namespace velbrin::bindings {

struct RenderArguments {
    std::optional<std::array<double, 2>> anchor;
    double distance;
    double direction;
    double scale;
    double rotation;
    std::array<double, 3> weights;
    double hue;
    std::string blend;
    std::string tiling;
    std::array<int, 2> downsample;
    std::optional<std::array<int, 4>> region;
    std::string render;
    std::optional<int> depth;
    std::optional<int> threads;
};

// The render options the arguments stand for; throws cli::UsageError for a
// value `velbrin render` would refuse on the command line. The checks that
// need the layer and the module come later, through cli::FrameFor with
// PythonNames().
cli::RenderOptions ToRenderOptions(const RenderArguments& arguments);

const cli::OptionNames& PythonNames();

}  // namespace velbrin::bindings
