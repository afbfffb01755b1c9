#include "cli/RawValues.h"

#include <algorithm>
#include <cmath>

#include "cli/TextValues.h"

namespace velbrin::cli {
namespace {

constexpr double kFixedOne = 65536.0;
// The 16.16 range: -32768 to 32767 + 65535/65536.
constexpr double kFixedMin = -32768.0;
constexpr double kFixedMax = 2147483647.0 / kFixedOne;

void CheckRange(const std::string& option, double value, int index, const ParameterRanges& ranges)
{
    const auto range = ranges.find(index);
    if (range != ranges.end() && !(value >= range->second.min && value <= range->second.max)) {
        throw UsageError(option + " " + FormatNumber(value) + " is outside the range of " + range->second.name + ": " +
                         FormatNumber(range->second.min) + " to " + FormatNumber(range->second.max));
    }
}

Fixed FixedAngle(const std::string& option, double degrees)
{
    const auto raw = ToFixed(degrees);
    if (!raw) {
        throw UsageError(option + " " + FormatNumber(degrees) +
                         " does not fit the host's 16.16 fixed point: it must lie within " + FormatNumber(kFixedMin) +
                         " to " + FormatNumber(kFixedMax));
    }
    return *raw;
}

// The anchor coordinate at the render resolution, (value * N) / D, in 16.16.
Fixed FixedAnchor(const char* axis, double value, Downsample ratio)
{
    const auto raw = ToFixed((value * ratio.num) / ratio.den);
    if (!raw) {
        const double scale = static_cast<double>(ratio.den) / ratio.num;
        throw UsageError(std::string("--anchor ") + axis + " " + FormatNumber(value) +
                         " does not fit the host's 16.16 fixed point at " + std::to_string(ratio.num) + "/" +
                         std::to_string(ratio.den) + " resolution: it must lie within " +
                         FormatNumber(kFixedMin * scale) + " to " + FormatNumber(kFixedMax * scale));
    }
    return *raw;
}

}  // namespace

std::optional<Fixed> ToFixed(double value)
{
    const double scaled = value * kFixedOne;
    // lround rounds halves away from zero, so these are the exact limits of a
    // result that fits; NaN fails both tests.
    if (!(scaled > -2147483648.5 && scaled < 2147483647.5)) {
        return std::nullopt;
    }
    return static_cast<Fixed>(std::lround(scaled));
}

RawParameters ToRawParameters(const RenderOptions& options, LayerSize fullResolution, const ParameterRanges& ranges)
{
    const std::array<double, 2> anchor =
        options.anchor.value_or(std::array<double, 2>{fullResolution.width / 2.0, fullResolution.height / 2.0});
    CheckRange("--distance", options.distance, kParamDistance, ranges);
    CheckRange("--scale", options.scale, kParamScale, ranges);
    CheckRange("--weights R", options.weights[0], kParamWeightRed, ranges);
    CheckRange("--weights G", options.weights[1], kParamWeightGreen, ranges);
    CheckRange("--weights B", options.weights[2], kParamWeightBlue, ranges);

    RawParameters raw{};
    raw.anchorX = FixedAnchor("X", anchor[0], options.downsample);
    raw.anchorY = FixedAnchor("Y", anchor[1], options.downsample);
    raw.distance = options.distance;
    raw.direction = FixedAngle("--direction", options.direction);
    raw.scale = options.scale;
    raw.rotation = FixedAngle("--rotation", options.rotation);
    raw.weightRed = options.weights[0];
    raw.weightGreen = options.weights[1];
    raw.weightBlue = options.weights[2];
    raw.hueShift = FixedAngle("--hue", options.hue);
    raw.blendMethod = options.blend;
    raw.tiling = options.tiling;
    return raw;
}

LayerRect ClipToLayer(const LayerRect& request, LayerSize layer)
{
    return {std::max(request.left, 0), std::max(request.top, 0), std::min(request.right, layer.width),
            std::min(request.bottom, layer.height)};
}

LayerRect OutputRequest(const RenderOptions& options, LayerSize renderResolution)
{
    const LayerRect request = options.region.value_or(LayerRect{0, 0, renderResolution.width, renderResolution.height});
    const LayerRect clip = ClipToLayer(request, renderResolution);
    if (clip.left >= clip.right || clip.top >= clip.bottom) {
        throw UsageError("--region " + std::to_string(request.left) + "," + std::to_string(request.top) + "," +
                         std::to_string(request.right) + "," + std::to_string(request.bottom) + " lies outside the " +
                         std::to_string(renderResolution.width) + "x" + std::to_string(renderResolution.height) +
                         " layer at the render resolution");
    }
    return request;
}

}  // namespace velbrin::cli
