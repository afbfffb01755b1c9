/*
 * Builds fault descriptions and turns them into readable text. Fail or Nothing starts a fault, and
 * OnCall, ForParam and ForSuite each narrow a copy of it, so they chain in any order and one base
 * fault can serve several cases. Describe prints the conditions that were set, using CallbackName
 * for the entry point.
 */
#include "testhost/Host.h"

#include <utility>

namespace testhost {

const char* CallbackName(Callback callback)
{
    switch (callback) {
    case Callback::CheckoutParam: return "checkout_param";
    case Callback::CheckinParam: return "checkin_param";
    case Callback::AddParam: return "add_param";
    case Callback::CheckoutLayer: return "checkout_layer";
    case Callback::CheckoutLayerPixels: return "checkout_layer_pixels";
    case Callback::CheckinLayerPixels: return "checkin_layer_pixels";
    case Callback::CheckoutOutput: return "checkout_output";
    case Callback::GetPixelFormat: return "PF_GetPixelFormat";
    case Callback::Iterate: return "iterate";
    case Callback::Sprintf: return "sprintf";
    case Callback::AcquireSuite: return "AcquireSuite";
    case Callback::ReleaseSuite: return "ReleaseSuite";
    case Callback::BasicSuite: return "pica_basicP";
    }
    // Reached only for a value outside the enumeration; with no default case above, compilers can
    // warn when a new Callback lacks a name.
    return "unknown callback";
}

Fault Fault::Fail(Callback callback, PF_Err error)
{
    Fault fault;
    fault.callback = callback;
    fault.error = error;
    return fault;
}

Fault Fault::Nothing(Callback callback)
{
    // The error stays 0, so the module is told of success while it gets nothing; setting error
    // afterwards combines both.
    Fault fault;
    fault.callback = callback;
    fault.nothing = true;
    return fault;
}

Fault Fault::OnCall(int n) const
{
    Fault fault = *this;
    fault.nthCall = n;
    return fault;
}

Fault Fault::ForParam(int index) const
{
    Fault fault = *this;
    fault.paramIndex = index;
    return fault;
}

Fault Fault::ForSuite(std::string name) const
{
    Fault fault = *this;
    fault.suite = std::move(name);
    return fault;
}

std::string Describe(const Fault& fault)
{
    // Conditions left at their defaults are not printed. Fail(Callback::CheckoutParam,
    // 5).ForParam(7).OnCall(2) becomes "checkout_param[7] call 2 fails with 5".
    std::string text = CallbackName(fault.callback);
    if (fault.paramIndex >= 0) {
        text.append("[").append(std::to_string(fault.paramIndex)).append("]");
    }
    if (!fault.suite.empty()) {
        text.append("(\"").append(fault.suite).append("\")");
    }
    if (fault.nthCall > 0) {
        text.append(" call ").append(std::to_string(fault.nthCall));
    }
    if (fault.nothing) {
        text += " returns nothing";
        if (fault.error != 0) {
            text.append(" and ").append(std::to_string(fault.error));
        }
    } else {
        text.append(" fails with ").append(std::to_string(fault.error));
    }
    return text;
}

}  // namespace testhost
