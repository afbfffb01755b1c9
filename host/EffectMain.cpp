// The one entry point through which the host sends every command.
//
// Nothing is kept between calls: every command works on the records the host
// hands in and on locals, so calls on several threads need no lock.
#include <type_traits>

#include "host/HostApi.h"
#include "host/Identity.h"
#include "host/Parameters.h"
#include "host/RenderDriver.h"
#include "host/SuiteCache.h"

namespace {

// The title line with the version and the maker, one carriage return (the
// host's line break), then the description.
constexpr char kAboutFormat[] = VELBRIN_EFFECT_NAME " v%d.%d.%d - " VELBRIN_MAKER_DOMAIN
                                                    "\r"
                                                    "Red, green and blue moved, scaled and turned apart.";

PF_Err About(PF_InData* in_data, PF_OutData* out_data)
{
    SuiteCache suites(in_data->pica_basicP);
    const auto* ansi = suites.Get<PF_ANSICallbacksSuite1>(kPFANSISuite, kPFANSISuiteVersion1);
    ansi->sprintf(out_data->return_msg, kAboutFormat, velbrin::kVersionMajor, velbrin::kVersionMinor,
                  velbrin::kVersionBugFix);
    return PF_Err_NONE;
}

// Uses no suite and writes nothing but the version and the two flag words.
PF_Err GlobalSetup(PF_OutData* out_data)
{
    out_data->my_version = velbrin::kMyVersion;
    out_data->out_flags = velbrin::kOutFlags;
    out_data->out_flags2 = velbrin::kOutFlags2;
    return PF_Err_NONE;
}

PF_Err Dispatch(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data, PF_ParamDef* params[], PF_LayerDef* output,
                void* extra)
{
    // Read as unsigned, so that a negative selector is just another unknown one.
    switch (static_cast<A_u_long>(cmd)) {
    case PF_Cmd_ABOUT:
        return About(in_data, out_data);
    case PF_Cmd_GLOBAL_SETUP:
        return GlobalSetup(out_data);
    case PF_Cmd_PARAMS_SETUP:
        return SetupParameters(in_data, out_data, params, output);
    case PF_Cmd_RENDER:
        return LegacyRender(in_data, params, output);
    case PF_Cmd_SMART_PRE_RENDER:
        return SmartPreRender(in_data, out_data, params, static_cast<PF_PreRenderExtra*>(extra));
    case PF_Cmd_SMART_RENDER:
        return SmartRender(in_data, out_data, static_cast<PF_SmartRenderExtra*>(extra));
    default:
        return PF_Err_NONE;  // global setdown and every other command need nothing
    }
}

}  // namespace

extern "C" VELBRIN_EXPORT PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                            PF_ParamDef* params[], PF_LayerDef* output, void* extra);

// The signature the host looks the export up with.
static_assert(std::is_same_v<decltype(&EffectMain), EffectMainFunc>);

extern "C" VELBRIN_EXPORT PF_Err EffectMain(PF_Cmd cmd, PF_InData* in_data, PF_OutData* out_data,
                                            PF_ParamDef* params[], PF_LayerDef* output, void* extra)
{
    // No exception may cross back into the host. Suites and checkouts held by
    // the command are handed back while the exception leaves it.
    try {
        return Dispatch(cmd, in_data, out_data, params, output, extra);
    } catch (int code) {
        return code;
    } catch (...) {
        return PF_Err_INTERNAL_STRUCT_DAMAGED;
    }
}
