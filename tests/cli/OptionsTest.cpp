// The render options: parsing, the raw host values they become, and the range
// and fixed-point checks that stand in for the host's controls.
#include <CLI/CLI.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cli/RawValues.h"
#include "cli/RenderOptions.h"
#include "cli/TextValues.h"

namespace velbrin::cli {
namespace {

// Takes a command line through the same steps for all the tests here: the options are registered
// on a fresh CLI::App, parsing fills the struct, and CheckRenderOptions then judges the values
// together. Errors from either step pass to the caller, so a test can expect them. The range tests
// hand the result to ToRawParameters, and the region test hands it to OutputRequest. The arguments
// come by value because they are reversed in place.
RenderOptions Parse(std::vector<std::string> args)
{
    CLI::App command;
    RenderOptions options;
    AddRenderOptions(command, options);
    std::reverse(args.begin(), args.end());  // CLI11 takes a vector last argument first
    command.parse(args);
    CheckRenderOptions(options);
    return options;
}

// The ranges the module declares (checked against the module itself in the
// end-to-end tests).
const ParameterRanges kRanges{{kParamDistance, {"Distance", -30000.0, 30000.0}},
                              {kParamScale, {"Scale", 10.0, 1000.0}},
                              {kParamWeightRed, {"Weight Red", -1000.0, 1000.0}},
                              {kParamWeightGreen, {"Weight Green", -1000.0, 1000.0}},
                              {kParamWeightBlue, {"Weight Blue", -1000.0, 1000.0}}};

// An unset optional means that the choice is left for later: the anchor becomes the layer centre
// once the layer size is known. The 0 for threads also stands for "not given", since the command
// line accepts only 1 to 1024.
TEST(RenderOptions, DefaultsAreTheEffectDefaults)
{
    const RenderOptions options = Parse({"in.png", "out.png"});
    EXPECT_FALSE(options.anchor);
    EXPECT_EQ(options.distance, 100.0);
    EXPECT_EQ(options.direction, 90.0);
    EXPECT_EQ(options.scale, 100.0);
    EXPECT_EQ(options.rotation, 0.0);
    EXPECT_EQ(options.weights, (std::array<double, 3>{100.0, 0.0, -100.0}));
    EXPECT_EQ(options.hue, 0.0);
    EXPECT_EQ(options.blend, kBlendAdd);
    EXPECT_EQ(options.tiling, kTilingMirror);
    EXPECT_EQ(options.downsample.num, 1);
    EXPECT_EQ(options.downsample.den, 1);
    EXPECT_FALSE(options.region);
    EXPECT_EQ(options.protocol, Protocol::Smart);
    EXPECT_FALSE(options.depth);
    EXPECT_FALSE(options.bits);
    EXPECT_EQ(options.threads, 0);
}

TEST(RenderOptions, EveryOptionParses)
{
    // The values also cover the spellings of numbers: a negative one as a separate argument, which
    // must not be taken for an option, one joined with '=', a plus sign and an exponent. The
    // region's bottom is the largest 32-bit integer, and a hue of 720 is kept and not wrapped to
    // one turn.
    const RenderOptions options = Parse(
        {"in.exr", "out.tif", "--anchor", "10.5,-3", "--distance", "-12.25", "--direction=-45", "--scale", "+250",
         "--rotation", "1e1", "--weights", "1,-2,3.5", "--hue", "720", "--blend", "negative-add", "--tiling", "slide",
         "--downsample", "2/3", "--region", "-5,0,7,2147483647", "--depth", "16", "--bits", "8", "--threads", "3"});
    EXPECT_EQ(options.input, "in.exr");
    EXPECT_EQ(options.output, "out.tif");
    EXPECT_EQ(options.anchor, (std::array<double, 2>{10.5, -3.0}));
    EXPECT_EQ(options.distance, -12.25);
    EXPECT_EQ(options.direction, -45.0);
    EXPECT_EQ(options.scale, 250.0);
    EXPECT_EQ(options.rotation, 10.0);
    EXPECT_EQ(options.weights, (std::array<double, 3>{1.0, -2.0, 3.5}));
    EXPECT_EQ(options.hue, 720.0);
    EXPECT_EQ(options.blend, kBlendNegativeAdd);
    EXPECT_EQ(options.tiling, kTilingSlide);
    EXPECT_EQ(options.downsample.num, 2);
    EXPECT_EQ(options.downsample.den, 3);
    ASSERT_TRUE(options.region);
    EXPECT_EQ(options.region->left, -5);
    EXPECT_EQ(options.region->bottom, 2147483647);
    EXPECT_EQ(options.depth, 16);
    EXPECT_EQ(options.bits, 8);
    EXPECT_EQ(options.threads, 3);
}

TEST(RenderOptions, RegionWithTheLegacyRenderIsRefused)
{
    // The legacy render alone is accepted, which shows that the next line fails because of the
    // combination.
    EXPECT_NO_THROW(Parse({"a.png", "b.png", "--render", "legacy"}));
    EXPECT_THROW(Parse({"a.png", "b.png", "--region", "0,0,1,1", "--render", "legacy"}), UsageError);
}

// lround(value * 65536) must fit a signed 32-bit integer; halves round away
// from zero, so the limits are +-(2^31 - 0.5) / 65536 exclusive above and
// -(2^31 + 0.5) / 65536 exclusive below.
TEST(FixedPoint, AcceptsExactlyTheValuesThatFit)
{
    struct Case {
        double value;
        std::optional<Fixed> raw;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Dividing by 65536 only changes the exponent of a double, so each quotient scales back to
    // exactly the number written here. That allows tests right at the limit: 2147483647.49 rounds
    // down and fits, while 2147483647.5 rounds to 2^31 and gives no value. On the negative side
    // -2147483648.49 still rounds to the minimum.
    const Case cases[] = {
        {90.0, 0x005A0000},
        {-0.5 / 65536, -1},  // -0.5 rounds away from zero
        {0.49 / 65536, 0},
        {2147483647.0 / 65536, 2147483647},
        {2147483647.49 / 65536, 2147483647},
        {2147483647.5 / 65536, std::nullopt},
        {-32768.0, std::numeric_limits<Fixed>::min()},
        {-2147483648.49 / 65536, std::numeric_limits<Fixed>::min()},
        {-2147483648.5 / 65536, std::nullopt},
        {1e300, std::nullopt},
        {nan, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToFixed(c.value), c.raw) << "value " << FormatNumber(c.value);
    }
}

// The anchor is typed in full-resolution pixels, but the host receives it at the render
// resolution. The order is to scale, then convert, and rounding is to nearest: 101 at 1/3 gives
// 2206379, where cutting off the fraction would give 2206378.
TEST(RawParameters, AnchorGoesToRenderResolutionBeforeFixedPoint)
{
    struct Case {
        const char* anchor;  // empty: the default, the layer centre
        const char* downsample;
        Fixed x, y;
    };
    // A 5 x 3 layer: the default anchor is (2.5, 1.5) full-resolution pixels.
    const Case cases[] = {
        {"", "1/1", 163840, 98304},
        {"", "1/2", 81920, 49152},        // (2.5 * 1) / 2 = 1.25
        {"101,-7", "1/3", 2206379, -152917},  // 101/3 * 65536 = 2206378.67, -7/3 * 65536 = -152917.33
        {"0.1,0", "2/3", 4369, 0},            // (0.1 * 2) / 3 * 65536 = 4369.07
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"a.png", "b.png", "--downsample", c.downsample};
        // An empty string leaves the option out altogether, so the default is tested along the
        // path a user without --anchor would take.
        if (*c.anchor) {
            args.insert(args.end(), {"--anchor", c.anchor});
        }
        // The layer size matters only to the rows without an anchor, whose centre is derived from
        // it.
        const RawParameters raw = ToRawParameters(Parse(args), {5, 3}, kRanges);
        EXPECT_EQ(raw.anchorX, c.x) << c.anchor << " at " << c.downsample;
        EXPECT_EQ(raw.anchorY, c.y) << c.anchor << " at " << c.downsample;
    }
}

TEST(RawParameters, ValuesReachTheHostInItsEncodings)
{
    // Scale 10 and the weights -1000 and 1000 lie exactly on the declared limits, so this also
    // shows that both ends are accepted.
    const RawParameters raw =
        ToRawParameters(Parse({"a.png", "b.png", "--distance", "12.3", "--direction", "-45.5", "--scale", "10",
                               "--rotation", "0.00001", "--weights", "-1000,0.1,1000", "--hue", "-370", "--blend",
                               "negative-add", "--tiling", "off"}),
                        {4, 4}, kRanges);
    EXPECT_EQ(raw.distance, 12.3);
    // Angles and hue become 16.16 integers, while distance, scale and weights stay doubles. The
    // difference shows in the green weight: 0.1 must come back unchanged, whereas in 16.16 it
    // would be 6554 / 65536, about 0.100006.
    EXPECT_EQ(raw.direction, -2981888);  // -45.5 * 65536
    EXPECT_EQ(raw.scale, 10.0);
    EXPECT_EQ(raw.rotation, 1);  // 0.65536 rounds to 1
    EXPECT_EQ(raw.weightRed, -1000.0);
    EXPECT_EQ(raw.weightGreen, 0.1);
    EXPECT_EQ(raw.weightBlue, 1000.0);
    // More than a full turn is passed on as typed; it is not reduced to -10 degrees.
    EXPECT_EQ(raw.hueShift, -370 * 65536);
    EXPECT_EQ(raw.blendMethod, 2);
    EXPECT_EQ(raw.tiling, 1);
}

TEST(RawParameters, OutOfRangeValuesNameTheAcceptedRange)
{
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // The first three are checked against the declared ranges and the last two against the
    // fixed-point limits. -32768.00001 * 65536 is about -2147483648.66, which rounds to one below
    // the smallest 32-bit integer. The upper limit in the text is 2147483647 / 65536.
    const Case cases[] = {
        {{"--distance", "30000.001"}, "--distance 30000.001 is outside the range of Distance: -30000 to 30000"},
        {{"--scale", "9.99"}, "--scale 9.99 is outside the range of Scale: 10 to 1000"},
        {{"--weights", "0,-1000.5,0"}, "--weights G -1000.5 is outside the range of Weight Green: -1000 to 1000"},
        {{"--rotation", "32768"}, "--rotation 32768 does not fit the host's 16.16 fixed point: it must lie within "
                                  "-32768 to 32767.99998474121"},
        {{"--hue", "-32768.00001"}, "--hue -32768.00001 does not fit the host's 16.16 fixed point: it must lie "
                                    "within -32768 to 32767.99998474121"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"a.png", "b.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Parsed outside the try block, so only a refusal by ToRawParameters can satisfy the test;
        // the parser itself must let these values through.
        const RenderOptions options = Parse(args);
        try {
            ToRawParameters(options, {100, 100}, kRanges);
            // Reached only when nothing was thrown. Without it, a value wrongly accepted would
            // pass unnoticed.
            ADD_FAILURE() << "accepted " << c.args[1];
        } catch (const UsageError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }
}

TEST(RawParameters, AnchorLimitScalesWithTheDownsample)
{
    // At 1/2 the render-resolution anchor is half the typed one, so 40000
    // fits (20000) while 70000 does not (35000).
    EXPECT_NO_THROW(ToRawParameters(Parse({"a", "b", "--anchor", "0,40000", "--downsample", "1/2"}), {9, 9}, kRanges));
    try {
        ToRawParameters(Parse({"a", "b", "--anchor", "0,70000", "--downsample", "1/2"}), {9, 9}, kRanges);
        ADD_FAILURE() << "accepted an anchor beyond the fixed-point range";
    } catch (const UsageError& error) {
        // The limits are given in the units the user typed, not those of the host: at 1/2 they are
        // doubled, so 32767.99998474121 becomes 65535.99996948242.
        EXPECT_EQ(std::string(error.what()), "--anchor Y 70000 does not fit the host's 16.16 fixed point at 1/2 "
                                             "resolution: it must lie within -65536 to 65535.99996948242");
    }
}

TEST(OutputRequest, RegionMustOverlapTheLayer)
{
    const LayerSize layer{4, 3};
    // Without a region the request is the whole layer, so its right edge is the layer width.
    EXPECT_EQ(OutputRequest(Parse({"a", "b"}), layer).right, 4);
    const LayerRect partly = OutputRequest(Parse({"a", "b", "--region", "-5,-5,2,2"}), layer);
    EXPECT_EQ(partly.left, -5);  // the host gets the request as given and clips it itself
    // Clipping is a separate step: it cuts -5 to 0 and leaves 2, which already lies inside the
    // layer.
    const LayerRect clip = ClipToLayer(partly, layer);
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.right, 2);
    // Right and bottom are exclusive, so touching an edge is not overlap: 4,0,9,3 starts just past
    // the last column, 0,3,4,9 just below the last row, and -9,-9,0,0 ends at the top left corner.
    // 2,1,2,3 has no width, and 3,1,1,2 has its left beyond its right.
    for (const char* outside : {"4,0,9,3", "0,3,4,9", "2,1,2,3", "3,1,1,2", "-9,-9,0,0"}) {
        EXPECT_THROW(OutputRequest(Parse({"a", "b", "--region", outside}), layer), UsageError) << outside;
    }
}

}  // namespace
}  // namespace velbrin::cli
