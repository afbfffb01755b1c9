// Whole 1920x1080 frames through the OpenFX binary and our OpenFX test host,
// with one and with two host threads, beside the other host's whole frames;
// and the same frames split into tiles and one-row strips, as hosts that use
// tiles call the render.
#pragma once

#include <map>
#include <ostream>
#include <string>

namespace velbrin::bench {

void RegisterOfxBenchmarks();

// One row per case and depth: the OpenFX frame on one thread, the other
// host's whole frame on one thread (both per pixel), their ratio, and the
// OpenFX frame's speed-up on two threads. Then one row per case and depth of
// the split frames' time against the whole frame's.
void PrintOfxSummary(const std::map<std::string, double>& nsPerPixel, std::ostream& out);

}  // namespace velbrin::bench
