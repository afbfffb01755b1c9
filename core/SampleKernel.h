// The bilinear sampler's inner loop, shared by SampleChannel and the
// compositor, which inlines it for its three copies.
//
// Exactness: every sum is built from the same IEEE double operations, on the
// same operands and in the same order, as the plain per-tap evaluation
// (see Sampler.h); only where the operations run differs. The four sums of a
// sample sit in two SSE2 registers in the pixel's own component order,
// (alpha, red) and (green, blue), and one tap adds (1, R) * t and (G, B) * t
// to them: 1 * t is t exactly, so the alpha lane gets the very sum alpha += t.
// SSE2 is part of x86-64, so this needs no run-time check.
#pragma once

#include <emmintrin.h>
#include <xmmintrin.h>
#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "core/Pixels.h"
#include "core/RenderContext.h"
#include "core/Sampler.h"

namespace velbrin::kernel {

// _mm_cvttpd_epi32 for two doubles that each lie within int32's range, which
// truncates them exactly wherever it runs. Emscripten translates that
// intrinsic into a scalar loop with a libm call per lane; WebAssembly's own
// truncation gives the same integers for such values in one instruction.
inline __m128i TruncateInInt32Range(__m128d values) {
#ifdef __wasm_simd128__
    return wasm_i32x4_trunc_sat_f64x2_zero(values);
#else
    return _mm_cvttpd_epi32(values);
#endif
}

// Premultiplied sums of one sample: ar = (alpha, red), gb = (green, blue).
struct SampleSums {
    __m128d ar;
    __m128d gb;
};

inline double Alpha(const SampleSums& s) { return _mm_cvtsd_f64(s.ar); }
inline double Red(const SampleSums& s) { return _mm_cvtsd_f64(_mm_unpackhi_pd(s.ar, s.ar)); }
inline double Green(const SampleSums& s) { return _mm_cvtsd_f64(s.gb); }
inline double Blue(const SampleSums& s) { return _mm_cvtsd_f64(_mm_unpackhi_pd(s.gb, s.gb)); }

// v / 255.0 for every 8-bit value, divided once at compile time: IEEE division
// is correctly rounded, so each entry is the very value the division gives at
// run time.
inline constexpr std::array<double, 256> kEightBitScale = [] {
    std::array<double, 256> table{};
    for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = static_cast<double>(v) / 255.0;
    return table;
}();

inline constexpr double kInfinity = std::numeric_limits<double>::infinity();

// floor() without SSE4.1's round instruction, which x86-64 does not promise
// and which the compiler would otherwise replace by a library call. Below 2^52
// the truncation through int64 is exact; larger magnitudes, infinities and NaN
// are already whole (or stay NaN), and zero keeps its sign as floor keeps it.
inline double Floor(double u) {
    if (!(std::fabs(u) < 0x1p52) || u == 0.0) return u;
    const double truncated = static_cast<double>(static_cast<std::int64_t>(u));
    return truncated > u ? truncated - 1.0 : truncated;
}

// floor() of a position as a 32-bit column or row: everything the int32 range
// cannot hold, NaN included, becomes -2^31.
inline std::int32_t FloorToInt32(double floored) {
    if (floored >= -0x1p31 && floored < 0x1p31) return static_cast<std::int32_t>(floored);
    return std::numeric_limits<std::int32_t>::min();
}

// The next column or row, wrapping from 2^31 - 1 to -2^31 instead of overflowing.
inline std::int32_t NextInt32(std::int32_t value) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + 1u);
}

// WrapCoordinate, inline for the sampler's loop.
[[gnu::always_inline]] inline std::int32_t Wrap(std::int32_t coordinate, std::int32_t period, std::int32_t mode) {
    if (coordinate >= 0 && coordinate < period) return coordinate;
    if (period <= 0) return -1;

    // 64-bit so that twice the period and the remainders cannot overflow.
    const std::int64_t c = coordinate;
    const std::int64_t n = period;
    // Within one period of the layer, the folds need no division: for
    // -n <= c < 0 the remainders below give c + n (Repeat) and -c - 1 (Mirror),
    // for n <= c < 2n they give c - n and 2n - c - 1.
    const bool nearby = c >= -n && c < 2 * n;
    switch (mode) {
        case kTilingRepeat: {
            if (nearby) return static_cast<std::int32_t>(c < 0 ? c + n : c - n);
            std::int64_t r = c % n;
            if (r < 0) r += n;
            return static_cast<std::int32_t>(r);
        }
        case kTilingMirror: {
            const std::int64_t n2 = 2 * n;
            if (nearby) return static_cast<std::int32_t>(c < 0 ? -c - 1 : n2 - c - 1);
            std::int64_t r = c % n2;
            if (r < 0) r += n2;
            if (r >= n) r = n2 - r - 1;  // the edge pixel repeats at each fold
            return static_cast<std::int32_t>(r);
        }
        case kTilingSlide:
            return coordinate < 0 ? 0 : period - 1;
        default:  // Off, and any value we do not know
            return -1;
    }
}

