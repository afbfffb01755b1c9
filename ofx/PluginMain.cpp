// The binary's two exported entry points and the action dispatch. Every
// action runs inside one guard, so that nothing crosses the C boundary as an
// exception.
#include <cstring>
#include <new>

#include "ofx/Describe.h"
#include "ofx/HostSuites.h"
#include "ofx/Identity.h"
#include "ofx/Instance.h"
#include "ofx/OfxApi.h"
#include "ofx/PassThrough.h"
#include "ofx/Regions.h"
#include "ofx/Render.h"
#include "ofx/Status.h"

namespace velbrin::ofx {
namespace {

// Matches the action name against the handled ones in turn. Load and Unload come before the suite
// check, since Load is what fetches the suites and Unload must work even when that failed. A
// StatusError thrown by a handler passes through to MainEntry.
OfxStatus Dispatch(const char* action, const void* handle, OfxPropertySetHandle inArgs, OfxPropertySetHandle outArgs)
{
    auto is = [action](const char* name) { return std::strcmp(action, name) == 0; };
    if (is(kOfxActionLoad)) return FetchSuites();
    if (is(kOfxActionUnload)) {
        ForgetSuites();
        return kOfxStatOK;
    }
    if (!SuitesReady()) return kOfxStatErrMissingHostFeature;

    // The C entry point passes the handle as const void*, while the suites take a mutable effect
    // handle. Only the actions below use it as an effect.
    auto* effect = static_cast<OfxImageEffectHandle>(const_cast<void*>(handle));
    if (is(kOfxActionDescribe)) return Describe(effect);
    if (is(kOfxImageEffectActionDescribeInContext)) return DescribeInContext(effect, inArgs);
    // Instances keep no data of their own: every render reads what it needs.
    if (is(kOfxActionCreateInstance)) return CreateInstance(effect);
    if (is(kOfxActionDestroyInstance)) return kOfxStatOK;
    if (is(kOfxImageEffectActionIsIdentity)) return IsIdentity(effect, inArgs, outArgs);
    if (is(kOfxImageEffectActionGetClipPreferences)) return GetClipPreferences(effect, outArgs);
    if (is(kOfxImageEffectActionGetRegionOfDefinition)) return GetRegionOfDefinition(effect, inArgs, outArgs);
    if (is(kOfxImageEffectActionGetRegionsOfInterest)) return GetRegionsOfInterest(effect, inArgs, outArgs);
    if (is(kOfxImageEffectActionRender)) return Render(effect, inArgs);
    // For an action not handled here, this reply tells the host to apply its own default
    // behaviour.
    return kOfxStatReplyDefault;
}

OfxStatus MainEntry(const char* action, const void* handle, OfxPropertySetHandle inArgs, OfxPropertySetHandle outArgs)
{
    // strcmp on a null name would be undefined, so this check precedes Dispatch.
    if (action == nullptr) return kOfxStatErrBadHandle;
    try {
        return Dispatch(action, handle, inArgs, outArgs);
    } catch (const StatusError& error) {
        // Render reports the failure to the user and rethrows, so its status still arrives here
        // unchanged.
        return error.status;
    } catch (const std::bad_alloc&) {
        return kOfxStatErrMemory;
    } catch (...) {
        return kOfxStatFailed;
    }
}

void SetHostEntry(OfxHost* host)
{
    SetHost(host);
}

OfxPlugin plugin{kOfxImageEffectPluginApi, kOfxImageEffectPluginApiVersion, kPluginIdentifier, kVersionMajor,
                 kVersionMinor, SetHostEntry, MainEntry};

}  // namespace
}  // namespace velbrin::ofx

OFX_EXPORT int OfxGetNumberOfPlugins(void)
{
    return 1;
}

// The valid indices must agree with OfxGetNumberOfPlugins: 0 yields the static plugin struct,
// which the host must not free, while 1 or -1 yields null.
OFX_EXPORT OfxPlugin* OfxGetPlugin(int nth)
{
    return nth == 0 ? &velbrin::ofx::plugin : nullptr;
}
