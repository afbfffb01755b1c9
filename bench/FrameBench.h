// Whole 3840x2160 frames through the in-process host and the native module,
// pre-render plus render, with one and with two iterate threads.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/BenchCases.h"
#include "testhost/Host.h"
#include "testhost/Module.h"
#include "testhost/World.h"

namespace velbrin::bench {

void RegisterFrameBenchmarks();

// The in-process host with the native module, set up to render whole frames
// of `layer` with the settings of `benchCase` on `threads` iterate threads,
// pre-render then render; one untimed frame is rendered first.
class WholeFrameRenderer {
public:
    WholeFrameRenderer(const testhost::World& layer, BenchCase benchCase, int threads);
    // One frame; false once anything has failed.
    bool Render();
    // What failed, or null.
    const char* Error() const { return error_; }

private:
    testhost::Module module_;
    testhost::Host host_;
    testhost::Frame frame_;
    const char* error_ = nullptr;
};

// The benchmark loop of whole frames of `layer` with the settings of
// `benchCase`, pre-render then render, on `threads` iterate threads, after
// one untimed frame.
void TimeWholeFrames(benchmark::State& state, const testhost::World& layer, BenchCase benchCase, int threads);

}  // namespace velbrin::bench