// One tap's pixel as the accumulation needs it: the raw alpha, and the
// normalised colour as (1, R) and (G, B).
struct TapPixel {
    double alpha;
    __m128d oneRed;
    __m128d greenBlue;
};

template <class Pixel>
struct TapReader;

template <>
struct TapReader<Pixel8> {
    static TapPixel Read(const unsigned char* p) {
        return {static_cast<double>(p[0]), _mm_set_pd(kEightBitScale[p[1]], 1.0),
                _mm_set_pd(kEightBitScale[p[3]], kEightBitScale[p[2]])};
    }
    static double Coverage(double alpha, double w) { return (alpha * w) / 255.0; }
    static double WholeCoverage(const unsigned char* p, double) { return kEightBitScale[p[0]]; }
    static bool IsOpaque(const unsigned char* p) { return p[0] == 255; }
    static __m128d CoveragePair(__m128d alphas, __m128d w) { return _mm_div_pd(_mm_mul_pd(alphas, w), _mm_set1_pd(255.0)); }
};

// Whether a depth's full scale is a power of two (32768), or one below (255, 65535).
template <class Pixel>
inline constexpr bool kFullScaleIsPowerOfTwo =
    std::has_single_bit(static_cast<unsigned>(PixelTraits<Pixel>::kFullScale));

// x divided by a 16-bit depth's full scale. For 32768 that is the
// multiplication by 2^-15, exactly and sooner; 65535 takes the division.
template <class Pixel>
[[gnu::always_inline]] inline double PerFullScale(double x) {
    constexpr double kScale = PixelTraits<Pixel>::kFullScale;
    if constexpr (kFullScaleIsPowerOfTwo<Pixel>) {
        return x * (1.0 / kScale);
    } else {
        return x / kScale;
    }
}

template <class Pixel>
[[gnu::always_inline]] inline __m128d PerFullScale(__m128d x) {
    constexpr double kScale = PixelTraits<Pixel>::kFullScale;
    if constexpr (kFullScaleIsPowerOfTwo<Pixel>) {
        return _mm_mul_pd(x, _mm_set1_pd(1.0 / kScale));
    } else {
        return _mm_div_pd(x, _mm_set1_pd(kScale));
    }
}

// v / 65535.0 for a 16-bit v, without a division: 1/65535 in binary is
// 2^-16 + 2^-32 + ..., so v / 65535 is v's 16 bits repeated without end.
// v (2^32 + 2^16 + 1) is exact (below 2^49), and times (1 + 2^-48) 2^-48 it
// is six of those repetitions, short of v / 65535 by less than 2^-96.
// v / 65535 is at least 2^-16, so its rounding boundaries are whole multiples
// of 2^-69, and one in that gap would need the repetition's bits from 2^-70
// to 2^-96 all zero; any sixteen in a row hold v, so no v but 0 (which is
// exact) has them, and the one rounding of the second product gives the
// correctly rounded quotient. (A multiplication by 1/65535 alone misses for
// 88 values.) Checked for all 65536 values in the kernel tests.
inline constexpr double kWordRepeated = 0x1.00010001p32;
inline constexpr double kRepeatedWordTo65535ths = 0x1.000000000001p-48;

// Raw 16-bit components normalised by the depth's full scale.
template <class Pixel>
[[gnu::always_inline]] inline __m128d NormalisedWords(__m128d v) {
    if constexpr (kFullScaleIsPowerOfTwo<Pixel>) {
        return PerFullScale<Pixel>(v);
    } else {
        static_assert(PixelTraits<Pixel>::kFullScale == 65535.0);
        return _mm_mul_pd(_mm_mul_pd(v, _mm_set1_pd(kWordRepeated)), _mm_set1_pd(kRepeatedWordTo65535ths));
    }
}

