// velbrin.info(): what `velbrin info` prints, as plain Python data read from
// the module itself (registration, about text, global setup, parameters).
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "cli/Effect.h"

namespace velbrin::python {

pybind11::dict EffectInfo(cli::Effect& effect);

// "1.0.0": version, sub-version and bug-fix of the version word the module
// reports in global setup.
std::string VersionOf(cli::Effect& effect);

}  // namespace velbrin::python
