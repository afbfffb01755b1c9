// A minimal host inside this test program, for calling the module's functions
// directly: a small layer and output of 8-bit pixels, the parameter values
// that checkout_param hands out, and callbacks that count what is checked out
// and in. It offers no suites (pica_basicP is null), so a command that reaches
// for one fails with 516.
#pragma once

#include "host/HostApi.h"

#include <functional>
#include <vector>

namespace module_tests {

struct DirectHost {
    DirectHost();
    DirectHost(const DirectHost&) = delete;
    DirectHost& operator=(const DirectHost&) = delete;

    PF_InData in_data{};
    PF_OutData out_data{};
    PF_ParamDef values[16]{};       // slot i: what checkout_param(i) hands out
    PF_LRect checkoutResult{};      // what checkout_layer reports for the input
    std::function<PF_Err()> addParam = [] { return PF_Err_NONE; };

    std::vector<PF_Pixel> inputPixels;
    std::vector<PF_Pixel> outputPixels;
    PF_EffectWorld input{};
    PF_EffectWorld output{};
    PF_PreRenderCallbacks preRenderCallbacks{};
    PF_SmartRenderCallbacks smartRenderCallbacks{};

    int paramsCheckedOut = 0;  // still out
    int paramCheckouts = 0;    // made
    int inputCheckedOut = 0;   // still out
    int inputCheckins = 0;     // made
};

}  // namespace module_tests
