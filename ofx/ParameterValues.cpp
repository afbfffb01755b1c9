/*
 * Turns one instance's parameters at one time into a UserValues. ReadUserValues builds a
 * ParamReader, which asks the host for the parameter set once, and then reads each value by name
 * through it. Every read finds its handle, fetches the value at the reader's time and passes the
 * status to Check, so a refused read ends the whole call and no half-filled result comes back.
 */
#include "ofx/ParameterValues.h"

#include <algorithm>
#include <cstdint>

#include "ofx/HostSuites.h"
#include "ofx/Identity.h"
#include "ofx/Status.h"

namespace velbrin::ofx {
namespace {

class ParamReader {
public:
    ParamReader(OfxImageEffectHandle instance, OfxTime time) : time_(time)
    {
        Check(Suites().imageEffect->getParamSet(instance, &set_));
    }

    double Double(const char* name) const
    {
        double value = 0.0;
        Check(Suites().parameter->paramGetValueAtTime(Handle(name), time_, &value));
        return value;
    }

    std::array<double, 2> Double2D(const char* name) const
    {
        double x = 0.0, y = 0.0;
        // The host call is variadic, so the compiler can't check the pointers: a 2D double
        // parameter needs exactly two double pointers, a choice one int pointer.
        Check(Suites().parameter->paramGetValueAtTime(Handle(name), time_, &x, &y));
        return {x, y};
    }

    // The other host's 1-based popup value of a 0-based choice.
    std::int32_t Popup(const char* name) const
    {
        int index = 0;
        Check(Suites().parameter->paramGetValueAtTime(Handle(name), time_, &index));
        // Out of range indices pass on, as popup values the core reads as unknown.
        return static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{index} + 1, INT32_MAX));
    }

private:
    OfxParamHandle Handle(const char* name) const
    {
        OfxParamHandle handle = nullptr;
        Check(Suites().parameter->paramGetHandle(set_, name, &handle, nullptr));
        if (handle == nullptr) throw StatusError(kOfxStatErrBadHandle);
        return handle;
    }

    OfxParamSetHandle set_ = nullptr;
    OfxTime time_;
};

}  // namespace

UserValues ReadUserValues(OfxImageEffectHandle instance, OfxTime time, const OfxRectD& sourceRod, double pixelAspect)
{
    const ParamReader params(instance, time);
    UserValues values;
    // With a rod of x1 = 100 and y2 = 540 and a pixelAspect of 2, an anchor of (300, 500) becomes
    // ((300 - 100) / 2, 540 - 500) = (100, 40). pixelAspect is a divisor, so it must not be zero;
    // Render passes a positive, finite one.
    const std::array<double, 2> anchor = params.Double2D(kParamAnchor);
    // Canonical x counts square pixels; the layer's pixels are pixelAspect wide.
    values.anchor = std::array<double, 2>{(anchor[0] - sourceRod.x1) / pixelAspect, sourceRod.y2 - anchor[1]};
    values.distance = params.Double(kParamDistance);
    values.direction = params.Double(kParamDirection);
    values.scale = params.Double(kParamScale);
    values.rotation = params.Double(kParamRotation);
    values.weights = {params.Double(kParamWeightRed), params.Double(kParamWeightGreen),
                      params.Double(kParamWeightBlue)};
    values.hue = params.Double(kParamHueShift);
    values.blend = params.Popup(kParamBlendMethod);
    values.tiling = params.Popup(kParamTiling);
    return values;
}

}  // namespace velbrin::ofx
