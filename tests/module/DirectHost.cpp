/*
 * Provides the callbacks and pixel buffers that module code expects from a host. The constructor
 * stores the object's own address in effect_ref, and the callbacks find their DirectHost through
 * it, so state stays separate between instances. Parameter and input checkouts move counters that
 * a test can read after a command.
 */
#include "tests/module/DirectHost.h"

namespace module_tests {
namespace {

DirectHost& HostOf(PF_ProgPtr effect_ref) { return *static_cast<DirectHost*>(effect_ref); }

PF_Err CheckoutParam(PF_ProgPtr effect_ref, PF_ParamIndex index, A_long, A_long, A_u_long, PF_ParamDef* param)
{
    DirectHost& host = HostOf(effect_ref);
    *param = host.values[index];
    // The first counter falls again on checkin, the second only grows: after 15 paired checkouts
    // they read 0 and 15.
    ++host.paramsCheckedOut;
    ++host.paramCheckouts;
    return PF_Err_NONE;
}

PF_Err CheckinParam(PF_ProgPtr effect_ref, PF_ParamDef*)
{
    --HostOf(effect_ref).paramsCheckedOut;
    return PF_Err_NONE;
}

// Runs the test's own function, so an exception thrown there travels on into the module.
PF_Err AddParam(PF_ProgPtr effect_ref, PF_ParamIndex, PF_ParamDefPtr) { return HostOf(effect_ref).addParam(); }

PF_Err CheckoutLayer(PF_ProgPtr effect_ref, PF_ParamIndex, A_long, const PF_RenderRequest*, A_long, A_long,
                     A_u_long, PF_CheckoutResult* result)
{
    // Only this rectangle is written; the rest of the result stays as the caller left it.
    result->result_rect = HostOf(effect_ref).checkoutResult;
    return PF_Err_NONE;
}

PF_Err CheckoutLayerPixels(PF_ProgPtr effect_ref, A_long, PF_EffectWorld** pixels)
{
    DirectHost& host = HostOf(effect_ref);
    *pixels = &host.input;
    ++host.inputCheckedOut;
    return PF_Err_NONE;
}

PF_Err CheckinLayerPixels(PF_ProgPtr effect_ref, A_long)
{
    DirectHost& host = HostOf(effect_ref);
    --host.inputCheckedOut;
    ++host.inputCheckins;
    return PF_Err_NONE;
}

PF_Err CheckoutOutput(PF_ProgPtr effect_ref, PF_EffectWorld** output)
{
    *output = &HostOf(effect_ref).output;
    return PF_Err_NONE;
}

void Bind(PF_EffectWorld& world, std::vector<PF_Pixel>& pixels, A_long width, A_long height)
{
    // The fill pattern lets a test recognise pixels that were not drawn. It precedes taking the
    // data pointer because assign may reallocate.
    pixels.assign(static_cast<std::size_t>(width * height), PF_Pixel{0xA5, 0xA5, 0xA5, 0xA5});
    world.data = pixels.data();
    world.width = width;
    world.height = height;
    // Rows are packed without padding.
    world.rowbytes = width * static_cast<A_long>(sizeof(PF_Pixel));
}

}  // namespace

DirectHost::DirectHost()
{
    in_data.inter.checkout_param = CheckoutParam;
    in_data.inter.checkin_param = CheckinParam;
    in_data.inter.add_param = AddParam;
    in_data.effect_ref = this;
    in_data.width = 20;
    in_data.height = 10;
    in_data.time_step = 1;
    in_data.time_scale = 1;
    in_data.downsample_x = {1, 1};
    in_data.downsample_y = {1, 1};
    preRenderCallbacks.checkout_layer = CheckoutLayer;
    smartRenderCallbacks.checkout_layer_pixels = CheckoutLayerPixels;
    smartRenderCallbacks.checkin_layer_pixels = CheckinLayerPixels;
    smartRenderCallbacks.checkout_output = CheckoutOutput;
    // Both buffers match the layer size set in in_data above.
    Bind(input, inputPixels, 20, 10);
    Bind(output, outputPixels, 20, 10);
}

}  // namespace module_tests
