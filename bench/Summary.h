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

// Ours and the peer in nanoseconds per pixel, as one paired benchmark measured them.
struct PairedFigures {
    double ours;
    double peer;
};

// Passes everything on to the console and keeps, per benchmark name, the
// median time per pixel in nanoseconds (for the paired benchmarks, their two
// figures), and for the ceiling benchmarks the median wall-clock seconds.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    const std::map<std::string, double>& NanosecondsPerPixel() const { return nsPerPixel_; }
    const std::map<std::string, PairedFigures>& Paired() const { return paired_; }
    const std::map<std::string, double>& CeilingSeconds() const { return ceilingSeconds_; }
    // The median counters of the benchmarks the summary table has no row for.
    const std::map<std::string, benchmark::UserCounters>& OtherCounters() const { return otherCounters_; }

private:
    std::map<std::string, double> nsPerPixel_;
    std::map<std::string, PairedFigures> paired_;
    std::map<std::string, double> ceilingSeconds_;
    std::map<std::string, benchmark::UserCounters> otherCounters_;
};

// One row per case and depth: ours, peer, ours/peer (from the paired
// benchmark where it ran, else from the separate ones), the floor, the whole
// frames and the two-thread speed-up; the machine's ceiling for that speed-up
// when it was measured; then `ratio CASE DEPTH OURS PEER RATIO`.
void PrintSummary(const std::map<std::string, double>& nsPerPixel, const std::map<std::string, PairedFigures>& paired,
                  std::optional<double> ceilingSpeedup, std::ostream& out);

}  // namespace velbrin::bench
