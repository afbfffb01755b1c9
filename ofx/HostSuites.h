// The host and the suites the plug-in calls, fetched once when the host loads
// it. A binary serves one host at a time, so they are kept for the binary.
#pragma once

#include "ofx/OfxApi.h"

namespace velbrin::ofx {

struct HostSuites {
    OfxHost* host = nullptr;
    const OfxPropertySuiteV1* property = nullptr;
    const OfxImageEffectSuiteV1* imageEffect = nullptr;
    const OfxParameterSuiteV1* parameter = nullptr;
    const OfxMultiThreadSuiteV1* multiThread = nullptr;
    const OfxMessageSuiteV1* message = nullptr;  // optional: null where the host has none
};

HostSuites& Suites();

// Stores the host's record (setHost only stores it).
void SetHost(OfxHost* host);

// The load action: fetches every suite the effect needs. A missing host or
// suite is kOfxStatErrMissingHostFeature, and leaves the suites unset.
OfxStatus FetchSuites();

// Whether the load action fetched the suites.
bool SuitesReady();

// The unload action.
void ForgetSuites();

}  // namespace velbrin::ofx
