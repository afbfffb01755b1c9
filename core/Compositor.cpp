#include "core/Compositor.h"

#include <emmintrin.h>

#include <cstddef>
#include <cstring>

#include "core/RenderContext.h"
#include "core/SampleKernel.h"

// The AVX2 path is built unless the build leaves it out (core/CMakeLists.txt).
#ifndef VELBRIN_AVX2
#define VELBRIN_AVX2 1
#endif
#if VELBRIN_AVX2
#include "core/CopyFootprintsAvx2.h"
#include "core/CopyLanesAvx2.h"
#include "core/SampleKernelAvx2.h"
#endif

namespace velbrin {
namespace {

using kernel::SampleSums;

// Below this output alpha the pixel is transparent black, whatever the sums hold.
constexpr double kMinimumAlpha = 1e-9;

// Integer depths: each component clamped to [0, 1] (NaN and anything not above
// 0 give 0), times the full scale, plus 0.5, truncated. max(v, 0) returns its
// second operand when v is NaN, so the operand order is part of the rule.
inline __m128i QuantiseInteger(__m128d values, double fullScale) {
    __m128d v = _mm_max_pd(values, _mm_setzero_pd());
    v = _mm_min_pd(v, _mm_set1_pd(1.0));
    v = _mm_add_pd(_mm_mul_pd(v, _mm_set1_pd(fullScale)), _mm_set1_pd(0.5));
    return kernel::TruncateInInt32Range(v);
}

// Stores (alpha, red) and (green, blue), already divided by the output alpha.
void StorePixel(Pixel8& out, __m128d alphaRed, __m128d greenBlue) {
    const __m128i words = _mm_unpacklo_epi64(QuantiseInteger(alphaRed, 255.0), QuantiseInteger(greenBlue, 255.0));
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(words, words), _mm_setzero_si128());
    const std::int32_t packed = _mm_cvtsi128_si32(bytes);
    std::memcpy(&out, &packed, sizeof out);
}

template <class Pixel>
    requires kHasWordComponents<Pixel>
void StorePixel(Pixel& out, __m128d alphaRed, __m128d greenBlue) {
    // 0..32768 and 0..65535 do not fit the signed 16-bit saturation of packs:
    // shift the range down by 32768 first and flip the top bit back afterwards.
    constexpr double kScale = PixelTraits<Pixel>::kFullScale;
    const __m128i bias = _mm_set1_epi32(32768);
    const __m128i words = _mm_sub_epi32(
        _mm_unpacklo_epi64(QuantiseInteger(alphaRed, kScale), QuantiseInteger(greenBlue, kScale)), bias);
    const __m128i halves = _mm_xor_si128(_mm_packs_epi32(words, words), _mm_set1_epi16(static_cast<short>(0x8000)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&out), halves);
}

void StorePixel(PixelFloat& out, __m128d alphaRed, __m128d greenBlue) {
    // Rounded to nearest, unclamped.
    _mm_storeu_ps(&out.alpha, _mm_movelh_ps(_mm_cvtpd_ps(alphaRed), _mm_cvtpd_ps(greenBlue)));
}

// The premultiplied colour a copy contributes, each component in both lanes
// of a register: as sampled under Add, its inverse (alpha - colour) under
// Negative Add.
struct Contribution {
    __m128d r, g, b;
};

inline Contribution ContributionOf(const SampleSums& s, bool negativeAdd) {
    const Contribution sampled{_mm_unpackhi_pd(s.ar, s.ar), _mm_unpacklo_pd(s.gb, s.gb), _mm_unpackhi_pd(s.gb, s.gb)};
    if (!negativeAdd) return sampled;
    const __m128d a = _mm_unpacklo_pd(s.ar, s.ar);
    return {_mm_sub_pd(a, sampled.r), _mm_sub_pd(a, sampled.g), _mm_sub_pd(a, sampled.b)};
}

// The output colour through the three hue projections: red and green in the
// lanes of one register, blue alone. Component i of copy k is
// (P_k[i][0] r + P_k[i][1] g) + P_k[i][2] b, and the output is
// (copy 0 + copy 1) + copy 2; hueRedGreen[k][j] holds (P_k[0][j], P_k[1][j]),
// so that each lane of the pair does component i's operations.
struct Projected {
    __m128d redGreen;
    double blue;
};

inline Projected Project(const RenderContext& context, const Contribution (&v)[3]) {
    __m128d redGreen[3];
    double blue[3];
    for (int k = 0; k < 3; ++k) {
        const double(&columns)[3][2] = context.hueRedGreen[k];
        redGreen[k] = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_loadu_pd(columns[0]), v[k].r),
                                            _mm_mul_pd(_mm_loadu_pd(columns[1]), v[k].g)),
                                 _mm_mul_pd(_mm_loadu_pd(columns[2]), v[k].b));
        const double* row = &context.hueProjection[k][6];
        blue[k] = (row[0] * _mm_cvtsd_f64(v[k].r) + row[1] * _mm_cvtsd_f64(v[k].g)) + row[2] * _mm_cvtsd_f64(v[k].b);
    }
    return {_mm_add_pd(_mm_add_pd(redGreen[0], redGreen[1]), redGreen[2]), (blue[0] + blue[1]) + blue[2]};
}

