// The module the end-to-end tests drive: the native RQ_Velbrin.so, or the
// shipped dist/RQ_Velbrin.aex in the Windows build, loaded once per test program.
#pragma once

#include "testhost/Host.h"
#include "testhost/Module.h"

#include <filesystem>

namespace e2e {

const testhost::Module& ModuleUnderTest();

// A path the build wrote down for this program, usable on this platform
// (under Wine a Unix path becomes one on the drive that maps the Unix root).
std::filesystem::path BuildPath(const char* path);

// A host whose parameter setup has run, with a clean log.
class SetUpHost : public testhost::Host {
public:
    SetUpHost();
};

}  // namespace e2e