template <class Pixel>
[[gnu::always_inline]] inline double NormalisedWord(double v) {
    if constexpr (kFullScaleIsPowerOfTwo<Pixel>) {
        return PerFullScale<Pixel>(v);
    } else {
        return (v * kWordRepeated) * kRepeatedWordTo65535ths;
    }
}

// 16-bit pixels of either full scale: coverage (A w) / full scale; at a
// pixel centre (A 1) / full scale = A / full scale, the alpha normalised as
// any component is, without the division at 65535.
template <class Pixel>
    requires kHasWordComponents<Pixel>
struct TapReader<Pixel> {
    static TapPixel Read(const unsigned char* p) {
        const __m128i words = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        const __m128i dwords = _mm_unpacklo_epi16(words, _mm_setzero_si128());
        const __m128d alphaRed = _mm_cvtepi32_pd(dwords);
        const __m128d greenBlue = _mm_cvtepi32_pd(_mm_shuffle_epi32(dwords, _MM_SHUFFLE(1, 0, 3, 2)));
        return {_mm_cvtsd_f64(alphaRed), _mm_move_sd(NormalisedWords<Pixel>(alphaRed), _mm_set_sd(1.0)),
                NormalisedWords<Pixel>(greenBlue)};
    }
    static double Coverage(double alpha, double w) { return PerFullScale<Pixel>(alpha * w); }
    static double WholeCoverage(const unsigned char*, double alpha) { return NormalisedWord<Pixel>(alpha); }
    static bool IsOpaque(const unsigned char* p) {
        std::uint16_t alpha;
        std::memcpy(&alpha, p, sizeof alpha);
        return alpha == static_cast<std::uint16_t>(PixelTraits<Pixel>::kFullScale);
    }
    static __m128d CoveragePair(__m128d alphas, __m128d w) { return PerFullScale<Pixel>(_mm_mul_pd(alphas, w)); }
};

template <>
struct TapReader<PixelFloat> {
    static TapPixel Read(const unsigned char* p) {
        const __m128 components = _mm_loadu_ps(reinterpret_cast<const float*>(p));
        const __m128d alphaRed = _mm_cvtps_pd(components);
        return {_mm_cvtsd_f64(alphaRed), _mm_move_sd(alphaRed, _mm_set_sd(1.0)),
                _mm_cvtps_pd(_mm_movehl_ps(components, components))};
    }
    static double Coverage(double alpha, double w) { return alpha * w; }
    static double WholeCoverage(const unsigned char*, double alpha) { return alpha; }
    static __m128d CoveragePair(__m128d alphas, __m128d w) { return _mm_mul_pd(alphas, w); }
};

// red += R * t, green += G * t, blue += B * t, alpha += t for one tap of weight w.
template <class Pixel>
inline void AddTap(SampleSums& sums, const unsigned char* pixel, double w) {
    const TapPixel tap = TapReader<Pixel>::Read(pixel);
    const __m128d t = _mm_set1_pd(TapReader<Pixel>::Coverage(tap.alpha, w));
    sums.ar = _mm_add_pd(sums.ar, _mm_mul_pd(tap.oneRed, t));
    sums.gb = _mm_add_pd(sums.gb, _mm_mul_pd(tap.greenBlue, t));
}

// The sample of a single tap of weight 1, at a pixel centre: t = (A * 1) / 255
// = A / 255 exactly (A / the full scale at 16 bits, A itself for float). The sums
// start at +0, and +0 + x is x itself unless x is -0; only a float pixel can
// give a -0 product, so integer pixels skip the addition. An opaque integer
// pixel has t = 1 exactly, and the products are its colour itself: they are
// left out (not for float, where t is the alpha: there the test measured
// slower than the products it saves).
template <class Pixel>
[[gnu::always_inline]] inline SampleSums WholeTapSample(const unsigned char* pixel) {
    const TapPixel tap = TapReader<Pixel>::Read(pixel);
    if constexpr (!std::is_same_v<Pixel, PixelFloat>) {
        if (TapReader<Pixel>::IsOpaque(pixel)) return {tap.oneRed, tap.greenBlue};
    }
    const __m128d t = _mm_set1_pd(TapReader<Pixel>::WholeCoverage(pixel, tap.alpha));
    SampleSums sums{_mm_mul_pd(tap.oneRed, t), _mm_mul_pd(tap.greenBlue, t)};
    if constexpr (std::is_same_v<Pixel, PixelFloat>) {
        sums.ar = _mm_add_pd(_mm_setzero_pd(), sums.ar);
        sums.gb = _mm_add_pd(_mm_setzero_pd(), sums.gb);
    }
    return sums;
}

