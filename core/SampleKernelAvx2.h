// The footprint sampler of SampleKernel.h with AVX2: a sample's four sums in
// one register, (alpha, red, green, blue), and the four taps' coverages from
// one multiplication.
//
// Exactness: each lane does the IEEE double operations of the SSE2 sampler,
// on the same operands and in the same order: the coverage of each tap (for
// an opaque integer footprint its weight, where that is the very result; see
// the readers' Coverage), then
// sum = (((0 + c00 t00) + c10 t10) + c01 t01) + c11 t11 with c = (1, R, G, B),
// where 0 + c00 t00 is c00 t00 itself for integer pixels (see FirstSum).
// The SSE2 sampler leaves out the lower pair of taps when both are skipped;
// here they read the transparent pixel, whose products are +-0, and adding
// +-0 leaves every bit of a sum that started at +0 unchanged. No FMA: the
// target is AVX2 alone, so the compiler cannot fuse a product into a sum.
//
// Only for processors that have AVX2 (see CompositePixel); callers carry the
// same target.
#pragma once

#include <immintrin.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/Pixels.h"
#include "core/SampleKernel.h"

namespace velbrin::kernel::avx2 {

// The four taps of a footprint as the accumulation needs them.
struct FourTaps {
    __m256d colour[4];         // (1, R, G, B) of each tap, normalised
    __m256d alphas;            // the raw alpha of each tap, in tap order (16 and 32 bits)
    std::uint32_t alphaBytes;  // 8 bits: the four alpha bytes instead, tap 0 in the lowest
};

// The lanes of `w` for which (s w) / s may not be w, s = 2^k - 1 being the
// depth's full scale (255 or 65535): those that have 2^(k-1) as the low k
// bits of their significand (0x80 as the low byte at 8 bits).
//
// s w is a whole multiple of w's unit in the last place, u; rounded to its
// own precision (a unit of at most 2^k u, or exact below the normal range) it
// errs by at most 2^(k-1) u, and by exactly that only in a tie, when the low
// k bits are 2^(k-1) (s is -1 modulo 2^k). Dividing back by s then leaves w
// off by at most (2^(k-1) - 1) / s u, less than half a unit, so the quotient
// rounds to w itself. Checked over every exponent, subnormals included, in
// the kernel tests.
template <class Pixel>
inline constexpr int kFullScaleBits = std::bit_width(static_cast<unsigned>(PixelTraits<Pixel>::kFullScale));

template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i RoundingTies(__m256d w) {
    static_assert(std::has_single_bit(static_cast<unsigned>(PixelTraits<Pixel>::kFullScale) + 1));
    constexpr std::int64_t kLowBits = (std::int64_t{1} << kFullScaleBits<Pixel>) - 1;
    constexpr std::int64_t kTie = std::int64_t{1} << (kFullScaleBits<Pixel> - 1);
    const __m256i lowBits = _mm256_and_si256(_mm256_castpd_si256(w), _mm256_set1_epi64x(kLowBits));
    return _mm256_cmpeq_epi64(lowBits, _mm256_set1_epi64x(kTie));
}

// Whether a lane of `w` may not survive (s w) / s.
template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline bool MayRoundAwayThroughFullScale(__m256d w) {
    return _mm256_movemask_pd(_mm256_castsi256_pd(RoundingTies<Pixel>(w))) != 0;
}

// x divided by a 16-bit depth's full scale, and raw 16-bit components
// normalised by it, as kernel::PerFullScale and kernel::NormalisedWords.
template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d PerFullScale(__m256d x) {
    constexpr double kScale = PixelTraits<Pixel>::kFullScale;
    if constexpr (kFullScaleIsPowerOfTwo<Pixel>) return _mm256_mul_pd(x, _mm256_set1_pd(1.0 / kScale));
    return _mm256_div_pd(x, _mm256_set1_pd(kScale));
}

template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d NormalisedWords(__m256d v) {
    if constexpr (kFullScaleIsPowerOfTwo<Pixel>) return PerFullScale<Pixel>(v);
    return _mm256_mul_pd(_mm256_mul_pd(v, _mm256_set1_pd(kWordRepeated)), _mm256_set1_pd(kRepeatedWordTo65535ths));
}

// (A w) / s for four taps of a 16-bit depth. Where all four are opaque
// (A = s) that is the weight itself: exactly for 32768, a power of two, and
// at 65535 but for rounding ties (see RoundingTies), where the division, a
// long step in the sample's chain, is then left out.
template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d WordCoverages(__m256d alphas, __m256d w) {
    const __m256d opaque = _mm256_cmp_pd(alphas, _mm256_set1_pd(PixelTraits<Pixel>::kFullScale), _CMP_EQ_OQ);
    if (_mm256_movemask_pd(opaque) == 0xF) {
        if constexpr (kFullScaleIsPowerOfTwo<Pixel>) {
            return w;
        } else if (!MayRoundAwayThroughFullScale<Pixel>(w)) {
            return w;
        }
    }
    return PerFullScale<Pixel>(_mm256_mul_pd(alphas, w));
}

// v / 255.0 for four bytes v, each given three times over in a 32-bit lane
// (v 0x010101, as a byte shuffle makes it).
//
// 1/255 in binary is 2^-8 + 2^-16 + ..., so v / 255 is v's byte repeated
// without end, and v 0x010101 times (2^48 + 2^24 + 1) 2^-72 is nine of those
// bytes: it falls short of v / 255 by less than 2^-72. v / 255 is at least
// 2^-8, so its rounding boundaries are whole multiples of 2^-61, and one in
// that gap would need the repetition's bits from 2^-62 to 2^-72 all zero;
// any eight in a row hold v, so no v but 0 (which is exact) has them, and the
// one rounding of the product gives the correctly rounded quotient. Checked
// for all 256 values in the kernel tests.
inline constexpr double kThreeBytesTo255ths = 0x1.000001000001p-24;

[[gnu::target("avx2"), gnu::always_inline]] inline __m256d ScaledBytes(__m128i threeBytes) {
    return _mm256_mul_pd(_mm256_cvtepi32_pd(threeBytes), _mm256_set1_pd(kThreeBytesTo255ths));
}

// (A0, A1, A2, A3) from four (A, R, G, B) registers.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d AlphasOf(const __m256d (&raw)[4]) {
    const __m256d upper = _mm256_unpacklo_pd(raw[0], raw[1]);  // (A0, A1, G0, G1)
    const __m256d lower = _mm256_unpacklo_pd(raw[2], raw[3]);  // (A2, A3, G2, G3)
    return _mm256_permute2f128_pd(upper, lower, 0x20);
}

