// The three channel copies side by side with AVX2: lane k of each vector
// holds copy k (lane 3 repeats copy 0's position and is never used), so one
// vector operation does a step of the sample for all three copies at once:
// the maps, the floors, the four weights, the coverages and the sums.
//
// Exactness: each lane does the IEEE double operations of the per-copy
// sampler (SampleKernel.h), on the same operands and in the same order; only
// the lanes they run in differ. For 8-bit pixels, which are finite and not
// negative, a tap of weight 0 adds +-0 to sums that are never -0, so the four
// taps are read whatever their weights (see kTapsAreNonNegative), and on a
// pixel centre the four-tap sum is the one tap's product itself.
//
// Only for processors that have AVX2 (see CompositePixel); callers carry the
// same target.
#pragma once

#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "core/Pixels.h"
#include "core/RenderContext.h"
#include "core/SampleKernel.h"
#include "core/SampleKernelAvx2.h"

namespace velbrin::kernel::avx2 {

// The three copies' samples: (copy 0, copy 1, copy 2, unused) of each sum.
struct CopyLanes {
    __m256d alpha, red, green, blue;
};

// The copies' positions less half a pixel at the output pixel centre (gx, gy).
struct LaneCorners {
    __m256d u, v;
};

[[gnu::target("avx2"), gnu::always_inline]] inline LaneCorners LaneCornersOf(const RenderContext& context, double gx,
                                                                              double gy) {
    const __m256d x = _mm256_set1_pd(gx);
    const __m256d y = _mm256_set1_pd(gy);
    const double(&maps)[6][4] = context.copyMaps;
    const __m256d sx = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(maps[0]), x), _mm256_mul_pd(_mm256_loadu_pd(maps[1]), y)),
        _mm256_loadu_pd(maps[2]));
    const __m256d sy = _mm256_add_pd(
        _mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(maps[3]), x), _mm256_mul_pd(_mm256_loadu_pd(maps[4]), y)),
        _mm256_loadu_pd(maps[5]));
    const __m256d half = _mm256_set1_pd(0.5);
    return {_mm256_sub_pd(sx, half), _mm256_sub_pd(sy, half)};
}

// Whether every copy's footprint is interior (see kernel::IsInterior).
[[gnu::target("avx2"), gnu::always_inline]] inline bool AllInterior(const RenderContext& context,
                                                                     const LaneCorners& corners) {
    const __m256d columns = _mm256_and_pd(_mm256_cmp_pd(corners.u, _mm256_set1_pd(context.interiorFirst[0]), _CMP_GE_OQ),
                                          _mm256_cmp_pd(corners.u, _mm256_set1_pd(context.interiorLast[0]), _CMP_LT_OQ));
    const __m256d rows = _mm256_and_pd(_mm256_cmp_pd(corners.v, _mm256_set1_pd(context.interiorFirst[1]), _CMP_GE_OQ),
                                       _mm256_cmp_pd(corners.v, _mm256_set1_pd(context.interiorLast[1]), _CMP_LT_OQ));
    return _mm256_movemask_pd(_mm256_and_pd(columns, rows)) == 0xF && context.source != nullptr;
}

// The copies' interior footprints: each copy's top-left tap, and the
// fractions of their corners side by side. The other taps are one pixel and
// one row of the buffer away.
struct CopyFootprints {
    const unsigned char* topLeft[3];
    std::int64_t rowbytes;
    __m256d fx, fy;
};

// The copies' footprints whose top-left taps lie at layer columns and rows
// (x0, y0) such that x0 and x0 + 1, y0 and y0 + 1 are in the layer and the
// buffer, with the fractions of their corners. Buffer rows and columns are
// then at least 0 and below the buffer's extent, which is an int32, so their
// differences from the origin fit 32 bits, and the taps' byte offsets from
// the buffer's start fit 64 bits.
template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline CopyFootprints FootprintsAt(const Interior& interior,
                                                                               __m128i columns, __m128i rows,
                                                                               __m256d fx, __m256d fy) {
    CopyFootprints footprints;
    footprints.fx = fx;
    footprints.fy = fy;
    const __m128i bufferRows = _mm_sub_epi32(rows, _mm_set1_epi32(static_cast<std::int32_t>(interior.originY)));
    const __m128i bufferColumns = _mm_sub_epi32(columns, _mm_set1_epi32(static_cast<std::int32_t>(interior.originX)));
    const __m256i rowOffsets = _mm256_mul_epi32(_mm256_cvtepi32_epi64(bufferRows), _mm256_set1_epi64x(interior.rowbytes));
    const __m256i columnOffsets = _mm256_mul_epi32(_mm256_cvtepi32_epi64(bufferColumns),
                                                   _mm256_set1_epi64x(static_cast<std::int64_t>(sizeof(Pixel))));
    const __m256i offsets = _mm256_add_epi64(rowOffsets, columnOffsets);
    const __m128i low = _mm256_castsi256_si128(offsets);
    footprints.topLeft[0] = interior.data + _mm_cvtsi128_si64(low);
    footprints.topLeft[1] = interior.data + _mm_extract_epi64(low, 1);
    footprints.topLeft[2] = interior.data + _mm_cvtsi128_si64(_mm256_extracti128_si256(offsets, 1));
    footprints.rowbytes = interior.rowbytes;
    return footprints;
}

