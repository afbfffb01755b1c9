/*
 * Runs CompositePixel on single positions of tiny images and compares the stored pixel with
 * numbers worked out by hand or reached by a second route. Typically a GuardedImage supplies the
 * source, BuildFullResolution or SamplingContext turns parameters into a RenderContext, SetOffset
 * moves single copies, and the Composite helper makes the call. The context points at the image's
 * view, so the image has to outlive it. Hue and weights take effect while the context is built and
 * must be set in the parameters first.
 */
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "core/Compositor.h"
#include "core/Sampler.h"
#include "tests/core/CoreTestSupport.h"

namespace velbrin {
namespace {

using test::BuildFullResolution;
using test::ExpectComponents;
using test::GuardedImage;
using test::NeutralParameters;
using test::SamplingContext;
using test::SetOffset;
using test::ToFixed;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Pre-fills the result with a byte pattern, so a call that returned 0 without storing anything
// would show up as 90 in every 8-bit component. The input pointer is null, so each test using this
// helper also depends on the input pixel not being needed.
template <class Pixel>
Pixel Composite(RenderContext& context, std::int32_t x, std::int32_t y) {
    Pixel out;
    std::memset(&out, 0x5A, sizeof out);  // must be overwritten
    EXPECT_EQ(CompositePixel<Pixel>(&context, x, y, nullptr, &out), 0);
    return out;
}

// Compares bit patterns instead of values: a float +0 differs from -0 here although == calls them
// equal, and two NaNs with the same bits match although == does not.
template <class Pixel>
bool SameBytes(const Pixel& a, const Pixel& b) {
    return std::memcmp(&a, &b, sizeof(Pixel)) == 0;
}

template <class Pixel>
class CompositePixelTest : public ::testing::Test {};
using Depths = ::testing::Types<Pixel8, Pixel16, Pixel16Full, PixelFloat>;
TYPED_TEST_SUITE(CompositePixelTest, Depths);

// The red copy samples halfway between an opaque red pixel and the transparent
// one to its right; green and blue sample the red pixel's centre.
TEST(CompositePixel, AddAndNegativeAddWorkedExample) {
    GuardedImage<Pixel8> image(2, 1);
    image.Set(0, 0, Pixel8{255, 255, 0, 0});
    image.Set(1, 0, Pixel8{0, 0, 0, 0});
    RenderContext context = SamplingContext(image.View(), kTilingOff);
    // Column 0 has its centre at 0.5, so the shifted red copy samples x = 1.0, midway between the
    // centres 0.5 and 1.5. It gets half of red's 255, or 127.5, while the other two copies keep
    // the output alpha at 255.
    SetOffset(context, 0, 0.5, 0.0);
    SetOffset(context, 1, 0.0, 0.0);
    SetOffset(context, 2, 0.0, 0.0);

    // 127.5 is stored as 128. With Negative Add the uncovered half of the red copy counts as full
    // intensity, so the same sample gives 255.
    ExpectComponents(Composite<Pixel8>(context, 0, 0), 255, 128, 0, 0);
    context.negativeAdd = true;
    ExpectComponents(Composite<Pixel8>(context, 0, 0), 255, 255, 0, 0);
}

// Hue 120 degrees: red comes from the blue copy's red, green from the red
// copy's green and blue from the green copy's blue.
TEST(CompositePixel, HueShiftWorkedExample) {
    GuardedImage<Pixel8> image(3, 1);
    image.Set(0, 0, Pixel8{255, 200, 100, 50});
    image.Set(1, 0, Pixel8{255, 10, 20, 30});
    image.Set(2, 0, Pixel8{255, 40, 80, 120});
    // At 120 degrees red is 40 from column 2, green 100 from column 0 and blue 30 from column 1.
    // At 0 degrees each copy keeps its own component: 200, 20 and 120 from columns 0, 1 and 2.
    const struct {
        double degrees;
        Pixel8 expected;
    } cases[] = {{120.0, {255, 40, 100, 30}}, {0.0, {255, 200, 20, 120}}};
    for (const auto& c : cases) {
        RawParameters params = NeutralParameters();
        params.hueShift = ToFixed(c.degrees);
        RenderContext context = BuildFullResolution(params, &image.View(), 3, 1);
        for (int k = 0; k < 3; ++k) SetOffset(context, k, k, 0.0);
        const Pixel8 p = Composite<Pixel8>(context, 0, 0);
        ExpectComponents(p, c.expected.alpha, c.expected.red, c.expected.green, c.expected.blue);
    }
}

// Identity maps at hue 0 return every 8-bit (alpha, colour) pair unchanged;
// alpha 0 comes back as transparent black.
TEST(CompositePixel, IdentityMapsReturnEvery8BitPixel) {
    GuardedImage<Pixel8> image(256, 256);
    // Rows carry alpha and columns carry colour, so each pair occurs once. Green falls as red
    // rises, and blue wraps at 8 bits: for c = 100 it is 700 mod 256 = 188.
    for (int a = 0; a < 256; ++a) {
        for (int c = 0; c < 256; ++c) {
            image.Set(c, a, Pixel8{std::uint8_t(a), std::uint8_t(c), std::uint8_t(255 - c), std::uint8_t(c * 7)});
        }
    }
    for (const std::int32_t blend : {kBlendAdd, kBlendNegativeAdd}) {
        RawParameters params = NeutralParameters();
        params.blendMethod = blend;
        RenderContext context = BuildFullResolution(params, &image.View(), 256, 256);
        int mismatches = 0;
        for (int a = 0; a < 256; ++a) {
            for (int c = 0; c < 256; ++c) {
                // With alpha 0 the source colours cannot be recovered by dividing by alpha, so row
                // 0 expects zeros even though coloured pixels were stored there.
                const Pixel8 expected = a == 0 ? Pixel8{0, 0, 0, 0}
                                               : Pixel8{std::uint8_t(a), std::uint8_t(c), std::uint8_t(255 - c),
                                                        std::uint8_t(c * 7)};
                // The counter advances only on a mismatch, because && skips it otherwise. At most
                // three failures are printed per blend method, and the total checked after the
                // loops still catches the rest.
                if (!SameBytes(Composite<Pixel8>(context, c, a), expected) && ++mismatches <= 3) {
                    ADD_FAILURE() << "blend " << blend << " alpha " << a << " colour " << c;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

template <class Pixel>
class SixteenBitIdentityTest : public ::testing::Test {};
using SixteenBitDepths = ::testing::Types<Pixel16, Pixel16Full>;
TYPED_TEST_SUITE(SixteenBitIdentityTest, SixteenBitDepths);

// Every 16-bit alpha up to the full scale (32768 or 65535) against a spread
// of colour values, under Add and Negative Add.
TYPED_TEST(SixteenBitIdentityTest, IdentityMapsReturnEveryAlpha) {
    using Pixel = TypeParam;
    constexpr auto kFull = static_cast<std::int32_t>(PixelTraits<Pixel>::kFullScale);
    std::vector<std::uint16_t> colours;
    for (const std::int32_t c : {0, 1, 2, 3, 127, 128, 255, 256, 4095, 8192, 12345, 16383, 16384, 16385, 20000, 24576,
                                 30000, 32000, 32766, 32767, 32768, 32769, 40000, 49151, 65533, 65534, 65535}) {
        // Colours above the full scale are dropped, since kFull - c would go negative and wrap in
        // the 16-bit cast. At full scale 32768 that leaves 21 of the 27 values.
        if (c <= kFull) colours.push_back(static_cast<std::uint16_t>(c));
    }
    const std::int32_t columns = kFull + 1;
    const std::int32_t rows = static_cast<std::int32_t>(colours.size());
    // Builds both the source pixel and the expected one, so the two cannot drift apart. The
    // modulus keeps blue within 0 to kFull: with kFull 32768 and a and c both 20000, blue is 40000
    // - 32769 = 7231.
    const auto pixelAt = [&](std::int32_t a, std::int32_t row) {
        const std::uint16_t c = colours[static_cast<std::size_t>(row)];
        return Pixel{std::uint16_t(a), c, std::uint16_t(kFull - c), std::uint16_t((c + a) % (kFull + 1))};
    };
    GuardedImage<Pixel> image(columns, rows);
    for (std::int32_t row = 0; row < rows; ++row) {
        for (std::int32_t a = 0; a < columns; ++a) image.Set(a, row, pixelAt(a, row));
    }
    for (const std::int32_t blend : {kBlendAdd, kBlendNegativeAdd}) {
        RawParameters params = NeutralParameters();
        params.blendMethod = blend;
        RenderContext context = BuildFullResolution(params, &image.View(), columns, rows);
        int mismatches = 0;
        for (std::int32_t row = 0; row < rows; ++row) {
            for (std::int32_t a = 0; a < columns; ++a) {
                const Pixel expected = a == 0 ? Pixel{0, 0, 0, 0} : pixelAt(a, row);
                if (!SameBytes(Composite<Pixel>(context, a, row), expected) && ++mismatches <= 3) {
                    ADD_FAILURE() << "blend " << blend << " alpha " << a << " colour " << colours[std::size_t(row)];
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TYPED_TEST(CompositePixelTest, NothingCoveredGivesTransparentBlack) {
    using Pixel = TypeParam;
    constexpr auto kFull = static_cast<typename PixelTraits<Pixel>::Component>(PixelTraits<Pixel>::kFullScale);
    GuardedImage<Pixel> image(2, 1);
    image.Set(0, 0, Pixel{kFull, kFull, kFull, kFull});
    image.Set(1, 0, Pixel{0, kFull, kFull, kFull});
    for (const bool negative : {false, true}) {
        RenderContext context = SamplingContext(image.View(), kTilingOff);
        // Under Negative Add an uncovered copy normally yields full intensity, yet with no alpha
        // in any copy the result has to be all zeros rather than white.
        context.negativeAdd = negative;
        context.hueIdentity = !negative;  // through the projections as well
        ExpectComponents(Composite<Pixel>(context, 1, 0), 0, 0, 0, 0);  // covered, but alpha 0
        for (int k = 0; k < 3; ++k) SetOffset(context, k, 1000.0, 0.0);
        ExpectComponents(Composite<Pixel>(context, 0, 0), 0, 0, 0, 0);  // nothing covered
    }
}

TEST(CompositePixel, AlphaAtMostOneBillionthGivesTransparentBlack) {
    GuardedImage<PixelFloat> image(2, 1);
    // As a float, 1e-9 is stored slightly low, at about 9.9999997e-10, so this pixel falls on the
    // transparent side of the limit.
    image.Set(0, 0, PixelFloat{1e-9f, 5.0f, 5.0f, 5.0f});
    image.Set(1, 0, PixelFloat{2e-9f, 5.0f, -5.0f, 5.0f});
    RenderContext context = SamplingContext(image.View(), kTilingOff);
    ExpectComponents(Composite<PixelFloat>(context, 0, 0), 0, 0, 0, 0);
    // Just above: not transparent black, and nothing is clamped.
    const PixelFloat p = Composite<PixelFloat>(context, 1, 0);
    EXPECT_EQ(p.alpha, 2e-9f);
    EXPECT_EQ(p.green, -5.0f);
}

TEST(CompositePixel, SixteenBitStoresFullScaleAs32768) {
    GuardedImage<Pixel16> image(3, 1);
    image.Set(0, 0, Pixel16{32768, 32768, 32768, 32768});
    image.Set(1, 0, Pixel16{16384, 32768, 0, 8192});
    image.Set(2, 0, Pixel16{65535, 65535, 0, 32768});  // above full scale: clamped at the store
    RenderContext context = SamplingContext(image.View(), kTilingOff);
    ExpectComponents(Composite<Pixel16>(context, 0, 0), 32768, 32768, 32768, 32768);
    ExpectComponents(Composite<Pixel16>(context, 1, 0), 16384, 32768, 0, 8192);
    ExpectComponents(Composite<Pixel16>(context, 2, 0), 32768, 32768, 0, 32768);
}

TEST(CompositePixel, FloatPassesValuesUnclamped) {
    GuardedImage<PixelFloat> image(1, 1);
    image.Set(0, 0, PixelFloat{2.0f, 1.5f, -0.25f, 0.0f});
    RenderContext context = SamplingContext(image.View(), kTilingOff);
    ExpectComponents(Composite<PixelFloat>(context, 0, 0), 2.0f, 1.5f, -0.25f, 0.0f);
}

// The best-covered copy sets the alpha, and every copy's colour is divided by it.
TEST(CompositePixel, OutputAlphaIsTheLargestCopyAlpha) {
    GuardedImage<PixelFloat> image(3, 1);
    image.Set(0, 0, PixelFloat{0.25f, 1.0f, 0.0f, 0.0f});
    image.Set(1, 0, PixelFloat{0.75f, 0.0f, 0.5f, 0.0f});
    image.Set(2, 0, PixelFloat{0.5f, 0.0f, 0.0f, 1.0f});
    RenderContext context = SamplingContext(image.View(), kTilingOff);
    for (int k = 0; k < 3; ++k) SetOffset(context, k, k, 0.0);
    const PixelFloat p = Composite<PixelFloat>(context, 0, 0);
    // Red is 0.25 x 1 / 0.75, green 0.75 x 0.5 / 0.75 = 0.5 and blue 0.5 x 1 / 0.75. The thirds
    // are narrowed to float first, because ExpectComponents compares as double and 1/3 in double
    // differs from the stored float.
    ExpectComponents(p, 0.75f, static_cast<float>(0.25 / 0.75), 0.5f, static_cast<float>(0.5 / 0.75));
}

// Under Negative Add an uncovered copy gives its component full intensity.
TEST(CompositePixel, NegativeAddTurnsAnUncoveredCopyToFullIntensity) {
    GuardedImage<Pixel8> image(1, 1);
    image.Set(0, 0, Pixel8{255, 10, 20, 30});
    RenderContext context = SamplingContext(image.View(), kTilingOff);
    context.negativeAdd = true;
    SetOffset(context, 0, 0.0, 0.0);
    // Five columns to the right of a one-pixel layer, so the green copy has no coverage, while red
    // and blue still hold the output alpha at 255.
    SetOffset(context, 1, 5.0, 0.0);
    SetOffset(context, 2, 0.0, 0.0);
    ExpectComponents(Composite<Pixel8>(context, 0, 0), 255, 10, 255, 30);
}

// Where all copies sample the same point, Negative Add equals Add.
TEST(CompositePixel, NegativeAddOfOnePointEqualsAdd) {
    std::mt19937 random(7);
    GuardedImage<Pixel8> image8(64, 64);
    GuardedImage<Pixel16> image16(64, 64);
    for (std::int32_t y = 0; y < 64; ++y) {
        for (std::int32_t x = 0; x < 64; ++x) {
            image8.Set(x, y, Pixel8{std::uint8_t(random()), std::uint8_t(random()), std::uint8_t(random()),
                                    std::uint8_t(random())});
            image16.Set(x, y, Pixel16{std::uint16_t(random() % 32769), std::uint16_t(random() % 32769),
                                      std::uint16_t(random() % 32769), std::uint16_t(random() % 32769)});
        }
    }
    RawParameters params = NeutralParameters();
    params.weightRed = params.weightGreen = params.weightBlue = 0.0;
    RenderContext add8 = BuildFullResolution(params, &image8.View(), 64, 64);
    RenderContext add16 = BuildFullResolution(params, &image16.View(), 64, 64);
    // The Add contexts are already built and hold their own blend flag, so changing the parameters
    // here affects only the two contexts built next.
    params.blendMethod = kBlendNegativeAdd;
    RenderContext negative8 = BuildFullResolution(params, &image8.View(), 64, 64);
    RenderContext negative16 = BuildFullResolution(params, &image16.View(), 64, 64);
    for (std::int32_t y = 0; y < 64; ++y) {
        for (std::int32_t x = 0; x < 64; ++x) {
            ASSERT_TRUE(SameBytes(Composite<Pixel8>(add8, x, y), Composite<Pixel8>(negative8, x, y))) << x << "," << y;
            ASSERT_TRUE(SameBytes(Composite<Pixel16>(add16, x, y), Composite<Pixel16>(negative16, x, y)))
                << x << "," << y;
        }
    }
}

// A copy that reuses an earlier copy's sample gives exactly what sampling its
// own, identical map gives.
TYPED_TEST(CompositePixelTest, SharedSampleEqualsSamplingTheSameMap) {
    using Pixel = TypeParam;
    std::mt19937 random(11);
    GuardedImage<Pixel> image(40, 30);
    for (std::int32_t y = 0; y < 30; ++y) {
        for (std::int32_t x = 0; x < 40; ++x) {
            const double f = PixelTraits<Pixel>::kFullScale;
            auto component = [&] {
                // Gives 0 to the full scale inclusive. Integer depths truncate: a draw of 500 at 8
                // bits is 255 x 500 / 999 = 127.6 and stores 127.
                return static_cast<typename PixelTraits<Pixel>::Component>(f * (random() % 1000) / 999.0);
            };
            image.Set(x, y, Pixel{component(), component(), component(), component()});
        }
    }
    RawParameters params = test::TransformedParameters(17.5, 12.25, 6.3, 33.0, 137.0, 21.0);
    // Equal weights make the three maps equal, which is the condition for sharing. The uneven
    // distance, scale and turn put samples between pixel centres, so interpolation is compared as
    // well.
    params.weightRed = params.weightGreen = params.weightBlue = 80.0;
    params.hueShift = ToFixed(47);
    params.tiling = kTilingMirror;
    for (const std::int32_t blend : {kBlendAdd, kBlendNegativeAdd}) {
        params.blendMethod = blend;
        RenderContext shared = BuildFullResolution(params, &image.View(), 40, 30);
        // If the copies did not share, both contexts would sample separately and the comparison
        // would prove nothing, so the test stops here.
        ASSERT_EQ(shared.channels[1].shareIndex, 0);
        ASSERT_EQ(shared.channels[2].shareIndex, 0);
        RenderContext separate = shared;
        // Only the share indexes differ from the first context: -1 makes copies 1 and 2 sample
        // through their own maps, which still equal copy 0's.
        separate.channels[1].shareIndex = -1;
        separate.channels[2].shareIndex = -1;
        for (std::int32_t y = -3; y < 33; ++y) {
            for (std::int32_t x = -3; x < 43; ++x) {
                ASSERT_TRUE(SameBytes(Composite<Pixel>(shared, x, y), Composite<Pixel>(separate, x, y)))
                    << x << "," << y;
            }
        }
    }
}

// Each output component is (s0 + s1) + s2 with s_k = (P(i,0) r + P(i,1) g) + P(i,2) b.
// For these pixels at hue 240 degrees, grouping either sum the other way
// changes the stored float red.
TEST(CompositePixel, HueProjectionFollowsTheStatedOrder) {
    const PixelFloat pixels[3] = {{1.0f, 0.74f, 0.94f, 0.9f}, {1.0f, 0.0f, 0.12f, 0.58f}, {1.0f, 0.08f, 0.83f, 0.18f}};
    GuardedImage<PixelFloat> image(3, 1);
    for (int k = 0; k < 3; ++k) image.Set(k, 0, pixels[k]);
    RawParameters params = NeutralParameters();
    params.hueShift = ToFixed(240);
    RenderContext context = BuildFullResolution(params, &image.View(), 3, 1);
    for (int k = 0; k < 3; ++k) SetOffset(context, k, k, 0.0);

    float expected[3];
    for (int i = 0; i < 3; ++i) {
        double stated[3], regrouped[3];
        for (int k = 0; k < 3; ++k) {
            // Row i of copy k's 3 x 3 matrix: its three entries weigh the copy's red, green and
            // blue for output component i.
            const double* P = &context.hueProjection[k][i * 3];
            // Opaque pixels on their centres: each copy's sample is its pixel.
            const double r = pixels[k].red, g = pixels[k].green, b = pixels[k].blue;
            stated[k] = (P[0] * r + P[1] * g) + P[2] * b;
            regrouped[k] = P[0] * r + (P[1] * g + P[2] * b);
        }
        // All alphas are 1, so dividing by the largest alpha changes nothing and the double sum
        // narrowed to float is the expected store.
        expected[i] = static_cast<float>((stated[0] + stated[1]) + stated[2]);
        // Checks the chosen pixels themselves: if another grouping rounded to the same float, the
        // final comparison could not tell the orders apart. Only red is required to differ.
        if (i == 0) {
            ASSERT_NE(expected[i], static_cast<float>(stated[0] + (stated[1] + stated[2])));
            ASSERT_NE(expected[i], static_cast<float>((regrouped[0] + regrouped[1]) + regrouped[2]));
        }
    }
    ExpectComponents(Composite<PixelFloat>(context, 0, 0), 1.0f, expected[0], expected[1], expected[2]);
}

TYPED_TEST(CompositePixelTest, InputPixelIsNeverRead) {
    using Pixel = TypeParam;
    GuardedImage<Pixel> image(1, 1);
    image.Set(0, 0, Pixel{1, 1, 0, 1});
    RenderContext context = SamplingContext(image.View(), kTilingOff);
    const Pixel expected = Composite<Pixel>(context, 0, 0);

    Pixel inPlace;
    std::memset(&inPlace, 0x33, sizeof inPlace);
    EXPECT_EQ(CompositePixel<Pixel>(&context, 0, 0, &inPlace, &inPlace), 0);
    EXPECT_TRUE(SameBytes(inPlace, expected));
}

TYPED_TEST(CompositePixelTest, NullContextWritesNothing) {
    using Pixel = TypeParam;
    Pixel out;
    std::memset(&out, 0x5A, sizeof out);
    // A null context still returns 0, so unchanged bytes are the only sign that nothing was
    // stored.
    const Pixel before = out;
    EXPECT_EQ(CompositePixel<Pixel>(nullptr, 3, 4, &out, &out), 0);
    EXPECT_TRUE(SameBytes(out, before));
}

// NaN map coefficients with tiling give NaN sums: integer depths store 0 for
// NaN (converting it is undefined), float keeps it.
TYPED_TEST(CompositePixelTest, NaNColourStoresZeroAtIntegerDepths) {
    using Pixel = TypeParam;
    GuardedImage<Pixel> image(2, 2);
    image.Fill(Pixel{1, 1, 1, 1});
    RawParameters params = NeutralParameters();
    params.distance = kNaN;
    params.tiling = kTilingRepeat;
    RenderContext context = BuildFullResolution(params, &image.View(), 2, 2);
    const Pixel p = Composite<Pixel>(context, 1, 1);
    if constexpr (std::is_floating_point_v<typename PixelTraits<Pixel>::Component>) {
        // Alpha has to be NaN too: a NaN must not be taken for an alpha at or below the limit that
        // yields transparent black.
        EXPECT_TRUE(std::isnan(p.alpha) && std::isnan(p.red) && std::isnan(p.green) && std::isnan(p.blue));
    } else {
        ExpectComponents(p, 0, 0, 0, 0);
    }
}

// Output column + origin beyond int32: the centre is 2^31 + 0.5, which a
// 32-bit sum would have wrapped to -2^31 + 0.5. Halved and shifted by 0.25 it
// lands on the centre of column 2^30, which Repeat folds onto column 1 of 3
// (the wrapped sum would give column 2).
TEST(CompositePixel, PixelCentreSumBeyondInt32DoesNotWrap) {
    GuardedImage<PixelFloat> image(3, 1);
    for (std::int32_t column = 0; column < 3; ++column) {
        image.Set(column, 0, PixelFloat{1.0f, static_cast<float>(column), 0.0f, 0.0f});
    }
    RenderContext context = SamplingContext(image.View(), kTilingRepeat);
    // The maps are written directly, so DeriveFastPathFields has to run afterwards, as it does in
    // SetOffset. Copies 1 and 2 reuse copy 0's sample, and red alone carries the answer because it
    // holds the column number.
    context.channels[0] = ChannelMap{0.5, 0.0, 0.0, 1.0, 0.25, 0.0, -1};
    context.channels[1] = context.channels[2] = ChannelMap{0.5, 0.0, 0.0, 1.0, 0.25, 0.0, 0};
    DeriveFastPathFields(context);
    // Set after the build, which leaves the output origin as it finds it. 2^30 is 4^15 and so
    // leaves remainder 1 when divided by 3, while -2^30 folds to 2.
    context.outputOriginX = std::numeric_limits<std::int32_t>::max();
    ExpectComponents(Composite<PixelFloat>(context, 1, 0), 1.0f, 1.0f, 0.0f, 0.0f);
}

}  // namespace
}  // namespace velbrin
