#include "bench/FrameBench.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/BenchCases.h"
#include "bench/Measures.h"
#include "bench/TestPattern.h"
#include "core/Pixels.h"
#include "testhost/EffectParameters.h"
#include "testhost/Host.h"
#include "testhost/Module.h"
#include "testhost/World.h"

namespace velbrin::bench {
namespace {

constexpr std::int32_t kWidth = kFrameBenchWidth;
constexpr std::int32_t kHeight = kFrameBenchHeight;

testhost::Parameters CaseParameterSlots(const testhost::Host& host, BenchCase benchCase) {
    testhost::Parameters slots = host.Defaults();
    testhost::SetEffectParameters(slots, CaseParameters(benchCase, kWidth, kHeight));
    return slots;
}

template <class Pixel>
const testhost::World& Layer(testhost::Depth depth) {
    static const testhost::World layer = [depth] {
        testhost::World world(kWidth, kHeight, depth);
        FillTestPattern<Pixel>(world.Row(0), world.RowBytes(), kWidth, kHeight);
        return world;
    }();
    return layer;
}

// One frame, pre-render then render, at full resolution with the whole layer
// requested, on `threads` iterate threads.
template <class Pixel>
void WholeFrame(benchmark::State& state, const std::string& modulePath, BenchCase benchCase, testhost::Depth depth,
                int threads) {
    const testhost::Module module(modulePath);
    testhost::Host host(module);
    if (host.GlobalSetup().error != 0 || host.ParamsSetup().error != 0) {
        state.SkipWithError("the module's setup failed");
        return;
    }
    host.SetThreads(threads);
    testhost::Frame frame;
    frame.layer = &Layer<Pixel>(depth);
    frame.renderLayer = frame.layer;
    frame.params = CaseParameterSlots(host, benchCase);
    // One untimed frame first: it faults in the heap pages that every later
    // frame's output reuses.
    if (host.RenderSmart(frame).error != 0) {
        state.SkipWithError("the render failed");
        return;
    }
    for (auto _ : state) {
        const testhost::RenderResult result = host.RenderSmart(frame);
        if (result.error != 0) {
            state.SkipWithError("the render failed");
            break;
        }
        benchmark::DoNotOptimize(result.output.Row(0));
    }
}

template <class Pixel>
void RegisterDepth(const std::string& modulePath, int depthBits, testhost::Depth depth) {
    for (BenchCase benchCase : kAllCases) {
        for (const auto& [measure, threads] : {std::pair{Measure::kFrameSingle, 1}, std::pair{Measure::kFrameDual, 2}}) {
            benchmark::RegisterBenchmark(BenchmarkName({measure, benchCase, depthBits}).c_str(),
                                         [=](benchmark::State& state) {
                                             WholeFrame<Pixel>(state, modulePath, benchCase, depth, threads);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

}  // namespace

void RegisterFrameBenchmarks() {
    const std::string modulePath = VELBRIN_BENCH_MODULE_PATH;
    RegisterDepth<Pixel8>(modulePath, 8, testhost::Depth::k8);
    RegisterDepth<Pixel16>(modulePath, 16, testhost::Depth::k16);
    RegisterDepth<PixelFloat>(modulePath, 32, testhost::Depth::k32);
}

}  // namespace velbrin::bench
