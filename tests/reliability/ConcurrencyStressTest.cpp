// Many frames at once: several render threads share one host and one loaded
// module, each frame with its own parameters, depth, downsample and request,
// and the iterate suites run every frame's pixels on several worker threads.
// Every frame must come out exactly as its render on one thread alone. Run
// under ThreadSanitizer (make test-tsan) this is also the race check.
#include "tests/module/ModuleHost.h"

#include "testhost/Compare.h"
#include "testhost/Pattern.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace reliability {
namespace {

using module_tests::SetUpHost;

using testhost::Depth;
using testhost::Frame;
using testhost::Protocol;
using testhost::RenderResult;
using testhost::World;

constexpr int kFrames = 96;
constexpr int kRounds = 3;  // every frame is rendered this often at once with the others
constexpr int kRenders = kFrames * kRounds;
constexpr int kRenderThreads = 4;
constexpr int kIterateThreads = 3;

struct StressFrame {
    std::unique_ptr<World> layer;
    Frame frame;
    Protocol protocol;
};

// Frame i differs from its neighbours in every setting: depth, protocol,
// downsample, output request, all eleven value parameters, and the padding of
// the host's worlds.
StressFrame MakeFrame(int i, const testhost::Parameters& defaults) {
    static constexpr Depth kDepths[] = {Depth::k8, Depth::k16, Depth::k32};
    static constexpr PF_RationalScale kRatios[] = {{1, 1}, {1, 2}, {2, 3}};
    StressFrame f;
    f.layer = std::make_unique<World>(61 + i % 7, 43 + i % 5, kDepths[i % 3]);
    testhost::FillPattern(*f.layer, static_cast<std::uint32_t>(100 + i));
    f.protocol = (i / 3) % 2 == 0 ? Protocol::Smart : Protocol::Legacy;
    Frame& frame = f.frame;
    frame.layer = f.layer.get();
    frame.downsampleX = kRatios[i % 3];
    frame.downsampleY = kRatios[(i / 3) % 3];
    if (i % 4 != 0) {
        frame.request = PF_LRect{-3 + i % 9, i % 6, 20 + i, 17 + i % 11};
    }
    frame.rowPadding = 16 * (i % 2);
    frame.currentTime = i;
    frame.params = defaults;
    frame.params.SetPoint(2, testhost::ToFixed(10.0 + i), testhost::ToFixed(30.0 - i * 0.5));
    frame.params.SetFloat(3, 2.0 + i * 1.5);
    frame.params.SetAngle(4, testhost::ToFixed(i * 37.0));
    frame.params.SetFloat(5, 60.0 + i * 13.0);
    frame.params.SetAngle(6, testhost::ToFixed(i * 11.5 - 90.0));
    frame.params.SetFloat(9, 100.0 - i * 7.0);
    frame.params.SetFloat(10, i * 4.0 - 50.0);
    frame.params.SetFloat(11, -100.0 + i * 3.0);
    frame.params.SetAngle(13, testhost::ToFixed(i * 29.0));
    frame.params.SetPopup(14, 1 + i % 2);
    frame.params.SetPopup(15, 1 + i % 4);
    return f;
}

TEST(ConcurrencyStress, FramesRenderedAtOnceMatchTheirSingleThreadedRenders) {
    std::vector<StressFrame> frames;
    {
        SetUpHost setup;
        for (int i = 0; i < kFrames; ++i) {
            frames.push_back(MakeFrame(i, setup.Defaults()));
        }
    }

    SetUpHost alone;
    alone.SetThreads(1);
    std::vector<RenderResult> expected;
    for (const StressFrame& f : frames) {
        expected.push_back(alone.Render(f.frame, f.protocol));
        ASSERT_EQ(expected.back().error, PF_Err_NONE);
    }

    SetUpHost shared;
    shared.SetThreads(kIterateThreads);
    std::vector<RenderResult> actual(kRenders);
    std::atomic<int> next{0};
    std::atomic<int> inFlight{0};
    std::atomic<int> mostInFlight{0};
    std::vector<std::thread> renderers;
    for (int t = 0; t < kRenderThreads; ++t) {
        renderers.emplace_back([&] {
            for (int i = next++; i < kRenders; i = next++) {
                const int now = ++inFlight;
                for (int seen = mostInFlight.load(); now > seen && !mostInFlight.compare_exchange_weak(seen, now);) {
                }
                const StressFrame& f = frames[static_cast<std::size_t>(i % kFrames)];
                actual[static_cast<std::size_t>(i)] = shared.Render(f.frame, f.protocol);
                --inFlight;
            }
        });
    }
    for (std::thread& renderer : renderers) {
        renderer.join();
    }
    RecordProperty("renders", kRenders);
    RecordProperty("most_frames_in_flight", mostInFlight.load());

    for (int i = 0; i < kRenders; ++i) {
        SCOPED_TRACE("frame " + std::to_string(i % kFrames) + ", round " + std::to_string(i / kFrames));
        const RenderResult& got = actual[static_cast<std::size_t>(i)];
        const RenderResult& want = expected[static_cast<std::size_t>(i % kFrames)];
        EXPECT_EQ(got.error, PF_Err_NONE);
        ASSERT_EQ(got.output.Width(), want.output.Width());
        ASSERT_EQ(got.output.Height(), want.output.Height());
        EXPECT_EQ(testhost::Describe(testhost::Compare(got.output, want.output)), "identical");
    }
    EXPECT_THAT(shared.CheckBalance(), ::testing::IsEmpty());
    EXPECT_THAT(alone.CheckBalance(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace reliability
