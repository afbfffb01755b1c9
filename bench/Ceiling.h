// The machine's own ceiling for the two-thread speed-up: arithmetic that
// touches no memory, split over one and then two threads. On a virtual
// machine whose cores other guests share, two threads often get less than two
// cores; this shows how much the frame speed-ups could reach during the run.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace velbrin::bench {

inline constexpr const char* kCeilingSingleName = "ceiling/1";
inline constexpr const char* kCeilingDualName = "ceiling/2";

void RegisterCeilingBenchmarks();

// Wall-clock time of one thread over two, from the medians by benchmark name.
std::optional<double> CeilingSpeedup(const std::map<std::string, double>& seconds);

}  // namespace velbrin::bench
