// The pre-render command: the layer size at the current downsample, the
// output rectangle it reports and the input it asks for.
#include "tests/module/ModuleHost.h"

#include "testhost/Compare.h"
#include "testhost/Downsample.h"
#include "testhost/Pattern.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace module_tests {
namespace {

using testhost::Callback;
using testhost::Depth;
using testhost::Frame;
using testhost::World;
using ::testing::IsEmpty;

// Serves both the trace messages and the matcher below, so a failure prints rectangles in one
// form.
std::string Text(const PF_LRect& r)
{
    std::ostringstream text;
    text << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
    return text.str();
}

// The rectangle is a plain C struct without a comparison operator, so its edges are compared one
// by one.
MATCHER_P(IsRect, expected, Text(expected))
{
    return arg.left == expected.left && arg.top == expected.top && arg.right == expected.right &&
           arg.bottom == expected.bottom;
}

struct LayerSizeCase {
    int fullWidth;
    PF_RationalScale downsample;
    int width;  // at the render resolution
};

TEST(PreRender, LayerSizeRoundsHalvesUpAndIsAtLeastOne)
{
    // 1001 at 1/2 is 500.5 and becomes 501, while 1000 at 1/3 is 333.33 and becomes 333. A scale
    // of 0/2 gives 0 and one of -1/2 gives -500, and both are raised to 1.
    const LayerSizeCase cases[] = {
        {1001, {1, 2}, 501}, {1000, {1, 2}, 500}, {1000, {1, 3}, 333}, {999, {2, 3}, 666},
        {1000, {0, 2}, 1},   // a zero numerator
        {1000, {1, 0}, 1000},  // a zero denominator counts as 1
        {1000, {-1, 2}, 1},  // a negative numerator
        {7, {1, 0x80000000u}, 7},  // a denominator negative as a signed number counts as 1
    };
    for (const LayerSizeCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.fullWidth) + " at " + std::to_string(c.downsample.num) + "/" +
                     std::to_string(c.downsample.den));
        SetUpHost host;
        const World full(c.fullWidth, 2, Depth::k8);
        // The frame carries two layers: the full one, whose size is scaled, and this one, which
        // already has the expected reduced width.
        const World atRenderResolution(c.width, 2, Depth::k8);
        Frame frame;
        frame.layer = &full;
        frame.renderLayer = &atRenderResolution;
        // Only the horizontal scale is set, so the expected height stays 2 in every case.
        frame.downsampleX = c.downsample;
        // A request of one pixel shows that the largest result and the input checkout both cover
        // the whole layer and do not shrink with the request.
        frame.request = PF_LRect{0, 0, 1, 1};
        frame.params = host.Defaults();

        const testhost::RenderResult result = host.RenderSmart(frame);

        EXPECT_EQ(result.preRenderError, PF_Err_NONE);
        EXPECT_THAT(result.maxResultRect, IsRect(PF_LRect{0, 0, c.width, 2}));
        const auto checkouts = host.Calls(Callback::CheckoutLayer);
        ASSERT_EQ(checkouts.size(), 1u);
        EXPECT_THAT(checkouts[0].request.rect, IsRect(PF_LRect{0, 0, c.width, 2}));
        EXPECT_THAT(host.CheckBalance(), IsEmpty());
    }
}

struct RequestCase {
    PF_LRect request;
    PF_LRect resultRect;
};

// The output buffer starts at the clipped request's top-left corner: output
// pixel (x, y) is layer pixel (x + left, y + top) of the single-call render,
// which covers the whole layer from its origin.
TEST(PreRender, ReportsTheRequestClippedToTheLayerAndRendersItThere)
{
    SetUpHost host;
    World layer(960, 540, Depth::k8);
    testhost::FillPattern(layer, 11);
    Frame frame;
    frame.layer = &layer;
    frame.params = host.Defaults();
    // The single-call render serves as the reference picture, so it has to succeed before any crop
    // of it means something.
    const testhost::RenderResult whole = host.RenderLegacy(frame);
    ASSERT_EQ(whole.error, PF_Err_NONE);

    // Each edge is clipped on its own. For the last request the left edge is max(1000, 0) = 1000
    // and the right edge min(1200, 960) = 960, so the reported rectangle has its right edge before
    // its left and is not tidied to zeros.
    const RequestCase cases[] = {
        {{-40, 100, 700, 500}, {0, 100, 700, 500}},
        {{-10, -10, 2000, 2000}, {0, 0, 960, 540}},
        {{1000, 0, 1200, 100}, {1000, 0, 960, 100}},  // off the layer: empty, still no error
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE("request " + Text(c.request));
        frame.request = c.request;

        const testhost::RenderResult result = host.RenderSmart(frame);

        EXPECT_EQ(result.preRenderError, PF_Err_NONE);
        EXPECT_EQ(result.error, PF_Err_NONE);
        EXPECT_THAT(result.resultRect, IsRect(c.resultRect));
        EXPECT_THAT(result.maxResultRect, IsRect(PF_LRect{0, 0, 960, 540}));
        EXPECT_FALSE(result.solid);
        EXPECT_TRUE(result.preRenderData);
        const PF_LRect& r = c.resultRect;
        // An empty result has no pixels to compare, and cropping with a right edge before the left
        // one would make no sense.
        if (r.right > r.left) {
            const World expected = testhost::Crop(whole.output, r);
            // Comparing the description instead of a flag makes a failure say how the pictures
            // differ.
            EXPECT_EQ(testhost::Describe(testhost::Compare(result.output, expected)), "identical");
        }
        EXPECT_THAT(host.CheckBalance(), IsEmpty());
    }
}

