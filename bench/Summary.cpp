/*
 * Turns benchmark results into figures keyed by benchmark name, then lays them out for people and
 * for scripts. ReportRuns files a run by its name under ceiling seconds, paired figures,
 * nanoseconds per pixel, or raw counters for names that do not parse. PrintSummary rebuilds the
 * same names from measure, case and depth to find its figures, so the run has to be over before it
 * is called. A benchmark that did not run or failed has no entry, which travels as an empty
 * optional and ends as a dash.
 */
#include "bench/Summary.h"

#include <cstdio>
#include <optional>

#include "bench/BenchCases.h"
#include "bench/Ceiling.h"
#include "bench/Measures.h"

namespace velbrin::bench {

void MedianCollector::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        // With repetitions only the median counts; a single run stands for itself.
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
        if (run.error_occurred || !(median || single)) continue;
        // The function name lacks the "_median" suffix, so it matches the names Lookup builds.
        const std::string& name = run.run_name.function_name;
        if (name == kCeilingSingleName || name == kCeilingDualName) {
            // The adjusted time is in the run's own unit; dividing by units per second gives
            // seconds, so 5,000,000 ns / 1e9 is 0.005.
            ceilingSeconds_[name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            continue;
        }
        const std::optional<MeasureKey> key = ParseBenchmarkName(name);
        if (!key) {
            otherCounters_[name] = run.counters;
            continue;
        }
        if (key->measure == Measure::kPaired) {
            const auto ours = run.counters.find(kPairedOursCounter);
            const auto peer = run.counters.find(kPairedPeerCounter);
            // Stored only as a pair, so a ratio is not formed from half a measurement.
            if (ours != run.counters.end() && peer != run.counters.end()) paired_[name] = {ours->second, peer->second};
            continue;
        }
        const double perIteration = UsesRealTime(key->measure) ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
        const double nanoseconds = perIteration / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
        // For a frame of 2,073,600 pixels, 4,147,200 ns per iteration becomes 2.0 ns per pixel.
        nsPerPixel_[name] = nanoseconds / static_cast<double>(PixelsOf(key->measure));
    }
    ConsoleReporter::ReportRuns(runs);
}

namespace {

std::optional<double> Lookup(const std::map<std::string, double>& values, const MeasureKey& key) {
    const auto found = values.find(BenchmarkName(key));
    if (found == values.end()) return std::nullopt;
    return found->second;
}

// A missing operand or a denominator of zero or less gives no value, so no infinity reaches the
// table.
std::optional<double> Quotient(std::optional<double> numerator, std::optional<double> denominator) {
    if (!numerator || !denominator || *denominator <= 0.0) return std::nullopt;
    return *numerator / *denominator;
}

// Formatting through snprintf leaves the stream's precision alone. The width has to be set for
// each cell because the stream resets it after one output.
void PrintCell(std::ostream& out, std::optional<double> value, int width, int decimals) {
    char text[32] = "-";
    if (value) std::snprintf(text, sizeof text, "%.*f", decimals, *value);
    out.width(width);
    out << text;
}

}  // namespace

void PrintSummary(const std::map<std::string, double>& nsPerPixel, const std::map<std::string, PairedFigures>& paired,
                  std::optional<double> ceilingSpeedup, std::ostream& out) {
    out << "\ncase     depth  ours ns/px  peer ns/px  ours/peer  floor ns/px  frame1 ns/px  frame2 ns/px  2T speed-up\n";
    struct Row {
        BenchCase benchCase;
        int depth;
        std::optional<double> ours, peer;
    };
    std::vector<Row> rows;
    for (BenchCase benchCase : kAllCases) {
        for (int depth : kAllDepths) {
            auto ours = Lookup(nsPerPixel, {Measure::kOurs, benchCase, depth});
            auto peer = Lookup(nsPerPixel, {Measure::kPeer, benchCase, depth});
            const auto pair = paired.find(BenchmarkName({Measure::kPaired, benchCase, depth}));
            // Both figures are replaced together, so ours/peer does not mix a paired with a
            // separate measurement.
            if (pair != paired.end()) {
                ours = pair->second.ours;
                peer = pair->second.peer;
            }
            const auto frameSingle = Lookup(nsPerPixel, {Measure::kFrameSingle, benchCase, depth});
            const auto frameDual = Lookup(nsPerPixel, {Measure::kFrameDual, benchCase, depth});
            out << CaseName(benchCase);
            // Pads the depth to end at column 14, under its heading: a 5-letter case name leaves a
            // width of 9.
            out.width(static_cast<std::streamsize>(14 - CaseName(benchCase).size()));
            out << depth;
            PrintCell(out, ours, 12, 2);
            PrintCell(out, peer, 12, 2);
            PrintCell(out, Quotient(ours, peer), 11, 3);
            PrintCell(out, Lookup(nsPerPixel, {Measure::kFloor, benchCase, depth}), 13, 2);
            PrintCell(out, frameSingle, 14, 2);
            PrintCell(out, frameDual, 14, 2);
            PrintCell(out, Quotient(frameSingle, frameDual), 13, 2);
            out << '\n';
            rows.push_back({benchCase, depth, ours, peer});
        }
    }
    if (ceilingSpeedup) {
        char line[128];
        std::snprintf(line, sizeof line, "machine ceiling: arithmetic alone ran %.2f times as fast on 2 threads\n",
                      *ceilingSpeedup);
        out << line;
    }
    out << '\n';
    for (const Row& row : rows) {
        const auto ratio = Quotient(row.ours, row.peer);
        // A ratio exists only if both figures do, which the dereferences below rely on.
        if (!ratio) continue;
        char line[128];
        std::snprintf(line, sizeof line, "ratio %s %d %.3f %.3f %.3f\n", std::string(CaseName(row.benchCase)).c_str(),
                      row.depth, *row.ours, *row.peer, *ratio);
        out << line;
    }
}

}  // namespace velbrin::bench
