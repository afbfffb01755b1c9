// One frame end to end through EffectMain, as the host renders it: a 1920 x 1080
// layer at half resolution, the output request (-40, 100, 700, 500).
#include "tests/testhost/ModuleUnderTest.h"

#include "testhost/Compare.h"
#include "testhost/Downsample.h"
#include "testhost/Pattern.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace e2e {
namespace {

using testhost::Callback;
using testhost::Depth;
using testhost::World;
using ::testing::IsEmpty;

bool SameRect(const PF_LRect& a, const PF_LRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

MATCHER_P4(IsRect, left, top, right, bottom, "")
{
    return SameRect(arg, PF_LRect{left, top, right, bottom});
}

// One pixel with alpha above zero is enough. Without this check two entirely transparent renders
// would compare as identical and prove nothing.
bool AnyVisible(const World& world)
{
    for (int y = 0; y < world.Height(); ++y) {
        for (int x = 0; x < world.Width(); ++x) {
            if (world.Get(x, y, 0) > 0) {
                return true;
            }
        }
    }
    return false;
}

class RoadOfOneFrame : public ::testing::TestWithParam<Depth> {};

TEST_P(RoadOfOneFrame, OutputCoversTheRequestClippedToTheLayerAndMatchesTheWholeLayerRender)
{
    SetUpHost host;
    World layer(1920, 1080, GetParam());
    testhost::FillPattern(layer, 1920);
    testhost::Frame frame;
    frame.layer = &layer;
    // Halves the layer to 960 x 540, the space in which the request and the result rectangles are
    // measured.
    frame.downsampleX = frame.downsampleY = {1, 2};
    // Begins 40 pixels left of the layer while the other edges lie inside it, so clipping changes
    // only the left edge, from -40 to 0.
    frame.request = PF_LRect{-40, 100, 700, 500};
    // From here to timeScale the values are recognisable ones, so a field the module drops or
    // resets on its way to checkout_layer shows up in the log below.
    frame.field = 2;
    frame.channelMask = 14;
    frame.preserveRgbOfZeroAlpha = true;
    frame.currentTime = 7;
    frame.timeStep = 2;
    frame.timeScale = 30;
    frame.params = host.Defaults();
    frame.params.SetFloat(3, 24.0).SetAngle(13, testhost::ToFixed(45.0));

    const testhost::RenderResult smart = host.RenderSmart(frame);
    ASSERT_EQ(smart.error, PF_Err_NONE);
    EXPECT_THAT(smart.resultRect, IsRect(0, 100, 700, 500));
    // The largest possible result is the whole downsampled layer, however small the request.
    EXPECT_THAT(smart.maxResultRect, IsRect(0, 0, 960, 540));
    EXPECT_FALSE(smart.solid);
    EXPECT_TRUE(smart.preRenderData);
    // 700 - 0 columns and 500 - 100 rows, so the output holds the clipped rectangle and not the
    // 740 columns asked for.
    ASSERT_EQ(smart.output.Width(), 700);
    ASSERT_EQ(smart.output.Height(), 400);
    EXPECT_TRUE(AnyVisible(smart.output));

    // The whole layer is asked for, with the rest of the host's request as it came.
    const auto checkouts = host.Calls(Callback::CheckoutLayer);
    // Asserted before the list is indexed, as an empty list would make the reads below undefined.
    ASSERT_EQ(checkouts.size(), 1u);
    EXPECT_THAT(checkouts[0].request.rect, IsRect(0, 0, 960, 540));
    EXPECT_EQ(checkouts[0].request.field, 2);
    EXPECT_EQ(checkouts[0].request.channel_mask, 14);
    EXPECT_EQ(checkouts[0].request.preserve_rgb_of_zero_alpha, 1);
    EXPECT_EQ(checkouts[0].whatTime, 7);
    EXPECT_EQ(checkouts[0].timeStep, 2);
    EXPECT_EQ(checkouts[0].timeScale, 30);
    const auto params = host.Calls(Callback::CheckoutParam);
    // Parameters 1 to 15 are checked out once each, which puts index 7 at entry 6.
    ASSERT_EQ(params.size(), 15u);
    EXPECT_EQ(params[6].index, 7);
    EXPECT_EQ(params[6].timeStep, 2);

    const auto iterations = host.Calls(Callback::Iterate);
    ASSERT_EQ(iterations.size(), 1u);
    EXPECT_EQ(iterations[0].depth, static_cast<int>(GetParam()));
    EXPECT_EQ(iterations[0].progressBase, 0);
    // Progress counts the 400 rows of the output, not the 540 of the layer.
    EXPECT_EQ(iterations[0].progressFinal, 400);
    EXPECT_EQ(iterations[0].destinationWidth, 700);
    EXPECT_EQ(iterations[0].destinationHeight, 400);
    // The module hands the output in as its own source, so the host's iteration only walks the
    // pixels and the layer is read by other means.
    EXPECT_TRUE(iterations[0].sourceIsDestination);
    EXPECT_TRUE(iterations[0].areaIsNull);

    // Output pixel (x, y) is layer pixel (x, y + 100) of the single-call render,
    // whose output starts at the layer's origin.
    const testhost::RenderResult whole = host.RenderLegacy(frame);
    ASSERT_EQ(whole.error, PF_Err_NONE);
    ASSERT_EQ(whole.output.Width(), 960);
    ASSERT_EQ(whole.output.Height(), 540);
    // Cuts the same 700 x 400 pixels out of the 960 x 540 render, so both images have equal sizes
    // and can be compared pixel by pixel.
    const World overlap = testhost::Crop(whole.output, PF_LRect{0, 100, 700, 500});
    EXPECT_EQ(testhost::Describe(testhost::Compare(smart.output, overlap)), "identical");

    EXPECT_THAT(host.CheckBalance(), IsEmpty());
}

// The pixel depth is the only thing that varies, so the rectangles and logged calls are held to
// the same values at all three depths.
INSTANTIATE_TEST_SUITE_P(Depths, RoadOfOneFrame, ::testing::Values(Depth::k8, Depth::k16, Depth::k32),
                         [](const auto& info) { return std::to_string(static_cast<int>(info.param)) + "bit"; });

}  // namespace
}  // namespace e2e
