#include "effect/SourceReach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace velbrin {
namespace {

struct Span {
    std::int64_t first, last;  // inclusive
};

std::int64_t FloorDivide(std::int64_t a, std::int64_t b)
{
    return a / b - (a % b != 0 && a < 0 ? 1 : 0);
}

// Folds a span that stays inside one piece of the fold (one copy of the
// layer, or one mirror image), where the fold is monotonic.
Span FoldInPiece(Span span, std::int64_t piece, std::int64_t n, std::int32_t tiling)
{
    const std::int64_t first = span.first - piece * n;
    const std::int64_t last = span.last - piece * n;
    // Mirror turns every other piece around.
    if (tiling == kTilingMirror && piece % 2 != 0) return {n - 1 - last, n - 1 - first};
    return {first, last};
}

// Folds the unfolded span of rows (or columns) into [0, period) as the
// sampler folds each coordinate. A span shorter than the period touches one
// piece of the fold or two, and folds to what they cover (two pieces of
// Mirror meet at the layer's edge; two of Repeat come from both edges, so
// they cover the layer's span between them). A span may come back empty
// (first > last).
Span Fold(Span span, std::int32_t period, std::int32_t tiling)
{
    const std::int64_t n = period;
    if (tiling == kTilingSlide) {
        return {std::clamp<std::int64_t>(span.first, 0, n - 1), std::clamp<std::int64_t>(span.last, 0, n - 1)};
    }
    if (tiling != kTilingRepeat && tiling != kTilingMirror) {
        return {std::max<std::int64_t>(span.first, 0), std::min<std::int64_t>(span.last, n - 1)};
    }
    if (span.last - span.first + 1 >= n) return {0, n - 1};
    const std::int64_t piece = FloorDivide(span.first, n);
    if (piece == FloorDivide(span.last, n)) return FoldInPiece(span, piece, n, tiling);
    const Span a = FoldInPiece({span.first, (piece + 1) * n - 1}, piece, n, tiling);
    const Span b = FoldInPiece({(piece + 1) * n, span.last}, piece + 1, n, tiling);
    return {std::min(a.first, b.first), std::max(a.last, b.last)};
}

}  // namespace

LayerRect Intersect(const LayerRect& a, const LayerRect& b)
{
    const LayerRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                      std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return {0, 0, 0, 0};
    return r;
}

LayerRect SourceReach(const RenderContext& context, const LayerRect& window)
{
    const LayerRect layer{0, 0, context.layerWidth, context.layerHeight};
    if (window.left >= window.right || window.top >= window.bottom) return {0, 0, 0, 0};
    // The outermost pixel centres, formed as the compositor forms them.
    const double xs[2] = {static_cast<double>(window.left) + 0.5, static_cast<double>(window.right - 1) + 0.5};
    const double ys[2] = {static_cast<double>(window.top) + 0.5, static_cast<double>(window.bottom - 1) + 0.5};
    // Each copy is folded on its own before the three are put together: copies
    // moved far apart, or off the layer, would otherwise bring in the pixels
    // between them.
    LayerRect reach{0, 0, 0, 0};
    for (const ChannelMap& m : context.channels) {
        double lowU = std::numeric_limits<double>::infinity(), highU = -lowU, lowV = lowU, highV = -lowU;
        for (double x : xs) {
            for (double y : ys) {
                // A footprint's corner, in the compositor's order of operations:
                // each term rounds monotonically, so over the window's centres
                // the corners' extremes lie at its four outermost centres.
                const double u = (m.m00 * x + m.m01 * y) + m.tx - 0.5;
                const double v = (m.m10 * x + m.m11 * y) + m.ty - 0.5;
                // NaN would slip past min and max (and past the limits below),
                // leaving no bounds at all: such maps may read anywhere.
                if (!std::isfinite(u) || !std::isfinite(v)) return layer;
                lowU = std::min(lowU, u);
                highU = std::max(highU, u);
                lowV = std::min(lowV, v);
                highV = std::max(highV, v);
            }
        }
        // Past this the sampler's coordinates leave 32 bits and fold in ways a
        // span does not describe.
        constexpr double kLimit = 1 << 30;
        if (!(lowU > -kLimit && highU < kLimit && lowV > -kLimit && highV < kLimit)) return layer;
        // A footprint reads its corner's pixel and the next one along each axis.
        const auto taps = [](double low, double high) {
            return Span{static_cast<std::int64_t>(std::floor(low)), static_cast<std::int64_t>(std::floor(high)) + 1};
        };
        const Span columns = Fold(taps(lowU, highU), context.layerWidth, context.tilingMode);
        const Span rows = Fold(taps(lowV, highV), context.layerHeight, context.tilingMode);
        if (columns.first > columns.last || rows.first > rows.last) continue;
        const LayerRect copy =
            Intersect(layer, {static_cast<std::int32_t>(columns.first), static_cast<std::int32_t>(rows.first),
                              static_cast<std::int32_t>(columns.last + 1), static_cast<std::int32_t>(rows.last + 1)});
        reach = Around(reach, copy);
    }
    return reach;
}

LayerRect Around(const LayerRect& a, const LayerRect& b)
{
    if (a.left >= a.right || a.top >= a.bottom) return b;
    if (b.left >= b.right || b.top >= b.bottom) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

}  // namespace velbrin
