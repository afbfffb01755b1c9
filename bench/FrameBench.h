// Whole 3840x2160 frames through the in-process host and the native module,
// pre-render plus render, with one and with two iterate threads.
#pragma once

namespace velbrin::bench {

void RegisterFrameBenchmarks();

}  // namespace velbrin::bench
