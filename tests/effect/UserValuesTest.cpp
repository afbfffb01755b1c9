/*
 * Checks the two ways from user values to the raw parameters: ToRawParameters refuses what is out
 * of range with a ValueError, while ToRawParametersClamped always yields a result. Within the
 * ranges both must agree field by field. Numbers kept as floating point are clamped, whereas
 * angles and anchors become 16.16 fixed point and saturate through the behaviour tested first for
 * SaturatedFixed.
 */
#include "effect/UserValues.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace velbrin {
namespace {

// Lower case on purpose of the checks below: an error message starts with this spelling and then
// gives the parameter's own title, so the two can be told apart.
const ValueNames kNames{"anchor x", "anchor y", "distance", "direction", "scale",
                        "rotation", "weight red", "weight green", "weight blue", "hue"};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr Fixed kFixedMax = std::numeric_limits<Fixed>::max();
constexpr Fixed kFixedMin = std::numeric_limits<Fixed>::min();

// Compares with ==, so a NaN weight makes even identical parameters differ; use it only on values
// without NaN.
bool SameRaw(const RawParameters& a, const RawParameters& b)
{
    return a.anchorX == b.anchorX && a.anchorY == b.anchorY && a.distance == b.distance &&
           a.direction == b.direction && a.scale == b.scale && a.rotation == b.rotation &&
           a.weightRed == b.weightRed && a.weightGreen == b.weightGreen && a.weightBlue == b.weightBlue &&
           a.hueShift == b.hueShift && a.blendMethod == b.blendMethod && a.tiling == b.tiling;
}

TEST(SaturatedFixed, RoundsLikeToFixedAndSaturatesOutsideTheRange)
{
    struct Case {
        double value;
        Fixed raw;
    };
    // The second case is half a raw step below zero and rounds away from zero to -1. 32767.99999
    // times 65536 is about 2147483647.34, which rounds to the largest raw value without
    // saturating. -32768 is exactly the smallest raw value, while +32768 is already one step too
    // far. NaN has no fixed-point form and becomes 0.
    const Case cases[] = {
        {90.0, 90 << 16},    {-0.5 / 65536, -1}, {32767.99999, kFixedMax}, {32768.0, kFixedMax},
        {1e300, kFixedMax},  {kInf, kFixedMax},  {-32768.0, kFixedMin},    {-32769.0, kFixedMin},
        {-kInf, kFixedMin},  {kNaN, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SaturatedFixed(c.value), c.raw) << c.value;
    }
}

TEST(ToRawParametersClamped, EqualsTheCheckedConversionWithinTheRanges)
{
    UserValues values;
    values.anchor = std::array<double, 2>{101.0, -7.0};
    values.distance = -250.5;
    values.direction = 33.3;
    values.scale = 63.0;
    values.rotation = -75.25;
    // Two weights sit exactly on the limits, which the checked conversion must accept and the
    // clamped one must leave alone.
    values.weights = {12.5, -1000.0, 1000.0};
    values.hue = 200.0;
    values.blend = kBlendNegativeAdd;
    values.tiling = kTilingSlide;
    // The thirds have no exact binary form, so a difference in scaling or rounding between the two
    // conversions could show in the raw values.
    for (const RenderRatio ratio : {RenderRatio{1, 1}, RenderRatio{1, 3}, RenderRatio{2, 3}}) {
        EXPECT_TRUE(SameRaw(ToRawParametersClamped(values, {640, 480}, ratio),
                            ToRawParameters(values, {640, 480}, ratio, kNames)))
            << ratio.num << "/" << ratio.den;
    }
}

TEST(ToRawParametersClamped, ClampsNumbersSaturatesAnglesAndLetsNaNThroughToTheCore)
{
    UserValues values;
    values.distance = 1e9;
    values.scale = 1.0;
    // One weight below the range, one NaN and one just above it: they end as -1000, NaN and 1000.
    values.weights = {-kInf, kNaN, 1000.5};
    values.direction = 1e12;
    values.rotation = kNaN;
    values.hue = -kInf;
    values.anchor = std::array<double, 2>{kInf, kNaN};
    const RawParameters raw = ToRawParametersClamped(values, {10, 10}, {1, 1});
    EXPECT_EQ(raw.distance, 30000.0);
    EXPECT_EQ(raw.scale, 10.0);
    EXPECT_EQ(raw.weightRed, -1000.0);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(raw.weightGreen));
    EXPECT_EQ(raw.weightBlue, 1000.0);
    EXPECT_EQ(raw.direction, kFixedMax);
    // Unlike the weight, a NaN angle cannot survive, because the fixed-point integer has no NaN.
    EXPECT_EQ(raw.rotation, 0);
    EXPECT_EQ(raw.hueShift, kFixedMin);
    EXPECT_EQ(raw.anchorX, kFixedMax);
    EXPECT_EQ(raw.anchorY, 0);
}