// The footprints of interior corners: u and v are not negative there, so
// truncation is floor.
template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline CopyFootprints InteriorFootprints(const Interior& interior,
                                                                                     const LaneCorners& corners) {
    const __m128i columns = _mm256_cvttpd_epi32(corners.u);
    const __m128i rows = _mm256_cvttpd_epi32(corners.v);
    return FootprintsAt<Pixel>(interior, columns, rows, _mm256_sub_pd(corners.u, _mm256_cvtepi32_pd(columns)),
                               _mm256_sub_pd(corners.v, _mm256_cvtepi32_pd(rows)));
}

// Floors of corner coordinates, as doubles and as int32 (-2^31 for those
// outside the int32 range). In that range they are those kernel::FloorInRange
// gives: the two differ only at -0, which no corner is (a position less 0.5
// is -0 for no position).
struct LaneFloors {
    __m256d floors;
    __m128i whole;
};

[[gnu::target("avx2"), gnu::always_inline]] inline LaneFloors LaneFloorsOf(__m256d u) {
    const __m256d floors = _mm256_floor_pd(u);
    return {floors, _mm256_cvttpd_epi32(floors)};
}

// Layer columns (or rows) within a period beside the layer moved into it by
// one period, as Repeat folds them; those further away stay outside it.
// period is below 2^30, so neither step overflows.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i RepeatedOnce(__m128i c, std::int32_t period) {
    const __m128i n = _mm_set1_epi32(period);
    const __m128i before = _mm_cmpgt_epi32(_mm_setzero_si128(), c);
    const __m128i after = _mm_cmpgt_epi32(c, _mm_set1_epi32(period - 1));
    return _mm_add_epi32(c, _mm_sub_epi32(_mm_and_si128(before, n), _mm_and_si128(after, n)));
}

// Whether first <= c < last in every lane.
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i Within(__m128i c, std::int32_t first, std::int32_t last) {
    return _mm_and_si128(_mm_cmpgt_epi32(c, _mm_set1_epi32(first - 1)), _mm_cmpgt_epi32(_mm_set1_epi32(last), c));
}

// The copies' footprints under Repeat where each lies in one tile of the
// layer, folded as kernel::FoldedFootprint folds them one by one: the top-left
// tap's column and row moved into the layer by whole periods, in integers
// (moving the position itself in doubles would round), and the fractions
// of the corners as they are. False where a footprint straddles a tile's
// edge, lies more than a period beside the layer, is not in the buffer or has
// a corner outside the int32 range, and where the layer is 2^30 pixels wide
// or high or more.
template <class Pixel>
[[gnu::target("avx2"), gnu::always_inline]] inline bool RepeatedFootprints(const RenderContext& context,
                                                                            const Interior& interior,
                                                                            const LaneCorners& corners,
                                                                            CopyFootprints& footprints) {
    constexpr std::int32_t kLargestPeriod = (1 << 30) - 1;
    // Interior bounds are whole numbers in [0, layer - 1] where there is an interior.
    if (interior.data == nullptr || !(context.interiorFirst[0] < context.interiorLast[0]) ||
        !(context.interiorFirst[1] < context.interiorLast[1]) || context.layerWidth > kLargestPeriod ||
        context.layerHeight > kLargestPeriod) {
        return false;
    }
    // A corner outside the int32 range, NaN included, converts to -2^31,
    // which the fold leaves outside the layer.
    const LaneFloors x = LaneFloorsOf(corners.u);
    const LaneFloors y = LaneFloorsOf(corners.v);
    const __m128i columns = RepeatedOnce(x.whole, context.layerWidth);
    const __m128i rows = RepeatedOnce(y.whole, context.layerHeight);
    const auto bound = [](double value) { return static_cast<std::int32_t>(value); };
    const __m128i inside = _mm_and_si128(Within(columns, bound(context.interiorFirst[0]), bound(context.interiorLast[0])),
                                         Within(rows, bound(context.interiorFirst[1]), bound(context.interiorLast[1])));
    if (_mm_movemask_ps(_mm_castsi128_ps(inside)) != 0xF) return false;
    footprints = FootprintsAt<Pixel>(interior, columns, rows, _mm256_sub_pd(corners.u, x.floors),
                                     _mm256_sub_pd(corners.v, y.floors));
    return true;
}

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

// Whether a lane of any of the four weights may not survive (255 w) / 255.0.
[[gnu::target("avx2"), gnu::always_inline]] inline bool AnyMayRoundAwayThrough255(const LaneWeights& w) {
    const __m256i any = _mm256_or_si256(_mm256_or_si256(RoundingTies(w.w00), RoundingTies(w.w10)),
                                        _mm256_or_si256(RoundingTies(w.w01), RoundingTies(w.w11)));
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
    // itself but for rounding ties (see MayRoundAwayThrough255).
    __m256d t[4] = {w.w00, w.w10, w.w01, w.w11};
    const __m128i allTaps = _mm_and_si128(_mm_and_si128(words[0], words[1]), _mm_and_si128(words[2], words[3]));
    if (!AllOpaque8(allTaps) || AnyMayRoundAwayThrough255(w)) {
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

}  // namespace velbrin::kernel::avx2
