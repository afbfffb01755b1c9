/*
 * Times whole frames rendered by the OpenFX binary in the test host and prints them beside the
 * in-process host's frames of the same size. For each run WholeFrame creates a fresh host, sets
 * the case's parameters, renders one untimed frame and then repeats the same request into one
 * reused output image. The source picture is made once per component type. The summary does no
 * timing: it looks up per-pixel figures under the names that BenchmarkName gives, so registration
 * and lookup must use the same keys.
 */
#include "bench/OfxBench.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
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
    // Row 0 of the pattern is the top and row 0 of the host image the bottom, so pattern row 0 is
    // written to y = 1079.
    for (std::int32_t y = 0; y < kHeight; ++y) {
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
    auto degrees = [](Fixed value) { return value / 65536.0; };
    // The vertical axis is flipped here as well: an anchor 100 pixels below the top becomes 1080 -
    // 100 = 980. At the centre, 540, both agree.
    host.SetParam(kParamAnchor, {degrees(raw.anchorX), kHeight - degrees(raw.anchorY)});
    host.SetParam(kParamDistance, {raw.distance});
    host.SetParam(kParamDirection, {degrees(raw.direction)});
    host.SetParam(kParamScale, {raw.scale});
    host.SetParam(kParamRotation, {degrees(raw.rotation)});
    host.SetParam(kParamWeightRed, {raw.weightRed});
    host.SetParam(kParamWeightGreen, {raw.weightGreen});
    host.SetParam(kParamWeightBlue, {raw.weightBlue});
    host.SetParam(kParamHueShift, {degrees(raw.hueShift)});
    // Raw choices count from 1 and the OpenFX ones from 0, hence the step down here and for the
    // tiling.
    host.SetParam(kParamBlendMethod, {static_cast<double>(raw.blendMethod - 1)});
    host.SetParam(kParamTiling, {static_cast<double>(raw.tiling - 1)});
}

template <class Component>
void WholeFrame(benchmark::State& state, const char* depth, BenchCase benchCase, unsigned threads)
{
    // Made by the first run for this component type and then kept, so the depth string of that run
    // holds for later ones too. Each component type must therefore be registered with one depth.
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
    // The request holds addresses, so the source and the output must stay alive and in place until
    // the last render.
    request.source = &source;
    request.canonicalRod = {0, 0, kWidth, kHeight};
    request.depth = depth;
    request.reuseOutput = &output;
    if (host.Render(request).status != kOfxStatOK) {
        state.SkipWithError("the render failed");
        return;
    }
    for (auto _ : state) {
        if (host.Render(request).status != kOfxStatOK) {
            state.SkipWithError("the render failed");
            break;
        }
        benchmark::DoNotOptimize(output.Data());
    }
}

template <class Component>
void RegisterDepth(const char* depth, int bits)
{
    for (BenchCase benchCase : kAllCases) {
        for (const auto& [measure, threads] : {std::pair{Measure::kOfxSingle, 1u}, std::pair{Measure::kOfxDual, 2u}}) {
            benchmark::RegisterBenchmark(BenchmarkName({measure, benchCase, bits}).c_str(),
                                         [=](benchmark::State& state) {
                                             WholeFrame<Component>(state, depth, benchCase, threads);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

std::optional<double> Find(const std::map<std::string, double>& values, const MeasureKey& key)
{
    const auto found = values.find(BenchmarkName(key));
    if (found == values.end()) return std::nullopt;
    return found->second;
}

}  // namespace

void RegisterOfxBenchmarks()
{
    // The component type and the depth string have to agree, since Source writes pixels of the
    // former into an image made for the latter.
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
            auto cell = [](std::optional<double> value, std::optional<double> by = std::nullopt) {
                // Written as "not greater than zero" so that a NaN divisor is refused too.
                if (!value || (by && !(*by > 0.0))) return std::string("-");
                char text[32];
                std::snprintf(text, sizeof text, "%.3f", by ? *value / *by : *value);
                return std::string(text);
            };
            auto ratio = [&](std::optional<double> a, std::optional<double> b) {
                // cell takes an absent divisor to mean no division and would print the plain
                // value, so a missing b is caught here first.
                return b ? cell(a, b) : std::string("-");
            };
            char line[192];
            // The last column divides the one-thread time by the two-thread time: 6.0 and 3.2 ns
            // per pixel give 1.875.
            std::snprintf(line, sizeof line, "%-8s %5d %7s %7s %11s %7s %7s %11s %16s\n",
                          std::string(CaseName(benchCase)).c_str(), depth, cell(ofx1).c_str(), cell(host1).c_str(),
                          ratio(ofx1, host1).c_str(), cell(ofx2).c_str(), cell(host2).c_str(),
                          ratio(ofx2, host2).c_str(), ratio(ofx1, ofx2).c_str());
            out << line;
        }
    }
}

}  // namespace velbrin::bench
