// Several frames rendered at once on separate threads through one host, each
// with its own parameters, come out exactly as when rendered one at a time on
// a single thread.
#include "tests/testhost/ModuleUnderTest.h"
#include "tests/testhost/Scenes.h"

#include "testhost/Compare.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace e2e {
namespace {

using ::testing::IsEmpty;

TEST(ConcurrentFrames, FramesRenderedAtOnceMatchTheirSingleThreadedRenders)
{
    // One host serves both passes and all threads, so a difference between the passes can only
    // come from rendering at once.
    SetUpHost host;
    std::vector<SceneFrame> frames;
    for (const Scene& scene : Scenes()) {
        // Keeps scenes of up to 30000 pixels: 200 x 150 passes, 201 x 150 = 30150 does not.
        if (scene.width * scene.height <= 200 * 150) {
            frames.push_back(MakeSceneFrame(scene, host.Defaults()));
            // size() is read after the push, so the times run 1, 2, 3 and no two frames share one.
            frames.back().frame.currentTime = static_cast<A_long>(frames.size());
        }
    }
    ASSERT_GE(frames.size(), 12u);
    // The index alone picks the protocol, so a frame takes the same road in both passes, and
    // neighbouring threads mix the two protocols.
    auto render = [&](std::size_t i) {
        return host.Render(frames[i].frame, i % 2 ? testhost::Protocol::Legacy : testhost::Protocol::Smart);
    };

    host.SetThreads(1);
    std::vector<testhost::RenderResult> alone;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        alone.push_back(render(i));
    }

    host.SetThreads(3);
    // Sized before the threads start, so each writes an element of its own; growing the vector
    // from the threads would be a data race.
    std::vector<testhost::RenderResult> together(frames.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        // i is captured by value because the loop moves on while the thread runs; the rest is
        // captured by reference and outlives the joins below.
        threads.emplace_back([&, i] { together[i] = render(i); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i));
        ASSERT_EQ(alone[i].error, PF_Err_NONE);
        EXPECT_EQ(together[i].error, PF_Err_NONE);
        EXPECT_EQ(testhost::Describe(testhost::Compare(together[i].output, alone[i].output)), "identical");
    }
    EXPECT_THAT(host.CheckBalance(), IsEmpty());
}

}  // namespace
}  // namespace e2e
