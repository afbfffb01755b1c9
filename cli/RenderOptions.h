// The options of `velbrin render`, as typed values. Parsing checks the syntax,
// the choices and that numbers are finite; the checks that need the layer and
// the module (parameter ranges, fixed-point limits, the region) are in
// RawValues.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/RenderContext.h"
#include "effect/UserValues.h"
#include "testhost/Host.h"

namespace CLI {
class App;
}

namespace velbrin::cli {

using testhost::Protocol;

// A downsample ratio as the command line accepts it: 1 <= num <= den, since the
// host renders at full resolution or below.
using Downsample = RenderRatio;

struct RenderOptions {
    std::string input;
    std::string output;
    std::optional<std::array<double, 2>> anchor;  // full-resolution pixels; default the layer centre
    double distance = 100.0;
    double direction = 90.0;
    double scale = 100.0;
    double rotation = 0.0;
    std::array<double, 3> weights{100.0, 0.0, -100.0};
    double hue = 0.0;
    std::int32_t blend = kBlendAdd;
    std::int32_t tiling = kTilingMirror;
    Downsample downsample;
    std::optional<LayerRect> region;  // render-resolution pixels
    Protocol protocol = Protocol::Smart;
    std::optional<int> depth;  // 8, 16 or 32; default from the input file
    std::optional<int> bits;   // 8 or 16; default from the input file
    int threads = 0;           // 0: all cores
};

// Declares the render options on `command`; values land in `options` while
// CLI11 parses, and a bad value throws UsageError from the parse.
void AddRenderOptions(CLI::App& command, RenderOptions& options);

// Cross-option rules, checked once parsing is done.
void CheckRenderOptions(const RenderOptions& options);

}  // namespace velbrin::cli
