// The callbacks the host hands the module in its records: parameter checkout
// and declaration (in_data->inter), layer checkout during pre-render, and the
// pixel checkouts of the render command.
#include "testhost/Downsample.h"
#include "testhost/HostState.h"

#include <algorithm>
#include <cstdint>

namespace testhost {

namespace {

CallRecord Made(Callback callback)
{
    CallRecord record;
    record.callback = callback;
    return record;
}

PF_Err Finish(Call* call, CallRecord& record, PF_Err result)
{
    record.result = result;
    if (call) {
        call->Record(record);
    }
    return result;
}

PF_Err CheckoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long what_time, A_long time_step,
                     A_u_long time_scale, PF_ParamDef* param)
{
    Call* call = CallFromRef(effect_ref, Callback::CheckoutParam);
    CallRecord record = Made(Callback::CheckoutParam);
    record.index = index;
    record.whatTime = what_time;
    record.timeStep = time_step;
    record.timeScale = static_cast<A_long>(time_scale);
    if (!call || !call->frame || !param || index < 1 || index >= Parameters::kCount) {
        return Finish(call, record, PF_Err_BAD_CALLBACK_PARAM);
    }
    if (const Fault* fault = call->Match(Callback::CheckoutParam, index)) {
        if (fault->nothing && fault->error == PF_Err_NONE) {
            call->paramsOut[param] = index;  // "success": the module owes a check-in
        }
        return Finish(call, record, fault->error);
    }
    if (call->paramsOut.count(param)) {
        call->Imbalance("checkout_param into a record still checked out (parameter " +
                        std::to_string(call->paramsOut[param]) + ")");
    }
    *param = call->frame->params[index];
    call->paramsOut[param] = index;
    return Finish(call, record, PF_Err_NONE);
}

PF_Err CheckinParam(PF_ProgPtr effect_ref, PF_ParamDef* param)
{
    Call* call = CallFromRef(effect_ref, Callback::CheckinParam);
    CallRecord record = Made(Callback::CheckinParam);
    if (!call) {
        return Finish(call, record, PF_Err_BAD_CALLBACK_PARAM);
    }
    const auto out = call->paramsOut.find(param);
    record.index = out == call->paramsOut.end() ? -1 : out->second;
    if (out == call->paramsOut.end()) {
        call->Imbalance("checkin_param of a record that is not checked out");
    } else {
        call->paramsOut.erase(out);
    }
    // A failing check-in still takes the record back: the module cannot do more.
    if (const Fault* fault = call->Match(Callback::CheckinParam, record.index)) {
        return Finish(call, record, fault->error);
    }
    return Finish(call, record, PF_Err_NONE);
}

PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex index, PF_ParamDefPtr def)
{
    Call* call = CallFromRef(effect_ref, Callback::AddParam);
    CallRecord record = Made(Callback::AddParam);
    record.index = index;
    if (!call || !def) {
        return Finish(call, record, PF_Err_BAD_CALLBACK_PARAM);
    }
    if (const Fault* fault = call->Match(Callback::AddParam)) {
        return Finish(call, record, fault->error);
    }
    {
        std::lock_guard lock(call->host.mutex);
        call->host.addedParams.push_back(*def);
    }
    return Finish(call, record, PF_Err_NONE);
}

// The part of the render-resolution layer a request can have.
PF_LRect ClipToLayer(const PF_LRect& rect, const World& layer)
{
    PF_LRect clipped;
    clipped.left = std::clamp<A_long>(rect.left, 0, layer.Width());
    clipped.top = std::clamp<A_long>(rect.top, 0, layer.Height());
    clipped.right = std::clamp<A_long>(rect.right, clipped.left, layer.Width());
    clipped.bottom = std::clamp<A_long>(rect.bottom, clipped.top, layer.Height());
    return clipped;
}

PF_Err CheckoutLayer(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long checkout_idL, const PF_RenderRequest* req,
                     A_long what_time, A_long time_step, A_u_long time_scale, PF_CheckoutResult* checkout_result)
{
    Call* call = CallFromRef(effect_ref, Callback::CheckoutLayer);
    CallRecord record = Made(Callback::CheckoutLayer);
    record.index = index;
    record.checkoutId = checkout_idL;
    record.whatTime = what_time;
    record.timeStep = time_step;
    record.timeScale = static_cast<A_long>(time_scale);
    if (req) {
        record.request = *req;
    }
    if (!call || !call->session || !req || !checkout_result || index != 0) {
        return Finish(call, record, PF_Err_BAD_CALLBACK_PARAM);
    }
    if (const Fault* fault = call->Match(Callback::CheckoutLayer)) {
        call->session->refused.insert(checkout_idL);
        return Finish(call, record, fault->error);  // writes nothing into the result
    }
    const World& layer = *call->renderLayer;
    PF_CheckoutResult result{};
    result.result_rect = ClipToLayer(req->rect, layer);
    result.max_result_rect = {0, 0, layer.Width(), layer.Height()};
    result.par = {1, 1};
    result.ref_width = layer.Width();
    result.ref_height = layer.Height();
    *checkout_result = result;
    call->session->checkouts[checkout_idL] = result.result_rect;
    return Finish(call, record, PF_Err_NONE);
}