// Two horizontally adjacent taps, first then second, with their weights in
// the two lanes of `weights`; both coverages come from one vector operation.
template <class Pixel>
inline void AddTapPair(SampleSums& sums, const unsigned char* first, const unsigned char* second, __m128d weights) {
    const TapPixel a = TapReader<Pixel>::Read(first);
    const TapPixel b = TapReader<Pixel>::Read(second);
    const __m128d coverage = TapReader<Pixel>::CoveragePair(_mm_set_pd(b.alpha, a.alpha), weights);
    const __m128d ta = _mm_unpacklo_pd(coverage, coverage);
    const __m128d tb = _mm_unpackhi_pd(coverage, coverage);
    sums.ar = _mm_add_pd(sums.ar, _mm_mul_pd(a.oneRed, ta));
    sums.gb = _mm_add_pd(sums.gb, _mm_mul_pd(a.greenBlue, ta));
    sums.ar = _mm_add_pd(sums.ar, _mm_mul_pd(b.oneRed, tb));
    sums.gb = _mm_add_pd(sums.gb, _mm_mul_pd(b.greenBlue, tb));
}

// Where a 2x2 footprint needs no folding and no bounds test: both of its
// columns inside the layer and the usable buffer, and both of its rows.
// Gathered from the context once per output pixel and shared by the three copies.
struct Interior {
    // x0 = floor(u) lies in [first, last) exactly when u does, first and last
    // being whole numbers; first >= 0, so there floor(u) is the truncation of u.
    __m128d first;  // (first column, first row)
    __m128d last;   // (last column, last row): x0 + 1 and y0 + 1 stay inside
    const unsigned char* data;
    std::int64_t rowbytes;
    std::int64_t originX, originY;
};

inline Interior InteriorOf(const RenderContext& context) {
    Interior interior{};
    interior.first = _mm_loadu_pd(context.interiorFirst);
    interior.last = _mm_loadu_pd(context.interiorLast);
    if (context.source != nullptr) {
        interior.data = static_cast<const unsigned char*>(context.source->data);
        interior.rowbytes = context.source->rowbytes;
    }
    interior.originX = context.sourceOriginX;
    interior.originY = context.sourceOriginY;
    return interior;
}

// The source pixel a tap at layer (column, row) reads after folding, or null
// where the tap falls outside the layer (Off) or the usable buffer.
template <class Pixel>
inline const unsigned char* FoldedTap(const RenderContext& context, const Interior& interior, std::int32_t column,
                                      std::int32_t row) {
    const std::int32_t wx = Wrap(column, context.layerWidth, context.tilingMode);
    const std::int32_t wy = Wrap(row, context.layerHeight, context.tilingMode);
    if (wx < 0 || wy < 0) return nullptr;
    const std::int64_t bx = std::int64_t{wx} - interior.originX;
    const std::int64_t by = std::int64_t{wy} - interior.originY;
    if (bx < 0 || by < 0 || bx >= context.sourceWidth || by >= context.sourceHeight) return nullptr;
    return interior.data + by * interior.rowbytes + bx * std::int64_t{sizeof(Pixel)};
}

// A transparent pixel that skipped taps of an interior footprint read instead
// of the source. It adds exactly nothing: its coverage is 0 * w = +-0 and
// its colour 0, and a sum that starts at +0 is never -0, so adding +-0 leaves
// every bit of it unchanged.
alignas(16) inline constexpr unsigned char kTransparentPixel[16] = {};

// Weights of the four taps from (fx, fy), in tap order in two registers:
// (w00, w10) and (w01, w11), with w00 = (1 - fy)(1 - fx), w10 = (1 - fy) fx,
// w01 = (1 - fx) fy and w11 = fy fx: products of the same two factors.
struct TapWeights {
    __m128d top;
    __m128d bottom;
};

