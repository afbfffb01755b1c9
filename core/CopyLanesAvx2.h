// The three channel copies sampled side by side with AVX2: lane k of each
// vector holds copy k (lane 3 is never used), so one vector operation does a
// step of the sample for all three copies at once: the four weights, the
// coverages and the sums, at every depth.
//
// Exactness: each lane does the IEEE double operations of the per-copy
// sampler (SampleKernel.h), on the same operands and in the same order; only
// the lanes they run in differ. For integer pixels, which are finite and not
// negative, a tap of weight 0 adds +-0 to sums that are never -0, so the four
// taps are read whatever their weights (see kTapsAreNonNegative), and on a
// pixel centre the four-tap sum is the one tap's product itself. Float taps
// of weight 0 are skipped, as the per-copy sampler skips them.
//
// Only for processors that have AVX2 (see CompositePixel); callers carry the
// same target.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/Pixels.h"
#include "core/CopyFootprintsAvx2.h"
#include "core/SampleKernel.h"
#include "core/SampleKernelAvx2.h"

namespace velbrin::kernel::avx2 {

// The three copies' samples: (copy 0, copy 1, copy 2, unused) of each sum.
struct CopyLanes {
    __m256d alpha, red, green, blue;
};

// The copies' tap weights: (1 - fy)(1 - fx), (1 - fy) fx, (1 - fx) fy, fy fx.
struct LaneWeights {
    __m256d w00, w10, w01, w11;
};

[[gnu::target("avx2"), gnu::always_inline]] inline LaneWeights LaneWeightsOf(const CopyFootprints& footprints) {
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d restX = _mm256_sub_pd(one, footprints.fx);
    const __m256d restY = _mm256_sub_pd(one, footprints.fy);
    return {_mm256_mul_pd(restY, restX), _mm256_mul_pd(restY, footprints.fx), _mm256_mul_pd(restX, footprints.fy),
            _mm256_mul_pd(footprints.fy, footprints.fx)};
}

// One tap of each copy, its four bytes as the 32-bit lane of that copy; lane
// 3 is 0.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i TapWords(const unsigned char* const* p, std::int64_t at) {
    std::int32_t words[3];
    for (int copy = 0; copy < 3; ++copy) std::memcpy(&words[copy], p[copy] + at, sizeof words[copy]);
    return _mm_setr_epi32(words[0], words[1], words[2], 0);
}

// The byte shuffle that gives lane 0 its byte `first` three times over (see
// ScaledBytes), lane 1 its byte `second`, lane 2 its byte `third`, lane 3 0.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i ThreeTimes(int first, int second, int third) {
    const auto at = [](int lane, int byte) { return static_cast<char>(4 * lane + byte); };
    constexpr char kZero = static_cast<char>(0x80);
    return _mm_setr_epi8(at(0, first), at(0, first), at(0, first), kZero, at(1, second), at(1, second),
                         at(1, second), kZero, at(2, third), at(2, third), at(2, third), kZero, kZero, kZero, kZero,
                         kZero);
}

// Component c (0 alpha, 1 red, 2 green, 3 blue) of each copy's tap as v / 255.0.
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d ScaledComponent(__m128i words, int c) {
    return ScaledBytes(_mm_shuffle_epi8(words, ThreeTimes(c, c, c)));
}

// Whether the alpha byte of every copy's tap in `words` is 255.
[[gnu::target("avx2"), gnu::always_inline]] inline bool AllOpaque8(__m128i words) {
    const int full = _mm_movemask_epi8(_mm_cmpeq_epi8(words, _mm_set1_epi8(-1)));
    return (full & 0x111) == 0x111;
}

// Whether a lane of any of the four weights may not survive (s w) / s, s
// being the depth's full scale (see RoundingTies).
template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline bool AnyMayRoundAwayThroughFullScale(const LaneWeights& w) {
    const __m256i any = _mm256_or_si256(_mm256_or_si256(RoundingTies<Pixel>(w.w00), RoundingTies<Pixel>(w.w10)),
                                        _mm256_or_si256(RoundingTies<Pixel>(w.w01), RoundingTies<Pixel>(w.w11)));
    return !_mm256_testz_si256(any, any);
}