TEST(PreRender, AsksForTheWholeLayerWithTheRestOfTheOutputRequest)
{
    SetUpHost host;
    const World layer(64, 48, Depth::k16);
    Frame frame;
    frame.layer = &layer;
    frame.downsampleX = {1, 2};
    frame.downsampleY = {1, 4};
    // The request lies inside the reduced layer of 32 by 12 pixels, which comes from 64 at 1/2 and
    // 48 at 1/4. The checkout must widen it to that whole area.
    frame.request = PF_LRect{5, 6, 20, 10};
    // The field, channel mask and alpha setting are all nonzero, so one dropped on the way from
    // the output request to the input request would show.
    frame.field = 2;
    frame.channelMask = 6;
    frame.preserveRgbOfZeroAlpha = true;
    frame.currentTime = 300;
    frame.timeScale = 25;
    frame.params = host.Defaults();

    const testhost::RenderResult result = host.RenderSmart(frame);

    EXPECT_EQ(result.error, PF_Err_NONE);
    const auto checkouts = host.Calls(Callback::CheckoutLayer);
    ASSERT_EQ(checkouts.size(), 1u);
    const testhost::CallRecord& checkout = checkouts[0];
    EXPECT_EQ(checkout.index, 0) << "the input layer";
    EXPECT_EQ(checkout.checkoutId, 0);
    EXPECT_THAT(checkout.request.rect, IsRect(PF_LRect{0, 0, 32, 12}));
    EXPECT_EQ(checkout.request.field, 2);
    EXPECT_EQ(checkout.request.channel_mask, 6);
    EXPECT_EQ(checkout.request.preserve_rgb_of_zero_alpha, 1);
    EXPECT_EQ(checkout.whatTime, 300);
    EXPECT_EQ(checkout.timeScale, 25);
}

// A time step that is not positive reaches the host as 1, in the layer
// checkout of the pre-render and in every parameter checkout of the render.
TEST(PreRender, PassesAPositiveTimeStepToEveryCheckout)
{
    // The pair with 2 shows that positive steps pass unchanged; with the first three alone, a
    // module that sent 1 every time would pass.
    const std::pair<A_long, A_long> cases[] = {{-1, 1}, {0, 1}, {1, 1}, {2, 2}};
    for (const auto& [given, passed] : cases) {
        SCOPED_TRACE("time_step " + std::to_string(given));
        SetUpHost host;
        const World layer(8, 8, Depth::k8);
        Frame frame;
        frame.layer = &layer;
        frame.timeStep = given;
        frame.currentTime = 40;
        frame.timeScale = 30;
        frame.params = host.Defaults();

        EXPECT_EQ(host.RenderSmart(frame).error, PF_Err_NONE);

        const auto layerCheckouts = host.Calls(Callback::CheckoutLayer);
        ASSERT_EQ(layerCheckouts.size(), 1u);
        EXPECT_EQ(layerCheckouts[0].timeStep, passed);
        const auto paramCheckouts = host.Calls(Callback::CheckoutParam);
        // Every added parameter is checked out, group markers included. The input layer at index 0
        // is not among them, as it goes through the layer checkout.
        ASSERT_EQ(paramCheckouts.size(), 15u);
        for (std::size_t i = 0; i < paramCheckouts.size(); ++i) {
            EXPECT_EQ(paramCheckouts[i].index, static_cast<A_long>(i + 1)) << "ascending order";
            EXPECT_EQ(paramCheckouts[i].timeStep, passed);
            // Only the step is corrected; the time and its scale must arrive as given.
            EXPECT_EQ(paramCheckouts[i].whatTime, 40);
            EXPECT_EQ(paramCheckouts[i].timeScale, 30);
        }
    }
}

}  // namespace
}  // namespace module_tests
