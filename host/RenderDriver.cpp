#include "host/RenderDriver.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "host/ParameterValues.h"
#include "host/Parameters.h"

namespace {

// Hands the input pixels back when the render command ends, however it ends,
// once their checkout has succeeded.
struct InputPixelsCheckIn {
    const PF_SmartRenderCallbacks* callbacks;
    PF_ProgPtr effect_ref;
    bool held;

    ~InputPixelsCheckIn()
    {
        if (held) callbacks->checkin_layer_pixels(effect_ref, 0);
    }
};

// The core's view of a host world.
velbrin::SourceImage SourceOf(const PF_EffectWorld& world)
{
    return {world.data, world.rowbytes, world.width, world.height};
}

velbrin::DownsampleRatio RatioOf(const PF_RationalScale& scale)
{
    return {scale.num, scale.den};
}

}  // namespace

A_long LayerSizeAtDownsample(A_long fullSize, PF_RationalScale downsample)
{
    const A_long den = std::max<A_long>(static_cast<A_long>(downsample.den), 1);
    const double size =
        static_cast<double>(downsample.num) * static_cast<double>(fullSize) / static_cast<double>(den) + 0.5;
    if (size < 1.0) return 1;
    // A ratio far beyond any real layer would truncate outside int32, which is
    // undefined; the largest size stands in for it.
    if (size >= 2147483648.0) return INT32_MAX;
    return static_cast<A_long>(size);
}

A_long CheckoutTimeStep(const PF_InData* in_data)
{
    return in_data->time_step > 0 ? in_data->time_step : 1;
}

PF_Err LegacyRender(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output)
{
    // The host hands over the whole layer at the current downsample.
    const PF_EffectWorld& input = params[kParamInputLayer]->u.ld;
    const velbrin::SourceImage source = SourceOf(input);
    const velbrin::LayerRect window{0, 0, input.width, input.height};

    velbrin::RenderContext context{};
    velbrin::BuildRenderContext(ReadRawParameters(params), RatioOf(in_data->downsample_x),
                                RatioOf(in_data->downsample_y), &source, window, input.width,
                                input.height, context);
    context.outputOriginX = 0;
    context.outputOriginY = 0;
    return RenderWithContext(in_data, context, output);
}

PF_Err SmartPreRender(PF_InData* in_data, PF_OutData* /*out_data*/, PF_ParamDef* /*params*/[],
                      PF_PreRenderExtra* extra)
{
    const A_long width = LayerSizeAtDownsample(in_data->width, in_data->downsample_x);
    const A_long height = LayerSizeAtDownsample(in_data->height, in_data->downsample_y);
    const PF_RenderRequest& request = extra->input->output_request;

    // What was asked for, clipped to the layer; a request off the layer gives
    // an empty rectangle.
    PF_PreRenderOutput& output = *extra->output;
    output.result_rect.left = std::max<A_long>(request.rect.left, 0);
    output.result_rect.top = std::max<A_long>(request.rect.top, 0);
    output.result_rect.right = std::min(request.rect.right, width);
    output.result_rect.bottom = std::min(request.rect.bottom, height);
    output.max_result_rect = {0, 0, width, height};
    output.solid = false;

    // A copy can be moved, scaled or turned to read from anywhere in the layer,
    // and tiling folds positions back into it, so the whole layer is needed.
    PF_RenderRequest inputRequest = request;
    inputRequest.rect = {0, 0, width, height};

    // A failed checkout leaves the result zero, so the render finds no source.
    PF_CheckoutResult checkout{};
    extra->cb->checkout_layer(in_data->effect_ref, kParamInputLayer, 0, &inputRequest, in_data->current_time,
                              CheckoutTimeStep(in_data), in_data->time_scale, &checkout);

    PreRenderData* data = new (std::nothrow) PreRenderData{checkout.result_rect, width, height};
    if (data == nullptr) return PF_Err_NONE;  // the render then reports the missing record
    output.pre_render_data = data;
    output.delete_pre_render_data_func = DeletePreRenderData;
    return PF_Err_NONE;
}

PF_Err SmartRender(PF_InData* in_data, PF_OutData* /*out_data*/, PF_SmartRenderExtra* extra)
{
    const PF_ProgPtr effect_ref = in_data->effect_ref;
    const PF_SmartRenderCallbacks* callbacks = extra->cb;

    PF_EffectWorld* input = nullptr;
    const PF_Err inputErr = callbacks->checkout_layer_pixels(effect_ref, 0, &input);
    const InputPixelsCheckIn inputCheckIn{callbacks, effect_ref, inputErr == PF_Err_NONE};

    PF_EffectWorld* output = nullptr;
    const PF_Err outputErr = callbacks->checkout_output(effect_ref, &output);
    if (outputErr != PF_Err_NONE || output == nullptr) return outputErr;

    // Every parameter is asked for even after one failed, so that whatever
    // did arrive can be handed back.
    PF_ParamDef records[kParamCount] = {};
    PF_ParamDef* slots[kParamCount] = {};
    const A_long step = CheckoutTimeStep(in_data);
    bool allArrived = true;
    for (A_long i = 1; i < kParamCount; ++i) {
        if (in_data->inter.checkout_param(effect_ref, i, in_data->current_time, step, in_data->time_scale,
                                          &records[i]) == PF_Err_NONE) {
            slots[i] = &records[i];
        } else {
            allArrived = false;
        }
    }

    // The source view must outlive the pixel loop, which reads it through the context.
    const velbrin::SourceImage source = input != nullptr ? SourceOf(*input) : velbrin::SourceImage{};
    const velbrin::SourceImage* sourceOrNone = inputErr == PF_Err_NONE && input != nullptr ? &source : nullptr;

    velbrin::RenderContext context{};
    const auto* data = static_cast<const PreRenderData*>(extra->input->pre_render_data);
    PF_Err result = PF_Err_INTERNAL_STRUCT_DAMAGED;
    if (allArrived && data != nullptr) {
        const PF_LRect& rect = data->inputRect;
        velbrin::BuildRenderContext(ReadRawParameters(slots), RatioOf(in_data->downsample_x),
                                    RatioOf(in_data->downsample_y), sourceOrNone,
                                    {rect.left, rect.top, rect.right, rect.bottom}, data->layerWidth,
                                    data->layerHeight, context);
        // The output buffer starts where the pre-render's result_rect did.
        context.outputOriginX = std::max<A_long>(extra->input->output_request.rect.left, 0);
        context.outputOriginY = std::max<A_long>(extra->input->output_request.rect.top, 0);
        result = PF_Err_NONE;
    }

    // The context holds copies of every value, so the parameters go back
    // before any pixel is drawn.
    for (PF_ParamDef* slot : slots) {
        if (slot != nullptr) in_data->inter.checkin_param(effect_ref, slot);
    }

    if (result == PF_Err_NONE) result = RenderWithContext(in_data, context, output);
    return result;
}

void DeletePreRenderData(void* pre_render_data)
{
    delete static_cast<PreRenderData*>(pre_render_data);
}