// The output pixel from its alpha c, above the minimum, and the combined
// colour: inverted under Negative Add, un-premultiplied and stored.
template <class Pixel>
[[gnu::always_inline]] inline void FinishPixel(const RenderContext& context, double c, double red, double green,
                                               double blue, Pixel& outputPixel) {
    if (context.negativeAdd) {
        red = c - red;
        green = c - green;
        blue = c - blue;
    }

    // Un-premultiply. A quotient by 1 is its dividend, bit for bit, and an
    // opaque layer gives c = 1 at many pixels: there the divisions, the
    // longest step of the pixel, are left out.
    if (c == 1.0) {
        StorePixel(outputPixel, _mm_set_pd(red, 1.0), _mm_set_pd(blue, green));
        return;
    }
    // Elsewhere the three divisions by c, two of them in one instruction.
    const __m128d alphas = _mm_set1_pd(c);
    const __m128d redAndC = _mm_div_pd(_mm_set_pd(red, c), _mm_set_pd(c, 1.0));
    const __m128d greenBlue = _mm_div_pd(_mm_set_pd(blue, green), alphas);
    StorePixel(outputPixel, redAndC, greenBlue);
}

// The samples the red, green and blue copies show at one output pixel.
struct CopySamples {
    SampleSums red, green, blue;
};

// The output pixel from the three copies' samples.
template <class Pixel>
[[gnu::always_inline]] inline void Composite(const RenderContext& context, const CopySamples& samples,
                                             Pixel& outputPixel) {
    // The copy that covers most sets the alpha; on a tie the earlier copy wins.
    double c = kernel::Alpha(samples.red);
    if (kernel::Alpha(samples.green) > c) c = kernel::Alpha(samples.green);
    if (kernel::Alpha(samples.blue) > c) c = kernel::Alpha(samples.blue);
    if (c <= kMinimumAlpha) {
        StorePixel(outputPixel, _mm_setzero_pd(), _mm_setzero_pd());
        return;
    }

    double red, green, blue;
    if (context.hueIdentity) {
        // Only one component of each copy is used.
        red = kernel::Red(samples.red);
        green = kernel::Green(samples.green);
        blue = kernel::Blue(samples.blue);
        if (context.negativeAdd) {
            red = kernel::Alpha(samples.red) - red;
            green = kernel::Alpha(samples.green) - green;
            blue = kernel::Alpha(samples.blue) - blue;
        }
    } else {
        const Contribution v[3] = {ContributionOf(samples.red, context.negativeAdd),
                                   ContributionOf(samples.green, context.negativeAdd),
                                   ContributionOf(samples.blue, context.negativeAdd)};
        const Projected projected = Project(context, v);
        red = _mm_cvtsd_f64(projected.redGreen);
        green = _mm_cvtsd_f64(_mm_unpackhi_pd(projected.redGreen, projected.redGreen));
        blue = projected.blue;
    }
    FinishPixel(context, c, red, green, blue, outputPixel);
}

// Which copies sample for themselves. Only an earlier copy's sample exists to
// be reused; the build never names any other.
struct Sharing {
    bool ownGreen, ownBlue;
    bool blueSharesRed;  // else it shares green's, when it does not sample
};

