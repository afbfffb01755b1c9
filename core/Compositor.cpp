#include "core/Compositor.h"

#include <type_traits>

#include "core/RenderContext.h"
#include "core/Sampler.h"

namespace velbrin {
namespace {

// Below this output alpha the pixel is transparent black, whatever the sums hold.
constexpr double kMinimumAlpha = 1e-9;

// One normalised component in the output's depth. Integer depths clamp to
// [0, 1] and round half up; NaN stores 0, as converting it would be undefined.
// Float stores the value unclamped, rounded to nearest.
template <class Pixel>
typename PixelTraits<Pixel>::Component StoreComponent(double value) {
    using Traits = PixelTraits<Pixel>;
    using Component = typename Traits::Component;
    if constexpr (std::is_floating_point_v<Component>) {
        return static_cast<Component>(value);
    } else {
        if (!(value > 0.0)) return 0;  // also NaN
        if (value > 1.0) value = 1.0;
        return static_cast<Component>(value * Traits::kFullScale + 0.5);
    }
}

template <class Pixel>
void StorePixel(Pixel& out, double alpha, double red, double green, double blue) {
    out.alpha = StoreComponent<Pixel>(alpha);
    out.red = StoreComponent<Pixel>(red);
    out.green = StoreComponent<Pixel>(green);
    out.blue = StoreComponent<Pixel>(blue);
}

// The premultiplied colour a copy contributes: as sampled under Add, its
// inverse (alpha - colour) under Negative Add.
struct Contribution {
    double r, g, b;
};

Contribution ContributionOf(const ChannelSample& s, bool negativeAdd) {
    if (negativeAdd) return {s.alpha - s.red, s.alpha - s.green, s.alpha - s.blue};
    return {s.red, s.green, s.blue};
}

// Output component i through the three hue projections.
double ProjectComponent(const RenderContext& context, const Contribution (&v)[3], int i) {
    double s[3];
    for (int k = 0; k < 3; ++k) {
        const double* row = &context.hueProjection[k][i * 3];
        s[k] = (row[0] * v[k].r + row[1] * v[k].g) + row[2] * v[k].b;
    }
    return (s[0] + s[1]) + s[2];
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

    ChannelSample samples[3] = {};
    for (int k = 0; k < 3; ++k) {
        const ChannelMap& map = context.channels[k];
        // Only an earlier copy's sample exists to be reused; the build never
        // names any other.
        if (map.shareIndex >= 0 && map.shareIndex < k) {
            samples[k] = samples[map.shareIndex];
        } else {
            const double sx = (map.m00 * gx + map.m01 * gy) + map.tx;
            const double sy = (map.m10 * gx + map.m11 * gy) + map.ty;
            SampleChannel<Pixel>(samples[k], context, sx, sy);
        }
    }

    // The copy that covers most sets the alpha; on a tie the earlier copy wins.
    double c = samples[0].alpha;
    if (samples[1].alpha > c) c = samples[1].alpha;
    if (samples[2].alpha > c) c = samples[2].alpha;
    if (c <= kMinimumAlpha) {
        StorePixel(*outputPixel, 0.0, 0.0, 0.0, 0.0);
        return 0;
    }

    const Contribution v[3] = {ContributionOf(samples[0], context.negativeAdd),
                               ContributionOf(samples[1], context.negativeAdd),
                               ContributionOf(samples[2], context.negativeAdd)};
    double red, green, blue;
    if (context.hueIdentity) {
        red = v[0].r;
        green = v[1].g;
        blue = v[2].b;
    } else {
        red = ProjectComponent(context, v, 0);
        green = ProjectComponent(context, v, 1);
        blue = ProjectComponent(context, v, 2);
    }
    if (context.negativeAdd) {
        red = c - red;
        green = c - green;
        blue = c - blue;
    }

    StorePixel(*outputPixel, c, red / c, green / c, blue / c);
    return 0;
}

template std::int32_t CompositePixel<Pixel8>(void*, std::int32_t, std::int32_t, Pixel8*, Pixel8*);
template std::int32_t CompositePixel<Pixel16>(void*, std::int32_t, std::int32_t, Pixel16*, Pixel16*);
template std::int32_t CompositePixel<PixelFloat>(void*, std::int32_t, std::int32_t, PixelFloat*, PixelFloat*);

}  // namespace velbrin