// The pixels of a layer checkout: the rectangle cut out into a buffer of its
// own, so that a read outside it leaves the buffer. A checkout of the whole
// layer in the layer's own row layout is that buffer already, and is lent
// without a copy: copying a large frame would be serial work a host does not do.
PF_EffectWorld& LayerPixels(Call& call, const PF_LRect& rect)
{
    const World& layer = *call.renderLayer;
    const bool wholeLayer = rect.left <= 0 && rect.top <= 0 && rect.right >= layer.Width() &&
                            rect.bottom >= layer.Height() && call.frame->rowPadding == layer.RowPadding();
    if (wholeLayer) {
        return call.Lend(layer);
    }
    return call.Keep(Crop(layer, rect, call.frame->rowPadding)).Def();
}

PF_Err CheckoutLayerPixels(PF_ProgPtr effect_ref, A_long checkout_idL, PF_EffectWorld** pixels)
{
    Call* call = CallFromRef(effect_ref, Callback::CheckoutLayerPixels);
    CallRecord record = Made(Callback::CheckoutLayerPixels);
    record.checkoutId = checkout_idL;
    if (pixels) {
        *pixels = nullptr;
    }
    if (!call || !call->session || !pixels) {
        return Finish(call, record, PF_Err_BAD_CALLBACK_PARAM);
    }
    const auto checkout = call->session->checkouts.find(checkout_idL);
    if (checkout == call->session->checkouts.end()) {
        // The module cannot tell that its checkout_layer was refused (it is
        // told to ignore that result), so asking for those pixels is no fault.
        if (call->session->refused.count(checkout_idL)) {
            return Finish(call, record, PF_Err_BAD_CALLBACK_PARAM);
        }
        call->Imbalance("checkout_layer_pixels of checkout id " + std::to_string(checkout_idL) +
                        " that the pre-render never checked out");
        return Finish(call, record, PF_Err_BAD_CALLBACK_PARAM);
    }
    if (const Fault* fault = call->Match(Callback::CheckoutLayerPixels)) {
        if (fault->nothing && fault->error == PF_Err_NONE) {
            call->layerPixelsOut[checkout_idL] = nullptr;
        }
        return Finish(call, record, fault->error);
    }
    if (call->layerPixelsOut.count(checkout_idL)) {
        call->Imbalance("layer pixels of checkout id " + std::to_string(checkout_idL) + " checked out twice");
    }
    PF_EffectWorld& lent = LayerPixels(*call, checkout->second);
    call->layerPixelsOut[checkout_idL] = &lent;
    *pixels = &lent;
    return Finish(call, record, PF_Err_NONE);
}

PF_Err CheckinLayerPixels(PF_ProgPtr effect_ref, A_long checkout_idL)
{
    Call* call = CallFromRef(effect_ref, Callback::CheckinLayerPixels);
    CallRecord record = Made(Callback::CheckinLayerPixels);
    record.checkoutId = checkout_idL;
    if (!call) {
        return Finish(call, record, PF_Err_BAD_CALLBACK_PARAM);
    }
    if (call->layerPixelsOut.erase(checkout_idL) == 0) {
        call->Imbalance("checkin_layer_pixels of checkout id " + std::to_string(checkout_idL) +
                        " that is not checked out");
    }
    if (const Fault* fault = call->Match(Callback::CheckinLayerPixels)) {
        return Finish(call, record, fault->error);
    }
    return Finish(call, record, PF_Err_NONE);
}

// Width or height of a rectangle the module reported, in 64 bits since any
// int32 corners may come back; an inverted rectangle is empty.
int Extent(A_long low, A_long high)
{
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{high} - low, 0, INT32_MAX));
}

PF_Err CheckoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output)
{
    Call* call = CallFromRef(effect_ref, Callback::CheckoutOutput);
    CallRecord record = Made(Callback::CheckoutOutput);
    if (output) {
        *output = nullptr;
    }
    if (!call || !call->frame || !call->session || !output) {
        return Finish(call, record, PF_Err_BAD_CALLBACK_PARAM);
    }
    if (const Fault* fault = call->Match(Callback::CheckoutOutput)) {
        return Finish(call, record, fault->error);
    }
    if (!call->output) {
        // The output buffer covers what the pre-render said it would produce.
        const PF_LRect& rect = call->session->resultRect;
        const int height = Extent(rect.top, rect.bottom);
        call->output = &call->Keep(World(Extent(rect.left, rect.right), height, call->renderLayer->PixelDepth(),
                                         call->frame->rowPadding, call->frame->outputFill,
                                         WorkerCount(call->host.threads, height)));
    }
    *output = &call->output->Def();
    return Finish(call, record, PF_Err_NONE);
}

}  // namespace

PF_InteractCallbacks MakeInteractCallbacks()
{
    PF_InteractCallbacks inter{};
    inter.checkout_param = CheckoutParam;
    inter.checkin_param = CheckinParam;
    inter.add_param = AddParam;
    return inter;
}

PF_PreRenderCallbacks MakePreRenderCallbacks()
{
    PF_PreRenderCallbacks cb{};
    cb.checkout_layer = CheckoutLayer;
    return cb;
}

PF_SmartRenderCallbacks MakeSmartRenderCallbacks()
{
    PF_SmartRenderCallbacks cb{};
    cb.checkout_layer_pixels = CheckoutLayerPixels;
    cb.checkin_layer_pixels = CheckinLayerPixels;
    cb.checkout_output = CheckoutOutput;
    return cb;
}

}  // namespace testhost