// Whether every copy's corner lies on a pixel centre: weight 1 for the
// top-left tap, 0 for the other three.
[[gnu::target("avx2"), gnu::always_inline]] inline bool AllOnPixelCentres(const CopyFootprints& footprints) {
    const __m256d zero = _mm256_setzero_pd();
    const __m256d centres = _mm256_and_pd(_mm256_cmp_pd(footprints.fx, zero, _CMP_EQ_OQ),
                                          _mm256_cmp_pd(footprints.fy, zero, _CMP_EQ_OQ));
    return _mm256_movemask_pd(centres) == 0xF;
}

// The colour components a sampler works out: all three of every copy, or
// only the one each copy gives the output where the hue is not turned (red of
// the red copy, green of the green copy, blue of the blue copy; the other
// lanes of a colour sum then hold those of another component).
enum class Components { kAll, kOwn };

// The copies' samples on pixel centres, as WholeTapSample gives them: the
// coverage of the one tap is (A * 1) / 255 = A / 255 exactly, 1 where the
// pixel is opaque, and the sums start at its products.
template <Components kComponents>
[[gnu::target("avx2"), gnu::always_inline]] inline CopyLanes CentreCopyLanes8(const CopyFootprints& footprints) {
    const __m128i words = TapWords(footprints.topLeft, 0);
    CopyLanes sums;
    sums.alpha = _mm256_set1_pd(1.0);
    if constexpr (kComponents == Components::kOwn) {
        sums.red = sums.green = sums.blue = ScaledBytes(_mm_shuffle_epi8(words, ThreeTimes(1, 2, 3)));
    } else {
        sums.red = ScaledComponent(words, 1);
        sums.green = ScaledComponent(words, 2);
        sums.blue = ScaledComponent(words, 3);
    }
    if (AllOpaque8(words)) return sums;
    const __m256d t = ScaledComponent(words, 0);
    if constexpr (kComponents == Components::kOwn) {
        const __m256d own = _mm256_mul_pd(sums.red, t);
        return {t, own, own, own};
    } else {
        return {t, _mm256_mul_pd(sums.red, t), _mm256_mul_pd(sums.green, t), _mm256_mul_pd(sums.blue, t)};
    }
}

// The three copies' bilinear samples of 8-bit interior footprints. The taps
// are addressed from each copy's top-left one by the same four offsets.
[[gnu::target("avx2"), gnu::always_inline]] inline CopyLanes SampleCopyLanes8(const CopyFootprints& footprints) {
    const std::int64_t right = sizeof(Pixel8);
    const std::int64_t down = footprints.rowbytes;
    const __m128i words[4] = {TapWords(footprints.topLeft, 0), TapWords(footprints.topLeft, right),
                              TapWords(footprints.topLeft, down), TapWords(footprints.topLeft, down + right)};

    const LaneWeights w = LaneWeightsOf(footprints);
    // Coverage (A w) / 255.0 per tap; where every tap is opaque that is w
    // itself but for rounding ties (see RoundingTies).
    __m256d t[4] = {w.w00, w.w10, w.w01, w.w11};
    const __m128i allTaps = _mm_and_si128(_mm_and_si128(words[0], words[1]), _mm_and_si128(words[2], words[3]));
    if (!AllOpaque8(allTaps) || AnyMayRoundAwayThroughFullScale<Pixel8>(w)) {
        for (int tap = 0; tap < 4; ++tap) {
            const __m256d a = _mm256_cvtepi32_pd(_mm_and_si128(words[tap], _mm_set1_epi32(0xFF)));
            t[tap] = _mm256_div_pd(_mm256_mul_pd(a, t[tap]), _mm256_set1_pd(255.0));
        }
    }

    // sum = ((c00 t00 + c10 t10) + c01 t01) + c11 t11, and 1 * t = t for alpha.
    CopyLanes sums;
    sums.alpha = _mm256_add_pd(_mm256_add_pd(_mm256_add_pd(t[0], t[1]), t[2]), t[3]);
    // Tap by tap, each sum in its order: this measured faster than one
    // component after the other.
    __m256d* const colour[3] = {&sums.red, &sums.green, &sums.blue};
    for (int tap = 0; tap < 4; ++tap) {
        for (int c = 1; c <= 3; ++c) {
            const __m256d product = _mm256_mul_pd(ScaledComponent(words[tap], c), t[tap]);
            *colour[c - 1] = tap == 0 ? product : _mm256_add_pd(*colour[c - 1], product);
        }
    }
    return sums;
}

