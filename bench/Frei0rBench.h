// The frei0r filter's f0r_update on 1920x1080 frames (on all the machine's
// cores, as FFmpeg runs it) beside the other host's whole frame of the same
// size at 8 bits on two iterate threads, for every bench case.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>

namespace velbrin::bench {

void RegisterFrei0rBenchmarks();

// One row per case: both figures in milliseconds per frame (medians) and
// their ratio, in wall-clock and in CPU time; then `frei0r-ratio CASE FREI0R_MS HOST_MS RATIO`. `counters`
// holds the median counters of the benchmarks by name.
void PrintFrei0rSummary(const std::map<std::string, benchmark::UserCounters>& counters, std::ostream& out);

}  // namespace velbrin::bench
