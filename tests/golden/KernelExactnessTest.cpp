// The fast pixel path replaces a few operations by cheaper ones that must give
// the very same bits: the 8-bit scale table and the AVX2 byte scaling for
// v / 255.0, the SSE2 floor for std::floor, the division-free folds for the
// remainders, the weight for the coverage of an opaque integer tap, the AVX2
// footprint samplers (one copy at a time, and the three copies side by side)
// for the SSE2 one, and the three copies' Repeat fold for the copy-by-copy
// one. Each is checked here against the operation it stands for, over the
// inputs where they could part ways.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "core/Compositor.h"
#include "core/CopyLanesAvx2.h"
#include "core/SampleKernel.h"
#include "core/SampleKernelAvx2.h"

namespace velbrin::kernel {
namespace {

TEST(EightBitScale, EveryEntryIsTheRunTimeDivision) {
    volatile double divisor = 255.0;  // keeps the division at run time
    for (int v = 0; v < 256; ++v) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(kEightBitScale[static_cast<std::size_t>(v)]),
                  std::bit_cast<std::uint64_t>(static_cast<double>(v) / divisor))
            << v;
    }
}

[[gnu::target("avx2")]] void ScaledBytesOnAvx2(const std::int32_t (&threeBytes)[4], double (&scaled)[4]) {
    _mm256_storeu_pd(scaled, avx2::ScaledBytes(_mm_loadu_si128(reinterpret_cast<const __m128i*>(threeBytes))));
}

TEST(EightBitScale, ThreeBytesTimesTheConstantIsTheRunTimeDivision) {
    if (!IsSupported(PixelPath::kAvx2)) GTEST_SKIP() << "this processor has no AVX2";
    volatile double divisor = 255.0;
    for (int v = 0; v < 256; v += 4) {
        const std::int32_t threeBytes[4] = {v * 0x010101, (v + 1) * 0x010101, (v + 2) * 0x010101, (v + 3) * 0x010101};
        double scaled[4];
        ScaledBytesOnAvx2(threeBytes, scaled);
        for (int lane = 0; lane < 4; ++lane) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(scaled[lane]),
                      std::bit_cast<std::uint64_t>(static_cast<double>(v + lane) / divisor))
                << v + lane;
        }
    }
}

[[gnu::target("avx2")]] void NormalisedWordsOnAvx2(const double (&raw)[4], double (&normalised)[4]) {
    _mm256_storeu_pd(normalised, avx2::NormalisedWords<Pixel16Full>(_mm256_loadu_pd(raw)));
}

// Both pixel paths normalise 65535-scale components without dividing.
TEST(SixteenBitFullScale, EveryComponentNormalisesAsTheRunTimeDivision) {
    const bool avx2 = IsSupported(PixelPath::kAvx2);
    volatile double divisor = 65535.0;
    for (int v = 0; v < 65536; v += 4) {
        const double raw[4] = {double(v), double(v + 1), double(v + 2), double(v + 3)};
        double sse2[4], wide[4];
        _mm_storeu_pd(&sse2[0], NormalisedWords<Pixel16Full>(_mm_loadu_pd(&raw[0])));
        _mm_storeu_pd(&sse2[2], NormalisedWords<Pixel16Full>(_mm_loadu_pd(&raw[2])));
        if (avx2) NormalisedWordsOnAvx2(raw, wide);
        for (int lane = 0; lane < 4; ++lane) {
            const std::uint64_t expected = std::bit_cast<std::uint64_t>(raw[lane] / divisor);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(sse2[lane]), expected) << v + lane;
            if (avx2) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(wide[lane]), expected) << v + lane;
            }
        }
    }
}