TEST(ToRawParameters, NamesTheValueAsTheCallerSpellsItWithItsRange)
{
    UserValues values;
    values.weights[1] = kNaN;
    try {
        ToRawParameters(values, {10, 10}, {1, 1}, kNames);
        FAIL() << "NaN passed the range check";
    } catch (const ValueError& error) {
        EXPECT_STREQ(error.what(), "weight green nan is outside the range of Weight Green: -1000 to 1000");
    }
    // Starts afresh so that the NaN weight cannot cause the second error. A hue of 40000 is beyond
    // the 32768 that 16.16 can reach, and here it must throw instead of saturating.
    values = UserValues{};
    values.hue = 40000.0;
    EXPECT_THROW(ToRawParameters(values, {10, 10}, {1, 1}, kNames), ValueError);
}

// The default anchor is the layer's centre at the render resolution, so the
// largest layer is the one whose centre still fits the 16.16 range; a larger
// one is refused as the layer it is, whatever anchor is given.
TEST(ToRawParameters, RefusesALayerWhoseCentreTheFixedPointCannotHold)
{
    struct Case {
        LayerSize layer;
        RenderRatio ratio;
        std::optional<std::array<double, 2>> anchor;
        // Otherwise a part of the message that must occur in it, not necessarily the whole text.
        const char* error;  // nullptr: renders
    };
    // Half of 65535 is 32767.5, which fits; half of 65536 is 32768, which does not. At ratio 1/2
    // the limits double: 131071 puts the centre at 32767.75, and 131072 again at 32768. The
    // 7x65536 case has a valid anchor of its own and must still be refused for its height.
    const Case cases[] = {
        {{65535, 1}, {1, 1}, std::nullopt, nullptr},
        {{1, 65535}, {1, 1}, std::nullopt, nullptr},
        {{131071, 3}, {1, 2}, std::nullopt, nullptr},
        {{65536, 1}, {1, 1}, std::nullopt,
         "the layer is 65536x1 pixels, larger than the host's 16.16 fixed point can address: at most 65535 pixels a "
         "side at the render resolution"},
        {{7, 65536}, {1, 1}, std::array<double, 2>{0.0, 0.0}, "the layer is 7x65536 pixels"},
        {{131072, 3}, {1, 2}, std::nullopt, "at the render resolution (here 1/2)"},
    };
    for (const Case& c : cases) {
        UserValues values;
        values.anchor = c.anchor;
        const std::string shown = std::to_string(c.layer.width) + "x" + std::to_string(c.layer.height);
        if (!c.error) {
            const RawParameters raw = ToRawParameters(values, c.layer, c.ratio, kNames);
            // Only the horizontal centre is compared; for the 1x65535 layer the tall side is
            // covered by the conversion not throwing.
            EXPECT_EQ(raw.anchorX, ToFixed((c.layer.width * 0.5 * c.ratio.num) / c.ratio.den)) << shown;
            continue;
        }
        try {
            ToRawParameters(values, c.layer, c.ratio, kNames);
            ADD_FAILURE() << shown << " passed";
        } catch (const ValueError& error) {
            // Searches for the expected part, since the shorter entries quote only the size or the
            // ratio.
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

}  // namespace
}  // namespace velbrin
