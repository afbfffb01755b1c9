/*
 * Answers both region actions with the same rectangle, the Source clip's region of definition at
 * the action's time. Each action asks the host for it afresh and writes it to its own property in
 * outArgs.
 */
#include "ofx/Regions.h"

#include <string>

#include "ofx/HostSuites.h"
#include "ofx/Properties.h"
#include "ofx/Status.h"

namespace velbrin::ofx {
namespace {

OfxRectD SourceRegionOfDefinition(OfxImageEffectHandle instance, OfxPropertySetHandle inArgs)
{
    const OfxImageEffectSuiteV1& effects = *Suites().imageEffect;
    OfxImageClipHandle source = nullptr;
    // The last argument is null because the clip's property set isn't needed here.
    Check(effects.clipGetHandle(instance, kOfxImageEffectSimpleSourceClipName, &source, nullptr));
    OfxRectD rod{};
    Check(effects.clipGetRegionOfDefinition(source, GetDouble(inArgs, kOfxPropTime), &rod));
    return rod;
}

}  // namespace

OfxStatus GetRegionOfDefinition(OfxImageEffectHandle instance, OfxPropertySetHandle inArgs,
                                OfxPropertySetHandle outArgs)
{
    SetRectD(outArgs, kOfxImageEffectPropRegionOfDefinition, SourceRegionOfDefinition(instance, inArgs));
    return kOfxStatOK;
}

OfxStatus GetRegionsOfInterest(OfxImageEffectHandle instance, OfxPropertySetHandle inArgs,
                               OfxPropertySetHandle outArgs)
{
    // OpenFX names this property per clip, as a prefix followed by the clip's name, so it has to
    // be put together here.
    const std::string name = std::string(kOfxImageClipPropRoI_) + kOfxImageEffectSimpleSourceClipName;
    SetRectD(outArgs, name.c_str(), SourceRegionOfDefinition(instance, inArgs));
    return kOfxStatOK;
}

}  // namespace velbrin::ofx
