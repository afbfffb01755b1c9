// Whole 1920x1080 frames through the OpenFX binary and our OpenFX test host,
// with one and with two host threads, beside the other host's whole frames.
#pragma once

#include <map>
#include <ostream>
#include <string>

namespace velbrin::bench {

void RegisterOfxBenchmarks();

// One row per case and depth: the OpenFX frame on one thread, the other
// host's whole frame on one thread (both per pixel), their ratio, and the
// OpenFX frame's speed-up on two threads.
void PrintOfxSummary(const std::map<std::string, double>& nsPerPixel, std::ostream& out);

}  // namespace velbrin::bench