TEST(Floor, MatchesStdFloorBitForBit) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    const double values[] = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 1.5, -1.5, 0x1p-1074, -0x1p-1074, 0x1p-53,
                             1.0 - 0x1p-53, -(1.0 - 0x1p-53), 0x1p31, -0x1p31, -0x1p31 - 0.5, 0x1p31 - 0.5,
                             0x1p51 + 0.5, -0x1p51 - 0.5, 0x1p52 - 0.5, -0x1p52 + 0.5, 0x1p52, -0x1p52, 0x1p53 + 2,
                             1e300, -1e300, kInf, -kInf, std::numeric_limits<double>::quiet_NaN()};
    for (double u : values) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(Floor(u)), std::bit_cast<std::uint64_t>(std::floor(u))) << u;
    }
}

// The remainder-based folds, as the plain sampler computes them.
std::int32_t FoldByRemainder(std::int32_t coordinate, std::int32_t period, std::int32_t mode) {
    if (coordinate >= 0 && coordinate < period) return coordinate;
    if (period <= 0) return -1;
    const std::int64_t c = coordinate, n = period;
    if (mode == kTilingRepeat) {
        std::int64_t r = c % n;
        return static_cast<std::int32_t>(r < 0 ? r + n : r);
    }
    if (mode == kTilingMirror) {
        std::int64_t r = c % (2 * n);
        if (r < 0) r += 2 * n;
        return static_cast<std::int32_t>(r >= n ? 2 * n - r - 1 : r);
    }
    if (mode == kTilingSlide) return coordinate < 0 ? 0 : period - 1;
    return -1;
}

TEST(Wrap, MatchesTheRemainderFoldsNearAndFarFromTheLayer) {
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const std::int32_t periods[] = {1, 2, 3, 7, 1920, kMax / 2, kMax / 2 + 1, kMax, 0, -3, kMin};
    for (std::int32_t period : periods) {
        for (std::int32_t mode : {0, 1, 2, 3, 4, 7}) {
            // Every coordinate within a few periods of the layer, then the extremes.
            const std::int64_t span = period > 0 && period < 4096 ? 5 * std::int64_t{period} + 3 : 0;
            for (std::int64_t c = -span; c <= span; ++c) {
                const auto coordinate = static_cast<std::int32_t>(c);
                ASSERT_EQ(Wrap(coordinate, period, mode), FoldByRemainder(coordinate, period, mode))
                    << coordinate << " " << period << " " << mode;
            }
            for (std::int64_t c : {std::int64_t{kMin}, std::int64_t{kMin} + 1, -std::int64_t{period} - 1,
                                   -std::int64_t{period}, std::int64_t{period}, 2 * std::int64_t{period} - 1,
                                   2 * std::int64_t{period}, std::int64_t{kMax} - 1, std::int64_t{kMax}}) {
                if (c < kMin || c > kMax) continue;
                const auto coordinate = static_cast<std::int32_t>(c);
                EXPECT_EQ(Wrap(coordinate, period, mode), FoldByRemainder(coordinate, period, mode))
                    << coordinate << " " << period << " " << mode;
            }
        }
    }
}

// The shortcut that skips footprints beside an untiled layer may only take
// positions whose two columns (or two rows) both fold to nothing, and must
// leave every footprint that touches the layer to the sampler.
TEST(OffTheUntiledLayer, TakesOnlyFootprintsWithNoPixel) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    RenderContext context{};
    context.layerWidth = 7;
    context.layerHeight = 5;
    const double positions[] = {-kInf, -1e300, -0x1p31 - 1, -2.0, std::nextafter(-1.0, -2.0), -1.0,
                                std::nextafter(-1.0, 0.0), -0.5, 0.0, 3.25, std::nextafter(5.0, 0.0), 5.0,
                                std::nextafter(7.0, 0.0), 7.0, std::nextafter(7.0, 8.0), 0x1p31, 1e300, kInf, kNaN};
    const auto noPixel = [&](double u, std::int32_t period, std::int32_t mode) {
        const std::int32_t first = FloorToInt32(std::floor(u));
        return Wrap(first, period, mode) < 0 && Wrap(NextInt32(first), period, mode) < 0;
    };
    for (std::int32_t mode : {0, 1, 2, 3, 4, 7}) {
        context.tilingMode = mode;
        for (double u : positions) {
            for (double v : positions) {
                const bool beside = noPixel(u, context.layerWidth, mode) || noPixel(v, context.layerHeight, mode);
                const bool untiled = mode != kTilingRepeat && mode != kTilingMirror && mode != kTilingSlide;
                const bool taken = IsOffTheUntiledLayer(context, _mm_set_pd(v, u));
                if (taken) {
                    EXPECT_TRUE(beside && untiled) << u << " " << v << " mode " << mode;
                } else if (!std::isnan(u) && !std::isnan(v)) {
                    // NaN goes the long way; every other footprint with no pixel is taken.
                    EXPECT_FALSE(beside && untiled) << u << " " << v << " mode " << mode;
                }
            }
        }
    }
}

