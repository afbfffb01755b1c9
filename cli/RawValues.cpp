/*
 * Turns parsed render options into the effect's raw parameters and picks the output rectangle of a
 * smart render. ToRawParameters copies the options into UserValues, lays the module's declared
 * ranges over the shared table and leaves the conversion to the effect's own function.
 * OutputRequest works apart from it, in render-resolution pixels, and tests the request through
 * ClipToLayer. Bad values leave both paths as UsageError, worded with the caller's OptionNames.
 */
#include "cli/RawValues.h"

#include <algorithm>
#include <cmath>

#include "cli/TextValues.h"
#include "host/Parameters.h"

namespace velbrin::cli {
namespace {

// The shared table's ranges, with those the module declares in their place.
SliderRanges DeclaredRanges(const ParameterRanges& declared)
{
    SliderRanges ranges = EffectSliderRanges();
    // Must keep the order of the entries in EffectSliderRanges, because the loop pairs the two by
    // position: indices[i] is the module's parameter index for ranges[i].
    const int indices[] = {kParamDistance, kParamScale, kParamWeightRed, kParamWeightGreen, kParamWeightBlue};
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (const auto range = declared.find(indices[i]); range != declared.end()) {
            ranges[i] = {range->second.name, range->second.min, range->second.max};
        } else {
            // A module that declares no range for it accepts any number.
            ranges[i] = {ranges[i].label, -HUGE_VAL, HUGE_VAL};
        }
    }
    return ranges;
}

}  // namespace

const OptionNames& CommandLineNames()
{
    static const OptionNames names{{"--anchor X", "--anchor Y", "--distance", "--direction", "--scale", "--rotation",
                                    "--weights R", "--weights G", "--weights B", "--hue"},
                                   "--region"};
    return names;
}

RawParameters ToRawParameters(const RenderOptions& options, LayerSize fullResolution, const ParameterRanges& ranges,
                              const OptionNames& names)
{
    UserValues values;
    values.anchor = options.anchor;
    values.distance = options.distance;
    values.direction = options.direction;
    values.scale = options.scale;
    values.rotation = options.rotation;
    values.weights = options.weights;
    values.hue = options.hue;
    values.blend = options.blend;
    values.tiling = options.tiling;
    ValueNames valueNames = names.values;
    if (!options.input.empty()) {
        valueNames.layer = "'" + options.input + "'";
    }
    try {
        return velbrin::ToRawParameters(values, fullResolution, options.downsample, valueNames,
                                        DeclaredRanges(ranges));
    } catch (const ValueError& error) {
        // Rethrown as UsageError, so that a bad value ends the command with the usage status 2 and
        // not the general 1.
        throw UsageError(error.what());
    }
}

// Edges are clamped one by one, so a request beside the layer gives left >= right: on a 100x50
// layer, 120,0,140,50 becomes 120,0,100,50.
LayerRect ClipToLayer(const LayerRect& request, LayerSize layer)
{
    return {std::max(request.left, 0), std::max(request.top, 0), std::min(request.right, layer.width),
            std::min(request.bottom, layer.height)};
}

LayerRect OutputRequest(const RenderOptions& options, LayerSize renderResolution, const OptionNames& names)
{
    const LayerRect request = options.region.value_or(LayerRect{0, 0, renderResolution.width, renderResolution.height});
    const std::string given = names.region + " " + std::to_string(request.left) + "," + std::to_string(request.top) +
                              "," + std::to_string(request.right) + "," + std::to_string(request.bottom);
    // Tested before clipping, so that a reversed or zero-size request gets its own message:
    // 20,0,10,5 is inverted, 10,0,10,5 is empty.
    if (request.left >= request.right || request.top >= request.bottom) {
        const bool inverted = request.left > request.right || request.top > request.bottom;
        throw UsageError(given + (inverted ? " is inverted" : " is empty") +
                         ": the form is L,T,R,B with R > L and B > T");
    }
    const LayerRect clip = ClipToLayer(request, renderResolution);
    if (clip.left >= clip.right || clip.top >= clip.bottom) {
        throw UsageError(given + " lies outside the " + std::to_string(renderResolution.width) + "x" +
                         std::to_string(renderResolution.height) + " layer at the render resolution");
    }
    // Returned unclipped: -10,-10,20,20 goes on as given, although its clip is 0,0,20,20.
    return request;
}

}  // namespace velbrin::cli
