// The fault sweep's table: for every host callback and suite a command path
// uses, each way it can fail (an error code, or success with nothing handed
// back), injected once, and what the module must do about it.
#pragma once

#include "host/HostApi.h"
#include "testhost/Host.h"
#include "testhost/World.h"

#include <ostream>
#include <string>
#include <vector>

namespace reliability {

// The code our host returns when a callback fails: not one the module makes
// itself, so a pass-through is told apart from a translation.
inline constexpr PF_Err kHostError = 4;

enum class RenderPath { Smart, Legacy };

// What the output buffer must hold after the command.
enum class Drawn {
    AsUnfaulted,       // exactly the render without the fault
    AsZeroedParam,     // exactly the render with the faulted parameter all zero
    TransparentBlack,  // rendered without a source: every pixel (0, 0, 0, 0)
    EightBitPath,      // rendered through the 8-bit iterate suite, whatever the depth
    Untouched,         // as the host made it: nothing drawn
};

struct RenderCase {
    RenderPath path;
    testhost::Depth depth;
    testhost::Fault fault;
    PF_Err expected;
    Drawn drawn;
};

enum class SetupCommand { About, GlobalSetup, ParamsSetup };

struct SetupCase {
    SetupCommand command;
    testhost::Fault fault;
    PF_Err expected;
    bool messageWritten;  // About: return_msg holds the about text
    int adds;             // ParamsSetup: add_param calls made
    bool numParamsWritten;
};

std::vector<RenderCase> RenderCases();
std::vector<SetupCase> SetupCases();

// For gtest's case names: letters, digits and underscores only.
std::string CaseName(const RenderCase& c);
std::string CaseName(const SetupCase& c);

// gtest prints a case by its name rather than as raw bytes.
void PrintTo(const RenderCase& c, std::ostream* os);
void PrintTo(const SetupCase& c, std::ostream* os);

}  // namespace reliability
