// Where the three channel copies sample at an output pixel, side by side
// with AVX2: lane k of each vector holds copy k (lane 3 repeats copy 0's
// position and is never used). The copies' corners, whether their footprints
// are interior, and each one's top-left tap and fractions, where it is
// interior or Repeat folds it into one tile of the layer.
//
// Exactness: the maps are worked out in each lane as for one copy at a time,
// in the same order, and the floors and fractions are the per-copy path's
// (see LaneFloors and RepeatedFootprints).
//
// Only for processors that have AVX2 (see CompositePixel); callers carry the
// same target.
#pragma once

#include <immintrin.h>

#include <cstdint>

#include "core/RenderContext.h"
#include "core/SampleKernel.h"

namespace velbrin::kernel::avx2 {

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

}  // namespace velbrin::kernel::avx2