inline Sharing SharingOf(const RenderContext& context) {
    const std::int32_t share1 = context.channels[1].shareIndex;
    const std::int32_t share2 = context.channels[2].shareIndex;
    return {share1 != 0, share2 != 0 && share2 != 1, share2 == 0};
}

// The positions, less half a pixel, that the copies sample at the output
// pixel centre (gx, gy); a copy that reuses a sample gets red's.
struct CopyCorners {
    __m128d of[3];
};

[[gnu::always_inline]] inline CopyCorners CornersOf(const RenderContext& context, const Sharing& sharing, double gx,
                                                    double gy) {
    const auto corner = [&](const ChannelMap& map) {
        const double sx = (map.m00 * gx + map.m01 * gy) + map.tx;
        const double sy = (map.m10 * gx + map.m11 * gy) + map.ty;
        return _mm_sub_pd(_mm_set_pd(sy, sx), _mm_set1_pd(0.5));
    };
    CopyCorners corners;
    corners.of[0] = corner(context.channels[0]);
    corners.of[1] = sharing.ownGreen ? corner(context.channels[1]) : corners.of[0];
    corners.of[2] = sharing.ownBlue ? corner(context.channels[2]) : corners.of[0];
    return corners;
}

// Asks the cache for where a copy reading at `topLeft` will read a few output
// pixels later, if its map turns it across source rows. Measured: worth its
// few instructions at every depth.
[[gnu::always_inline]] inline void PrefetchAhead(const RenderContext& context, const kernel::Interior& interior,
                                                 std::size_t pixelSize, int copy, const unsigned char* topLeft) {
    const std::int64_t rowStep = context.prefetchRowStep[copy];
    if (rowStep == 0) return;
    const std::int64_t columnStep =
        std::int64_t{context.prefetchColumnStep[copy]} * static_cast<std::int64_t>(pixelSize);
    kernel::PrefetchFootprint(topLeft, rowStep + columnStep, interior.rowbytes);
}

}  // namespace

// The pixel path once per instruction set: each namespace gives the body its
// set's footprint sampler as `FootprintSample`.
namespace sse2 {
template <class Pixel>
[[gnu::always_inline]] inline SampleSums FootprintSample(const kernel::Footprint& footprint) {
    return kernel::SampleFootprint<Pixel>(footprint);
}
template <class Pixel>
[[gnu::always_inline]] inline bool CompositeSideBySide(const RenderContext&, double, double, Pixel&) {
    return false;
}
#include "core/PixelPathBody.h"
}  // namespace sse2

#if VELBRIN_AVX2
// Everything defined from here to the matching pop is compiled for AVX2.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
template <class Pixel>
[[gnu::always_inline]] inline SampleSums FootprintSample(const kernel::Footprint& footprint) {
    return kernel::avx2::SampleFootprint<Pixel>(footprint);
}

template <class Pixel>
[[gnu::always_inline]] inline void CompositeLanes(const RenderContext& context, const kernel::avx2::CopyLanes& s,
                                                  Pixel& outputPixel);

template <class Pixel>
[[gnu::noinline]] void CompositeNearEdges(const RenderContext& context, __m128d red, __m128d green, __m128d blue,
                                          Pixel& outputPixel);

// The pixel from the copies' footprints side by side.
template <class Pixel>
[[gnu::always_inline]] inline void CompositeCopyLanes(const RenderContext& context, const kernel::Interior& interior,
                                                      const kernel::avx2::CopyFootprints& footprints,
                                                      Pixel& outputPixel) {
    for (int copy = 0; copy < 3; ++copy) {
        PrefetchAhead(context, interior, sizeof(Pixel), copy, footprints.topLeft[copy]);
    }
    using kernel::avx2::Components;
    CompositeLanes(context,
                   context.hueIdentity ? kernel::avx2::CopyLanesOf<Pixel, Components::kOwn>(footprints)
                                       : kernel::avx2::CopyLanesOf<Pixel, Components::kAll>(footprints),
                   outputPixel);
}

