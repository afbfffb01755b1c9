#include "effect/SourceReach.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Sampler.h"

namespace velbrin {
namespace {

constexpr double kMargin = 3.0;  // one for the second tap, two for rounding

struct Span {
    std::int64_t first, last;  // inclusive
};

// Folds the unfolded span of rows (or columns) into [0, period): exact when
// the folded coordinates stay one contiguous run, else the whole period.
Span Fold(Span span, std::int32_t period, std::int32_t tiling)
{
    const Span whole{0, std::int64_t{period} - 1};
    if (span.last - span.first + 1 >= period) return whole;
    const bool folds = tiling == kTilingRepeat || tiling == kTilingMirror || tiling == kTilingSlide;
    if (!folds) return {std::max<std::int64_t>(span.first, 0), std::min<std::int64_t>(span.last, period - 1)};
    std::int64_t lowest = period, highest = -1;
    for (std::int64_t c = span.first; c <= span.last; ++c) {
        const std::int32_t folded = WrapCoordinate(static_cast<std::int32_t>(c), period, tiling);
        if (folded < 0) continue;
        lowest = std::min<std::int64_t>(lowest, folded);
        highest = std::max<std::int64_t>(highest, folded);
    }
    return {lowest, highest};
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
    const double xs[2] = {static_cast<double>(window.left), static_cast<double>(window.right)};
    const double ys[2] = {static_cast<double>(window.top), static_cast<double>(window.bottom)};
    double lowU = std::numeric_limits<double>::infinity(), highU = -lowU, lowV = lowU, highV = -lowU;
    for (const ChannelMap& m : context.channels) {
        for (double x : xs) {
            for (double y : ys) {
                const double u = m.m00 * x + m.m01 * y + m.tx;
                const double v = m.m10 * x + m.m11 * y + m.ty;
                lowU = std::min(lowU, u);
                highU = std::max(highU, u);
                lowV = std::min(lowV, v);
                highV = std::max(highV, v);
            }
        }
    }
    // Past this the sampler's coordinates leave 32 bits and fold in ways a
    // span does not describe.
    constexpr double kLimit = 1 << 30;
    if (!(lowU > -kLimit && highU < kLimit && lowV > -kLimit && highV < kLimit)) return layer;
    const Span columns = Fold({static_cast<std::int64_t>(std::floor(lowU - kMargin)),
                               static_cast<std::int64_t>(std::floor(highU + kMargin))},
                              context.layerWidth, context.tilingMode);
    const Span rows = Fold({static_cast<std::int64_t>(std::floor(lowV - kMargin)),
                            static_cast<std::int64_t>(std::floor(highV + kMargin))},
                           context.layerHeight, context.tilingMode);
    if (columns.first > columns.last || rows.first > rows.last) return {0, 0, 0, 0};
    return Intersect(layer, {static_cast<std::int32_t>(columns.first), static_cast<std::int32_t>(rows.first),
                             static_cast<std::int32_t>(columns.last + 1), static_cast<std::int32_t>(rows.last + 1)});
}

}  // namespace velbrin
