// A stand-in module for the host's own tests: it speaks the host interface
// like the real module, but can be told to break a rule, so that the tests
// see the host's accounting catch it. The render commands read which rule to
// break from in_data->current_time (0 breaks none). PluginDataEntryFunction2
// writes how many pre-render records this module has freed into *inPtr.
#include "host/HostApi.h"

#include <atomic>
#include <cstring>

#ifdef _WIN32
// C linkage keeps the exported names unmangled, so the host can look them up by name.
#define MISBEHAVING_EXPORT extern "C" __declspec(dllexport)
#else
#define MISBEHAVING_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

// The host's tests pass these values as plain numbers in the frame's time, so renumbering one here
// means changing the tests with it.
enum Misdeed : A_long {
    kNone = 0,
    kKeepParameter3 = 1,
    kKeepLayerPixels = 2,
    kKeepIterateSuite = 3,
    kReleaseWorldSuiteAsVersion1 = 4,
    kCheckInForeignRecord = 5,
    kForeignEffectRef = 6,
    kNoDeleteFunction = 7,
};

// Shared by all renders of the process and never reset, so a reader has to compare two readings.
std::atomic<int> recordsFreed{0};

// The host calls this through delete_pre_render_data_func. The cast has to match the new int in
// PreRender, since deleting through another type is undefined.
void FreeRecord(void* record)
{
    delete static_cast<int*>(record);
    ++recordsFreed;
}

// Ignores position and source, so each pixel comes out the same whatever the layer holds.
PF_Err FillPixel(void*, A_long, A_long, PF_Pixel*, PF_Pixel* out)
{
    *out = PF_Pixel{255, 1, 2, 3};
    return PF_Err_NONE;
}

PF_Err PreRender(PF_InData* in_data, PF_PreRenderExtra* extra)
{
    extra->output->result_rect = extra->input->output_request.rect;
    PF_CheckoutResult checkout{};
    // The layer is checked out under id 0, the id Render later uses to fetch its pixels and to
    // check them in.
    extra->cb->checkout_layer(in_data->effect_ref, 0, 0, &extra->input->output_request, in_data->current_time,
                              in_data->time_step, in_data->time_scale, &checkout);
    if (in_data->current_time == kNoDeleteFunction) {
        // Static, so the pointer stays valid after the return although no delete function goes
        // with it, and nothing leaks when the host does not free it.
        static int kept;
        extra->output->pre_render_data = &kept;
        return PF_Err_NONE;
    }
    extra->output->pre_render_data = new int(0);
    extra->output->delete_pre_render_data_func = FreeRecord;
    return PF_Err_NONE;
}

PF_Err Render(PF_InData* in_data, PF_SmartRenderExtra* extra)
{
    const A_long misdeed = in_data->current_time;
    PF_ProgPtr ref = in_data->effect_ref;
    PF_EffectWorld* input = nullptr;
    // Kept apart from err: a refused layer does not stop the render, it only decides whether there
    // are pixels to check in at the end.
    const PF_Err inputError = extra->cb->checkout_layer_pixels(ref, 0, &input);
    PF_EffectWorld* output = nullptr;
    PF_Err err = extra->cb->checkout_output(ref, &output);

    PF_ParamDef params[16]{};
    // Remembers which checkouts succeeded, because checking in a refused one would itself be
    // reported as a broken rule.
    bool held[16]{};
    for (int i = 1; i < 16; ++i) {
        // The address of the local array serves as a reference the host never handed out. It is
        // used for parameter 1 alone, so the host has one foreign call to report and not fifteen.
        PF_ProgPtr asked = misdeed == kForeignEffectRef && i == 1 ? static_cast<void*>(params) : ref;
        held[i] = in_data->inter.checkout_param(asked, i, in_data->current_time, 1, 1, &params[i]) == PF_Err_NONE;
    }
    for (int i = 1; i < 16; ++i) {
        if (held[i] && !(misdeed == kKeepParameter3 && i == 3)) {
            in_data->inter.checkin_param(ref, &params[i]);
        }
    }
    if (misdeed == kCheckInForeignRecord) {
        // This record never went through checkout_param, so the host cannot find it among those it
        // holds.
        PF_ParamDef stranger{};
        in_data->inter.checkin_param(ref, &stranger);
    }

    SPBasicSuite* basic = in_data->pica_basicP;
    if (!basic) {
        // Sets the error without returning, so that the layer pixels fetched above are still
        // checked in below.
        err = PF_Err_BAD_CALLBACK_PARAM;
    } else if (err == PF_Err_NONE && output) {
        const void* world = nullptr;
        if (basic->AcquireSuite(kPFWorldSuite, 2, &world) == 0 && world) {
            PF_PixelFormat format = 0;
            // Neither the format nor the call's result is looked at, so a fault injected here
            // shows in the host's log but not in the render's error.
            static_cast<const PF_WorldSuite2*>(world)->PF_GetPixelFormat(output, &format);
            basic->ReleaseSuite(kPFWorldSuite, misdeed == kReleaseWorldSuiteAsVersion1 ? 1 : 2);
        }
        const void* iterate = nullptr;
        if (basic->AcquireSuite(kPFIterate8Suite, 2, &iterate) == 0 && iterate) {
            // The output is both source and destination and the null area stands for all of it.
            // The output height is the progress total, so 37 rows count up to 37.
            err = static_cast<const PF_Iterate8Suite2*>(iterate)->iterate(in_data, 0, output->height, output, nullptr,
                                                                         nullptr, FillPixel, output);
            if (misdeed != kKeepIterateSuite) {
                basic->ReleaseSuite(kPFIterate8Suite, 2);
            }
        }
    }
    // Reached on the error paths too, so a failed output checkout or iteration leaves no layer
    // pixels behind.
    if (inputError == PF_Err_NONE && misdeed != kKeepLayerPixels) {
        extra->cb->checkin_layer_pixels(ref, 0);
    }
    return err;
}

PF_Err About(PF_InData* in_data, PF_OutData* out_data)
{
    // The text is written through the host's own sprintf, which lets the host see its length:
    // %0300d pads 7 with zeros to 300 characters.
    const void* ansi = nullptr;
    if (in_data->pica_basicP->AcquireSuite(kPFANSISuite, 1, &ansi) != 0 || !ansi) {
        return PF_Err_BAD_CALLBACK_PARAM;
    }
    // Far more than return_msg holds.
    static_cast<const PF_ANSICallbacksSuite1*>(ansi)->sprintf(out_data->return_msg, "%0300d", 7);
    in_data->pica_basicP->ReleaseSuite(kPFANSISuite, 1);
    return PF_Err_NONE;
}

}  // namespace

// Commands other than these three succeed without doing anything, so the module works on a host
// that has not run parameter setup.
MISBEHAVING_EXPORT PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef*[],
                                     PF_LayerDef*, void* extra)
{
    switch (cmd) {
    case PF_Cmd_ABOUT: return About(in_data, out_data);
    case PF_Cmd_SMART_PRE_RENDER: return PreRender(in_data, static_cast<PF_PreRenderExtra*>(extra));
    case PF_Cmd_SMART_RENDER: return Render(in_data, static_cast<PF_SmartRenderExtra*>(extra));
    default: return PF_Err_NONE;
    }
}

// inPtr has to point at a live int. The remaining arguments are ignored and nothing is registered
// through them.
MISBEHAVING_EXPORT PF_Err PluginDataEntryFunction2(PF_PluginDataPtr inPtr, PF_PluginDataCB2, SPBasicSuite*,
                                                   const char*, const char*)
{
    *static_cast<int*>(inPtr) = recordsFreed.load();
    return PF_Err_NONE;
}