double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

template <class Pixel>
[[gnu::target("avx2")]] bool MayRoundAwayOnAvx2(double w) {
    return avx2::MayRoundAwayThroughFullScale<Pixel>(_mm256_set1_pd(w));
}

// The low significand bits that make a weight a rounding tie through the
// full scale: 8 for 255, 16 for 65535 (and 8 where nothing depends on it).
template <class Pixel>
constexpr int kTieBits = std::is_same_v<Pixel, Pixel16Full> ? 16 : 8;

template <class Pixel>
double TieOf(double w) {
    constexpr std::uint64_t kLow = (std::uint64_t{1} << kTieBits<Pixel>) - 1;
    return FromBits((std::bit_cast<std::uint64_t>(w) & ~kLow) | (kLow + 1) / 2);
}

template <class Pixel>
class ThroughFullScale : public testing::Test {};
using FullScalesBelowAPowerOfTwo = testing::Types<Pixel8, Pixel16Full>;
TYPED_TEST_SUITE(ThroughFullScale, FullScalesBelowAPowerOfTwo);

// (s w) / s, s = 255 or 65535, for weights of every exponent up to 1,
// subnormals included: w itself unless the low 8 (16) bits of its
// significand are 0x80 (0x8000), which the AVX2 sampler's test must flag,
// and where the quotient does round away.
TYPED_TEST(ThroughFullScale, DivisionGivesTheWeightBackUnlessItIsATie) {
    using Pixel = TypeParam;
    if (!IsSupported(PixelPath::kAvx2)) GTEST_SKIP() << "this processor has no AVX2";
    volatile double scale = PixelTraits<Pixel>::kFullScale;  // keeps both operations at run time
    std::mt19937_64 random(255);
    constexpr std::uint64_t kSignificand = (std::uint64_t{1} << 52) - 1;
    int roundedAway = 0;
    for (std::uint64_t exponent = 0; exponent <= 1023; ++exponent) {
        for (int k = 0; k < 600; ++k) {
            std::uint64_t significand = random() & kSignificand;
            if (k < 64) {
                significand = static_cast<std::uint64_t>(k);  // just above a power of two
            } else if (k < 128) {
                significand = kSignificand - static_cast<std::uint64_t>(k);  // just below the next
            }
            double w = FromBits(exponent << 52 | significand);
            if (k >= 128 && k < 300) w = TieOf<Pixel>(w);
            if (w > 1.0) continue;
            const double roundTrip = (w * scale) / scale;
            const bool tie = std::bit_cast<std::uint64_t>(w) == std::bit_cast<std::uint64_t>(TieOf<Pixel>(w));
            ASSERT_EQ(MayRoundAwayOnAvx2<Pixel>(w), tie) << std::hexfloat << w;
            if (!tie) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(roundTrip), std::bit_cast<std::uint64_t>(w))
                    << std::hexfloat << w;
            }
            if (roundTrip != w) ++roundedAway;
        }
    }
    EXPECT_GT(roundedAway, 0) << "no tie rounds away: the exception above would go untested";
}

template <class Pixel>
[[gnu::target("avx2")]] SampleSums SampleFootprintOnAvx2(const Footprint& footprint) {
    return avx2::SampleFootprint<Pixel>(footprint);
}

template <class Pixel>
Pixel RandomPixel(std::mt19937_64& random);

