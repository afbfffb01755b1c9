// Output requests with corners anywhere in the int32 range, as a host may send
// them: the pre-render clips them to the layer, the render draws exactly the
// clipped part (nothing where the clip is empty), and no size computation on
// either side of the entry point overflows (UBSan checks that in the asan build).
#include "tests/module/ModuleHost.h"

#include "testhost/Pattern.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace reliability {
namespace {

using module_tests::SetUpHost;

struct ExtremeRequest {
    PF_LRect rect;
    int width;   // of the output, on a 10 x 6 layer
    int height;
};

class ExtremeRequestTest : public ::testing::TestWithParam<ExtremeRequest> {};

TEST_P(ExtremeRequestTest, RendersTheClippedRectangleOrNothing) {
    const ExtremeRequest& c = GetParam();
    SetUpHost host;
    testhost::World layer(10, 6, testhost::Depth::k16);
    testhost::FillPattern(layer, 3);
    testhost::Frame frame;
    frame.layer = &layer;
    frame.params = host.Defaults();
    frame.request = c.rect;

    const testhost::RenderResult result = host.RenderSmart(frame);

    EXPECT_EQ(result.error, PF_Err_NONE);
    EXPECT_EQ(result.output.Width(), c.width);
    EXPECT_EQ(result.output.Height(), c.height);
    EXPECT_THAT(host.CheckBalance(), ::testing::IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    CornersAnywhere, ExtremeRequestTest,
    ::testing::Values(
        // Found by the entry fuzzer: left far right of the layer, right far
        // left of it; the host once overflowed computing the output width.
        ExtremeRequest{{2111512061, 0, -1478282284, 10}, 0, 6},
        ExtremeRequest{{INT_MAX, INT_MAX, INT_MIN, INT_MIN}, 0, 0},
        ExtremeRequest{{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 10, 6},
        ExtremeRequest{{INT_MIN, 2, 3, INT_MAX}, 3, 4},
        ExtremeRequest{{9, 5, 10, 6}, 1, 1},
        ExtremeRequest{{10, 6, 11, 7}, 0, 0}));

}  // namespace
}  // namespace reliability
