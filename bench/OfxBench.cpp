/*
 * Times HD frames through the OpenFX plug-in in the test host and tabulates them beside the
 * in-process host's frames. Registration adds whole-frame runs on one and two threads and split
 * runs on one thread, for the three depths. A run sets up its own host, applies the case's
 * parameters, renders once untimed and then repeats the same request in the timed loop. The
 * summary finds its figures by rebuilding the registered names, so registration and lookup must
 * both go through BenchmarkName.
 */
#include "bench/OfxBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchCases.h"
#include "bench/Measures.h"
#include "bench/TestPattern.h"
#include "effect/CoreRows.h"
#include "ofx/Identity.h"
#include "ofxhost/TestHost.h"

namespace velbrin::bench {
namespace {

constexpr std::int32_t kWidth = kPixelBenchWidth;
constexpr std::int32_t kHeight = kPixelBenchHeight;

// The bench pattern in the host's layout: straight RGBA, bottom row first.
template <class Component>
ofxhost::HostImage Source(const char* depth)
{
    using CorePixel = CorePixelFor<Component>;
    const OwnedImage<CorePixel> pattern = MakeTestPattern<CorePixel>(kWidth, kHeight);
    const OfxRectI rect{0, 0, kWidth, kHeight};
    ofxhost::HostImage image(rect, rect, depth);
    for (std::int32_t y = 0; y < kHeight; ++y) {
        // The pattern's first row is the top one, so rows are stored in reverse: y = 0 goes to
        // host row 1079 and y = 1079 to host row 0.
        FromCoreRow(pattern.pixels.data() + static_cast<std::size_t>(y) * kWidth,
                    reinterpret_cast<RgbaPixel<Component>*>(image.Pixel(0, kHeight - 1 - y)), kWidth);
    }
    return image;
}

// The case's raw values as the user values that convert back to them.
void SetCase(ofxhost::TestHost& host, BenchCase benchCase)
{
    using namespace ofx;
    const RawParameters raw = CaseParameters(benchCase, kWidth, kHeight);
    // Fixed holds 16 fractional bits, so 62914560 becomes 960.0; the anchor uses this conversion
    // as well as the angles.
    auto degrees = [](Fixed value) { return value / 65536.0; };
    // The host's y axis points up, so the anchor's y is measured from the other edge: 300 from the
    // top becomes 780. x needs no such change.
    host.SetParam(kParamAnchor, {degrees(raw.anchorX), kHeight - degrees(raw.anchorY)});
    host.SetParam(kParamDistance, {raw.distance});
    host.SetParam(kParamDirection, {degrees(raw.direction)});
    host.SetParam(kParamScale, {raw.scale});
    host.SetParam(kParamRotation, {degrees(raw.rotation)});
    host.SetParam(kParamWeightRed, {raw.weightRed});
    host.SetParam(kParamWeightGreen, {raw.weightGreen});
    host.SetParam(kParamWeightBlue, {raw.weightBlue});
    host.SetParam(kParamHueShift, {degrees(raw.hueShift)});
    // Raw choices count from 1 and OpenFX choices from 0, so raw value 1 is sent as 0; the tiling
    // below is shifted the same way.
    host.SetParam(kParamBlendMethod, {static_cast<double>(raw.blendMethod - 1)});
    host.SetParam(kParamTiling, {static_cast<double>(raw.tiling - 1)});
}

// The frame in the render calls a host splits it into: one, 16 tiles or
// 1080 one-row strips, each call fetching and giving back its images.
template <class Component>
void Frame(benchmark::State& state, const char* depth, BenchCase benchCase, unsigned threads, ofxhost::Split split)
{
    // There is one static per component type, filled on the first call. Google Benchmark may call
    // this function several times while it settles the iteration count, and those calls reuse the
    // image. A later call's depth string has no effect here, so a component type must stay tied to
    // one depth.
    static const ofxhost::HostImage source = Source<Component>(depth);
    ofxhost::TestHost host(VELBRIN_BENCH_OFX_PATH, {}, threads);
    if (host.Setup().createInstance != kOfxStatOK) {
        state.SkipWithError("the plug-in's setup failed");
        return;
    }
    SetCase(host, benchCase);
    // The output is reused, as a host's frame cache would be, and the first
    // untimed frame faults its pages in.
    ofxhost::HostImage output(source.Bounds(), source.RegionOfDefinition(), depth);
    ofxhost::RenderRequest request;
    // The request holds pointers to the source and the output, so both must outlive the timed
    // loop.
    request.source = &source;
    request.canonicalRod = {0, 0, kWidth, kHeight};
    request.depth = depth;
    request.reuseOutput = &output;
    request.split = split;
    if (host.Render(request).status != kOfxStatOK) {
        state.SkipWithError("the render failed");
        return;
    }
    for (auto _ : state) {
        if (host.Render(request).status != kOfxStatOK) {
            state.SkipWithError("the render failed");
            // SkipWithError does not end a range-based loop over the state, so the loop has to be
            // left by hand.
            break;
        }
        benchmark::DoNotOptimize(output.Data());
    }
}

// Four cases with four runs each, less the heavy case's rows, make 15 benchmarks per depth.
template <class Component>
void RegisterDepth(const char* depth, int bits)
{
    for (BenchCase benchCase : kAllCases) {
        for (const auto& [measure, threads] : {std::pair{Measure::kOfxSingle, 1u}, std::pair{Measure::kOfxDual, 2u}}) {
            // The lambda runs after this function has returned, hence the capture by value. Of
            // depth it copies just the pointer, so the text must live on, as the OpenFX string
            // literals do. Capturing the structured binding needs C++20.
            benchmark::RegisterBenchmark(BenchmarkName({measure, benchCase, bits}).c_str(),
                                         [=](benchmark::State& state) {
                                             Frame<Component>(state, depth, benchCase, threads,
                                                              ofxhost::Split::Whole);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        // One-row strips of a turned frame read a slanted band each: the
        // heavy case's rows are left out, as a whole frame per call.
        for (const auto& [measure, split] : {std::pair{Measure::kOfxTiles, ofxhost::Split::Tiles4x4},
                                             std::pair{Measure::kOfxRows, ofxhost::Split::Rows}}) {
            if (measure == Measure::kOfxRows && benchCase == BenchCase::kHeavy) continue;
            benchmark::RegisterBenchmark(BenchmarkName({measure, benchCase, bits}).c_str(),
                                         [=](benchmark::State& state) {
                                             Frame<Component>(state, depth, benchCase, 1, split);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

// The lookup uses the bare name, so the map's keys must not carry a suffix such as "/real_time";
// with one, the figure would count as missing.
std::optional<double> Find(const std::map<std::string, double>& values, const MeasureKey& key)
{
    const auto found = values.find(BenchmarkName(key));
    if (found == values.end()) return std::nullopt;
    return found->second;
}

// A figure, or value / by, to three decimals; "-" where either is missing.
std::string Cell(std::optional<double> value, std::optional<double> by = std::nullopt)
{
    // Written as a negated comparison so that a NaN divisor is refused along with zero and
    // negative ones. A value of 6.0 by 4.0 gives "1.500"; without a divisor, 6.0 gives "6.000".
    if (!value || (by && !(*by > 0.0))) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", by ? *value / *by : *value);
    return text;
}

std::string Ratio(std::optional<double> a, std::optional<double> b)
{
    // Cell reads an empty second argument as "no divisor", so a missing b must be caught here:
    // otherwise a = 5.2 would print as "5.200" and pass for a ratio.
    return b ? Cell(a, b) : "-";
}

}  // namespace

void RegisterOfxBenchmarks()
{
    // The component type, depth string and bit count must agree: they choose the pixel layout
    // written, the format the host is told and the name the summary looks up.
    RegisterDepth<std::uint8_t>(kOfxBitDepthByte, 8);
    RegisterDepth<std::uint16_t>(kOfxBitDepthShort, 16);
    RegisterDepth<float>(kOfxBitDepthFloat, 32);
}

void PrintOfxSummary(const std::map<std::string, double>& nsPerPixel, std::ostream& out)
{
    out << "\nOpenFX against the other host, 1920x1080 frames, ns per pixel\n"
           "case     depth    ofx1   host1  ofx1/host1    ofx2   host2  ofx2/host2  ofx 2T speed-up\n";
    for (BenchCase benchCase : kAllCases) {
        for (int depth : kAllDepths) {
            auto value = [&](Measure measure) { return Find(nsPerPixel, {measure, benchCase, depth}); };
            const auto ofx1 = value(Measure::kOfxSingle), ofx2 = value(Measure::kOfxDual);
            const auto host1 = value(Measure::kHdFrameSingle), host2 = value(Measure::kHdFrameDual);
            char line[192];
            // The widths follow the heading above, so change them together. The last column
            // divides one-thread time by two-thread time: 8.0 against 4.0 prints 2.000, a perfect
            // speed-up. CaseName returns a string_view, which need not end in a null, so it is
            // copied into a string for %s.
            std::snprintf(line, sizeof line, "%-8s %5d %7s %7s %11s %7s %7s %11s %16s\n",
                          std::string(CaseName(benchCase)).c_str(), depth, Cell(ofx1).c_str(), Cell(host1).c_str(),
                          Ratio(ofx1, host1).c_str(), Cell(ofx2).c_str(), Cell(host2).c_str(),
                          Ratio(ofx2, host2).c_str(), Ratio(ofx1, ofx2).c_str());
            out << line;
        }
    }
    out << "\nOpenFX split into render calls, one thread: time against one whole-frame call\n"
           "case     depth   whole   tiles  tiles/whole    rows  rows/whole\n";
    for (BenchCase benchCase : kAllCases) {
        for (int depth : kAllDepths) {
            auto value = [&](Measure measure) { return Find(nsPerPixel, {measure, benchCase, depth}); };
            const auto whole = value(Measure::kOfxSingle);
            // The heavy case has no rows benchmark, so its last two columns show "-". Elsewhere a
            // ratio above 1 is the cost of splitting: 12.0 for tiles against 10.0 for the whole
            // frame prints 1.200.
            const auto tiles = value(Measure::kOfxTiles), rows = value(Measure::kOfxRows);
            char line[160];
            std::snprintf(line, sizeof line, "%-8s %5d %7s %7s %12s %7s %11s\n",
                          std::string(CaseName(benchCase)).c_str(), depth, Cell(whole).c_str(), Cell(tiles).c_str(),
                          Ratio(tiles, whole).c_str(), Cell(rows).c_str(), Ratio(rows, whole).c_str());
            out << line;
        }
    }
}

}  // namespace velbrin::bench