template <>
Pixel8 RandomPixel<Pixel8>(std::mt19937_64& random) {
    std::uniform_int_distribution<int> value(0, 255);
    return {static_cast<std::uint8_t>(value(random)), static_cast<std::uint8_t>(value(random)),
            static_cast<std::uint8_t>(value(random)), static_cast<std::uint8_t>(value(random))};
}

template <>
Pixel16 RandomPixel<Pixel16>(std::mt19937_64& random) {
    std::uniform_int_distribution<int> value(0, 65535);  // beyond full scale too: buffers may hold it
    return {static_cast<std::uint16_t>(value(random)), static_cast<std::uint16_t>(value(random)),
            static_cast<std::uint16_t>(value(random)), static_cast<std::uint16_t>(value(random))};
}

template <>
Pixel16Full RandomPixel<Pixel16Full>(std::mt19937_64& random) {
    const Pixel16 pixel = RandomPixel<Pixel16>(random);
    return {pixel.alpha, pixel.red, pixel.green, pixel.blue};
}

template <>
PixelFloat RandomPixel<PixelFloat>(std::mt19937_64& random) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const float specials[] = {0.0f, -0.0f, 1.0f, 0.5f, -0.25f, 1e30f, -1e30f, 1e-40f, kInf, -kInf};
    std::uniform_int_distribution<int> pick(0, 12);
    std::uniform_real_distribution<float> value(-2.0f, 2.0f);
    const auto component = [&] {
        const int k = pick(random);
        return k < 10 ? specials[k] : value(random);
    };
    return {component(), component(), component(), component()};
}

// Fractions where weights are exactly 0 or 1, tiny or close to 1, and in between.
double RandomFraction(std::mt19937_64& random) {
    const double specials[] = {0.0, -0.0, 0x1p-1074, 1e-300, 0x1p-30, 0.5, 1.0 - 0x1p-53, 0.25};
    std::uniform_int_distribution<int> pick(0, 11);
    const int k = pick(random);
    return k < 8 ? specials[k] : std::uniform_real_distribution<double>(0.0, 1.0)(random);
}

template <class Pixel>
class FootprintSampler : public testing::Test {};
using Depths = testing::Types<Pixel8, Pixel16, Pixel16Full, PixelFloat>;
TYPED_TEST_SUITE(FootprintSampler, Depths);

// The sums are compared before the output rounds them to its depth, which
// could hide a change in the order of the additions.
TYPED_TEST(FootprintSampler, Avx2GivesTheSse2SumsBitForBit) {
    using Pixel = TypeParam;
    if (!IsSupported(PixelPath::kAvx2)) GTEST_SKIP() << "this processor has no AVX2";
    std::mt19937_64 random(0xF00D + sizeof(Pixel));
    Pixel pixels[2][2];
    for (int trial = 0; trial < 20000; ++trial) {
        for (auto& row : pixels) {
            for (Pixel& pixel : row) pixel = RandomPixel<Pixel>(random);
        }
        const Footprint footprint{reinterpret_cast<const unsigned char*>(&pixels[0][0]), sizeof(Pixel),
                                  sizeof(pixels[0]), _mm_set_pd(RandomFraction(random), RandomFraction(random))};
        const SampleSums sse2 = SampleFootprint<Pixel>(footprint);
        const SampleSums avx2 = SampleFootprintOnAvx2<Pixel>(footprint);
        ASSERT_EQ(std::memcmp(&sse2.ar, &avx2.ar, sizeof sse2.ar), 0) << "alpha, red; trial " << trial;
        ASSERT_EQ(std::memcmp(&sse2.gb, &avx2.gb, sizeof sse2.gb), 0) << "green, blue; trial " << trial;
    }
}

template <class Pixel>
class OpaqueFootprintSampler : public testing::Test {};
using IntegerDepths = testing::Types<Pixel8, Pixel16, Pixel16Full>;
TYPED_TEST_SUITE(OpaqueFootprintSampler, IntegerDepths);

