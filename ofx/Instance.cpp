/*
 * Centres a new instance's anchor on the project when the host could not do so from a normalised
 * default. CreateInstance leaves early at each sign that there is nothing to move, and writes the
 * parameter as its last step.
 */
#include "ofx/Instance.h"

#include <string>

#include "ofx/HostSuites.h"
#include "ofx/Identity.h"
#include "ofx/Status.h"

namespace velbrin::ofx {
namespace {

// A property of the instance; `fallback` where the host has none.
double InstanceDouble(OfxPropertySetHandle props, const char* name, int index, double fallback)
{
    double value = fallback;
    if (Suites().property->propGetDouble(props, name, index, &value) != kOfxStatOK) return fallback;
    return value;
}

}  // namespace

OfxStatus CreateInstance(OfxImageEffectHandle instance)
{
    OfxParamSetHandle set = nullptr;
    Check(Suites().imageEffect->getParamSet(instance, &set));
    OfxParamHandle anchor = nullptr;
    OfxPropertySetHandle anchorProps = nullptr;
    Check(Suites().parameter->paramGetHandle(set, kParamAnchor, &anchor, &anchorProps));

    // A host that took the normalised default has placed the anchor itself.
    char* system = nullptr;
    // A missing property set, a failed read or another coordinate system falls through, and the
    // anchor's value then decides.
    if (anchorProps != nullptr &&
        Suites().property->propGetString(anchorProps, kOfxParamPropDefaultCoordinateSystem, 0, &system) ==
            kOfxStatOK &&
        system != nullptr && std::string(system) == kOfxParamCoordinatesNormalised) {
        return kOfxStatOK;
    }
    double x = 0.0, y = 0.0;
    Check(Suites().parameter->paramGetValue(anchor, &x, &y));
    // Exact comparison is enough, since 0.5 has an exact double form; an anchor differing on
    // either axis is kept.
    if (x != kAnchorUnsetDefault || y != kAnchorUnsetDefault) return kOfxStatOK;

    OfxPropertySetHandle props = nullptr;
    Check(Suites().imageEffect->getPropertySet(instance, &props));
    const double width = InstanceDouble(props, kOfxImageEffectPropProjectSize, 0, 0.0);
    const double height = InstanceDouble(props, kOfxImageEffectPropProjectSize, 1, 0.0);
    // Written as negated tests so that a NaN size also returns here.
    if (!(width > 0.0) || !(height > 0.0)) return kOfxStatOK;  // no project to centre on
    // A 1920 by 1080 project at offset (0, 0) gives (960, 540); a missing offset counts as 0.
    const double centreX = InstanceDouble(props, kOfxImageEffectPropProjectOffset, 0, 0.0) + width / 2.0;
    const double centreY = InstanceDouble(props, kOfxImageEffectPropProjectOffset, 1, 0.0) + height / 2.0;
    Check(Suites().parameter->paramSetValue(anchor, centreX, centreY));
    return kOfxStatOK;
}

}  // namespace velbrin::ofx