// The colour with 1 in the alpha lane.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d WithUnitAlpha(__m256d colour) {
    return _mm256_blend_pd(colour, _mm256_set1_pd(1.0), 0b0001);
}

template <class Pixel>
struct TapReader4;

[[gnu::always_inline]] inline std::int32_t LoadWord(const unsigned char* p) {
    std::int32_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

template <>
struct TapReader4<Pixel8> {
    [[gnu::target("avx2"), gnu::always_inline]] static FourTaps Read(const unsigned char* const (&p)[4]) {
        // Red, green and blue each three times over in lanes 1-3 (see ScaledBytes), 0 in lane 0.
        constexpr char kZero = static_cast<char>(0x80);
        const __m128i colourBytes =
            _mm_setr_epi8(kZero, kZero, kZero, kZero, 1, 1, 1, kZero, 2, 2, 2, kZero, 3, 3, 3, kZero);
        FourTaps taps;
        for (int k = 0; k < 4; ++k) {
            const __m128i word = _mm_cvtsi32_si128(LoadWord(p[k]));
            taps.colour[k] = WithUnitAlpha(ScaledBytes(_mm_shuffle_epi8(word, colourBytes)));
        }
        taps.alphaBytes = std::uint32_t{p[0][0]} | std::uint32_t{p[1][0]} << 8 | std::uint32_t{p[2][0]} << 16 |
                          std::uint32_t{p[3][0]} << 24;
        return taps;
    }
    // (A w) / 255.0 per tap. Where all four taps are opaque that is (255 w) / 255.0,
    // which is w itself but for rounding ties (see RoundingTies):
    // the division, a long step in the sample's chain, is then left out.
    [[gnu::target("avx2"), gnu::always_inline]] static __m256d Coverage(const FourTaps& taps, __m256d w) {
        if (taps.alphaBytes == 0xFFFFFFFFu && !MayRoundAwayThroughFullScale<Pixel8>(w)) return w;
        const __m256d alphas =
            _mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<std::int32_t>(taps.alphaBytes))));
        return _mm256_div_pd(_mm256_mul_pd(alphas, w), _mm256_set1_pd(255.0));
    }
};

