// Collects the median of every benchmark's repetitions and prints the summary
// table and the machine-readable ratio lines after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace velbrin::bench {

// Passes everything on to the console and keeps, per benchmark name, the
// median time per pixel in nanoseconds.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    const std::map<std::string, double>& NanosecondsPerPixel() const { return nsPerPixel_; }

private:
    std::map<std::string, double> nsPerPixel_;
};

// One row per case and depth: ours, peer, ours/peer, the floor, the whole
// frames and the two-thread speed-up; then `ratio CASE DEPTH OURS PEER RATIO`.
void PrintSummary(const std::map<std::string, double>& nsPerPixel, std::ostream& out);

}  // namespace velbrin::bench
