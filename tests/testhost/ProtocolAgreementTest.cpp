// The two-phase and the single-call render give the same pixels where their
// outputs overlap, at every depth, downsample and request of the scenes, also
// when the host pads its rows.
#include "tests/testhost/ModuleUnderTest.h"
#include "tests/testhost/Scenes.h"

#include "testhost/Compare.h"
#include "testhost/Downsample.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace e2e {
namespace {

using ::testing::Each;
using ::testing::Eq;
using ::testing::IsEmpty;

class ProtocolAgreement : public ::testing::TestWithParam<Scene> {};

TEST_P(ProtocolAgreement, TwoPhaseOutputIsTheSingleCallOutputInsideTheResultRect)
{
    SetUpHost host;
    SceneFrame scene = MakeSceneFrame(GetParam(), host.Defaults());

    const testhost::RenderResult whole = host.RenderLegacy(scene.frame);
    ASSERT_EQ(whole.error, PF_Err_NONE);

    constexpr std::uint8_t kUntouched = 0xA5;
    scene.frame.rowPadding = 16;
    scene.frame.outputFill = kUntouched;
    const testhost::RenderResult smart = host.RenderSmart(scene.frame);
    ASSERT_EQ(smart.error, PF_Err_NONE);

    const PF_LRect& r = smart.resultRect;
    ASSERT_EQ(smart.output.Width(), std::max(0, r.right - r.left));
    ASSERT_EQ(smart.output.Height(), std::max(0, r.bottom - r.top));
    EXPECT_EQ(testhost::Describe(testhost::Compare(smart.output, testhost::Crop(whole.output, r))), "identical");
    EXPECT_THAT(smart.output.PaddingBytes(), Each(Eq(kUntouched)));
    EXPECT_THAT(host.CheckBalance(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Scenes, ProtocolAgreement, ::testing::ValuesIn(Scenes()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