inline TapWeights WeightsOf(__m128d fractions) {
    const __m128d complements = _mm_sub_pd(_mm_set1_pd(1.0), fractions);
    const __m128d columnFactors = _mm_unpacklo_pd(complements, fractions);  // (1 - fx, fx)
    return {_mm_mul_pd(columnFactors, _mm_unpackhi_pd(complements, complements)),
            _mm_mul_pd(columnFactors, _mm_unpackhi_pd(fractions, fractions))};
}

// Which taps are skipped for their weight: bit 0 the left, bit 1 the right tap.
inline int SkippedTaps(__m128d weights) { return _mm_movemask_pd(_mm_cmple_pd(weights, _mm_setzero_pd())); }

// Whether both coordinates of a corner lie in [-2^31, 2^31), where their
// floors fit int32; false for NaN.
inline bool IsInInt32Range(__m128d uv) {
    const __m128d inRange = _mm_and_pd(_mm_cmpge_pd(uv, _mm_set1_pd(-0x1p31)), _mm_cmplt_pd(uv, _mm_set1_pd(0x1p31)));
    return _mm_movemask_pd(inRange) == 3;
}

// floor(u) and floor(v) of a corner in that range, as doubles and as the
// int32 column and row: truncated, and stepped down where truncation rounded
// a negative coordinate up. The floor of -0 comes out as +0, which only turns
// a zero fraction into -0: no weight changes, no tap moves.
struct FlooredCorner {
    __m128d floors;
    std::int32_t column, row;
};

inline FlooredCorner FloorInRange(__m128d uv) {
    const __m128i truncated = TruncateInInt32Range(uv);
    const __m128d truncatedUp = _mm_cmplt_pd(uv, _mm_cvtepi32_pd(truncated));
    const __m128i base =
        _mm_add_epi32(truncated, _mm_shuffle_epi32(_mm_castpd_si128(truncatedUp), _MM_SHUFFLE(3, 3, 2, 0)));
    return {_mm_sub_pd(_mm_cvtepi32_pd(truncated), _mm_and_pd(truncatedUp, _mm_set1_pd(1.0))),
            _mm_cvtsi128_si32(base), _mm_cvtsi128_si32(_mm_srli_si128(base, 4))};
}

// The sample of a footprint that may leave the layer or the buffer, tap by
// tap in scalar steps, exactly as the plain sampler: for positions whose
// weights may be NaN, which the shortcut below must not meet.
template <class Pixel>
void SampleEachTap(SampleSums& sums, const RenderContext& context, const Interior& interior, double u, double v) {
    const double fu = Floor(u);
    const double fv = Floor(v);
    const double fx = u - fu;
    const double fy = v - fv;

    const double w00 = (1.0 - fy) * (1.0 - fx);
    const double w10 = (1.0 - fy) * fx;
    const double w01 = (1.0 - fx) * fy;
    const double w11 = fy * fx;

    const std::int32_t x0 = FloorToInt32(fu);
    const std::int32_t y0 = FloorToInt32(fv);
    const std::int32_t x1 = NextInt32(x0);
    const std::int32_t y1 = NextInt32(y0);
    const unsigned char* p;
    if (!(w00 <= 0.0) && (p = FoldedTap<Pixel>(context, interior, x0, y0)) != nullptr) AddTap<Pixel>(sums, p, w00);
    if (!(w10 <= 0.0) && (p = FoldedTap<Pixel>(context, interior, x1, y0)) != nullptr) AddTap<Pixel>(sums, p, w10);
    if (!(w01 <= 0.0) && (p = FoldedTap<Pixel>(context, interior, x0, y1)) != nullptr) AddTap<Pixel>(sums, p, w01);
    if (!(w11 <= 0.0) && (p = FoldedTap<Pixel>(context, interior, x1, y1)) != nullptr) AddTap<Pixel>(sums, p, w11);
}

// A layer column (or row) folded by the tiling and taken to the buffer: its
// buffer index, or -1 where it has no pixel. Both folds of a footprint's
// column serve its two taps, as folding depends on the column alone.
[[gnu::always_inline]] inline std::int64_t BufferIndex(std::int32_t coordinate, std::int32_t period,
                                                       std::int32_t mode, std::int64_t origin, std::int32_t usable) {
    const std::int32_t folded = Wrap(coordinate, period, mode);
    if (folded < 0) return -1;
    const std::int64_t index = folded - origin;
    return index < usable ? index : -1;
}

