/*
 * Builds the slash-separated name a benchmark is registered under and parses it back into its key.
 * Both directions read one name table, so a listed depth survives the round trip; the floor's name
 * has no case field and comes back with the default case.
 */
#include "bench/Measures.h"

#include <array>
#include <string_view>

namespace velbrin::bench {
namespace {

struct MeasureName {
    Measure measure;
    std::string_view name;
};

// The size must equal the number of rows: a spare element would be kOurs with an empty name, and
// since BenchmarkName keeps the last match, it would blank that measure's name.
constexpr std::array<MeasureName, 12> kMeasureNames = {{
    {Measure::kOurs, "ours"},
    {Measure::kPeer, "peer"},
    {Measure::kFloor, "floor"},
    {Measure::kFrameSingle, "frame1"},
    {Measure::kFrameDual, "frame2"},
    {Measure::kPaired, "paired"},
    {Measure::kOfxSingle, "ofx1"},
    {Measure::kOfxDual, "ofx2"},
    {Measure::kHdFrameSingle, "hdframe1"},
    {Measure::kHdFrameDual, "hdframe2"},
    {Measure::kOfxTiles, "ofxtiles"},
    {Measure::kOfxRows, "ofxrows"},
}};

// Splits off the text before the next '/', consuming it and the slash.
std::string_view NextField(std::string_view& rest) {
    const auto slash = rest.find('/');
    std::string_view field = rest.substr(0, slash);
    // Without a slash, npos + 1 would wrap to 0 and return the same text again, so the rest is
    // emptied.
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    return field;
}

}  // namespace

std::string BenchmarkName(const MeasureKey& key) {
    std::string name;
    for (const auto& entry : kMeasureNames) {
        if (entry.measure == key.measure) name = entry.name;
    }
    if (key.measure != Measure::kFloor) {
        name += '/';
        name += CaseName(key.benchCase);
    }
    return name + '/' + std::to_string(key.depth);
}

std::optional<MeasureKey> ParseBenchmarkName(const std::string& name) {
    std::string_view rest = name;
    const std::string_view measureField = NextField(rest);
    MeasureKey key{Measure::kOurs, BenchCase::kDefault, 0};
    bool known = false;
    for (const auto& entry : kMeasureNames) {
        if (entry.name == measureField) {
            key.measure = entry.measure;
            known = true;
        }
    }
    if (!known) return std::nullopt;
    if (key.measure != Measure::kFloor) {
        const std::string_view caseField = NextField(rest);
        known = false;
        for (BenchCase benchCase : kAllCases) {
            if (CaseName(benchCase) == caseField) {
                key.benchCase = benchCase;
                known = true;
            }
        }
        if (!known) return std::nullopt;
    }
    // Text after the depth is left unread, so the suffix Google Benchmark adds for real time does
    // no harm: "ofx1/heavy/16/real_time" gives depth 16.
    const std::string_view depthField = NextField(rest);
    for (int depth : kAllDepths) {
        if (depthField == std::to_string(depth)) key.depth = depth;
    }
    if (key.depth == 0) return std::nullopt;
    return key;
}

}  // namespace velbrin::bench