// The pixel copy by copy from the copies' corners side by side.
template <class Pixel>
[[gnu::always_inline]] inline void CompositeNearEdges(const RenderContext& context,
                                                      const kernel::avx2::LaneCorners& corners, Pixel& outputPixel) {
    const __m256d evens = _mm256_unpacklo_pd(corners.u, corners.v);  // copies 0 and 2
    const __m256d odds = _mm256_unpackhi_pd(corners.u, corners.v);   // copy 1
    CompositeNearEdges(context, _mm256_castpd256_pd128(evens), _mm256_castpd256_pd128(odds),
                       _mm256_extractf128_pd(evens, 1), outputPixel);
}

// The pixel under Repeat where a copy's footprint is not interior:
// side by side where the tiling folds every footprint into one tile of the
// layer, else copy by copy. Out of line, like CompositeNearEdges.
template <class Pixel>
[[gnu::noinline]] void CompositeRepeatedSideBySide(const RenderContext& context, __m256d u, __m256d v,
                                                   Pixel& outputPixel) {
    const kernel::Interior interior = kernel::InteriorOf(context);
    kernel::avx2::CopyFootprints footprints;
    if (kernel::avx2::RepeatedFootprints<Pixel>(context, interior, {u, v}, footprints)) {
        CompositeCopyLanes(context, interior, footprints, outputPixel);
    } else {
        CompositeNearEdges(context, {u, v}, outputPixel);
    }
}

// The output pixel from the three copies' samples side by side: as Composite
// does it, each step for the three copies in one vector operation.
template <class Pixel>
[[gnu::always_inline]] inline void CompositeLanes(const RenderContext& context, const kernel::avx2::CopyLanes& s,
                                                  Pixel& outputPixel) {
    const __m128d alphaLow = _mm256_castpd256_pd128(s.alpha);
    const double greenAlpha = _mm_cvtsd_f64(_mm_unpackhi_pd(alphaLow, alphaLow));
    const double blueAlpha = _mm_cvtsd_f64(_mm256_extractf128_pd(s.alpha, 1));
    double c = _mm_cvtsd_f64(alphaLow);
    if (greenAlpha > c) c = greenAlpha;
    if (blueAlpha > c) c = blueAlpha;
    if (c <= kMinimumAlpha) {
        StorePixel(outputPixel, _mm_setzero_pd(), _mm_setzero_pd());
        return;
    }

    __m256d r = s.red, g = s.green, b = s.blue;
    if (context.negativeAdd) {
        r = _mm256_sub_pd(s.alpha, r);
        g = _mm256_sub_pd(s.alpha, g);
        b = _mm256_sub_pd(s.alpha, b);
    }
    double red, green, blue;
    if (context.hueIdentity) {
        red = _mm256_cvtsd_f64(r);
        green = _mm_cvtsd_f64(_mm_unpackhi_pd(_mm256_castpd256_pd128(g), _mm256_castpd256_pd128(g)));
        blue = _mm_cvtsd_f64(_mm256_extractf128_pd(b, 1));
    } else {
        // Component i of each copy, (P_k[i][0] r + P_k[i][1] g) + P_k[i][2] b,
        // then (copy 0 + copy 1) + copy 2.
        const auto project = [&](int i) {
            const double(&columns)[3][4] = context.hueByCopy[i];
            return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_loadu_pd(columns[0]), r),
                                               _mm256_mul_pd(_mm256_loadu_pd(columns[1]), g)),
                                 _mm256_mul_pd(_mm256_loadu_pd(columns[2]), b));
        };
        const __m256d reds = project(0), greens = project(1), blues = project(2);
        const __m256d evens = _mm256_unpacklo_pd(reds, greens);  // copies 0 and 2
        const __m256d odds = _mm256_unpackhi_pd(reds, greens);   // copies 1 and 3
        const __m128d redGreen = _mm_add_pd(_mm_add_pd(_mm256_castpd256_pd128(evens), _mm256_castpd256_pd128(odds)),
                                            _mm256_extractf128_pd(evens, 1));
        red = _mm_cvtsd_f64(redGreen);
        green = _mm_cvtsd_f64(_mm_unpackhi_pd(redGreen, redGreen));
        const __m128d blueLow = _mm256_castpd256_pd128(blues);
        blue = (_mm_cvtsd_f64(blueLow) + _mm_cvtsd_f64(_mm_unpackhi_pd(blueLow, blueLow))) +
               _mm_cvtsd_f64(_mm256_extractf128_pd(blues, 1));
    }
    FinishPixel(context, c, red, green, blue, outputPixel);
}