// The copies' 8-bit samples of interior footprints.
template <Components kComponents>
[[gnu::target("avx2"), gnu::always_inline]] inline CopyLanes CopyLanesOf8(const CopyFootprints& footprints) {
    return AllOnPixelCentres(footprints) ? CentreCopyLanes8<kComponents>(footprints) : SampleCopyLanes8(footprints);
}

// One tap of each copy of a wide pixel (16-bit or float): its alpha as read,
// and its colour normalised (by the full scale at 16 bits), lane k for copy
// k, lane 3 0.
struct TapLanes {
    __m256d alpha, red, green, blue;
};

template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline TapLanes ReadTapLanes(const unsigned char* const* p,
                                                                          std::int64_t at) {
    if constexpr (kHasWordComponents<Pixel>) {
        const auto load = [&](int copy) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p[copy] + at)); };
        const __m128i zero = _mm_setzero_si128();
        const __m128i firstTwo = _mm_unpacklo_epi16(load(0), load(1));  // A0 A1 R0 R1 G0 G1 B0 B1
        const __m128i third = _mm_unpacklo_epi16(load(2), zero);        // A2 0 R2 0 G2 0 B2 0
        const __m128i alphaRed = _mm_unpacklo_epi32(firstTwo, third);   // A0 A1 A2 0 R0 R1 R2 0
        const __m128i greenBlue = _mm_unpackhi_epi32(firstTwo, third);  // G0 G1 G2 0 B0 B1 B2 0
        return {_mm256_cvtepi32_pd(_mm_unpacklo_epi16(alphaRed, zero)),
                NormalisedWords<Pixel>(_mm256_cvtepi32_pd(_mm_unpackhi_epi16(alphaRed, zero))),
                NormalisedWords<Pixel>(_mm256_cvtepi32_pd(_mm_unpacklo_epi16(greenBlue, zero))),
                NormalisedWords<Pixel>(_mm256_cvtepi32_pd(_mm_unpackhi_epi16(greenBlue, zero)))};
    } else {
        const auto load = [&](int copy) { return _mm_loadu_ps(reinterpret_cast<const float*>(p[copy] + at)); };
        const __m128 zero = _mm_setzero_ps();
        const __m128 first = load(0), second = load(1), third = load(2);
        const __m128 alphaRedTwo = _mm_unpacklo_ps(first, second);   // A0 A1 R0 R1
        const __m128 alphaRedThird = _mm_unpacklo_ps(third, zero);   // A2 0 R2 0
        const __m128 greenBlueTwo = _mm_unpackhi_ps(first, second);  // G0 G1 B0 B1
        const __m128 greenBlueThird = _mm_unpackhi_ps(third, zero);  // G2 0 B2 0
        return {_mm256_cvtps_pd(_mm_movelh_ps(alphaRedTwo, alphaRedThird)),
                _mm256_cvtps_pd(_mm_movehl_ps(alphaRedThird, alphaRedTwo)),
                _mm256_cvtps_pd(_mm_movelh_ps(greenBlueTwo, greenBlueThird)),
                _mm256_cvtps_pd(_mm_movehl_ps(greenBlueThird, greenBlueTwo))};
    }
}

