/*
 * Answers two questions the host asks around a render: whether the Source can be used unchanged,
 * and which formats the clips should have. Both start from the Source's property set. IsIdentity
 * builds the render's own channel maps from the current parameters and tests them, while
 * GetClipPreferences derives the output's depth and alpha state from the Source's.
 */
#include "ofx/PassThrough.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/RenderContext.h"
#include "effect/UserValues.h"
#include "ofx/HostSuites.h"
#include "ofx/ParameterValues.h"
#include "ofx/Properties.h"
#include "ofx/RenderScale.h"
#include "ofx/Status.h"

namespace velbrin::ofx {
namespace {

// `clip` must not be null: it receives the handle, which the second call uses when the first gave
// no property set.
OfxPropertySetHandle SourceProps(OfxImageEffectHandle instance, OfxImageClipHandle* clip)
{
    OfxPropertySetHandle props = nullptr;
    Check(Suites().imageEffect->clipGetHandle(instance, kOfxImageEffectSimpleSourceClipName, clip, &props));
    if (props == nullptr) Check(Suites().imageEffect->clipGetPropertySet(*clip, &props));
    return props;
}

// A string property the host may not have; empty then.
std::string StringOrEmpty(OfxPropertySetHandle set, const char* name)
{
    char* value = nullptr;
    if (Suites().property->propGetString(set, name, 0, &value) != kOfxStatOK || value == nullptr) return {};
    return value;
}

// Compared exactly, with no tolerance: a shift of 0.001 pixel still has to be rendered.
bool IsIdentityMap(const ChannelMap& m)
{
    return m.m00 == 1.0 && m.m01 == 0.0 && m.m10 == 0.0 && m.m11 == 1.0 && m.tx == 0.0 && m.ty == 0.0;
}

}  // namespace

OfxStatus IsIdentity(OfxImageEffectHandle instance, OfxPropertySetHandle inArgs, OfxPropertySetHandle outArgs)
{
    const OfxTime time = GetDouble(inArgs, kOfxPropTime);
    const RenderRatio ratioX = RatioOfScale(GetDouble(inArgs, kOfxImageEffectPropRenderScale, 0));
    const RenderRatio ratioY = RatioOfScale(GetDouble(inArgs, kOfxImageEffectPropRenderScale, 1));

    OfxImageClipHandle source = nullptr;
    const OfxPropertySetHandle props = SourceProps(instance, &source);
    // Premultiplied float sources go to the render whatever the parameters say, so none are read
    // for them.
    if (StringOrEmpty(props, kOfxImageEffectPropPreMultiplication) == kOfxImagePreMultiplied &&
        StringOrEmpty(props, kOfxImageEffectPropPixelDepth) == kOfxBitDepthFloat) {
        return kOfxStatReplyDefault;
    }
    // The same raw values and maps the render would build. The layer only
    // places the anchor, which moves nothing when every map is the identity,
    // so no region of the Source is asked for.
    const LayerSize layer{1, 1};
    const UserValues values = ReadUserValues(instance, time, OfxRectD{0.0, 0.0, 1.0, 1.0}, 1.0);
    RawParameters raw = ToRawParametersClamped(values, layer, ratioX);
    // The two axes may have different render scales; the vertical anchor alone is taken from the y
    // ratio, the rest from x.
    raw.anchorY = ToRawParametersClamped(values, layer, ratioY).anchorY;
    RenderContext context{};
    BuildRenderContext(raw, {ratioX.num, static_cast<std::uint32_t>(ratioX.den)},
                       {ratioY.num, static_cast<std::uint32_t>(ratioY.den)}, nullptr, {0, 0, 0, 0}, layer.width,
                       layer.height, context);
    // Identity maps are not enough: a negative add or a hue shift changes colours without moving
    // anything.
    const bool identity = std::all_of(std::begin(context.channels), std::end(context.channels), IsIdentityMap) &&
                          !context.negativeAdd && context.hueIdentity;
    if (!identity) return kOfxStatReplyDefault;
    // Tells the host which clip and time to show in place of a render.
    SetString(outArgs, kOfxPropName, kOfxImageEffectSimpleSourceClipName);
    SetDouble(outArgs, kOfxPropTime, time);
    return kOfxStatOK;
}

OfxStatus GetClipPreferences(OfxImageEffectHandle instance, OfxPropertySetHandle outArgs)
{
    OfxImageClipHandle source = nullptr;
    const OfxPropertySetHandle props = SourceProps(instance, &source);
    const std::string output = kOfxImageEffectOutputClipName;
    SetString(outArgs, (kOfxImageClipPropComponents_ + std::string(kOfxImageEffectSimpleSourceClipName)).c_str(),
              kOfxImageComponentRGBA);
    SetString(outArgs, (kOfxImageClipPropComponents_ + output).c_str(), kOfxImageComponentRGBA);
    const std::string depth = StringOrEmpty(props, kOfxImageEffectPropPixelDepth);
    // With another or an absent depth the output's depth stays unset, which leaves it to the host.
    if (depth == kOfxBitDepthByte || depth == kOfxBitDepthShort || depth == kOfxBitDepthFloat) {
        SetString(outArgs, (kOfxImageClipPropDepth_ + output).c_str(), depth.c_str());
    }
    const std::string alpha = StringOrEmpty(props, kOfxImageEffectPropPreMultiplication);
    // Opaque, unknown and missing states are all declared unpremultiplied.
    SetString(outArgs, kOfxImageEffectPropPreMultiplication,
              alpha == kOfxImagePreMultiplied ? kOfxImagePreMultiplied : kOfxImageUnPreMultiplied);
    return kOfxStatOK;
}

}  // namespace velbrin::ofx
