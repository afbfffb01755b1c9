/*
 * Builds render contexts from hand-picked parameters and checks the numbers derived from them: the
 * three copies' maps from output to source positions, the reuse of equal maps, the hue projections
 * and the bounds of the usable source. Most tests go through Build, which passes no source and an
 * empty layer; the last one calls BuildRenderContext itself to vary source and window. Comparisons
 * are exact where the arithmetic allows and use narrow tolerances where sine and cosine leave
 * rounding residue.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "core/RenderContext.h"
#include "tests/core/CoreTestSupport.h"

namespace velbrin {
namespace {

using test::BuildFullResolution;
using test::NeutralParameters;
using test::ToFixed;

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Expected values for the six numbers of a ChannelMap. A map takes output (x, y) to source (m00 x
// + m01 y + tx, m10 x + m11 y + ty).
struct Coefficients {
    double m00, m01, m10, m11, tx, ty;
};

// Exact comparison, including the sign of zero.
void ExpectExactMap(const ChannelMap& map, const Coefficients& expected) {
    const double actual[6] = {map.m00, map.m01, map.m10, map.m11, map.tx, map.ty};
    const double wanted[6] = {expected.m00, expected.m01, expected.m10, expected.m11, expected.tx, expected.ty};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(actual[i], wanted[i]) << "coefficient " << i;
        // EXPECT_EQ treats +0 and -0 as equal, so the sign needs its own check.
        EXPECT_EQ(std::signbit(actual[i]), std::signbit(wanted[i])) << "sign of coefficient " << i;
    }
}

void ExpectNearMap(const ChannelMap& map, const Coefficients& expected, double tolerance) {
    EXPECT_NEAR(map.m00, expected.m00, tolerance);
    EXPECT_NEAR(map.m01, expected.m01, tolerance);
    EXPECT_NEAR(map.m10, expected.m10, tolerance);
    EXPECT_NEAR(map.m11, expected.m11, tolerance);
    EXPECT_NEAR(map.tx, expected.tx, tolerance);
    EXPECT_NEAR(map.ty, expected.ty, tolerance);
}

bool IsIdentity(const ChannelMap& map) {
    return map.m00 == 1.0 && map.m01 == 0.0 && map.m10 == 0.0 && map.m11 == 1.0 && map.tx == 0.0 && map.ty == 0.0;
}

RenderContext Build(const RawParameters& params, DownsampleRatio rx = {1, 1}, DownsampleRatio ry = {1, 1}) {
    RenderContext context{};
    BuildRenderContext(params, rx, ry, nullptr, LayerRect{0, 0, 0, 0}, 0, 0, context);
    return context;
}

TEST(BuildRenderContext, HalfResolutionExampleIsExact) {
    RawParameters p = NeutralParameters();
    // 16.16 values for the anchor (50, 25), in pixels of the half-resolution image. The distance
    // is in full-resolution pixels, so 40 becomes a move of 20 upwards and the anchor shows at
    // (50, 5).
    p.anchorX = 3276800;
    p.anchorY = 1638400;
    p.distance = 40.0;
    p.scale = 200.0;
    p.weightRed = 100.0;
    p.weightGreen = 100.0;
    p.weightBlue = 0.0;
    const RenderContext context = Build(p, {1, 2}, {1, 2});

    const ChannelMap& red = context.channels[0];
    // Undoing the doubled scale and the move for output (X, Y) gives x = 50 + (X - 50) / 2 = 0.5 X
    // + 25 and y = 25 + (Y - 25 + 20) / 2 = 0.5 Y + 22.5.
    ExpectExactMap(red, {0.5, 0.0, -0.0, 0.5, 25.0, 22.5});
    EXPECT_EQ(red.shareIndex, -1);
    EXPECT_EQ(context.channels[1].shareIndex, 0);
    ExpectExactMap(context.channels[2], {1.0, 0.0, -0.0, 1.0, 0.0, 0.0});
    EXPECT_EQ(context.channels[2].shareIndex, -1);

    // The output point (50, 5) shows the anchor; pixel (49, 4) samples (49.75, 24.75).
    EXPECT_EQ((red.m00 * 50.0 + red.m01 * 5.0) + red.tx, 50.0);
    EXPECT_EQ((red.m10 * 50.0 + red.m11 * 5.0) + red.ty, 25.0);
    EXPECT_EQ((red.m00 * 49.5 + red.m01 * 4.5) + red.tx, 49.75);
    EXPECT_EQ((red.m10 * 49.5 + red.m11 * 4.5) + red.ty, 24.75);
}

TEST(BuildRenderContext, DefaultSettingsMoveRedRightAndBlueLeft) {
    RawParameters p = NeutralParameters();
    p.anchorX = ToFixed(100);
    p.anchorY = ToFixed(50);
    p.distance = 100.0;
    p.direction = ToFixed(90);
    const RenderContext context = Build(p);

    const ChannelMap& red = context.channels[0];
    // Passing red.ty as its own expected value takes it out of the exact comparison, because it is
    // rounding residue. The cosine of 90 degrees is about 6.1e-17 in double, the 100-pixel move
    // makes that 6.1e-15, and next to the anchor row 50 it rounds to one double step of 2^-47,
    // about 7.1e-15.
    ExpectExactMap(red, {1.0, 0.0, -0.0, 1.0, -100.0, red.ty});
    EXPECT_NEAR(red.ty, 7.1e-15, 0.1e-15);
    EXPECT_TRUE(IsIdentity(context.channels[1]));
    const ChannelMap& blue = context.channels[2];
    ExpectExactMap(blue, {1.0, -0.0, 0.0, 1.0, 100.0, blue.ty});
    EXPECT_NEAR(blue.ty, -7.1e-15, 0.1e-15);
    for (const ChannelMap& map : context.channels) EXPECT_EQ(map.shareIndex, -1);
}

TEST(BuildRenderContext, RotationTurnsAboutTheAnchorClockwise) {
    RawParameters p = NeutralParameters();
    p.anchorX = ToFixed(100);
    p.anchorY = ToFixed(50);
    p.rotation = ToFixed(90);
    p.weightBlue = 0.0;
    const RenderContext context = Build(p);

    const ChannelMap& red = context.channels[0];
    ExpectNearMap(red, {6.1e-17, 1.0, -1.0, 6.1e-17, 50.0, 150.0}, 1e-13);
    EXPECT_NEAR(red.m00, 6.1e-17, 0.1e-17);
    // Output (101, 50), just right of the anchor, shows source (100, 49), just above it: what was
    // above has turned to the right, which is clockwise with y pointing down.
    EXPECT_NEAR((red.m00 * 101.0 + red.m01 * 50.0) + red.tx, 100.0, 1e-13);
    EXPECT_NEAR((red.m10 * 101.0 + red.m11 * 50.0) + red.ty, 49.0, 1e-13);
    // Blue has green's identity map; green samples itself, so blue reuses it.
    EXPECT_EQ(context.channels[1].shareIndex, -1);
    EXPECT_EQ(context.channels[2].shareIndex, 1);
}

TEST(BuildRenderContext, HueShiftOf120DegreesTurnsRedToGreen) {
    RawParameters p = NeutralParameters();
    p.hueShift = 120 * 65536;
    const RenderContext context = Build(p);

    EXPECT_FALSE(context.hueIdentity);
    // Projection k is onto the axis copy k is turned to: red -> green, green -> blue, blue -> red.
    const int target[3] = {1, 2, 0};
    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                // A projection onto one axis has a single 1, on the diagonal: for copy 0, turned
                // to green, it is entry 1 * 3 + 1 = 4. The tolerance covers the rounding in the
                // sine and cosine of 120 degrees.
                const double expected = (i == target[k] && j == target[k]) ? 1.0 : 0.0;
                EXPECT_NEAR(context.hueProjection[k][i * 3 + j], expected, 1e-15) << k << i << j;
            }
        }
    }
}

TEST(BuildRenderContext, WeightZeroGivesTheIdentityMap) {
    struct Case {
        double distance;
        double direction, rotation;
        double scale;
        DownsampleRatio rx, ry;
    };
    // The other settings are far from neutral, so the identity has to come from the weights. The
    // check is exact: the off-origin anchor must cancel without residue.
    const Case cases[] = {
        {100.0, 90.0, 0.0, 100.0, {1, 1}, {1, 1}},
        {-30000.0, 33.3, -271.5, 1000.0, {1, 3}, {2, 5}},
        {1e300, -720.0, 45.0, 0.0, {1, 4}, {1, 1}},
    };
    for (const Case& c : cases) {
        RawParameters p = NeutralParameters();
        p.anchorX = ToFixed(123.25);
        p.anchorY = ToFixed(-7.5);
        p.distance = c.distance;
        p.direction = ToFixed(c.direction);
        p.rotation = ToFixed(c.rotation);
        p.scale = c.scale;
        p.weightRed = 0.0;
        p.weightGreen = 0.0;
        p.weightBlue = 0.0;
        const RenderContext context = Build(p, c.rx, c.ry);
        for (const ChannelMap& map : context.channels) EXPECT_TRUE(IsIdentity(map)) << c.distance;
    }
}

TEST(BuildRenderContext, SharingFollowsEqualMaps) {
    struct Case {
        double weights[3];
        double distance, direction, scale, rotation;
        // -1 means the copy samples for itself; any other value is the index of an earlier copy
        // with an equal map. When all three agree, copy 2 names copy 0, not copy 1, so the index
        // leads straight to a copy that samples for itself.
        std::int32_t shareIndex[3];
    };
    const Case cases[] = {
        // No move, scale or turn: every map is the identity (+0 equals -0).
        {{37.0, -250.0, 1000.0}, 0.0, 45.0, 100.0, 0.0, {-1, 0, 0}},
        {{100.0, 100.0, 0.0}, 100.0, 90.0, 100.0, 0.0, {-1, 0, -1}},
        {{50.0, 50.0, 50.0}, 100.0, 90.0, 150.0, 30.0, {-1, 0, 0}},
        {{100.0, 50.0, 50.0}, 100.0, 90.0, 150.0, 30.0, {-1, -1, 1}},
        {{100.0, 0.0, 100.0}, 100.0, 90.0, 150.0, 30.0, {-1, -1, 0}},
        // A NaN coefficient matches nothing, not even itself.
        {{100.0, 100.0, 100.0}, kNaN, 90.0, 100.0, 0.0, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        RawParameters p = NeutralParameters();
        p.anchorX = ToFixed(100);
        p.anchorY = ToFixed(50);
        p.weightRed = c.weights[0];
        p.weightGreen = c.weights[1];
        p.weightBlue = c.weights[2];
        p.distance = c.distance;
        p.direction = ToFixed(c.direction);
        p.scale = c.scale;
        p.rotation = ToFixed(c.rotation);
        const RenderContext context = Build(p);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(context.channels[k].shareIndex, c.shareIndex[k])
                << "weights " << c.weights[0] << "/" << c.weights[1] << "/" << c.weights[2] << " copy " << k;
        }
    }
}

TEST(BuildRenderContext, ScaleAtOrBelowOnePercentActsAsOnePercent) {
    // Covers the limit itself, values below it and NaN, which fails every ordered comparison and
    // still has to end up as 1 percent.
    for (const double scale : {0.0, 1.0, -50.0, kNaN, -std::numeric_limits<double>::infinity()}) {
        RawParameters p = NeutralParameters();
        p.scale = scale;
        p.weightGreen = 0.0;
        const RenderContext context = Build(p);
        // The map undoes the copy's scale. Red at weight 100 is shrunk to 0.01, giving 100; blue
        // at weight -100 takes the reciprocal, is enlarged 100 times and gives 0.01; green at
        // weight 0 keeps its size.
        EXPECT_EQ(context.channels[0].m00, 100.0) << scale;
        EXPECT_EQ(context.channels[0].m11, 100.0) << scale;
        EXPECT_EQ(context.channels[2].m00, 0.01) << scale;
        EXPECT_EQ(context.channels[2].m11, 0.01) << scale;
        EXPECT_TRUE(IsIdentity(context.channels[1])) << scale;
    }
}

TEST(BuildRenderContext, UnequalRatiosCarryTheTurnToEachAxis) {
    RawParameters p = NeutralParameters();
    p.rotation = ToFixed(90);
    const RenderContext context = Build(p, {1, 2}, {1, 4});
    const ChannelMap& red = context.channels[0];
    // One output row is 4 layer pixels, which the quarter turn lays along x, where a column is 2
    // pixels: 4 / 2 = 2. One column is 2 layer pixels, laid upwards across rows of 4: -2 / 4 =
    // -0.5.
    EXPECT_EQ(red.m01, 2.0);
    EXPECT_EQ(red.m10, -0.5);
    EXPECT_NEAR(red.m00, 6.1e-17, 0.1e-17);
    EXPECT_EQ(red.m11, red.m00);
}

// The denominator 0 and, by our choice, every numerator below 1 read as 1.
TEST(BuildRenderContext, DegenerateRatiosReadAsOne) {
    RawParameters p = NeutralParameters();
    p.anchorX = ToFixed(40);
    p.anchorY = ToFixed(-12.5);
    p.distance = 30.0;
    p.direction = ToFixed(60);
    p.scale = 130.0;
    p.rotation = ToFixed(25);
    p.weightGreen = 40.0;

    struct Case {
        DownsampleRatio given, readAs;
    };
    const Case cases[] = {
        {{1, 0}, {1, 1}},     {{3, 0}, {3, 1}},         {{0, 2}, {1, 2}},
        {{-1, 4}, {1, 4}},    {{kInt32Min, 1}, {1, 1}}, {{0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        const RenderContext got = Build(p, c.given, c.given);
        const RenderContext want = Build(p, c.readAs, c.readAs);
        for (int k = 0; k < 3; ++k) {
            const ChannelMap& g = got.channels[k];
            const ChannelMap& w = want.channels[k];
            // The comparison below would accept the same infinity on both sides, so finiteness is
            // checked on its own.
            for (const double v : {g.m00, g.m01, g.m10, g.m11, g.tx, g.ty}) EXPECT_TRUE(std::isfinite(v));
            ExpectExactMap(g, {w.m00, w.m01, w.m10, w.m11, w.tx, w.ty});
            EXPECT_EQ(g.shareIndex, w.shareIndex);
        }
    }
}

TEST(BuildRenderContext, WholeTurnsOfHueLeaveTheProjectionsExact) {
    struct Case {
        Fixed raw;
        bool identity;
    };
    // Only exact multiples of 360 degrees count; one raw unit, 1/65536 degree, is enough to leave
    // the identity. kInt32Min is -32768 degrees, or 91 turns and 8 degrees backwards.
    const Case cases[] = {
        {0, true},
        {ToFixed(360), true},
        {ToFixed(-360), true},
        {ToFixed(720), true},
        {ToFixed(360) + 1, false},
        {ToFixed(360) - 1, false},
        {kInt32Min, false},
        {kInt32Max, false},
    };
    for (const Case& c : cases) {
        RawParameters p = NeutralParameters();
        p.hueShift = c.raw;
        const RenderContext context = Build(p);
        EXPECT_EQ(context.hueIdentity, c.identity) << c.raw;
        for (int k = 0; k < 3; ++k) {
            for (int e = 0; e < 9; ++e) {
                const double value = context.hueProjection[k][e];
                if (c.identity) {
                    // Entry k * 4 is the diagonal element (k, k). The match is exact, so no sine
                    // or cosine residue of a full turn may remain.
                    EXPECT_EQ(value, e == k * 4 ? 1.0 : 0.0) << c.raw << " P" << k << "[" << e << "]";
                } else {
                    EXPECT_TRUE(std::isfinite(value));
                }
            }
        }
    }
}

TEST(BuildRenderContext, HueRemainderKeepsTheSignOfTheRawValue) {
    RawParameters p = NeutralParameters();
    p.hueShift = ToFixed(-370);
    const RenderContext minus370 = Build(p);
    p.hueShift = ToFixed(-10);
    const RenderContext minus10 = Build(p);
    for (int k = 0; k < 3; ++k) {
        // -370 degrees must reduce to -10, not to 350. The angle is the same either way, but the
        // sine and cosine of 350 could round differently, and every entry is compared exactly.
        for (int e = 0; e < 9; ++e) EXPECT_EQ(minus370.hueProjection[k][e], minus10.hueProjection[k][e]);
    }
}

TEST(BuildRenderContext, CopiesBlendAndTilingSettings) {
    // The same numbers serve both settings, out to the int32 limits: negativeAdd is set only for
    // kBlendNegativeAdd, and the tiling value is stored unchanged, without a range check.
    const std::int32_t values[] = {kBlendAdd, kBlendNegativeAdd, 0, 3, -2, 5, kInt32Max, kInt32Min};
    for (const std::int32_t value : values) {
        RawParameters p = NeutralParameters();
        p.blendMethod = value;
        p.tiling = value;
        const RenderContext context = Build(p);
        EXPECT_EQ(context.negativeAdd, value == kBlendNegativeAdd) << value;
        EXPECT_EQ(context.tilingMode, value);
    }
}

TEST(BuildRenderContext, SourceGeometry) {
    SourceImage source{nullptr, 40, 10, 8};
    // The interior bounds: corners first <= c < last have both footprint
    // columns (rows) in the layer and in the usable buffer.
    struct Case {
        const SourceImage* source;
        LayerRect window;
        std::int32_t width, height;
        double firstX, firstY, lastX, lastY;
    };
    constexpr double kMin = kInt32Min;
    constexpr double kMax = kInt32Max;
    // The usable size is the smaller of window and source, with a null source counting as 0 x 0.
    // First is the window's start raised to 0, and last is start + size - 1, capped at the layer's
    // last pixel. For {3, -2, 13, 6} that gives 10 x 8, first (3, 0) and last (12, 5). In the
    // final case right - left is -2^32 + 1 and is held at kInt32Min, so last is 2^31 - 1 - 2^31 -
    // 1 = -2.
    const Case cases[] = {
        {nullptr, {-5, 7, 100, 100}, 0, 0, 0, 7, -6, 6},
        {&source, {0, 0, 5, 20}, 5, 8, 0, 0, 4, 7},                 // larger than the window in x, smaller in y
        {&source, {3, -2, 13, 6}, 10, 8, 3, 0, 12, 5},
        {&source, {315, 236, 325, 244}, 10, 8, 315, 236, 319, 239},  // the layer ends first
        {&source, {6, 4, 2, 4}, -4, 0, 6, 4, 1, 3},                  // right < left: no usable column
        {&source, {kInt32Min, 0, kInt32Max, 8}, 10, 8, 0, 0, kMin + 9, 7},  // right - left beyond int32
        {&source, {kInt32Max, kInt32Max, kInt32Min, kInt32Min}, kInt32Min, kInt32Min, kMax, kMax, -2, -2},
    };
    for (const Case& c : cases) {
        RenderContext context{};
        // Set before the build to show that it leaves the output origin to the caller.
        context.outputOriginX = 17;
        context.outputOriginY = -4;
        BuildRenderContext(NeutralParameters(), {1, 1}, {1, 1}, c.source, c.window, 320, 240, context);
        EXPECT_EQ(context.source, c.source);
        EXPECT_EQ(context.sourceOriginX, c.window.left);
        EXPECT_EQ(context.sourceOriginY, c.window.top);
        EXPECT_EQ(context.sourceWidth, c.width) << c.window.left << ".." << c.window.right;
        EXPECT_EQ(context.sourceHeight, c.height) << c.window.top << ".." << c.window.bottom;
        EXPECT_EQ(context.layerWidth, 320);
        EXPECT_EQ(context.layerHeight, 240);
        EXPECT_EQ(context.outputOriginX, 17);
        EXPECT_EQ(context.outputOriginY, -4);
        EXPECT_EQ(context.interiorFirst[0], c.firstX) << c.window.left << ".." << c.window.right;
        EXPECT_EQ(context.interiorFirst[1], c.firstY) << c.window.top << ".." << c.window.bottom;
        EXPECT_EQ(context.interiorLast[0], c.lastX) << c.window.left << ".." << c.window.right;
        EXPECT_EQ(context.interiorLast[1], c.lastY) << c.window.top << ".." << c.window.bottom;
    }
}

}  // namespace
}  // namespace velbrin
