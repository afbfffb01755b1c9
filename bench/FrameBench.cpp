#include "bench/FrameBench.h"

namespace velbrin::bench {

void RegisterFrameBenchmarks(const char*) {}

}  // namespace velbrin::bench
