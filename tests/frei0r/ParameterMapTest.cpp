// The map from frei0r values to the raw values the core reads: the lines of
// the parameter table, clamping at the controls' valid ranges, the rounding of
// tiling, the bool's threshold and the defaults.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <tuple>
#include <utility>

#include "effect/UserValues.h"
#include "frei0r/Parameters.h"

namespace velbrin::frei0r {
namespace {

constexpr LayerSize kFrame{640, 480};

RawParameters RawFor(int index, double value)
{
    ParamValues values = DefaultParamValues();
    values[index] = value;
    return ToRawParametersClamped(ToUserValues(values, kFrame), kFrame, RenderRatio{});
}

// A whole number of degrees or pixels in 16.16 fixed point, as a double.
double FixedDegrees(double value)
{
    return value * 65536.0;
}

TEST(Frei0rParameterMap, SendsEachValueAlongItsLineAndClampsAtTheValidRange)
{
    struct Case {
        int index;
        double v;
        double expected;  // the raw value: doubles as they are, 16.16 fixed point as a double
    };
    constexpr double kFixedMax = std::numeric_limits<Fixed>::max();
    constexpr double kFixedMin = std::numeric_limits<Fixed>::min();
    const Case cases[] = {
        {kDistance, 0.0, 0.0},        {kDistance, 0.3, 150.0},        {kDistance, 1.0, 500.0},
        {kDistance, 60.0, 30000.0},   {kDistance, 61.0, 30000.0},     {kDistance, -61.0, -30000.0},
        {kScale, 0.1, 100.0},         {kScale, 0.15, 150.0},          {kScale, 1.0, 1000.0},
        {kScale, 1.5, 1000.0},        {kScale, 0.005, 10.0},          {kScale, -1.0, 10.0},
        {kWeightRed, 0.0, -200.0},    {kWeightRed, 0.5, 0.0},         {kWeightRed, 1.0, 200.0},
        {kWeightRed, 2.0, 600.0},     {kWeightRed, 3.0, 1000.0},      {kWeightRed, -3.0, -1000.0},
        {kWeightGreen, 0.9, 160.0},   {kWeightGreen, 4.0, 1000.0},    {kWeightBlue, 0.1, -160.0},
        {kWeightBlue, -2.0, -1000.0}, {kDirection, 0.25, FixedDegrees(90.0)},
        {kDirection, 2.0, FixedDegrees(720.0)},                       {kDirection, -0.5, FixedDegrees(-180.0)},
        {kDirection, 1e6, kFixedMax}, {kRotation, 0.125, FixedDegrees(45.0)},
        {kRotation, -1e6, kFixedMin}, {kHueShift, 0.2, FixedDegrees(72.0)},
        {kHueShift, -1.25, FixedDegrees(-450.0)},
        {kAnchorX, 0.25, FixedDegrees(160.0)},                        {kAnchorX, -1.0, FixedDegrees(-640.0)},
        {kAnchorX, 1e9, kFixedMax},   {kAnchorY, 0.75, FixedDegrees(360.0)},
        {kAnchorY, 1.5, FixedDegrees(720.0)},
        // Finite values whose products overflow to infinity clamp all the same.
        {kDistance, 1e308, 30000.0},  {kWeightBlue, -1e308, -1000.0}, {kHueShift, 1e308, kFixedMax},
        {kAnchorY, -1e308, kFixedMin},
    };
    for (const Case& c : cases) {
        const RawParameters raw = RawFor(c.index, c.v);
        const double actual[] = {static_cast<double>(raw.anchorX),  static_cast<double>(raw.anchorY), raw.distance,
                                 static_cast<double>(raw.direction), raw.scale, static_cast<double>(raw.rotation),
                                 raw.weightRed, raw.weightGreen, raw.weightBlue,
                                 static_cast<double>(raw.hueShift)};
        EXPECT_EQ(actual[c.index], c.expected) << "parameter " << c.index << " at " << c.v;
    }
}

TEST(Frei0rParameterMap, RoundsTilingToTheNearestModeAndThresholdsTheBlendAtOneHalf)
{
    const std::pair<double, std::int32_t> tiling[] = {
        {0.0, kTilingOff},     {0.16, kTilingOff},   {1.0 / 6.0, kTilingRepeat}, {1.0 / 3.0, kTilingRepeat},
        {0.5, kTilingMirror},  {2.0 / 3.0, kTilingMirror}, {0.83, kTilingMirror}, {0.84, kTilingSlide},
        {1.0, kTilingSlide},   {9.0, kTilingSlide},  {-2.0, kTilingOff},         {1e300, kTilingSlide},
        {-1e300, kTilingOff},
    };
    for (const auto& [v, mode] : tiling) EXPECT_EQ(RawFor(kTiling, v).tiling, mode) << v;

    const std::pair<double, std::int32_t> blend[] = {
        {0.0, kBlendAdd}, {0.49999, kBlendAdd}, {0.5, kBlendNegativeAdd}, {1.0, kBlendNegativeAdd},
        {-1.0, kBlendAdd}, {5.0, kBlendNegativeAdd},
    };
    for (const auto& [v, method] : blend) EXPECT_EQ(RawFor(kNegativeAdd, v).blendMethod, method) << v;
}

TEST(Frei0rParameterMap, ScalesDistanceByFrameWidthOverReferenceWidthAndNothingElse)
{
    struct Case {
        double reference;
        double distanceV;
        double expected;  // pixels on the 640-wide frame
    };
    const Case cases[] = {
        {0.0, 0.3, 150.0},     // the frame's own width: the distance as it was
        {640.0, 0.3, 150.0},   // equal widths: exactly the distance
        {1280.0, 0.3, 75.0},   // a half-size preview of a 1280-wide project
        {320.0, 0.3, 300.0},
        // The quotient first: 5 * 640 / 1920 would round to 1.6666666666666667.
        {1920.0, 0.01, 1.6666666666666665},
        {-640.0, 0.3, 150.0},  // not a width: the frame's own
        {1e-310, 0.0, 0.0},    // the quotient overflows; zero stays zero
        {1e-310, 0.3, 30000.0},
    };
    for (const Case& c : cases) {
        ParamValues values = DefaultParamValues();
        values[kDistance] = c.distanceV;
        values[kReferenceWidth] = c.reference;
        const UserValues user = ToUserValues(values, kFrame);
        const RawParameters raw = ToRawParametersClamped(user, kFrame, RenderRatio{});
        EXPECT_EQ(raw.distance, c.expected) << c.reference;
        // The anchor stays relative to the frame.
        ASSERT_TRUE(user.anchor.has_value());
        EXPECT_EQ((*user.anchor)[0], 320.0) << c.reference;
    }
}

TEST(Frei0rParameterMap, DefaultsGiveTheEffectsDefaults)
{
    const UserValues mapped = ToUserValues(DefaultParamValues(), kFrame);
    const UserValues effect;
    ASSERT_TRUE(mapped.anchor.has_value());
    EXPECT_EQ((*mapped.anchor)[0], 320.0);
    EXPECT_EQ((*mapped.anchor)[1], 240.0);
    EXPECT_EQ(mapped.distance, effect.distance);
    EXPECT_EQ(mapped.direction, effect.direction);
    EXPECT_EQ(mapped.scale, effect.scale);
    EXPECT_EQ(mapped.rotation, effect.rotation);
    EXPECT_EQ(mapped.weights, effect.weights);
    EXPECT_EQ(mapped.hue, effect.hue);
    EXPECT_EQ(mapped.blend, effect.blend);
    EXPECT_EQ(mapped.tiling, effect.tiling);

    // The raw values equal those the command-line renderer makes of no options.
    const RawParameters ours = ToRawParametersClamped(mapped, kFrame, RenderRatio{});
    const RawParameters cli = ToRawParameters(effect, kFrame, RenderRatio{}, ValueNames{});
    const auto fields = [](const RawParameters& raw) {
        return std::tuple(raw.anchorX, raw.anchorY, raw.distance, raw.direction, raw.scale, raw.rotation,
                          raw.weightRed, raw.weightGreen, raw.weightBlue, raw.hueShift, raw.blendMethod, raw.tiling);
    };
    EXPECT_EQ(fields(ours), fields(cli));
}

}  // namespace
}  // namespace velbrin::frei0r