template <class Pixel>
    requires kHasWordComponents<Pixel>
struct TapReader4<Pixel> {
    [[gnu::target("avx2"), gnu::always_inline]] static FourTaps Read(const unsigned char* const (&p)[4]) {
        __m256d raw[4];
        FourTaps taps;
        for (int k = 0; k < 4; ++k) {
            const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[k]));
            raw[k] = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(words));
            taps.colour[k] = WithUnitAlpha(NormalisedWords<Pixel>(raw[k]));
        }
        taps.alphas = AlphasOf(raw);
        return taps;
    }
    [[gnu::target("avx2"), gnu::always_inline]] static __m256d Coverage(const FourTaps& taps, __m256d w) {
        return WordCoverages<Pixel>(taps.alphas, w);
    }
};

template <>
struct TapReader4<PixelFloat> {
    [[gnu::target("avx2"), gnu::always_inline]] static FourTaps Read(const unsigned char* const (&p)[4]) {
        __m256d raw[4];
        FourTaps taps;
        for (int k = 0; k < 4; ++k) {
            raw[k] = _mm256_cvtps_pd(_mm_loadu_ps(reinterpret_cast<const float*>(p[k])));
            taps.colour[k] = WithUnitAlpha(raw[k]);
        }
        taps.alphas = AlphasOf(raw);
        return taps;
    }
    [[gnu::target("avx2"), gnu::always_inline]] static __m256d Coverage(const FourTaps& taps, __m256d w) {
        return _mm256_mul_pd(taps.alphas, w);
    }
};

// The products of the first tap start the sums: 0 + x is x unless x is -0,
// which only a float pixel can give (see kTapsAreNonNegative).
template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d FirstSum(__m256d products) {
    if constexpr (kTapsAreNonNegative<Pixel>) return products;
    return _mm256_add_pd(_mm256_setzero_pd(), products);
}

// The bilinear sample of a footprint whose four taps all have pixels, as
// kernel::SampleFootprint gives it.
template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline SampleSums SampleFootprint(const Footprint& footprint) {
    const unsigned char* p = footprint.topLeft;
    if (_mm_movemask_pd(_mm_cmpeq_pd(footprint.fractions, _mm_setzero_pd())) == 3) {
        // On a pixel centre: w00 = (1 - 0)(1 - 0) = 1 and the other three are 0.
        return WholeTapSample<Pixel>(p);
    }

    const TapWeights weights = WeightsOf(footprint.fractions);
    const int skipped =
        kTapsAreNonNegative<Pixel> ? 0 : SkippedTaps(weights.top) | SkippedTaps(weights.bottom) << 2;
    const unsigned char* none = kTransparentPixel;
    const unsigned char* below = p + footprint.down;
    const unsigned char* const taps[4] = {skipped & 1 ? none : p, skipped & 2 ? none : p + footprint.right,
                                          skipped & 4 ? none : below, skipped & 8 ? none : below + footprint.right};
    const FourTaps read = TapReader4<Pixel>::Read(taps);
    const __m256d t = TapReader4<Pixel>::Coverage(read, _mm256_set_m128d(weights.bottom, weights.top));

    __m256d sums = FirstSum<Pixel>(_mm256_mul_pd(read.colour[0], _mm256_permute4x64_pd(t, 0x00)));
    sums = _mm256_add_pd(sums, _mm256_mul_pd(read.colour[1], _mm256_permute4x64_pd(t, 0x55)));
    sums = _mm256_add_pd(sums, _mm256_mul_pd(read.colour[2], _mm256_permute4x64_pd(t, 0xAA)));
    sums = _mm256_add_pd(sums, _mm256_mul_pd(read.colour[3], _mm256_permute4x64_pd(t, 0xFF)));
    return {_mm256_castpd256_pd128(sums), _mm256_extractf128_pd(sums, 1)};
}

}  // namespace velbrin::kernel::avx2
