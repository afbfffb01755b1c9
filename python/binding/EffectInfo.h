// velbrin.info(): the library front ends' description of the effect
// (bindings/EffectInfo.h) as plain Python data: dicts, lists, tuples.
#pragma once

#include <pybind11/pybind11.h>

#include "bindings/EffectInfo.h"

namespace velbrin::python {

pybind11::object ToPython(const bindings::InfoValue& value);

}  // namespace velbrin::python
