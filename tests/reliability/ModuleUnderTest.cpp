/*
 * Loads the module beside the executable on first use and builds hosts on it; a host whose
 * parameter setup fails throws, so a constructed one is ready, with its setup calls cleared from
 * the log.
 */
#include "tests/reliability/ModuleUnderTest.h"

#include <stdexcept>

namespace reliability {

const testhost::Module& ModuleUnderTest() {
    static const testhost::Module module(testhost::ModuleBesideExecutable());
    return module;
}

SetUpHost::SetUpHost() : testhost::Host(ModuleUnderTest()) {
    if (ParamsSetup().error != PF_Err_NONE) {
        throw std::runtime_error("parameter setup failed on a host without faults");
    }
    ClearLog();
}

}  // namespace reliability
