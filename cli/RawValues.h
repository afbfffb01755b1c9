// The render options turned into the values the host hands the effect, in the
// host's raw encodings, with the checks the host's controls would make.
//
// Angles and the anchor are signed 16.16 fixed point: lround(value * 65536),
// in double. The anchor is first taken to the render resolution as
// (X * N) / D. Distance, Scale and the weights are the doubles as typed;
// popups go by number. A value outside the valid range the module declares
// for its parameter, or a fixed-point value outside the 16.16 range, is a
// UsageError that names the accepted range.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "cli/RenderOptions.h"
#include "core/RenderContext.h"
#include "host/Parameters.h"

namespace velbrin::cli {

// The valid range a module declares for one of its number parameters.
struct ParameterRange {
    std::string name;
    double min;
    double max;
};
using ParameterRanges = std::map<int, ParameterRange>;  // by parameter index

struct LayerSize {
    std::int32_t width;
    std::int32_t height;
};

// lround(value * 65536) when that fits a signed 32-bit integer, else nothing.
std::optional<Fixed> ToFixed(double value);

// Throws UsageError for a value outside `ranges` or the fixed-point range.
RawParameters ToRawParameters(const RenderOptions& options, LayerSize fullResolution, const ParameterRanges& ranges);

// The output request of a smart render: --region as given, or the whole
// layer. The host's pre-render clips it to the layer and the output image is
// that clip; a request whose clip is empty is a UsageError.
LayerRect OutputRequest(const RenderOptions& options, LayerSize renderResolution);
LayerRect ClipToLayer(const LayerRect& request, LayerSize layer);

}  // namespace velbrin::cli
