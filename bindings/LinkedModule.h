// The effect's module as the library front ends (the Python extension, the
// WebAssembly build) carry it: the module's code is linked in, so there is one
// binary to ship and nothing to find on disk. Our in-process host drives its entry points exactly as it
// drives the module loaded from RQ_Velbrin.so.
#pragma once

#include <memory>

#include "testhost/Module.h"

namespace velbrin::bindings {

std::unique_ptr<testhost::Module> LinkedModule();

}  // namespace velbrin::bindings
