// The effect's module as the Python extension carries it: the module's code is
// linked into the extension, so there is one binary to ship and nothing to
// find on disk. Our in-process host drives its entry points exactly as it
// drives the module loaded from RQ_Velbrin.so.
#pragma once

#include <memory>

#include "testhost/Module.h"

namespace velbrin::python {

std::unique_ptr<testhost::Module> LinkedModule();

}  // namespace velbrin::python
