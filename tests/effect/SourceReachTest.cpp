// Which source pixels a window can read: the cases where the maps give no
// bounds at all must fall back to the whole layer.
#include <gtest/gtest.h>

#include <limits>

#include "effect/SourceReach.h"

namespace velbrin {
namespace {

RenderContext IdentityContext(std::int32_t width, std::int32_t height, std::int32_t tiling)
{
    RenderContext context{};
    for (ChannelMap& m : context.channels) m = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0, -1};
    context.tilingMode = tiling;
    context.layerWidth = width;
    context.layerHeight = height;
    return context;
}

bool Equal(const LayerRect& a, const LayerRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(SourceReach, AnIdentityWindowReadsItselfAndTheNextTap)
{
    const RenderContext context = IdentityContext(24, 16, kTilingOff);
    const LayerRect reach = SourceReach(context, {4, 3, 10, 7});
    EXPECT_TRUE(Equal(reach, {4, 3, 11, 8})) << reach.left << "," << reach.top << "," << reach.right << ","
                                             << reach.bottom;
}

// NaN slips past min and max, so a NaN or infinite map once left the span
// unbounded and its ends overflowed.
TEST(SourceReach, NonFiniteMapsReachTheWholeLayer)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (std::int32_t tiling : {kTilingOff, kTilingRepeat, kTilingMirror, kTilingSlide}) {
        for (double wild : {nan, inf, -inf}) {
            RenderContext context = IdentityContext(24, 16, tiling);
            context.channels[1].tx = wild;
            EXPECT_TRUE(Equal(SourceReach(context, {0, 0, 24, 16}), {0, 0, 24, 16})) << tiling << " " << wild;
            context = IdentityContext(24, 16, tiling);
            for (ChannelMap& m : context.channels) m.ty = wild;
            EXPECT_TRUE(Equal(SourceReach(context, {2, 2, 5, 5}), {0, 0, 24, 16})) << tiling << " " << wild;
        }
    }
}

}  // namespace
}  // namespace velbrin
