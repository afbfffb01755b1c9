// The module built beside the test executable, loaded once per test binary,
// and the small frame every reliability test starts from.
#pragma once

#include "testhost/Host.h"
#include "testhost/Module.h"
#include "testhost/World.h"

namespace reliability {

const testhost::Module& ModuleUnderTest();

// A host for the module whose parameter setup has run, so that Defaults()
// holds the parameters as a user sees them on a fresh instance.
class SetUpHost : public testhost::Host {
public:
    SetUpHost();
};

}  // namespace reliability
