/*
 * Keeps a single record of the host and its suite tables, which the rest of the effect reads
 * through Suites(). SetHost starts the record afresh, FetchSuites fills it and needs the host
 * stored first, and ForgetSuites empties it but for the host.
 */
#include "ofx/HostSuites.h"

namespace velbrin::ofx {
namespace {

template <class Suite>
const Suite* Fetch(const OfxHost& host, const char* name)
{
    return static_cast<const Suite*>(host.fetchSuite(host.host, name, 1));
}

}  // namespace

HostSuites& Suites()
{
    static HostSuites suites;
    return suites;
}

void SetHost(OfxHost* host)
{
    Suites() = HostSuites{};
    Suites().host = host;
}

OfxStatus FetchSuites()
{
    HostSuites& suites = Suites();
    if (suites.host == nullptr || suites.host->fetchSuite == nullptr) return kOfxStatErrMissingHostFeature;
    // Fetched into a local copy, so a missing required suite leaves the shared record as it was,
    // not half filled.
    HostSuites fetched{suites.host};
    fetched.property = Fetch<OfxPropertySuiteV1>(*suites.host, kOfxPropertySuite);
    fetched.imageEffect = Fetch<OfxImageEffectSuiteV1>(*suites.host, kOfxImageEffectSuite);
    fetched.parameter = Fetch<OfxParameterSuiteV1>(*suites.host, kOfxParameterSuite);
    fetched.multiThread = Fetch<OfxMultiThreadSuiteV1>(*suites.host, kOfxMultiThreadSuite);
    fetched.message = Fetch<OfxMessageSuiteV1>(*suites.host, kOfxMessageSuite);
    if (fetched.property == nullptr || fetched.imageEffect == nullptr || fetched.parameter == nullptr ||
        fetched.multiThread == nullptr) {
        return kOfxStatErrMissingHostFeature;
    }
    suites = fetched;
    return kOfxStatOK;
}

void ForgetSuites()
{
    // The host outlives the reset, so a later FetchSuites can run without another SetHost.
    OfxHost* host = Suites().host;
    Suites() = HostSuites{host};
}

bool SuitesReady()
{
    return Suites().property != nullptr;
}

}  // namespace velbrin::ofx