// The pixel where no copy reuses another's sample: with the copies side by
// side where every copy's footprint is interior or, under Repeat, folds into
// one tile of the layer, else copy by copy from the corners already worked
// out. False, having written nothing, where a copy reuses a sample.
template <class Pixel>
[[gnu::always_inline]] inline bool CompositeSideBySide(const RenderContext& context, double gx, double gy,
                                                       Pixel& outputPixel) {
    if (context.channels[1].shareIndex >= 0 || context.channels[2].shareIndex >= 0) return false;
    const kernel::avx2::LaneCorners corners = kernel::avx2::LaneCornersOf(context, gx, gy);
    if (!kernel::avx2::AllInterior(context, corners)) {
        if (context.tilingMode == kTilingRepeat) {
            CompositeRepeatedSideBySide(context, corners.u, corners.v, outputPixel);
        } else {
            CompositeNearEdges(context, corners, outputPixel);
        }
        return true;
    }
    const kernel::Interior interior = kernel::InteriorOf(context);
    CompositeCopyLanes(context, interior, kernel::avx2::InteriorFootprints<Pixel>(interior, corners), outputPixel);
    return true;
}
#include "core/PixelPathBody.h"
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace {

// The processor's support, asked once when the module loads. The feature
// test also checks that the system saves the wide registers.
bool ProcessorHasAvx2() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

const bool kProcessorHasAvx2 = ProcessorHasAvx2();

}  // namespace
#else
// A build for a target without AVX2 (WebAssembly's 128-bit vectors): the
// SSE2 path only. avx2::CompositePixel stands in for it so that the dispatch
// below reads the same in every build.
namespace avx2 {
template <class Pixel>
std::int32_t CompositePixel(void* refcon, std::int32_t x, std::int32_t y, Pixel* outputPixel) {
    return sse2::CompositePixel<Pixel>(refcon, x, y, outputPixel);
}
}  // namespace avx2

namespace {
constexpr bool kProcessorHasAvx2 = false;
}  // namespace
#endif

bool IsSupported(PixelPath path) { return path == PixelPath::kSse2 || kProcessorHasAvx2; }

template <class Pixel>
std::int32_t CompositePixelOn(PixelPath path, void* refcon, std::int32_t x, std::int32_t y, Pixel* /*inputPixel*/,
                              Pixel* outputPixel) {
    if (path == PixelPath::kAvx2 && kProcessorHasAvx2) return avx2::CompositePixel<Pixel>(refcon, x, y, outputPixel);
    return sse2::CompositePixel<Pixel>(refcon, x, y, outputPixel);
}

template <class Pixel>
std::int32_t CompositePixel(void* refcon, std::int32_t x, std::int32_t y, Pixel* /*inputPixel*/, Pixel* outputPixel) {
    if (kProcessorHasAvx2) return avx2::CompositePixel<Pixel>(refcon, x, y, outputPixel);
    return sse2::CompositePixel<Pixel>(refcon, x, y, outputPixel);
}

template std::int32_t CompositePixel<Pixel8>(void*, std::int32_t, std::int32_t, Pixel8*, Pixel8*);
template std::int32_t CompositePixel<Pixel16>(void*, std::int32_t, std::int32_t, Pixel16*, Pixel16*);
template std::int32_t CompositePixel<Pixel16Full>(void*, std::int32_t, std::int32_t, Pixel16Full*, Pixel16Full*);
template std::int32_t CompositePixel<PixelFloat>(void*, std::int32_t, std::int32_t, PixelFloat*, PixelFloat*);
template std::int32_t CompositePixelOn<Pixel8>(PixelPath, void*, std::int32_t, std::int32_t, Pixel8*, Pixel8*);
template std::int32_t CompositePixelOn<Pixel16>(PixelPath, void*, std::int32_t, std::int32_t, Pixel16*, Pixel16*);
template std::int32_t CompositePixelOn<Pixel16Full>(PixelPath, void*, std::int32_t, std::int32_t, Pixel16Full*,
                                                    Pixel16Full*);
template std::int32_t CompositePixelOn<PixelFloat>(PixelPath, void*, std::int32_t, std::int32_t, PixelFloat*,
                                                   PixelFloat*);

}  // namespace velbrin
