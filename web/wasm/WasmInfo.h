// info() of the npm package: the library front ends' description of the
// effect (bindings/EffectInfo.h) as a plain JavaScript object, the same keys
// and values as the Python module's info().
#pragma once

#include <emscripten/val.h>

namespace velbrin::wasm {

emscripten::val Info();

}  // namespace velbrin::wasm
