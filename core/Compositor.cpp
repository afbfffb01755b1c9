#include "core/Compositor.h"

#include <emmintrin.h>

#include <cstring>
#include <type_traits>

#include "core/RenderContext.h"
#include "core/SampleKernel.h"

namespace velbrin {
namespace {

using kernel::SampleSums;

// Below this output alpha the pixel is transparent black, whatever the sums hold.
constexpr double kMinimumAlpha = 1e-9;

// How many output pixels ahead the source is fetched into the cache.
constexpr double kPrefetchAhead = 16.0;

// Integer depths: each component clamped to [0, 1] (NaN and anything not above
// 0 give 0), times the full scale, plus 0.5, truncated. max(v, 0) returns its
// second operand when v is NaN, so the operand order is part of the rule.
inline __m128i QuantiseInteger(__m128d values, double fullScale) {
    __m128d v = _mm_max_pd(values, _mm_setzero_pd());
    v = _mm_min_pd(v, _mm_set1_pd(1.0));
    v = _mm_add_pd(_mm_mul_pd(v, _mm_set1_pd(fullScale)), _mm_set1_pd(0.5));
    return _mm_cvttpd_epi32(v);
}

// Stores (alpha, red) and (green, blue), already divided by the output alpha.
template <class Pixel>
void StorePixel(Pixel& out, __m128d alphaRed, __m128d greenBlue);

template <>
void StorePixel<Pixel8>(Pixel8& out, __m128d alphaRed, __m128d greenBlue) {
    const __m128i words = _mm_unpacklo_epi64(QuantiseInteger(alphaRed, 255.0), QuantiseInteger(greenBlue, 255.0));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), _mm_setzero_si128());
    const std::int32_t packed = _mm_cvtsi128_si32(bytes);
    std::memcpy(&out, &packed, sizeof out);
}

template <>
void StorePixel<Pixel16>(Pixel16& out, __m128d alphaRed, __m128d greenBlue) {
    // 0..32768 does not fit the signed 16-bit saturation of packs: shift the
    // range down by 32768 first and flip the top bit back afterwards.
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i words = _mm_sub_epi32(
        _mm_unpacklo_epi64(QuantiseInteger(alphaRed, 32768.0), QuantiseInteger(greenBlue, 32768.0)), bias);
    const __m128i halves = _mm_xor_si128(_mm_packs_epi32(words, words), _mm_set1_epi16(static_cast<short>(0x8000)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&out), halves);
}

template <>
void StorePixel<PixelFloat>(PixelFloat& out, __m128d alphaRed, __m128d greenBlue) {
    // Rounded to nearest, unclamped.
    _mm_storeu_ps(&out.alpha, _mm_movelh_ps(_mm_cvtpd_ps(alphaRed), _mm_cvtpd_ps(greenBlue)));
}

// The premultiplied colour a copy contributes: as sampled under Add, its
// inverse (alpha - colour) under Negative Add.
struct Contribution {
    double r, g, b;
};

inline Contribution ContributionOf(const SampleSums& s, bool negativeAdd) {
    if (negativeAdd) {
        const double a = kernel::Alpha(s);
        return {a - kernel::Red(s), a - kernel::Green(s), a - kernel::Blue(s)};
    }
    return {kernel::Red(s), kernel::Green(s), kernel::Blue(s)};
}

// Output component i through the three hue projections.
inline double ProjectComponent(const RenderContext& context, const Contribution (&v)[3], int i) {
    double s[3];
    for (int k = 0; k < 3; ++k) {
        const double* row = &context.hueProjection[k][i * 3];
        s[k] = (row[0] * v[k].r + row[1] * v[k].g) + row[2] * v[k].b;
    }
    return (s[0] + s[1]) + s[2];
}

