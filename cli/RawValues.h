// The render options turned into the values the host hands the effect, in the
// host's raw encodings, with the checks the host's controls would make: the
// effect's shared conversion (effect/UserValues.h), held to the ranges the
// loaded module declares. A value outside them, or a fixed-point value outside
// the 16.16 range, is a UsageError that names the accepted range.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "cli/RenderOptions.h"
#include "core/RenderContext.h"
#include "effect/UserValues.h"
#include "host/Parameters.h"

namespace velbrin::cli {

// The valid range a module declares for one of its number parameters.
struct ParameterRange {
    std::string name;
    double min;
    double max;
};
using ParameterRanges = std::map<int, ParameterRange>;  // by parameter index

// How a caller spells the options in its errors: the command line's
// "--distance", the Python module's "distance".
struct OptionNames {
    ValueNames values;
    std::string region;
};
const OptionNames& CommandLineNames();

// Throws UsageError for a value outside `ranges` or the fixed-point range.
RawParameters ToRawParameters(const RenderOptions& options, LayerSize fullResolution, const ParameterRanges& ranges,
                              const OptionNames& names = CommandLineNames());

// The output request of a smart render: --region as given, or the whole
// layer. The host's pre-render clips it to the layer and the output image is
// that clip; a request whose clip is empty is a UsageError.
LayerRect OutputRequest(const RenderOptions& options, LayerSize renderResolution,
                        const OptionNames& names = CommandLineNames());
LayerRect ClipToLayer(const LayerRect& request, LayerSize layer);

}  // namespace velbrin::cli
