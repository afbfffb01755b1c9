#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "core/Sampler.h"
#include "tests/core/CoreTestSupport.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velbrin {
namespace {

using test::GuardedImage;
using test::SamplingContext;

constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::int32_t kAllModes[] = {kTilingOff, kTilingRepeat, kTilingMirror, kTilingSlide, 0, 5};

template <class Pixel>
constexpr auto kFull = static_cast<typename PixelTraits<Pixel>::Component>(PixelTraits<Pixel>::kFullScale);

// A pixel from raw component values, as stored in a buffer of that depth.
template <class Pixel>
Pixel Raw(double alpha, double red, double green, double blue) {
    using C = typename PixelTraits<Pixel>::Component;
    return Pixel{static_cast<C>(alpha), static_cast<C>(red), static_cast<C>(green), static_cast<C>(blue)};
}

template <class Pixel>
double Normalised(double raw) {
    return PixelTraits<Pixel>::Normalise(raw);
}

template <class Pixel>
ChannelSample Sample(const RenderContext& context, double x, double y) {
    ChannelSample result{-1.0, -1.0, -1.0, -1.0};  // must be overwritten
    ChannelSample& returned = SampleChannel<Pixel>(result, context, x, y);
    EXPECT_EQ(&returned, &result);
    return result;
}

// In the sample's own field order: premultiplied colour, then coverage.
void ExpectSample(const ChannelSample& s, double red, double green, double blue, double alpha) {
    test::ExpectComponents(s, alpha, red, green, blue);
}

template <class Pixel>
class SampleChannelTest : public ::testing::Test {};
using Depths = ::testing::Types<Pixel8, Pixel16, Pixel16Full, PixelFloat>;
TYPED_TEST_SUITE(SampleChannelTest, Depths);

// On a pixel centre only that pixel is read: the guard band around a 1x1
// image would add to the sums if a zero-weight tap were read.
TYPED_TEST(SampleChannelTest, PixelCentreReadsOnlyThatPixel) {
    using Pixel = TypeParam;
    const double a = kFull<Pixel> / 2, r = kFull<Pixel>, g = kFull<Pixel> / 4, b = 0;
    GuardedImage<Pixel> image(1, 1, 2, 8);
    image.Set(0, 0, Raw<Pixel>(a, r, g, b));
    const double alpha = Normalised<Pixel>(static_cast<double>(Raw<Pixel>(a, r, g, b).alpha));
    for (const std::int32_t mode : kAllModes) {
        SCOPED_TRACE(mode);
        const ChannelSample s = Sample<Pixel>(SamplingContext(image.View(), mode), 0.5, 0.5);
        const Pixel p = Raw<Pixel>(a, r, g, b);
        ExpectSample(s, Normalised<Pixel>(p.red) * alpha, Normalised<Pixel>(p.green) * alpha,
                     Normalised<Pixel>(p.blue) * alpha, alpha);
    }
}

TYPED_TEST(SampleChannelTest, LeftLayerEdgeLosesHalfItsCoverageOnlyWithoutTiling) {
    using Pixel = TypeParam;
    GuardedImage<Pixel> image(3, 1, 1);
    image.Fill(Raw<Pixel>(kFull<Pixel>, kFull<Pixel>, 0, 0));
    const struct {
        std::int32_t mode;
        double alpha;
    } cases[] = {{kTilingOff, 0.5},   {kTilingRepeat, 1.0}, {kTilingMirror, 1.0},
                 {kTilingSlide, 1.0}, {0, 0.5},             {9, 0.5}};
    for (const auto& c : cases) {
        const ChannelSample s = Sample<Pixel>(SamplingContext(image.View(), c.mode), 0.0, 0.5);
        EXPECT_EQ(s.alpha, c.alpha) << c.mode;
        EXPECT_EQ(s.red, c.alpha) << c.mode;
    }
}

// Layer 6 wide; the buffer has 4 columns from layer column 2, of which only 3
// are usable. Folding happens in layer coordinates, then the buffer decides.
TYPED_TEST(SampleChannelTest, FoldedPositionOutsideThePartialBufferIsEmpty) {
    using Pixel = TypeParam;
    GuardedImage<Pixel> image(4, 1, 1);
    for (std::int32_t column = 0; column < 3; ++column) image.Set(column, 0, Raw<Pixel>(kFull<Pixel>, 0, 0, 0));
    RenderContext context = SamplingContext(image.View(), kTilingOff);
    context.sourceOriginX = 2;
    context.sourceWidth = 3;
    context.layerWidth = 6;
    DeriveFastPathFields(context);

    const struct {
        std::int32_t mode;
        double x, alpha;
    } cases[] = {
        {kTilingOff, 3.5, 1.0},     {kTilingOff, 1.5, 0.0},     {kTilingOff, 5.5, 0.0},
        {kTilingRepeat, -0.5, 0.0}, {kTilingRepeat, 8.5, 1.0},  {kTilingMirror, -2.5, 1.0},
        {kTilingMirror, 6.5, 0.0},  {kTilingSlide, -4.5, 0.0},  {kTilingSlide, 9.5, 0.0},
    };
    for (const auto& c : cases) {
        context.tilingMode = c.mode;
        const ChannelSample s = Sample<Pixel>(context, c.x, 0.5);
        ExpectSample(s, 0.0, 0.0, 0.0, c.alpha);
    }
}

TYPED_TEST(SampleChannelTest, AbsentSourceGivesAnEmptySample) {
    using Pixel = TypeParam;
    RenderContext context = test::BuildFullResolution(test::NeutralParameters(), nullptr, 4, 4);
    for (const std::int32_t mode : kAllModes) {
        context.tilingMode = mode;
        for (const double x : {0.5, -3.25, 2.0, 1e300, kNaN}) {
            ExpectSample(Sample<Pixel>(context, x, 1.75), 0.0, 0.0, 0.0, 0.0);
        }
    }
}

// A floor beyond int32 becomes -2^31, which each tiling mode folds as it
// would fold that column (period 3: Repeat 1, Mirror 1, Slide 0).
TYPED_TEST(SampleChannelTest, PositionBeyondInt32FoldsLikeItsMinimum) {
    using Pixel = TypeParam;
    GuardedImage<Pixel> image(3, 1, 1);
    for (std::int32_t column = 0; column < 3; ++column) image.Set(column, 0, Raw<Pixel>(kFull<Pixel>, column, 0, 0));

    const struct {
        std::int32_t mode, column;
    } folds[] = {{kTilingOff, -1}, {kTilingRepeat, 1}, {kTilingMirror, 1}, {kTilingSlide, 0}};
    const double positions[] = {1e12 + 0.5, -1e12 + 0.5, 0x1p31 + 0.5, -0x1p31 - 0.5, -0x1p31 + 0.5, 1e300, -1e300};
    for (const auto& fold : folds) {
        for (const double x : positions) {
            const ChannelSample s = Sample<Pixel>(SamplingContext(image.View(), fold.mode), x, 0.5);
            if (fold.column < 0) {
                ExpectSample(s, 0.0, 0.0, 0.0, 0.0);
            } else {
                ExpectSample(s, Normalised<Pixel>(fold.column), 0.0, 0.0, 1.0);
            }
        }
    }
}

TYPED_TEST(SampleChannelTest, TransparentPixelAddsNothingWhateverItsColour) {
    using Pixel = TypeParam;
    GuardedImage<Pixel> image(2, 1, 1);
    image.Set(0, 0, Raw<Pixel>(0, kFull<Pixel>, kFull<Pixel>, kFull<Pixel>));
    image.Set(1, 0, Raw<Pixel>(kFull<Pixel>, 0, kFull<Pixel>, 0));
    const RenderContext context = SamplingContext(image.View(), kTilingOff);
    ExpectSample(Sample<Pixel>(context, 0.5, 0.5), 0.0, 0.0, 0.0, 0.0);
    ExpectSample(Sample<Pixel>(context, 1.0, 0.5), 0.0, 0.5, 0.0, 0.5);
}

TEST(SampleChannel, FullScaleReadsAsExactlyOneAndAboveItIsNotClamped) {
    GuardedImage<Pixel8> image8(1, 1);
    image8.Set(0, 0, Pixel8{255, 255, 255, 255});
    ExpectSample(Sample<Pixel8>(SamplingContext(image8.View(), kTilingOff), 0.5, 0.5), 1.0, 1.0, 1.0, 1.0);

    GuardedImage<Pixel16> image16(2, 1);
    image16.Set(0, 0, Pixel16{32768, 32768, 32768, 32768});
    image16.Set(1, 0, Pixel16{65535, 32768, 0, 0});
    const RenderContext context16 = SamplingContext(image16.View(), kTilingOff);
    ExpectSample(Sample<Pixel16>(context16, 0.5, 0.5), 1.0, 1.0, 1.0, 1.0);
    const double over = 65535.0 / 32768.0;
    ExpectSample(Sample<Pixel16>(context16, 1.5, 0.5), over, 0.0, 0.0, over);
}

// x = 0.5 - 2^-54 gives a fraction that rounds to exactly 1: the column -1
// taps get weight 0 and are skipped, so the NaN they would fold onto under
// Repeat stays out of the sum.
TEST(SampleChannel, FractionRoundingToOneSkipsTheLeftTaps) {
    GuardedImage<PixelFloat> image(2, 1, 1);  // column 1 and the band stay NaN
    image.Set(0, 0, PixelFloat{1.0f, 0.25f, 0.5f, 0.75f});
    for (const std::int32_t mode : kAllModes) {
        const ChannelSample s = Sample<PixelFloat>(SamplingContext(image.View(), mode), 0.5 - 0x1p-54, 0.5);
        ExpectSample(s, 0.25, 0.5, 0.75, 1.0);
    }
}

// Floor 2^31 - 1: the right neighbour wraps to -2^31 (two's complement), and
// with period 7 the two taps fold onto columns 1 and 5.
TEST(SampleChannel, NeighbourOfTheLargestColumnWrapsToTheSmallest) {
    GuardedImage<PixelFloat> image(7, 1, 1);
    for (std::int32_t column = 0; column < 7; ++column) {
        image.Set(column, 0, PixelFloat{1.0f, static_cast<float>(column), 0.0f, 0.0f});
    }
    const ChannelSample s = Sample<PixelFloat>(SamplingContext(image.View(), kTilingRepeat), 0x1p31 - 0.25, 0.5);
    ExpectSample(s, 1.0 * 0.75 + 5.0 * 0.25, 0.0, 0.0, 1.0);
}

// 8-bit coverage is (A * w) / 255 and colour (R / 255) * coverage; for these
// values the other orders and a multiplication by 1/255 differ in the last bit.
TEST(SampleChannel, EightBitCoverageDividesTheWeightedAlphaBy255) {
    GuardedImage<Pixel8> image(2, 1);
    image.Set(0, 0, Pixel8{0, 0, 0, 0});
    image.Set(1, 0, Pixel8{3, 33, 33, 33});
    const double x = 1.05;
    const double w = (x - 0.5) - std::floor(x - 0.5);
    const double t = (3.0 * w) / 255.0;
    const double red = (33.0 / 255.0) * t;
    ASSERT_NE(t, (3.0 / 255.0) * w);
    ASSERT_NE(t, (3.0 * w) * (1.0 / 255.0));
    ASSERT_NE(red, (33.0 * t) / 255.0);

    const ChannelSample s = Sample<Pixel8>(SamplingContext(image.View(), kTilingOff), x, 0.5);
    ExpectSample(s, red, red, red, t);
}

#if defined(__linux__)
// Row offsets beyond 2^31 bytes: a 32-bit product would land before the buffer.
TEST(SampleChannel, RowOffsetBeyondInt32IsAddressedIn64Bits) {
    constexpr std::int32_t kRowbytes = 1 << 30;
    const std::size_t size = 2 * static_cast<std::size_t>(kRowbytes) + sizeof(Pixel8);
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) GTEST_SKIP() << "cannot reserve 2 GiB of address space";
    const Pixel8 pixel{255, 51, 102, 204};
    std::memcpy(static_cast<unsigned char*>(memory) + 2 * static_cast<std::size_t>(kRowbytes), &pixel, sizeof pixel);
    const SourceImage source{memory, kRowbytes, 1, 3};

