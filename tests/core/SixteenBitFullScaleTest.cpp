// The 16-bit depth of full scale 65535 (Pixel16Full) against a plain
// evaluation of the sampler and compositor, one operation after the other in
// their stated order, and its identity render.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Compositor.h"
#include "core/Sampler.h"
#include "tests/core/CoreTestSupport.h"

namespace velbrin {
namespace {

using test::BuildFullResolution;
using test::GuardedImage;
using test::NeutralParameters;
using test::ToFixed;

// A small source image and the pixels it holds, row by row.
struct Source {
    std::int32_t width, height;
    std::vector<Pixel16Full> pixels;
    GuardedImage<Pixel16Full> image;

    Source(std::int32_t w, std::int32_t h, std::uint32_t seed) : width(w), height(h), image(w, h, 2) {
        std::mt19937 random(seed);
        const auto component = [&] { return static_cast<std::uint16_t>(random() % 65536); };
        for (std::int32_t i = 0; i < w * h; ++i) {
            // Transparent, opaque and partly covered pixels in about equal parts.
            const std::uint32_t kind = random() % 3;
            const std::uint16_t alpha = kind == 0 ? 0 : kind == 1 ? 65535 : component();
            pixels.push_back({alpha, component(), component(), component()});
            image.Set(i % w, i / w, pixels.back());
        }
    }
};

// Premultiplied sums of one sample, in the order (red, green, blue, alpha).
struct Sums {
    double red = 0.0, green = 0.0, blue = 0.0, alpha = 0.0;
};

std::int32_t TruncatedOrMinimum(double floored) {
    if (floored >= -0x1p31 && floored < 0x1p31) return static_cast<std::int32_t>(floored);
    return std::numeric_limits<std::int32_t>::min();
}

// The bilinear sample at (x, y): four taps in order, each skipped where its
// weight is not above 0 or its folded pixel is not in the buffer, coverage
// (A w) / 65535 and colour (C / 65535) t.
Sums ReferenceSample(const RenderContext& context, const Source& source, double x, double y) {
    const double u = x - 0.5, v = y - 0.5;
    const double fu = std::floor(u), fv = std::floor(v);
    const double fx = u - fu, fy = v - fv;
    const std::int32_t x0 = TruncatedOrMinimum(fu), y0 = TruncatedOrMinimum(fv);
    const auto next = [](std::int32_t c) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(c) + 1u); };
    const struct {
        std::int32_t column, row;
        double weight;
    } taps[4] = {{x0, y0, (1.0 - fy) * (1.0 - fx)},
                 {next(x0), y0, (1.0 - fy) * fx},
                 {x0, next(y0), (1.0 - fx) * fy},
                 {next(x0), next(y0), fy * fx}};
    Sums sums;
    for (const auto& tap : taps) {
        if (tap.weight <= 0.0) continue;
        const std::int32_t wx = WrapCoordinate(tap.column, context.layerWidth, context.tilingMode);
        const std::int32_t wy = WrapCoordinate(tap.row, context.layerHeight, context.tilingMode);
        if (wx < 0 || wy < 0) continue;
        const std::int64_t bx = std::int64_t{wx} - context.sourceOriginX;
        const std::int64_t by = std::int64_t{wy} - context.sourceOriginY;
        if (bx < 0 || by < 0 || bx >= context.sourceWidth || by >= context.sourceHeight) continue;
        const Pixel16Full& p = source.pixels[static_cast<std::size_t>(by * source.width + bx)];
        const double t = (static_cast<double>(p.alpha) * tap.weight) / 65535.0;
        sums.red += (static_cast<double>(p.red) / 65535.0) * t;
        sums.green += (static_cast<double>(p.green) / 65535.0) * t;
        sums.blue += (static_cast<double>(p.blue) / 65535.0) * t;
        sums.alpha += t;
    }
    return sums;
}

// clamp(x, 0, 1) * 65535 + 0.5, truncated; NaN stores 0.
std::uint16_t ReferenceStore(double x) {
    if (!(x > 0.0)) x = 0.0;
    if (x > 1.0) x = 1.0;
    return static_cast<std::uint16_t>(x * 65535.0 + 0.5);
}