// The three copies' bilinear samples of wide interior footprints,
// as kernel::SampleFootprint gives them copy by copy.
template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline CopyLanes SampleCopyLanesWide(const CopyFootprints& footprints) {
    const std::int64_t right = sizeof(Pixel);
    const std::int64_t down = footprints.rowbytes;
    const std::int64_t offset[4] = {0, right, down, down + right};
    TapLanes taps[4];
    for (int tap = 0; tap < 4; ++tap) taps[tap] = ReadTapLanes<Pixel>(footprints.topLeft, offset[tap]);

    const LaneWeights w = LaneWeightsOf(footprints);
    const __m256d weights[4] = {w.w00, w.w10, w.w01, w.w11};
    __m256d t[4];
    if constexpr (kHasWordComponents<Pixel>) {
        if constexpr (kFullScaleIsPowerOfTwo<Pixel>) {
            // (A w) 2^-15 scales by powers of two, so an opaque tap's coverage
            // is its weight either way; working it out measured faster than
            // testing for opaque footprints (the per-copy sampler's shortcut).
            for (int tap = 0; tap < 4; ++tap) t[tap] = PerFullScale<Pixel>(_mm256_mul_pd(taps[tap].alpha, weights[tap]));
        } else {
            // (A w) / 65535 is a division per tap: where every copy's taps
            // are opaque the weights stand for it, but for rounding ties
            // (see RoundingTies). Lane 3 is no copy's.
            const __m256d full = _mm256_set1_pd(PixelTraits<Pixel>::kFullScale);
            __m256d opaque = _mm256_cmp_pd(taps[0].alpha, full, _CMP_EQ_OQ);
            for (int tap = 1; tap < 4; ++tap) {
                opaque = _mm256_and_pd(opaque, _mm256_cmp_pd(taps[tap].alpha, full, _CMP_EQ_OQ));
            }
            for (int tap = 0; tap < 4; ++tap) t[tap] = weights[tap];
            if ((_mm256_movemask_pd(opaque) & 0x7) != 0x7 || AnyMayRoundAwayThroughFullScale<Pixel>(w)) {
                for (int tap = 0; tap < 4; ++tap) t[tap] = PerFullScale<Pixel>(_mm256_mul_pd(taps[tap].alpha, t[tap]));
            }
        }
    } else {
        for (int tap = 0; tap < 4; ++tap) t[tap] = _mm256_mul_pd(taps[tap].alpha, weights[tap]);
    }

    // A float tap of weight 0 is skipped: its pixel may be infinite or NaN,
    // which times 0 is NaN. Its products are taken as +0 instead, which
    // leaves the sums as they are (they start at 0 + a product, never -0).
    __m256d skipped[4] = {};
    bool anySkipped = false;
    if constexpr (std::is_same_v<Pixel, PixelFloat>) {
        __m256d any = _mm256_setzero_pd();
        for (int tap = 0; tap < 4; ++tap) {
            skipped[tap] = _mm256_cmp_pd(weights[tap], _mm256_setzero_pd(), _CMP_LE_OQ);
            any = _mm256_or_pd(any, skipped[tap]);
        }
        anySkipped = _mm256_movemask_pd(any) != 0;
    }
    // Alpha sums the coverages themselves (1 t).
    CopyLanes sums;
    __m256d* const sum[4] = {&sums.alpha, &sums.red, &sums.green, &sums.blue};
    for (int tap = 0; tap < 4; ++tap) {
        const __m256d values[4] = {t[tap], _mm256_mul_pd(taps[tap].red, t[tap]), _mm256_mul_pd(taps[tap].green, t[tap]),
                                   _mm256_mul_pd(taps[tap].blue, t[tap])};
        for (int c = 0; c < 4; ++c) {
            const __m256d value = anySkipped ? _mm256_andnot_pd(skipped[tap], values[c]) : values[c];
            *sum[c] = tap == 0 ? FirstSum<Pixel>(value) : _mm256_add_pd(*sum[c], value);
        }
    }
    return sums;
}

// The copies' samples on pixel centres at 16 bits and in float, as
// WholeTapSample gives them: t = A / the full scale at 16 bits (1 where the
// pixel is opaque, whose products are then its colour itself), t = A in
// float, where the sums start at 0 + the products.
template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline CopyLanes CentreCopyLanesWide(const CopyFootprints& footprints) {
    const TapLanes tap = ReadTapLanes<Pixel>(footprints.topLeft, 0);
    __m256d t = tap.alpha;
    if constexpr (kHasWordComponents<Pixel>) t = PerFullScale<Pixel>(tap.alpha);
    return {FirstSum<Pixel>(t), FirstSum<Pixel>(_mm256_mul_pd(tap.red, t)),
            FirstSum<Pixel>(_mm256_mul_pd(tap.green, t)), FirstSum<Pixel>(_mm256_mul_pd(tap.blue, t))};
}

// The copies' samples of interior footprints at any depth.
template <class Pixel, Components kComponents>
[[gnu::target("avx2"), gnu::always_inline]] inline CopyLanes CopyLanesOf(const CopyFootprints& footprints) {
    if constexpr (std::is_same_v<Pixel, Pixel8>) {
        return CopyLanesOf8<kComponents>(footprints);
    } else {
        return AllOnPixelCentres(footprints) ? CentreCopyLanesWide<Pixel>(footprints)
                                             : SampleCopyLanesWide<Pixel>(footprints);
    }
}

}  // namespace velbrin::kernel::avx2