// The sample of a footprint that may leave the layer or the buffer. With
// finite weights a tap that is skipped or has no pixel may read the
// transparent pixel instead, which adds exactly nothing (see above).
template <class Pixel>
[[gnu::noinline]] SampleSums SampleFolded(const RenderContext& context, const Interior& interior, __m128d uv) {
    SampleSums sums{_mm_setzero_pd(), _mm_setzero_pd()};
    __m128d floors;
    std::int32_t x0, y0;
    if (IsInInt32Range(uv)) {
        const FlooredCorner corner = FloorInRange(uv);
        floors = corner.floors;
        x0 = corner.column;
        y0 = corner.row;
    } else {
        const double u = _mm_cvtsd_f64(uv);
        const double v = _mm_cvtsd_f64(_mm_unpackhi_pd(uv, uv));
        if (!(std::fabs(u) < kInfinity) || !(std::fabs(v) < kInfinity)) {
            SampleEachTap<Pixel>(sums, context, interior, u, v);
            return sums;
        }
        const double fu = Floor(u);
        const double fv = Floor(v);
        floors = _mm_set_pd(fv, fu);
        x0 = FloorToInt32(fu);
        y0 = FloorToInt32(fv);
    }
    const __m128d fractions = _mm_sub_pd(uv, floors);
    const std::int32_t mode = context.tilingMode;
    const std::int64_t column0 = BufferIndex(x0, context.layerWidth, mode, interior.originX, context.sourceWidth);
    constexpr std::int64_t kPixelSize = sizeof(Pixel);
    if (_mm_movemask_pd(_mm_cmpeq_pd(fractions, _mm_setzero_pd())) == 3) {
        // On a pixel centre only the first tap has weight: one fold per axis.
        const std::int64_t row = BufferIndex(y0, context.layerHeight, mode, interior.originY, context.sourceHeight);
        if (column0 >= 0 && row >= 0) {
            sums = WholeTapSample<Pixel>(interior.data + row * interior.rowbytes + column0 * kPixelSize);
        }
        return sums;
    }
    const TapWeights weights = WeightsOf(fractions);
    const std::int64_t column1 =
        BufferIndex(NextInt32(x0), context.layerWidth, mode, interior.originX, context.sourceWidth);
    const std::int64_t row0 = BufferIndex(y0, context.layerHeight, mode, interior.originY, context.sourceHeight);
    const std::int64_t row1 =
        BufferIndex(NextInt32(y0), context.layerHeight, mode, interior.originY, context.sourceHeight);

    if ((column0 < 0 && column1 < 0) || (row0 < 0 && row1 < 0)) return sums;  // no tap has a pixel

    const unsigned char* none = kTransparentPixel;
    const auto tap = [&](std::int64_t column, std::int64_t row, bool skipped) {
        return skipped || column < 0 || row < 0 ? none : interior.data + row * interior.rowbytes + column * kPixelSize;
    };
    const int skipTop = SkippedTaps(weights.top);
    const int skipBottom = SkippedTaps(weights.bottom);
    AddTapPair<Pixel>(sums, tap(column0, row0, skipTop & 1), tap(column1, row0, skipTop & 2), weights.top);
    if (skipBottom != 3) {
        AddTapPair<Pixel>(sums, tap(column0, row1, skipBottom & 1), tap(column1, row1, skipBottom & 2),
                          weights.bottom);
    }
    return sums;
}

// Asks the cache for the two source rows at `step` bytes from a footprint's
// top-left tap, where its copy will sample a few output pixels later. Only a
// hint: a prefetch never faults, so the address is formed in unsigned
// arithmetic and not bounds-checked. Always inlined: GCC takes a function that
// only prefetches for one without effect, and drops calls to it.
[[gnu::always_inline]] inline void PrefetchFootprint(const unsigned char* topLeft, std::int64_t step,
                                                     std::int64_t rowbytes) {
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(topLeft) + static_cast<std::uintptr_t>(step);
    _mm_prefetch(reinterpret_cast<const char*>(address), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(address + static_cast<std::uintptr_t>(rowbytes)), _MM_HINT_T0);
}

