// Collects the median of every benchmark's repetitions and prints the summary
// table and the machine-readable ratio lines after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace velbrin::bench {

// Passes everything on to the console and keeps, per benchmark name, the
// median time per pixel in nanoseconds, and for the ceiling benchmarks the
// median wall-clock seconds.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    const std::map<std::string, double>& NanosecondsPerPixel() const { return nsPerPixel_; }
    const std::map<std::string, double>& CeilingSeconds() const { return ceilingSeconds_; }

private:
    std::map<std::string, double> nsPerPixel_;
    std::map<std::string, double> ceilingSeconds_;
};

// One row per case and depth: ours, peer, ours/peer, the floor, the whole
// frames and the two-thread speed-up; the machine's ceiling for that speed-up
// when it was measured; then `ratio CASE DEPTH OURS PEER RATIO`.
void PrintSummary(const std::map<std::string, double>& nsPerPixel, std::optional<double> ceilingSpeedup,
                  std::ostream& out);

}  // namespace velbrin::bench