// Opaque integer footprints take their weights as coverages. At 8 bits,
// fractions whose low significand byte is 0x80 make a weight a tie (with the
// other fraction 0, w10 = fx and w01 = fy), where the division must stay; at
// 65535, those whose low 16 bits are 0x8000.
TYPED_TEST(OpaqueFootprintSampler, Avx2GivesTheSse2SumsBitForBit) {
    using Pixel = TypeParam;
    if (!IsSupported(PixelPath::kAvx2)) GTEST_SKIP() << "this processor has no AVX2";
    std::mt19937_64 random(0xA1FA);
    const auto tieFraction = [&] { return TieOf<Pixel>(std::uniform_real_distribution<double>(0.0, 1.0)(random)); };
    Pixel pixels[2][2];
    for (int trial = 0; trial < 20000; ++trial) {
        for (auto& row : pixels) {
            for (Pixel& pixel : row) {
                pixel = RandomPixel<Pixel>(random);
                pixel.alpha = static_cast<decltype(pixel.alpha)>(PixelTraits<Pixel>::kFullScale);
            }
        }
        double fx = RandomFraction(random), fy = RandomFraction(random);
        if (trial % 4 == 1) fx = tieFraction(), fy = 0.0;
        if (trial % 4 == 2) fx = 0.0, fy = tieFraction();
        const Footprint footprint{reinterpret_cast<const unsigned char*>(&pixels[0][0]), sizeof(Pixel),
                                  sizeof(pixels[0]), _mm_set_pd(fy, fx)};
        const SampleSums sse2 = SampleFootprint<Pixel>(footprint);
        const SampleSums avx2 = SampleFootprintOnAvx2<Pixel>(footprint);
        ASSERT_EQ(std::memcmp(&sse2.ar, &avx2.ar, sizeof sse2.ar), 0) << "alpha, red; trial " << trial;
        ASSERT_EQ(std::memcmp(&sse2.gb, &avx2.gb, sizeof sse2.gb), 0) << "green, blue; trial " << trial;
    }
}

// The copies' samples side by side, component by component (alpha, red,
// green, blue), lane k for copy k.
template <class Pixel, avx2::Components kComponents>
[[gnu::target("avx2")]] void SampleCopyLanesOnAvx2(const unsigned char* const (&topLeft)[3], std::int64_t rowbytes,
                                                   const double (&fx)[3], const double (&fy)[3],
                                                   double (&sums)[4][4]) {
    avx2::CopyFootprints footprints;
    for (int copy = 0; copy < 3; ++copy) footprints.topLeft[copy] = topLeft[copy];
    footprints.rowbytes = rowbytes;
    footprints.fx = _mm256_set_pd(fx[0], fx[2], fx[1], fx[0]);  // lane 3 repeats copy 0
    footprints.fy = _mm256_set_pd(fy[0], fy[2], fy[1], fy[0]);
    const avx2::CopyLanes lanes = avx2::CopyLanesOf<Pixel, kComponents>(footprints);
    _mm256_storeu_pd(sums[0], lanes.alpha);
    _mm256_storeu_pd(sums[1], lanes.red);
    _mm256_storeu_pd(sums[2], lanes.green);
    _mm256_storeu_pd(sums[3], lanes.blue);
}

template <class Pixel>
class CopyLanesSampler : public testing::Test {};
TYPED_TEST_SUITE(CopyLanesSampler, Depths);

