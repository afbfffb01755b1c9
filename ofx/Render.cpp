#include "ofx/Render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>
#include <string>

#include "effect/FrameRender.h"
#include "effect/ScratchPool.h"
#include "effect/UserValues.h"
#include "ofx/HostSuites.h"
#include "ofx/Identity.h"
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

// Pixel rectangles in 64 bits, where no corner difference can overflow.
struct Rect64 {
    std::int64_t x1, y1, x2, y2;
    explicit Rect64(const OfxRectI& r) : x1(r.x1), y1(r.y1), x2(r.x2), y2(r.y2) {}
    Rect64(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) : x1(x1), y1(y1), x2(x2), y2(y2) {}
    bool Empty() const { return x1 >= x2 || y1 >= y2; }
};

Rect64 Intersection(const Rect64& a, const Rect64& b)
{
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

bool FitsInt32(std::int64_t value)
{
    return value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max();
}

// The layer is the Source's region of definition. One that is infinite on a
// side, or too large for the core's 32-bit layer, is read as the pixels the
// host holds; a held image too large as well is refused.
Rect64 LayerOf(const FetchedImage& source)
{
    const OfxRectI& rod = source.RegionOfDefinition();
    const bool infinite = rod.x1 == kOfxFlagInfiniteMin || rod.y1 == kOfxFlagInfiniteMin ||
                          rod.x2 == kOfxFlagInfiniteMax || rod.y2 == kOfxFlagInfiniteMax;
    const auto fits = [](const Rect64& r) { return FitsInt32(r.x2 - r.x1) && FitsInt32(r.y2 - r.y1); };
    const Rect64 defined(rod);
    if (!infinite && fits(defined)) return defined;
    const Rect64 held(source.Bounds());
    if (!fits(held)) throw StatusError(kOfxStatErrImageFormat, "a Source image wider or taller than 2^31 pixels");
    return held;
}

// A pixel rectangle in the layer's coordinates (y downwards from its top).
LayerRect ToLayer(const Rect64& r, const Rect64& layer)
{
    const std::int64_t corners[4] = {r.x1 - layer.x1, layer.y2 - r.y2, r.x2 - layer.x1, layer.y2 - r.y1};
    for (std::int64_t c : corners) {
        if (!FitsInt32(c)) throw StatusError(kOfxStatErrImageFormat, "a window too far from the Source");
    }
    return {static_cast<std::int32_t>(corners[0]), static_cast<std::int32_t>(corners[1]),
            static_cast<std::int32_t>(corners[2]), static_cast<std::int32_t>(corners[3])};
}

AlphaMode AlphaOf(const Clip& source)
{
    char* value = nullptr;
    if (Suites().property->propGetString(source.props, kOfxImageEffectPropPreMultiplication, 0, &value) ==
            kOfxStatOK &&
        value != nullptr && std::strcmp(value, kOfxImagePreMultiplied) == 0) {
        return AlphaMode::Premultiplied;
    }
    return AlphaMode::Straight;  // straight or opaque: the same bits either way
}

// Everything a render at one depth needs, read and checked before any pixel
// is written.
struct RenderJob {
    OfxImageEffectHandle instance;
    const FetchedImage& source;
    const FetchedImage& output;
    Rect64 layer;   // pixel coordinates
    Rect64 window;  // inside the output's bounds, not empty
    UserValues values;
    RenderRatio ratioX, ratioY;
    AlphaMode alpha;
};

// Hosts that render a frame as tiles or strips call once per part, and each
// call converts the Source part it reads: the memory for it is reused across
// calls and instances, with at most this much of it kept while no render runs.
constexpr std::size_t kIdleScratchBytes = std::size_t{128} << 20;

ScratchPool& SourceScratch()
{
    static ScratchPool pool(kIdleScratchBytes);
    return pool;
}

// False when the host asked to abort.
template <class Component>
bool RenderAtDepth(const RenderJob& job)
{
    using OfxPixel = RgbaPixel<Component>;
    const Rect64& layer = job.layer;
    const std::int32_t layerWidth = std::max<std::int32_t>(static_cast<std::int32_t>(layer.x2 - layer.x1), 1);
    const std::int32_t layerHeight = std::max<std::int32_t>(static_cast<std::int32_t>(layer.y2 - layer.y1), 1);
    const Rect64 held = Intersection(Rect64(job.source.Bounds()), layer);
    const FrameGeometry geometry{layerWidth, layerHeight,
                                 held.Empty() ? LayerRect{0, 0, 0, 0} : ToLayer(held, layer),
                                 ToLayer(job.window, layer)};

    // The anchor's full-resolution layer size only matters for its default,
    // which the host has always resolved already.
    const LayerSize fullResolution{layerWidth, layerHeight};
    RawParameters raw = ToRawParametersClamped(job.values, fullResolution, job.ratioX);
    raw.anchorY = ToRawParametersClamped(job.values, fullResolution, job.ratioY).anchorY;

    // Layer (column, row) is pixel (layer.x1 + column, layer.y2 - 1 - row).
    const auto sourcePixel = [&](std::int32_t column, std::int32_t row) {
        return reinterpret_cast<const OfxPixel*>(job.source.PixelAddress(
            static_cast<int>(layer.x1 + column), static_cast<int>(layer.y2 - 1 - row), sizeof(OfxPixel)));
    };
    const auto outputRow = [&](std::int32_t row) {
        return reinterpret_cast<OfxPixel*>(job.output.PixelAddress(
            static_cast<int>(job.window.x1), static_cast<int>(layer.y2 - 1 - row), sizeof(OfxPixel)));
    };
    const auto runBands = [&](std::int32_t first, std::int32_t last, const auto& work) {
        return ForEachBand(job.instance, first, last, work);
    };
    return RenderWindow<Component>(raw, {job.ratioX.num, static_cast<std::uint32_t>(job.ratioX.den)},
                                   {job.ratioY.num, static_cast<std::uint32_t>(job.ratioY.den)}, geometry, job.alpha,
                                   sourcePixel, outputRow, runBands, &SourceScratch());
}

// Where the host could not hand over the Source, the render goes on with a
// transparent one, as the standard asks: every output pixel is transparent
// black.
void ClearWindow(const FetchedImage& output, const Rect64& window, std::size_t pixelBytes)
{
    const auto width = static_cast<std::size_t>(window.x2 - window.x1);
    for (std::int64_t y = window.y1; y < window.y2; ++y) {
        std::memset(output.PixelAddress(static_cast<int>(window.x1), static_cast<int>(y), pixelBytes), 0,
                    width * pixelBytes);
    }
}

std::size_t PixelBytes(const std::string& depth)
{
    if (depth == kOfxBitDepthByte) return 4;
    if (depth == kOfxBitDepthShort) return 8;
    if (depth == kOfxBitDepthFloat) return 16;
    return 0;
}

// The canonical region a render reads the anchor against: the Source's, or,
// where that is infinite, the layer the render uses, in canonical units.
OfxRectD CanonicalLayer(const OfxRectD& rod, const Rect64& layer, double scaleX, double scaleY, double pixelAspect)
{
    const double limit = static_cast<double>(kOfxFlagInfiniteMax);
    const bool finite = std::isfinite(rod.x1) && std::isfinite(rod.y1) && std::isfinite(rod.x2) &&
                        std::isfinite(rod.y2) && rod.x1 > -limit && rod.y1 > -limit && rod.x2 < limit &&
                        rod.y2 < limit;
    if (finite) return rod;
    const double sx = scaleX > 0.0 ? scaleX : 1.0;
    const double sy = scaleY > 0.0 ? scaleY : 1.0;
    return {static_cast<double>(layer.x1) * pixelAspect / sx, static_cast<double>(layer.y1) / sy,
            static_cast<double>(layer.x2) * pixelAspect / sx, static_cast<double>(layer.y2) / sy};
}

// Tells the user, where the host has a message suite, why a render failed.
void Report(OfxImageEffectHandle instance, const char* why)
{
    if (Suites().message == nullptr) return;
    Suites().message->message(instance, kOfxMessageError, kPluginIdentifier, "RQ Velbrin could not render: %s", why);
}

OfxStatus RenderOrThrow(OfxImageEffectHandle instance, OfxPropertySetHandle inArgs)
{
    const OfxTime time = GetDouble(inArgs, kOfxPropTime);
    const OfxRectI requested = GetRectI(inArgs, kOfxImageEffectPropRenderWindow);
    const double scaleX = GetDouble(inArgs, kOfxImageEffectPropRenderScale, 0);
    const double scaleY = GetDouble(inArgs, kOfxImageEffectPropRenderScale, 1);

    const Clip outputClip = GetClip(instance, kOfxImageEffectOutputClipName);
    const Clip sourceClip = GetClip(instance, kOfxImageEffectSimpleSourceClipName);
    const std::string depth = GetString(outputClip.props, kOfxImageEffectPropPixelDepth);
    const std::size_t pixelBytes = PixelBytes(depth);
    if (pixelBytes == 0) throw StatusError(kOfxStatErrImageFormat, "the Output's depth is not 8, 16 or 32 bits");

    // Both images are fetched before anything can fail, so that whatever
    // arrived goes back on every way out. Only the Output is needed.
    const FetchedImage output(outputClip.handle, time);
    std::optional<FetchedImage> source;
    try {
        source.emplace(sourceClip.handle, time);
    } catch (const StatusError&) {
        source.reset();
    }
    const FetchedImage* const images[] = {&output, source ? &*source : nullptr};
    for (const FetchedImage* image : images) {
        if (image != nullptr && (image->Depth() != depth || image->Components() != kOfxImageComponentRGBA)) {
            throw StatusError(kOfxStatErrImageFormat, "the images are not RGBA of the agreed depth");
        }
    }

    const Rect64 window = Intersection(Rect64(requested), Rect64(output.Bounds()));
    if (window.Empty()) return kOfxStatOK;
    if (!source) {
        ClearWindow(output, window, pixelBytes);
        return kOfxStatOK;
    }

    OfxRectD sourceRod{};
    Check(Suites().imageEffect->clipGetRegionOfDefinition(sourceClip.handle, time, &sourceRod));
    double pixelAspect = 1.0;
    Suites().property->propGetDouble(sourceClip.props, kOfxImagePropPixelAspectRatio, 0, &pixelAspect);
    if (!(pixelAspect > 0.0) || !std::isfinite(pixelAspect)) pixelAspect = 1.0;
    const Rect64 layer = LayerOf(*source);

    const RenderJob job{instance,
                        *source,
                        output,
                        layer,
                        window,
                        ReadUserValues(instance, time, CanonicalLayer(sourceRod, layer, scaleX, scaleY, pixelAspect),
                                       pixelAspect),
                        RatioOfScale(scaleX),
                        RatioOfScale(scaleY),
                        AlphaOf(sourceClip)};
    bool finished = false;
    if (depth == kOfxBitDepthByte) {
        finished = RenderAtDepth<std::uint8_t>(job);
    } else if (depth == kOfxBitDepthShort) {
        finished = RenderAtDepth<std::uint16_t>(job);
    } else {
        finished = RenderAtDepth<float>(job);
    }
    return finished ? kOfxStatOK : kOfxStatFailed;  // stopped when the host asked
}

}  // namespace

OfxStatus Render(OfxImageEffectHandle instance, OfxPropertySetHandle inArgs)
{
    try {
        return RenderOrThrow(instance, inArgs);
    } catch (const StatusError& error) {
        Report(instance, error.what());
        throw;
    } catch (const std::bad_alloc&) {
        Report(instance, "out of memory");
        throw;
    } catch (const std::exception& error) {
        Report(instance, error.what());
        throw;
    }
}

}  // namespace velbrin::ofx
