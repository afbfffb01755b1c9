/*
 * Times complete frames rendered through the in-process host, with one and with two threads and at
 * two frame sizes. When a registered benchmark runs, it builds a WholeFrameRenderer, which sets
 * the module up, fills in the parameters and renders once untimed, and then calls Render for each
 * iteration. The test layers are built on first use and shared from then on. The first failure is
 * kept as a text in the renderer, which stops later rendering and is handed to the benchmark as
 * its error.
 */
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

testhost::Parameters CaseParameterSlots(const testhost::Host& host, BenchCase benchCase, const testhost::World& layer) {
    testhost::Parameters slots = host.Defaults();
    testhost::SetEffectParameters(slots, CaseParameters(benchCase, layer.Width(), layer.Height()));
    return slots;
}

template <class Pixel, std::int32_t kWidth, std::int32_t kHeight>
const testhost::World& Layer(testhost::Depth depth) {
    // One layer per template instance, built by the first call: a later call with another depth
    // would still get the first one, so each pixel type must go with a single depth.
    static const testhost::World layer = [depth] {
        testhost::World world(kWidth, kHeight, depth);
        FillTestPattern<Pixel>(world.Row(0), world.RowBytes(), kWidth, kHeight);
        return world;
    }();
    return layer;
}

}  // namespace

WholeFrameRenderer::WholeFrameRenderer(const testhost::World& layer, BenchCase benchCase, int threads)
    : module_(VELBRIN_BENCH_MODULE_PATH), host_(module_) {
    if (host_.GlobalSetup().error != 0 || host_.ParamsSetup().error != 0) {
        error_ = "the module's setup failed";
        return;
    }
    host_.SetThreads(threads);
    // Only the address is kept, so the layer has to outlive the renderer.
    frame_.layer = &layer;
    frame_.renderLayer = frame_.layer;
    frame_.params = CaseParameterSlots(host_, benchCase, layer);
    // One untimed frame first: it faults in the heap pages that every later
    // frame's output reuses.
    Render();
}

bool WholeFrameRenderer::Render() {
    if (error_ != nullptr) return false;
    const testhost::RenderResult result = host_.RenderSmart(frame_);
    if (result.error != 0) {
        error_ = "the render failed";
        return false;
    }
    benchmark::DoNotOptimize(result.output.Row(0));
    return true;
}

void TimeWholeFrames(benchmark::State& state, const testhost::World& layer, BenchCase benchCase, int threads) {
    WholeFrameRenderer renderer(layer, benchCase, threads);
    for (auto _ : state) {
        // Also taken after a failed setup, where Render returns false at once. The early exit has
        // to be followed by SkipWithError, as it is below.
        if (!renderer.Render()) break;
    }
    if (renderer.Error() != nullptr) state.SkipWithError(renderer.Error());
}

namespace {

// UHD frames for the host's own figures, and HD frames as the OpenFX rows
// render them: the share of pixels near the layer's edges, which cost more,
// differs between the two sizes.
template <class Pixel>
void RegisterDepth(int depthBits, testhost::Depth depth) {
    struct Row {
        Measure measure;
        int threads;
        const testhost::World& (*layer)(testhost::Depth);
    };
    constexpr auto uhd = &Layer<Pixel, kFrameBenchWidth, kFrameBenchHeight>;
    constexpr auto hd = &Layer<Pixel, kPixelBenchWidth, kPixelBenchHeight>;
    for (BenchCase benchCase : kAllCases) {
        for (const Row& row : {Row{Measure::kFrameSingle, 1, uhd}, Row{Measure::kFrameDual, 2, uhd},
                               Row{Measure::kHdFrameSingle, 1, hd}, Row{Measure::kHdFrameDual, 2, hd}}) {
            benchmark::RegisterBenchmark(BenchmarkName({row.measure, benchCase, depthBits}).c_str(),
                                         [=](benchmark::State& state) {
                                             // Runs after registration is over, on the lambda's
                                             // own copies of row and benchCase. The layer is built
                                             // here on first use, before the timed loop starts.
                                             TimeWholeFrames(state, row.layer(depth), benchCase, row.threads);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
    }
}

}  // namespace

void RegisterFrameBenchmarks() {
    RegisterDepth<Pixel8>(8, testhost::Depth::k8);
    RegisterDepth<Pixel16>(16, testhost::Depth::k16);
    RegisterDepth<PixelFloat>(32, testhost::Depth::k32);
}

}  // namespace velbrin::bench