    const ChannelSample s = Sample<Pixel8>(SamplingContext(source, kTilingOff), 0.5, 2.5);
    ExpectSample(s, 51.0 / 255.0, 102.0 / 255.0, 204.0 / 255.0, 1.0);
    munmap(memory, size);
}
#endif

// The sampler never reads outside the usable window, whatever the position,
// tiling mode and placement. Usable pixels have red 0; every other byte of the
// allocation (guard band, row padding, unusable buffer columns and rows)
// holds the 0xFF sentinel whose red is not 0. A finite position must
// therefore give red exactly 0; a non-finite one gives either an empty or a
// NaN sample, and the sanitizer builds catch any read outside the allocation.
TYPED_TEST(SampleChannelTest, NeverReadsOutsideTheUsableWindow) {
    using Pixel = TypeParam;
    struct Geometry {
        std::int32_t bufferColumns, bufferRows, usableColumns, usableRows;
        std::int32_t originX, originY, layerWidth, layerHeight, padBytes;
    };
    const Geometry geometries[] = {
        {3, 2, 3, 2, 0, 0, 3, 2, 0},
        {4, 3, 3, 2, 2, 1, 6, 5, 12},  // window smaller than the buffer, inside a larger layer
        {1, 1, 1, 1, 0, 0, 1, 1, 4},
        {5, 6, 5, 6, -1, -2, 3, 3, 8},  // buffer starts before the layer
        {2, 2, 2, 2, 0, 0, 0, -3, 0},   // empty layer
        {3, 1, 3, 1, kInt32Min, 0, kInt32Max, 2, 0},
        {3, 1, 3, 1, kInt32Max - 2, 0, kInt32Max, 2, 0},
        {3, 3, -2, 0, 0, 0, 3, 3, 0},  // no usable column or row
    };

    std::vector<double> positions = {0.0,       0.5,          0.5 - 0x1p-54, -0.5,         1e-300,
                                     -1e-300,   0x1p31 - 0.25, 0x1p31 + 0.5, -0x1p31 - 0.5, -0x1p31 + 0.25,
                                     2147483646.0, 4e9 + 0.3,  1e300,        -1e300,        kInf,
                                     -kInf,     kNaN};
    for (int i = 0; i <= 30; ++i) positions.push_back(-7.3 + 0.61 * i);

    for (const Geometry& g : geometries) {
        GuardedImage<Pixel> image(g.bufferColumns, g.bufferRows, 2, g.padBytes);
        for (std::int32_t row = 0; row < g.usableRows; ++row) {
            for (std::int32_t column = 0; column < g.usableColumns; ++column) {
                image.Set(column, row, Raw<Pixel>(kFull<Pixel>, 0, kFull<Pixel> / 2, kFull<Pixel>));
            }
        }
        RenderContext context = SamplingContext(image.View(), kTilingOff);
        context.sourceOriginX = g.originX;
        context.sourceOriginY = g.originY;
        context.sourceWidth = g.usableColumns;
        context.sourceHeight = g.usableRows;
        context.layerWidth = g.layerWidth;
        context.layerHeight = g.layerHeight;
        DeriveFastPathFields(context);

        for (const std::int32_t mode : kAllModes) {
            context.tilingMode = mode;
            int faults = 0;
            for (const double x : positions) {
                for (const double y : positions) {
                    const ChannelSample s = Sample<Pixel>(context, x, y);
                    const bool finitePosition = std::isfinite(x) && std::isfinite(y);
                    const bool sound = finitePosition
                                           ? s.red == 0.0 && std::isfinite(s.alpha) && s.alpha <= 1.0 + 1e-12
                                           : (s.alpha == 0.0 || std::isnan(s.alpha));
                    if (!sound && ++faults <= 3) {
                        ADD_FAILURE() << "origin " << g.originX << "," << g.originY << " layer " << g.layerWidth
                                      << "x" << g.layerHeight << " mode " << mode << " at (" << x << ", " << y
                                      << "): red " << s.red << " alpha " << s.alpha;
                    }
                }
            }
            EXPECT_EQ(faults, 0);
        }
    }
}

}  // namespace
}  // namespace velbrin