// The output pixel (x, y): the copies' samples (or an earlier copy's), the
// largest alpha, the contributions, the projection, the inversion under
// Negative Add, the division by the alpha and the store.
Pixel16Full ReferencePixel(const RenderContext& context, const Source& source, std::int32_t x, std::int32_t y) {
    const double gx = static_cast<double>(std::int64_t{x} + context.outputOriginX) + 0.5;
    const double gy = static_cast<double>(std::int64_t{y} + context.outputOriginY) + 0.5;
    Sums slots[3];
    for (int k = 0; k < 3; ++k) {
        const ChannelMap& map = context.channels[k];
        if (map.shareIndex >= 0) {
            slots[k] = slots[map.shareIndex];
            continue;
        }
        slots[k] = ReferenceSample(context, source, (map.m00 * gx + map.m01 * gy) + map.tx,
                                   (map.m10 * gx + map.m11 * gy) + map.ty);
    }
    double c = slots[0].alpha;
    if (slots[1].alpha > c) c = slots[1].alpha;
    if (slots[2].alpha > c) c = slots[2].alpha;
    if (c <= 1e-9) return {0, 0, 0, 0};

    double v[3][3];
    for (int k = 0; k < 3; ++k) {
        const Sums& s = slots[k];
        const double sampled[3] = {s.red, s.green, s.blue};
        for (int j = 0; j < 3; ++j) v[k][j] = context.negativeAdd ? s.alpha - sampled[j] : sampled[j];
    }
    double out[3];
    for (int i = 0; i < 3; ++i) {
        if (context.hueIdentity) {
            out[i] = v[i][i];
            continue;
        }
        double s[3];
        for (int k = 0; k < 3; ++k) {
            const double* row = &context.hueProjection[k][3 * i];
            s[k] = (row[0] * v[k][0] + row[1] * v[k][1]) + row[2] * v[k][2];
        }
        out[i] = (s[0] + s[1]) + s[2];
    }
    for (double& component : out) {
        if (context.negativeAdd) component = c - component;
        component = component / c;
    }
    return {ReferenceStore(c), ReferenceStore(out[0]), ReferenceStore(out[1]), ReferenceStore(out[2])};
}