// The three copies' samples side by side against one copy at a time: opaque
// footprints (whose weights stand for the coverages, at 8 bits but for
// ties), translucent ones, pixel centres for every copy or for some, and
// taps of weight 0 (over infinities in float, which times 0 are NaN); with
// all components worked out, or each copy's own.
TYPED_TEST(CopyLanesSampler, GivesEachCopyTheSse2SumsBitForBit) {
    using Pixel = TypeParam;
    if (!IsSupported(PixelPath::kAvx2)) GTEST_SKIP() << "this processor has no AVX2";
    std::mt19937_64 random(0x1A7E5);
    const auto tieFraction = [&] { return TieOf<Pixel>(std::uniform_real_distribution<double>(0.0, 1.0)(random)); };
    Pixel pixels[2][6];  // copy k's footprint in columns 2k and 2k + 1
    for (int trial = 0; trial < 30000; ++trial) {
        // Every pixel opaque, or about half of them (so that some copies are).
        const bool opaque = trial % 3 != 0;
        for (auto& row : pixels) {
            for (Pixel& pixel : row) {
                pixel = RandomPixel<Pixel>(random);
                if (opaque || random() % 2 == 0) {
                    pixel.alpha = static_cast<decltype(pixel.alpha)>(PixelTraits<Pixel>::kFullScale);
                }
            }
        }
        double fx[3], fy[3];
        for (int copy = 0; copy < 3; ++copy) {
            fx[copy] = RandomFraction(random);
            fy[copy] = RandomFraction(random);
            if (trial % 5 == 1) fx[copy] = tieFraction(), fy[copy] = 0.0;
            if (trial % 5 == 2 && copy == 1) fx[copy] = 0.0, fy[copy] = tieFraction();
            if (trial % 5 == 3) fx[copy] = fy[copy] = 0.0;
        }
        const unsigned char* topLeft[3];
        for (int copy = 0; copy < 3; ++copy) topLeft[copy] = reinterpret_cast<const unsigned char*>(&pixels[0][2 * copy]);
        double lanes[4][4], ownLanes[4][4];
        SampleCopyLanesOnAvx2<Pixel, avx2::Components::kAll>(topLeft, sizeof(pixels[0]), fx, fy, lanes);
        SampleCopyLanesOnAvx2<Pixel, avx2::Components::kOwn>(topLeft, sizeof(pixels[0]), fx, fy, ownLanes);

        for (int copy = 0; copy < 3; ++copy) {
            const Footprint footprint{topLeft[copy], sizeof(Pixel), sizeof(pixels[0]), _mm_set_pd(fy[copy], fx[copy])};
            const SampleSums sums = SampleFootprint<Pixel>(footprint);
            double expected[4];  // alpha, red, green, blue
            _mm_storeu_pd(&expected[0], sums.ar);
            _mm_storeu_pd(&expected[2], sums.gb);
            for (int component = 0; component < 4; ++component) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(lanes[component][copy]),
                          std::bit_cast<std::uint64_t>(expected[component]))
                    << "trial " << trial << ", copy " << copy << ", component " << component;
            }
            // Only alpha and the copy's own component, where only those are worked out.
            for (const int component : {0, copy + 1}) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(ownLanes[component][copy]),
                          std::bit_cast<std::uint64_t>(expected[component]))
                    << "own components; trial " << trial << ", copy " << copy << ", component " << component;
            }
        }
    }
}

// The copies' footprints under Repeat, folded side by side, or false.
[[gnu::target("avx2")]] bool RepeatedFootprintsOnAvx2(const RenderContext& context, const double (&u)[3],
                                                      const double (&v)[3], avx2::CopyFootprints& footprints) {
    const avx2::LaneCorners corners{_mm256_set_pd(u[0], u[2], u[1], u[0]), _mm256_set_pd(v[0], v[2], v[1], v[0])};
    return avx2::RepeatedFootprints<Pixel8>(context, InteriorOf(context), corners, footprints);
}

[[gnu::target("avx2")]] void FractionsOf(const avx2::CopyFootprints& footprints, double (&fx)[4], double (&fy)[4]) {
    _mm256_storeu_pd(fx, footprints.fx);
    _mm256_storeu_pd(fy, footprints.fy);
}

