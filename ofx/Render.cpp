/*
 * Renders the requested window of the Output from the Source. Render reads the arguments, fetches
 * and checks both images, gathers everything into a RenderJob and picks the pixel type from the
 * depth. RenderAtDepth then copies the held Source pixels into the core's layout, builds a
 * RenderContext from the parameters, and composites the window row by row into the output image.
 * Both pixel passes run in bands through ForEachBand, and either one ends the render with
 * kOfxStatFailed when it is aborted.
 */
#include "ofx/Render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/RenderContext.h"
#include "effect/CoreRows.h"
#include "effect/UserValues.h"
#include "ofx/HostSuites.h"
#include "ofx/HostThreads.h"
#include "ofx/Image.h"
#include "ofx/ParameterValues.h"
#include "ofx/Properties.h"
#include "ofx/RenderScale.h"
#include "ofx/Status.h"

namespace velbrin::ofx {
namespace {

struct Clip {
    OfxImageClipHandle handle = nullptr;
    OfxPropertySetHandle props = nullptr;
};

Clip GetClip(OfxImageEffectHandle instance, const char* name)
{
    Clip clip;
    Check(Suites().imageEffect->clipGetHandle(instance, name, &clip.handle, &clip.props));
    // A host may hand over the clip without its property set, which is then asked for separately.
    if (clip.props == nullptr) Check(Suites().imageEffect->clipGetPropertySet(clip.handle, &clip.props));
    return clip;
}

OfxRectI Intersection(const OfxRectI& a, const OfxRectI& b)
{
    OfxRectI r{std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
    // Rectangles that don't meet become all zeros, so widths and heights taken from the result are
    // never negative. RenderAtDepth relies on this when it turns them into sizes.
    if (r.x1 >= r.x2 || r.y1 >= r.y2) return {0, 0, 0, 0};
    return r;
}

bool IsEmpty(const OfxRectI& r)
{
    return r.x1 >= r.x2 || r.y1 >= r.y2;
}

// Everything a render at one depth needs, read and checked before any pixel
// is written.
struct RenderJob {
    OfxImageEffectHandle instance;
    // The images are held by reference, so a job must not outlive the FetchedImage objects in
    // Render.
    const FetchedImage& source;
    const FetchedImage& output;
    OfxRectI window;  // inside the output's bounds, not empty
    UserValues values;
    RenderRatio ratioX, ratioY;
};

template <class Component>
void RenderAtDepth(const RenderJob& job)
{
    using CorePixel = CorePixelFor<Component>;
    using OfxPixel = RgbaPixel<Component>;

    // The layer is the Source's region of definition at this render scale.
    const OfxRectI& rod = job.source.RegionOfDefinition();
    // An empty region still counts as one pixel each way, so the core never gets a layer of zero
    // size.
    const std::int32_t layerWidth = std::max(rod.x2 - rod.x1, 1);
    const std::int32_t layerHeight = std::max(rod.y2 - rod.y1, 1);

    // The Source pixels the host holds, in the core's layout, top row first.
    const OfxRectI held = Intersection(job.source.Bounds(), rod);
    const std::int32_t heldWidth = held.x2 - held.x1;
    const std::int32_t heldHeight = held.y2 - held.y1;
    // SourceImage takes its row length in bytes as a 32-bit integer. If a CorePixel takes 16
    // bytes, the widest row that fits is 134217727 pixels.
    if (std::int64_t{heldWidth} * std::int64_t{sizeof(CorePixel)} > std::numeric_limits<std::int32_t>::max()) {
        throw StatusError(kOfxStatErrImageFormat, "a Source row too wide for the core");
    }
    std::vector<CorePixel> held_pixels(static_cast<std::size_t>(heldWidth) * static_cast<std::size_t>(heldHeight));
    // Each row is written to its own slice of held_pixels, so bands can run at the same time
    // without locking.
    if (!ForEachBand(job.instance, 0, heldHeight, [&](RowBand band) {
            for (std::int32_t row = band.first; row < band.last; ++row) {
                // Turns the image upside down: with held.y2 = 540, row 0 reads image row 539, the
                // top one.
                const auto* in = reinterpret_cast<const OfxPixel*>(
                    job.source.PixelAddress(held.x1, held.y2 - 1 - row, sizeof(OfxPixel)));
                ToCoreRow(in, held_pixels.data() + static_cast<std::size_t>(row) * heldWidth, heldWidth);
            }
        })) {
        throw StatusError(kOfxStatFailed, "aborted");
    }
    // Only points into held_pixels, which therefore has to live until the last row is composited.
    const SourceImage source{held_pixels.data(), static_cast<std::int32_t>(heldWidth * sizeof(CorePixel)), heldWidth,
                             heldHeight};
    // Where the held pixels sit in the layer, y down. For a rod of (0, 0, 100, 80) and held pixels
    // (10, 20, 60, 70) this is left 10, top 80 - 70 = 10, right 60, bottom 80 - 20 = 60.
    const LayerRect sourceWindow{held.x1 - rod.x1, rod.y2 - held.y2, held.x2 - rod.x1, rod.y2 - held.y1};

    // The anchor's full-resolution layer size only matters for its default,
    // which the host has always resolved already.
    const LayerSize fullResolution{layerWidth, layerHeight};
    // The conversion takes a single ratio, so it runs twice: the first result supplies everything
    // at the x ratio, and anchorY alone is replaced from the second, at the y ratio.
    RawParameters raw = ToRawParametersClamped(job.values, fullResolution, job.ratioX);
    raw.anchorY = ToRawParametersClamped(job.values, fullResolution, job.ratioY).anchorY;

    RenderContext context{};
    // RatioOfScale returns denominators of at least 1, so the casts to unsigned keep their value.
    // When no Source pixel is held, the source is passed as null instead of as an empty image.
    BuildRenderContext(raw, {job.ratioX.num, static_cast<std::uint32_t>(job.ratioX.den)},
                       {job.ratioY.num, static_cast<std::uint32_t>(job.ratioY.den)},
                       heldWidth > 0 && heldHeight > 0 ? &source : nullptr, sourceWindow, layerWidth, layerHeight,
                       context);
    const OfxRectI& window = job.window;
    // The layer position of the window's top left pixel. With rod.x1 = 0, rod.y2 = 80 and a window
    // of (5, 30, 25, 50) it is (5, 30). It goes negative where the window reaches left of or above
    // the rod.
    context.outputOriginX = window.x1 - rod.x1;
    context.outputOriginY = rod.y2 - window.y2;

    const std::int32_t width = window.x2 - window.x1;
    if (!ForEachBand(job.instance, 0, window.y2 - window.y1, [&](RowBand band) {
            // One buffer per band, so that bands running together never share a row.
            std::vector<CorePixel> row(static_cast<std::size_t>(width));
            for (std::int32_t y = band.first; y < band.last; ++y) {
                CompositeRow(context, y, 0, width, row.data());
                // y counts down from the window's top, so row 0 goes to image row window.y2 - 1.
                auto* out = reinterpret_cast<OfxPixel*>(
                    job.output.PixelAddress(window.x1, window.y2 - 1 - y, sizeof(OfxPixel)));
                FromCoreRow(row.data(), out, width);
            }
        })) {
        throw StatusError(kOfxStatFailed, "aborted");
    }
}

}  // namespace

OfxStatus Render(OfxImageEffectHandle instance, OfxPropertySetHandle inArgs)
{
    const OfxTime time = GetDouble(inArgs, kOfxPropTime);
    const OfxRectI requested = GetRectI(inArgs, kOfxImageEffectPropRenderWindow);
    const double scaleX = GetDouble(inArgs, kOfxImageEffectPropRenderScale, 0);
    const double scaleY = GetDouble(inArgs, kOfxImageEffectPropRenderScale, 1);

    const Clip outputClip = GetClip(instance, kOfxImageEffectOutputClipName);
    const Clip sourceClip = GetClip(instance, kOfxImageEffectSimpleSourceClipName);
    const std::string depth = GetString(outputClip.props, kOfxImageEffectPropPixelDepth);

    // Both images are fetched before anything can fail, so that whatever
    // arrived goes back on every way out.
    const FetchedImage output(outputClip.handle, time);
    const FetchedImage source(sourceClip.handle, time);
    // Both images must have the depth the output clip reports, since RenderAtDepth reads and
    // writes with one component type.
    for (const FetchedImage* image : {&output, &source}) {
        if (image->Depth() != depth || image->Components() != kOfxImageComponentRGBA) {
            return kOfxStatErrImageFormat;
        }
    }

    // This region is in canonical coordinates and serves the anchor; the layer's size comes from
    // the image's own region, in pixels at the render scale.
    OfxRectD sourceRod{};
    Check(Suites().imageEffect->clipGetRegionOfDefinition(sourceClip.handle, time, &sourceRod));
    double pixelAspect = 1.0;
    // The status is ignored on purpose: if the host has no aspect ratio to give, 1.0 stays.
    Suites().property->propGetDouble(sourceClip.props, kOfxImagePropPixelAspectRatio, 0, &pixelAspect);
    // Written as a negated comparison so that NaN is caught along with zero and negative values;
    // ReadUserValues divides by the result.
    if (!(pixelAspect > 0.0) || !std::isfinite(pixelAspect)) pixelAspect = 1.0;

    // Cutting the request down to the output's bounds keeps every pixel address inside the image.
    const RenderJob job{instance,
                        source,
                        output,
                        Intersection(requested, output.Bounds()),
                        ReadUserValues(instance, time, sourceRod, pixelAspect),
                        RatioOfScale(scaleX),
                        RatioOfScale(scaleY)};
    // Nothing to draw counts as success.
    if (IsEmpty(job.window)) return kOfxStatOK;

    if (depth == kOfxBitDepthByte) {
        RenderAtDepth<std::uint8_t>(job);
    } else if (depth == kOfxBitDepthShort) {
        RenderAtDepth<std::uint16_t>(job);
    } else if (depth == kOfxBitDepthFloat) {
        RenderAtDepth<float>(job);
    } else {
        // Reached when both images agree on a depth that has no core pixel type here.
        return kOfxStatErrImageFormat;
    }
    return kOfxStatOK;
}

}  // namespace velbrin::ofx
