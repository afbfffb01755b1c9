/*
 * Loads the module from the path fixed at build time, once on first use, and builds hosts on it. A
 * host runs parameter setup while it is constructed, throws if that fails, and clears the log
 * last, so that a test sees only its own calls.
 */
#include "tests/testhost/ModuleUnderTest.h"

#include <stdexcept>
#include <string>

namespace e2e {

std::filesystem::path BuildPath(const char* path)
{
#ifdef _WIN32
    // For example, /tmp/a.aex becomes Z:/tmp/a.aex; a path that does not start with a slash passes
    // unchanged.
    if (path[0] == '/') {
        return std::filesystem::path(std::string("Z:") + path);
    }
#endif
    return path;
}

const testhost::Module& ModuleUnderTest()
{
    static const testhost::Module module(BuildPath(VELBRIN_MODULE_PATH));
    return module;
}

SetUpHost::SetUpHost() : testhost::Host(ModuleUnderTest())
{
    if (ParamsSetup().error != PF_Err_NONE) {
        throw std::runtime_error("parameter setup failed on a host without faults");
    }
    ClearLog();
}

}  // namespace e2e