// Side by side, Repeat folds a copy's footprint only where it lies in one
// tile of the layer, within a period of it, and in the buffer, which here
// holds the layer less a column and a row on either side; there it must give
// the footprint that folding the copy alone gives, with the same fractions.
TEST(RepeatedFootprints, FoldEachCopyAsTheCopyByCopyPathWhereTheyLieInOneTile) {
    if (!IsSupported(PixelPath::kAvx2)) GTEST_SKIP() << "this processor has no AVX2";
    constexpr std::int32_t kWidth = 9, kHeight = 6;
    Pixel8 pixels[kHeight - 2][kWidth - 2] = {};
    const SourceImage source{pixels, static_cast<std::int32_t>(sizeof(pixels[0])), kWidth - 2, kHeight - 2};
    RenderContext context{};
    BuildRenderContext({}, {1, 1}, {1, 1}, &source, {1, 1, kWidth - 1, kHeight - 1}, kWidth, kHeight, context);
    context.tilingMode = kTilingRepeat;
    const Interior interior = InteriorOf(context);

    // Where the copy-by-copy fold finds both columns and both rows one apart
    // in the buffer, the corner being within a period of the layer.
    const auto inOneTile = [&](double u, double v) {
        if (!(u >= -0x1p31 && u < 0x1p31 && v >= -0x1p31 && v < 0x1p31)) return false;
        const auto adjacent = [](std::int32_t first, std::int32_t period, std::int64_t origin, std::int32_t usable) {
            if (first < -period || first >= 2 * period) return false;
            const std::int64_t index = BufferIndex(first, period, kTilingRepeat, origin, usable);
            return index >= 0 && BufferIndex(NextInt32(first), period, kTilingRepeat, origin, usable) == index + 1;
        };
        return adjacent(FloorToInt32(std::floor(u)), kWidth, 1, kWidth - 2) &&
               adjacent(FloorToInt32(std::floor(v)), kHeight, 1, kHeight - 2);
    };

    std::mt19937_64 random(0x7E9EA7);
    const double special[] = {0.0, 0x1p-60, 0.5, 1.0 - 0x1p-53, -0x1p-60, -0.5, -(1.0 - 0x1p-53)};
    const auto coordinate = [&](std::int32_t period) {
        // Mostly within a period of the layer, now and then up to two periods away.
        const int reach = random() % 4 == 0 ? 2 : 1;
        const double whole =
            static_cast<double>(std::uniform_int_distribution<int>(-reach * period - 1, (reach + 1) * period)(random));
        const std::uint64_t pick = random() % 10;
        if (pick == 9) {
            const double far[] = {-0x1p31 - 1.0, -0x1p31, 0x1p31 - 0.5, 0x1p31, 1e300,
                                  std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
            return far[random() % std::size(far)];
        }
        return whole + (pick < 7 ? special[pick] : RandomFraction(random));
    };
    int folded = 0;
    for (int trial = 0; trial < 100000; ++trial) {
        double u[3], v[3];
        for (int copy = 0; copy < 3; ++copy) {
            u[copy] = coordinate(kWidth);
            v[copy] = coordinate(kHeight);
        }
        avx2::CopyFootprints footprints;
        const bool taken = RepeatedFootprintsOnAvx2(context, u, v, footprints);
        ASSERT_EQ(taken, inOneTile(u[0], v[0]) && inOneTile(u[1], v[1]) && inOneTile(u[2], v[2])) << "trial " << trial;
        if (!taken) continue;
        ++folded;
        double fx[4], fy[4];
        FractionsOf(footprints, fx, fy);
        for (int copy = 0; copy < 3; ++copy) {
            Footprint alone;
            ASSERT_TRUE(FoldedFootprint<Pixel8>(context, interior, _mm_set_pd(v[copy], u[copy]), alone));
            EXPECT_EQ(footprints.topLeft[copy], alone.topLeft) << "trial " << trial << ", copy " << copy;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(fx[copy]), std::bit_cast<std::uint64_t>(_mm_cvtsd_f64(alone.fractions)))
                << "trial " << trial << ", copy " << copy;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(fy[copy]),
                      std::bit_cast<std::uint64_t>(_mm_cvtsd_f64(_mm_unpackhi_pd(alone.fractions, alone.fractions))))
                << "trial " << trial << ", copy " << copy;
        }
        EXPECT_EQ(footprints.rowbytes, interior.rowbytes);
    }
    EXPECT_GT(folded, 300);  // the trials reach the folding, not only the refusals
}

}  // namespace
}  // namespace velbrin::kernel
