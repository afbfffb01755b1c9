/*
 * Carries a frame from file samples through the module and back. The constructor runs both setup
 * commands and keeps what they report; FrameFor then turns user options into a FrameRequest,
 * Render copies the layer into a world and has the host render it, and FromWorld converts the
 * output to file samples. FrameFor and ResultSize share RenderResolution, so the size foretold for
 * a frame and the bounds its request was checked against come from the same calculation. Failures
 * of the module surface as std::runtime_error with the error number in the text.
 */
#include "cli/Effect.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "cli/PixelConversion.h"
#include "testhost/Downsample.h"
#include "testhost/EffectParameters.h"

namespace velbrin::cli {
namespace {

// Gives the number for every error and adds the symbol for two of them.
std::string ErrorText(PF_Err error)
{
    std::string text = "error " + std::to_string(error);
    if (error == PF_Err_INTERNAL_STRUCT_DAMAGED) {
        text += " (PF_Err_INTERNAL_STRUCT_DAMAGED)";
    } else if (error == PF_Err_BAD_CALLBACK_PARAM) {
        text += " (PF_Err_BAD_CALLBACK_PARAM)";
    }
    return text;
}

// Keyed by parameter index, with entries for float sliders only. If the added parameters are a
// point and then a slider, the map holds just key 2.
ParameterRanges RangesOf(const std::vector<PF_ParamDef>& added)
{
    ParameterRanges ranges;
    for (std::size_t i = 0; i < added.size(); ++i) {
        const PF_ParamDef& def = added[i];
        if (def.param_type == PF_Param_FLOAT_SLIDER) {
            // Parameter 0 is the host's input layer; the added ones follow it.
            ranges[static_cast<int>(i) + 1] = {std::string(def.name, strnlen(def.name, sizeof def.name)),
                                               def.u.fs_d.valid_min, def.u.fs_d.valid_max};
        }
    }
    return ranges;
}

testhost::World WorldFrom(const FileImage& image, int depth)
{
    testhost::World world(WidthOf(image), HeightOf(image), static_cast<testhost::Depth>(depth));
    const WorldPixels pixels{world.Def().data, world.RowBytes(), world.Width(), world.Height()};
    // The lambda's argument serves only for its type: the depth known at run time picks the pixel
    // type FillWorld is compiled for.
    WithWorldPixel(depth, [&](auto pixel) { FillWorld<decltype(pixel)>(image, pixels); });
    return world;
}

// Both axes use the same ratio.
LayerSize RenderResolution(LayerSize full, Downsample downsample)
{
    const PF_RationalScale ratio{downsample.num, static_cast<A_u_long>(downsample.den)};
    return {testhost::DownsampledSize(full.width, ratio), testhost::DownsampledSize(full.height, ratio)};
}

}  // namespace

// Two sizes are in play: parameters are converted against the full layer, while the requested
// region is checked in pixels of the downsampled one.
FrameRequest FrameFor(const RenderOptions& options, LayerSize full, int layerDepth, const ParameterRanges& ranges,
                      const OptionNames& names)
{
    const LayerSize render = RenderResolution(full, options.downsample);

    FrameRequest frame;
    frame.params = ToRawParameters(options, full, ranges, names);
    frame.downsample = options.downsample;
    frame.protocol = options.protocol;
    // For the legacy protocol the request stays empty, which ResultSize and Render both take as
    // the whole layer.
    if (options.protocol == testhost::Protocol::Smart) {
        frame.request = OutputRequest(options, render, names);
    }
    frame.depth = options.depth.value_or(layerDepth);
    return frame;
}

LayerSize ResultSize(const FrameRequest& frame, LayerSize full)
{
    const LayerSize render = RenderResolution(full, frame.downsample);
    if (!frame.request) {
        return render;
    }
    const LayerRect clip = ClipToLayer(*frame.request, render);
    // Right and bottom are exclusive. On a 100x50 render, a request of (80, 40, 120, 60) clips to
    // (80, 40, 100, 50) and gives 20x10.
    return {clip.right - clip.left, clip.bottom - clip.top};
}

std::filesystem::path ModulePathOr(const std::filesystem::path& modulePath)
{
    return modulePath.empty() ? testhost::ModuleBesideExecutable() : modulePath;
}

int DepthFor(SampleType type)
{
    switch (type) {
    case SampleType::UInt8:
        return 8;
    case SampleType::UInt16:
        return 16;
    case SampleType::Float:
        break;
    }
    // Float samples end up here, as they leave the switch by break.
    return 32;
}

FileImage FromWorld(const testhost::World& world, SampleType type)
{
    // WorldPixels holds a mutable pointer because FillWorld writes through the same type; here it
    // is only handed to ReadWorld.
    const WorldPixels pixels{const_cast<void*>(static_cast<const void*>(world.Def().data)), world.RowBytes(),
                             world.Width(), world.Height()};
    // Two choices are combined: the world's depth selects the pixel type to read, and `type`
    // selects the sample type to produce, so any pairing of the two works.
    return WithWorldPixel(static_cast<int>(world.PixelDepth()), [&](auto pixel) -> FileImage {
        using WorldPixel = decltype(pixel);
        switch (type) {
        case SampleType::UInt8:
            return ReadWorld<std::uint8_t, WorldPixel>(pixels);
        case SampleType::UInt16:
            return ReadWorld<std::uint16_t, WorldPixel>(pixels);
        case SampleType::Float:
            break;
        }
        return ReadWorld<float, WorldPixel>(pixels);
    });
}

Effect::Effect(const std::filesystem::path& modulePath) : Effect(std::make_unique<testhost::Module>(modulePath)) {}

// host_ is built from *module_, so module_ has to be declared first in the class. That order also
// destroys the host before the module it uses.
Effect::Effect(std::unique_ptr<testhost::Module> module)
    : module_(std::move(module)), host_(std::make_unique<testhost::Host>(*module_))
{
    const std::string modulePath = module_->Path().string();
    const testhost::CommandResult global = host_->GlobalSetup();
    if (global.error != PF_Err_NONE) {
        throw std::runtime_error("module '" + modulePath + "' refused global setup: " + ErrorText(global.error));
    }
    globalSetup_ = global.outData;
    // Comes after global setup, as the host does it, and before RangesOf, which reads the
    // parameters this command adds.
    const testhost::CommandResult params = host_->ParamsSetup();
    if (params.error != PF_Err_NONE) {
        throw std::runtime_error("module '" + modulePath + "' refused parameter setup: " + ErrorText(params.error));
    }
    ranges_ = RangesOf(host_->AddedParams());
}

testhost::World Effect::Render(const FileImage& layer, const FrameRequest& request)
{
    const testhost::World full = WorldFrom(layer, request.depth);
    testhost::Frame frame;
    // The frame only points at the world, so `full` must stay alive until the host's Render
    // returns.
    frame.layer = &full;
    frame.downsampleX = {request.downsample.num, static_cast<A_u_long>(request.downsample.den)};
    frame.downsampleY = frame.downsampleX;
    if (request.request) {
        const LayerRect& r = *request.request;
        frame.request = PF_LRect{r.left, r.top, r.right, r.bottom};
    }
    const RawParameters& raw = request.params;
    // Start from the module's defaults, so that whatever SetEffectParameters does not set still
    // has a valid value.
    frame.params = host_->Defaults();
    testhost::SetEffectParameters(frame.params, raw);

    testhost::RenderResult result = host_->Render(frame, request.protocol);
    // Tested first so that the message names the step that failed.
    if (result.preRenderError != PF_Err_NONE) {
        throw std::runtime_error("the effect's pre-render failed: " + ErrorText(result.preRenderError));
    }
    // A result not marked as rendered is refused even when its error code is PF_Err_NONE, so no
    // unrendered output reaches the caller.
    if (result.error != PF_Err_NONE || !result.rendered) {
        throw std::runtime_error("the effect failed to render: " + ErrorText(result.error));
    }
    return std::move(result.output);
}

}  // namespace velbrin::cli
