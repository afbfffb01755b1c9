// info() of the npm package: what the Python module's info() returns, as a
// plain JavaScript object with the same keys.
#pragma once

#include <emscripten/val.h>

namespace velbrin::wasm {

emscripten::val Info();

}  // namespace velbrin::wasm
