// Which source pixels a window can read: copies folded on their own, and the
// cases where the maps give no bounds at all falling back to the whole layer.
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

// Each copy folds on its own: a copy off the layer, or folded back from
// beyond its edge, brings in none of the columns between it and the others.
TEST(SourceReach, CopiesFoldOnTheirOwnBeforeTheyArePutTogether)
{
    struct Case {
        std::int32_t tiling;
        double redShift;
        LayerRect expected;
    };
    // Green reads columns 4 to 10, blue (moved 2 along) 6 to 12.
    const Case cases[] = {
        {kTilingOff, -30.0, {4, 3, 13, 8}},     // red wholly left of the layer: nothing of it
        {kTilingRepeat, -20.0, {4, 3, 15, 8}},  // red's -16..-10 repeat to 8..14
        {kTilingMirror, -20.0, {4, 3, 16, 8}},  // and mirror to 9..15
        {kTilingSlide, -30.0, {0, 3, 13, 8}},   // red's reads stretch column 0
    };
    for (const Case& c : cases) {
        RenderContext context = IdentityContext(24, 16, c.tiling);
        context.channels[0].tx = c.redShift;
        context.channels[2].tx = 2.0;
        const LayerRect reach = SourceReach(context, {4, 3, 10, 7});
        EXPECT_TRUE(Equal(reach, c.expected)) << "tiling " << c.tiling << ": " << reach.left << "," << reach.top
                                              << "," << reach.right << "," << reach.bottom;
    }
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
