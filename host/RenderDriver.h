// The frame rendering driver: turns the host's three render commands into one
// pass of the rendering core over the output image.
//
// Rectangles are layer pixels at the current downsample, right and bottom
// exclusive. Every command borrows the host's records for its own duration
// only; the one thing that outlives a command is PreRenderData, which the host
// keeps from the pre-render command to the render command of the same request
// and frees through DeletePreRenderData.
#pragma once

#include "core/RenderContext.h"
#include "host/HostApi.h"

// Handed from SmartPreRender to SmartRender through the host.
struct PreRenderData {
    PF_LRect inputRect;   // what the input checkout reported it will cover
    A_long layerWidth;    // layer size at the current downsample, at least 1
    A_long layerHeight;
};

// The layer size along one axis at the given downsample: fullSize * num / den,
// rounded half up, at least 1. A denominator below 1 counts as 1.
A_long LayerSizeAtDownsample(A_long fullSize, PF_RationalScale downsample);

// The time step passed to the host's checkouts: time_step, or 1 when that is
// not positive.
A_long CheckoutTimeStep(const PF_InData* in_data);

// PF_Cmd_RENDER: the parameters and the whole layer arrive in `params`, the
// output starts at the layer's origin.
PF_Err LegacyRender(PF_InData* in_data, PF_ParamDef* params[], PF_LayerDef* output);

// PF_Cmd_SMART_PRE_RENDER: reports the output rectangle, asks for the whole
// layer and hands a PreRenderData on. Always returns PF_Err_NONE.
PF_Err SmartPreRender(PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_PreRenderExtra* extra);

// PF_Cmd_SMART_RENDER: checks out the input, the output and parameters 1 to
// 15, and renders. Everything checked out is handed back on every way out.
PF_Err SmartRender(PF_InData* in_data, PF_OutData* out_data, PF_SmartRenderExtra* extra);

// Has the host's iterate suite of the output's pixel depth composite every
// output pixel. Throws the int PF_Err_BAD_CALLBACK_PARAM when a suite it needs
// is missing; otherwise returns the result of iterate.
PF_Err RenderWithContext(PF_InData* in_data, const velbrin::RenderContext& context, PF_EffectWorld* output);

// The host's delete function for what SmartPreRender allocated.
void DeletePreRenderData(void* pre_render_data);