// The sample one copy shows at the output position (gx, gy).
template <class Pixel>
[[gnu::always_inline]] inline SampleSums SampleCopy(const RenderContext& context, const kernel::Interior& interior,
                                                    const ChannelMap& map, double gx, double gy) {
    const double sx = (map.m00 * gx + map.m01 * gy) + map.tx;
    const double sy = (map.m10 * gx + map.m11 * gy) + map.ty;
    // Along a row, a copy whose map turns crosses source rows.
    if (map.m10 != 0.0) {
        kernel::PrefetchSource<Pixel>(interior, sx + kPrefetchAhead * map.m00, sy + kPrefetchAhead * map.m10);
    }
    return kernel::SampleAt<Pixel>(context, interior, sx, sy);
}

}  // namespace

template <class Pixel>
std::int32_t CompositePixel(void* refcon, std::int32_t x, std::int32_t y, Pixel* /*inputPixel*/, Pixel* outputPixel) {
    if (refcon == nullptr) return 0;
    const RenderContext& context = *static_cast<const RenderContext*>(refcon);

    // Pixel centre in layer coordinates. The sums are formed in 64 bits: the
    // same as 32-bit sums wherever those do not overflow, and sound where they would.
    const double gx = static_cast<double>(std::int64_t{x} + context.outputOriginX) + 0.5;
    const double gy = static_cast<double>(std::int64_t{y} + context.outputOriginY) + 0.5;

    const kernel::Interior interior = kernel::InteriorOf(context);
    // Only an earlier copy's sample exists to be reused; the build never names
    // any other.
    SampleSums samples[3];
    samples[0] = SampleCopy<Pixel>(context, interior, context.channels[0], gx, gy);
    samples[1] = context.channels[1].shareIndex == 0 ? samples[0]
                                                     : SampleCopy<Pixel>(context, interior, context.channels[1], gx, gy);
    const std::int32_t share2 = context.channels[2].shareIndex;
    samples[2] = share2 == 0   ? samples[0]
                 : share2 == 1 ? samples[1]
                               : SampleCopy<Pixel>(context, interior, context.channels[2], gx, gy);

    // The copy that covers most sets the alpha; on a tie the earlier copy wins.
    double c = kernel::Alpha(samples[0]);
    if (kernel::Alpha(samples[1]) > c) c = kernel::Alpha(samples[1]);
    if (kernel::Alpha(samples[2]) > c) c = kernel::Alpha(samples[2]);
    if (c <= kMinimumAlpha) {
        StorePixel(*outputPixel, _mm_setzero_pd(), _mm_setzero_pd());
        return 0;
    }

    double red, green, blue;
    if (context.hueIdentity) {
        // Only one component of each copy is used.
        red = kernel::Red(samples[0]);
        green = kernel::Green(samples[1]);
        blue = kernel::Blue(samples[2]);
        if (context.negativeAdd) {
            red = kernel::Alpha(samples[0]) - red;
            green = kernel::Alpha(samples[1]) - green;
            blue = kernel::Alpha(samples[2]) - blue;
        }
    } else {
        const Contribution v[3] = {ContributionOf(samples[0], context.negativeAdd),
                                   ContributionOf(samples[1], context.negativeAdd),
                                   ContributionOf(samples[2], context.negativeAdd)};
        red = ProjectComponent(context, v, 0);
        green = ProjectComponent(context, v, 1);
        blue = ProjectComponent(context, v, 2);
    }
    if (context.negativeAdd) {
        red = c - red;
        green = c - green;
        blue = c - blue;
    }

    // Un-premultiply: the three divisions by c, two of them in one instruction.
    const __m128d alphas = _mm_set1_pd(c);
    const __m128d redAndC = _mm_div_pd(_mm_set_pd(red, c), _mm_set_pd(c, 1.0));
    const __m128d greenBlue = _mm_div_pd(_mm_set_pd(blue, green), alphas);
    StorePixel(*outputPixel, redAndC, greenBlue);
    return 0;
}

template std::int32_t CompositePixel<Pixel8>(void*, std::int32_t, std::int32_t, Pixel8*, Pixel8*);
template std::int32_t CompositePixel<Pixel16>(void*, std::int32_t, std::int32_t, Pixel16*, Pixel16*);
template std::int32_t CompositePixel<PixelFloat>(void*, std::int32_t, std::int32_t, PixelFloat*, PixelFloat*);

}  // namespace velbrin