bool SameBytes(const Pixel16Full& a, const Pixel16Full& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Every output pixel over the layer and a margin around it, on each pixel
// path, against the reference.
void ExpectReferenceRender(const RenderContext& context, const Source& source, const char* what) {
    for (const PixelPath path : {PixelPath::kSse2, PixelPath::kAvx2}) {
        int mismatches = 0;
        for (std::int32_t y = -3; y < source.height + 3; ++y) {
            for (std::int32_t x = -3; x < source.width + 3; ++x) {
                Pixel16Full out;
                std::memset(&out, 0x5A, sizeof out);
                CompositePixelOn<Pixel16Full>(path, const_cast<RenderContext*>(&context), x, y, nullptr, &out);
                const Pixel16Full expected = ReferencePixel(context, source, x, y);
                if (!SameBytes(out, expected) && ++mismatches <= 3) {
                    ADD_FAILURE() << what << ", path " << static_cast<int>(path) << ", pixel " << x << "," << y
                                  << ": got " << out.alpha << " " << out.red << " " << out.green << " " << out.blue
                                  << ", expected " << expected.alpha << " " << expected.red << " " << expected.green
                                  << " " << expected.blue;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << what;
    }
}

// The sums themselves, before any store rounds them away: bit for bit, at
// positions on pixel centres, on centre rows and columns, between them and
// beyond the layer, for every tiling.
TEST(SixteenBitFullScale, SamplesAsThePlainEvaluationOfTheStatedOrder) {
    const Source source(7, 5, 7);
    std::mt19937_64 random(75);
    const auto coordinate = [&](std::int32_t extent) {
        const double whole = static_cast<double>(static_cast<std::int64_t>(random() % (3 * extent)) - extent);
        const double fractions[] = {0.5, 0.0, 0.25, 0.5 + 0x1p-40};
        const std::uint64_t pick = random() % 6;
        return whole + (pick < 4 ? fractions[pick] : std::uniform_real_distribution<double>(0.0, 1.0)(random));
    };
    for (const std::int32_t tiling : {kTilingOff, kTilingRepeat, kTilingMirror, kTilingSlide}) {
        const RenderContext context = test::SamplingContext(source.image.View(), tiling);
        for (int trial = 0; trial < 3000; ++trial) {
            const double x = coordinate(source.width), y = coordinate(source.height);
            ChannelSample sample;
            SampleChannel<Pixel16Full>(sample, context, x, y);
            const Sums expected = ReferenceSample(context, source, x, y);
            const double got[4] = {sample.red, sample.green, sample.blue, sample.alpha};
            const double want[4] = {expected.red, expected.green, expected.blue, expected.alpha};
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(std::bit_cast<std::uint64_t>(got[c]), std::bit_cast<std::uint64_t>(want[c]))
                    << "tiling " << tiling << ", position " << x << "," << y << ", component " << c;
            }
        }
    }
}

TEST(SixteenBitFullScale, RendersAsThePlainEvaluationOfTheStatedOrder) {
    const Source source(13, 9, 65535);
    struct Case {
        const char* name;
        RawParameters params;
    };
    RawParameters moved = test::TransformedParameters(5.25, 3.75, 2.7, 30.0, 140.0, 25.0);
    moved.weightGreen = 60.0;
    moved.weightBlue = -80.0;
    RawParameters turnedHue = moved;
    turnedHue.hueShift = ToFixed(45);
    RawParameters shared = moved;
    shared.weightGreen = shared.weightBlue = 100.0;
    shared.hueShift = ToFixed(-200);
    for (const Case& c : {Case{"moved", moved}, Case{"hue turned", turnedHue}, Case{"one shared sample", shared}}) {
        for (const std::int32_t tiling : {kTilingOff, kTilingRepeat, kTilingMirror, kTilingSlide}) {
            for (const std::int32_t blend : {kBlendAdd, kBlendNegativeAdd}) {
                RawParameters params = c.params;
                params.tiling = tiling;
                params.blendMethod = blend;
                const RenderContext context = BuildFullResolution(params, &source.image.View(), 13, 9);
                ExpectReferenceRender(context, source,
                                      (std::string(c.name) + ", tiling " + std::to_string(tiling) + ", blend " +
                                       std::to_string(blend))
                                          .c_str());
            }
        }
    }
}

// Identity maps give back every pixel of a random image, partly covered ones
// included (alpha 0 as transparent black): with one sample shared by the
// copies, and with each copy sampling for itself (side by side on AVX2).
TEST(SixteenBitFullScale, IdentityRenderReturnsTheInput) {
    const Source source(31, 17, 16);
    for (const std::int32_t blend : {kBlendAdd, kBlendNegativeAdd}) {
        RawParameters params = NeutralParameters();
        params.blendMethod = blend;
        const RenderContext shared = BuildFullResolution(params, &source.image.View(), 31, 17);
        RenderContext separate = shared;
        for (int k = 0; k < 3; ++k) test::SetOffset(separate, k, 0.0, 0.0);
        for (const RenderContext* context : {&shared, static_cast<const RenderContext*>(&separate)}) {
            for (const PixelPath path : {PixelPath::kSse2, PixelPath::kAvx2}) {
                for (std::int32_t y = 0; y < source.height; ++y) {
                    for (std::int32_t x = 0; x < source.width; ++x) {
                        const Pixel16Full& in = source.pixels[static_cast<std::size_t>(y * source.width + x)];
                        const Pixel16Full expected = in.alpha == 0 ? Pixel16Full{0, 0, 0, 0} : in;
                        Pixel16Full out;
                        CompositePixelOn<Pixel16Full>(path, const_cast<RenderContext*>(context), x, y, nullptr, &out);
                        ASSERT_TRUE(SameBytes(out, expected))
                            << "blend " << blend << (context == &shared ? ", shared" : ", separate") << ", path "
                            << static_cast<int>(path) << ", pixel " << x << "," << y;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace velbrin