// Whether the whole 2x2 footprint at (u, v) = position - 0.5 lies in the
// layer and the usable buffer, so that it needs no folding and no bounds test.
inline bool IsInterior(const Interior& interior, __m128d uv) {
    const __m128d inside = _mm_and_pd(_mm_cmpge_pd(uv, interior.first), _mm_cmplt_pd(uv, interior.last));
    return _mm_movemask_pd(inside) == 3 && interior.data != nullptr;
}

// A footprint whose four taps all have pixels: the top-left tap's pixel, the
// byte steps from a left tap to the right one and from a top tap to the one
// below, and the fractions (fx, fy) of its corner. Inside the layer the steps
// are one pixel and one row; where the tiling folds the footprint they are
// whatever the folds give: backwards under Mirror, zero where Mirror and
// Slide repeat an edge pixel, across the layer where Repeat wraps.
struct Footprint {
    const unsigned char* topLeft;
    std::int64_t right;
    std::int64_t down;
    __m128d fractions;
};

// The footprint of an interior corner (see IsInterior): folding leaves every
// tap alone, and u and v are not negative, so truncation is floor.
template <class Pixel>
[[gnu::always_inline]] inline Footprint InteriorFootprint(const Interior& interior, __m128d uv) {
    const __m128i base = _mm_cvttpd_epi32(uv);
    constexpr std::int64_t kPixelSize = sizeof(Pixel);
    const std::int64_t x0 = _mm_cvtsi128_si32(base);
    const std::int64_t y0 = _mm_cvtsi128_si32(_mm_srli_si128(base, 4));
    return {interior.data + (y0 - interior.originY) * interior.rowbytes + (x0 - interior.originX) * kPixelSize,
            kPixelSize, interior.rowbytes, _mm_sub_pd(uv, _mm_cvtepi32_pd(base))};
}

// The footprint at (u, v) = position - 0.5 as the tiling folds it, when the
// floors of u and v fit int32 and all four taps have a pixel (on a pixel
// centre, the one tap that is read); false otherwise.
// Folding depends on a column (or row) alone, so two folds per axis serve the
// four taps.
template <class Pixel>
[[gnu::always_inline]] inline bool FoldedFootprint(const RenderContext& context, const Interior& interior, __m128d uv,
                                                   Footprint& footprint) {
    if (!IsInInt32Range(uv)) return false;
    const FlooredCorner corner = FloorInRange(uv);
    const std::int32_t x0 = corner.column;
    const std::int32_t y0 = corner.row;

    const std::int32_t mode = context.tilingMode;
    const std::int64_t column0 = BufferIndex(x0, context.layerWidth, mode, interior.originX, context.sourceWidth);
    const std::int64_t row0 = BufferIndex(y0, context.layerHeight, mode, interior.originY, context.sourceHeight);
    if ((column0 | row0) < 0) return false;
    constexpr std::int64_t kPixelSize = sizeof(Pixel);
    footprint.topLeft = interior.data + row0 * interior.rowbytes + column0 * kPixelSize;
    footprint.fractions = _mm_sub_pd(uv, corner.floors);
    if (_mm_movemask_pd(_mm_cmpeq_pd(footprint.fractions, _mm_setzero_pd())) == 3) {
        // On a pixel centre only the top-left tap is read (see SampleFootprint).
        footprint.right = footprint.down = 0;
        return true;
    }

    const std::int64_t column1 =
        BufferIndex(NextInt32(x0), context.layerWidth, mode, interior.originX, context.sourceWidth);
    const std::int64_t row1 =
        BufferIndex(NextInt32(y0), context.layerHeight, mode, interior.originY, context.sourceHeight);
    if ((column1 | row1) < 0) return false;
    footprint.right = (column1 - column0) * kPixelSize;
    footprint.down = (row1 - row0) * interior.rowbytes;
    return true;
}

// Whether a pixel's components are finite and not negative, as integer
// ones are. So is every weight of a complete footprint, and the first tap's,
// (1 - fy)(1 - fx), is not even -0. Two shortcuts follow: the first tap's
// products are not -0, so a sum that starts at 0 + product starts at the
// product itself, and is never -0 after it; and a tap of weight +-0 adds +-0
// to every sum, which leaves it as it is, so such a tap is read without a
// test. A float pixel may hold an infinity or NaN (times 0 is NaN) or -0:
// there neither holds.
template <class Pixel>
inline constexpr bool kTapsAreNonNegative = !std::is_same_v<Pixel, PixelFloat>;

