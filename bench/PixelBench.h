// Single-thread per-pixel benchmarks on a 1920x1080 frame: ours, the OpenCV
// peer and the memcpy floor.
#pragma once

namespace velbrin::bench {

void RegisterPixelBenchmarks();

}  // namespace velbrin::bench
