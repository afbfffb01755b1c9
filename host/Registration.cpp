#include "host/Registration.h"

#include <type_traits>

#include "host/Identity.h"

namespace {

// The callback takes unsigned byte strings; ours are plain string constants.
const A_u_char* Bytes(const char* text)
{
    return reinterpret_cast<const A_u_char*>(text);
}

}  // namespace

// The signature the host looks the export up with.
static_assert(std::is_same_v<decltype(&PluginDataEntryFunction2), PluginDataEntryFunction2Func>);

extern "C" VELBRIN_EXPORT PF_Err PluginDataEntryFunction2(PF_PluginDataPtr inPtr, PF_PluginDataCB2 inPluginDataCallBackPtr,
                                           SPBasicSuite* /*inSPBasicSuitePtr*/, const char* /*inHostName*/,
                                           const char* /*inHostVersion*/)
{
    return inPluginDataCallBackPtr(inPtr, Bytes(velbrin::kEffectName), Bytes(velbrin::kMatchName),
                                   Bytes(velbrin::kMakerDomain), Bytes(velbrin::kEntryPointName),
                                   velbrin::kKindEffect, velbrin::kApiVersionMajor, velbrin::kApiVersionMinor,
                                   velbrin::kRegistrationReservedInfo, Bytes(velbrin::kSupportUrl));
}