// The bilinear sample of a footprint whose four taps all have pixels.
template <class Pixel>
[[gnu::always_inline]] inline SampleSums SampleFootprint(const Footprint& footprint) {
    const unsigned char* p = footprint.topLeft;
    if (_mm_movemask_pd(_mm_cmpeq_pd(footprint.fractions, _mm_setzero_pd())) == 3) {
        // On a pixel centre: w00 = (1 - 0)(1 - 0) = 1 and the other three are 0.
        return WholeTapSample<Pixel>(p);
    }

    SampleSums sums{_mm_setzero_pd(), _mm_setzero_pd()};
    const TapWeights weights = WeightsOf(footprint.fractions);
    const __m128d topWeights = weights.top, bottomWeights = weights.bottom;
    const int skipTop = kTapsAreNonNegative<Pixel> ? 0 : SkippedTaps(topWeights);
    const int skipBottom = SkippedTaps(bottomWeights);
    const unsigned char* none = kTransparentPixel;
    AddTapPair<Pixel>(sums, skipTop & 1 ? none : p, skipTop & 2 ? none : p + footprint.right, topWeights);
    if (skipBottom != 3) {
        const int skip = kTapsAreNonNegative<Pixel> ? 0 : skipBottom;
        const unsigned char* below = p + footprint.down;
        AddTapPair<Pixel>(sums, skip & 1 ? none : below, skip & 2 ? none : below + footprint.right, bottomWeights);
    }
    return sums;
}

// Whether no tap of the footprint at (u, v) = position - 0.5 can have a pixel
// because it lies wholly beside the layer and nothing tiles it: both columns
// (or both rows) fold to -1 under Off and any unknown mode. A NaN position is
// beside nothing and goes the long way.
inline bool IsOffTheUntiledLayer(const RenderContext& context, __m128d uv) {
    const std::int32_t mode = context.tilingMode;
    if (mode == kTilingRepeat || mode == kTilingMirror || mode == kTilingSlide) return false;
    // floor(u) + 1 < 0 exactly when u < -1, and floor(u) >= width exactly when u >= width.
    const __m128d size = _mm_set_pd(static_cast<double>(context.layerHeight), static_cast<double>(context.layerWidth));
    const __m128d beside = _mm_or_pd(_mm_cmplt_pd(uv, _mm_set1_pd(-1.0)), _mm_cmpge_pd(uv, size));
    return _mm_movemask_pd(beside) != 0;
}

// Where the bilinear sample at (u, v) = position - 0.5 reads: true with the
// footprint whose four taps all have pixels, else false with `sums` already
// the sample (zero, or taken tap by tap). A tap whose weight is not above
// zero is skipped before any folding or reading; a NaN weight is not.
template <class Pixel>
[[gnu::always_inline]] inline bool FootprintAt(const RenderContext& context, const Interior& interior, __m128d uv,
                                               Footprint& footprint, SampleSums& sums) {
    if (IsInterior(interior, uv)) {
        footprint = InteriorFootprint<Pixel>(interior, uv);
        return true;
    }
    if (interior.data == nullptr || IsOffTheUntiledLayer(context, uv)) {
        sums = {_mm_setzero_pd(), _mm_setzero_pd()};
        return false;
    }
    if (FoldedFootprint<Pixel>(context, interior, uv, footprint)) return true;
    sums = SampleFolded<Pixel>(context, interior, uv);
    return false;
}

// The bilinear sample at (u, v) = position - 0.5.
template <class Pixel>
[[gnu::always_inline]] inline SampleSums SampleAtCorner(const RenderContext& context, const Interior& interior,
                                                        __m128d uv) {
    Footprint footprint;
    SampleSums sums;
    return FootprintAt<Pixel>(context, interior, uv, footprint, sums) ? SampleFootprint<Pixel>(footprint) : sums;
}

// The bilinear sample at layer position (x, y).
template <class Pixel>
inline SampleSums SampleAt(const RenderContext& context, const Interior& interior, double x, double y) {
    return SampleAtCorner<Pixel>(context, interior, _mm_sub_pd(_mm_set_pd(y, x), _mm_set1_pd(0.5)));
}

}  // namespace velbrin::kernel
