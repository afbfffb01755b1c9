/*
 * Wraps the host's C property suite in typed helpers that take a property set and a name. Reads,
 * and the write of a rectangle, pass the host's status to Check; the other setters drop it. Every
 * helper goes through Props, so the suites must have been fetched before the first call.
 */
#include "ofx/Properties.h"

#include <vector>

#include "ofx/HostSuites.h"
#include "ofx/Status.h"

namespace velbrin::ofx {
namespace {

const OfxPropertySuiteV1& Props()
{
    return *Suites().property;
}

}  // namespace

void SetString(OfxPropertySetHandle set, const char* name, const char* value)
{
    Props().propSetString(set, name, 0, value);
}

void SetStrings(OfxPropertySetHandle set, const char* name, std::initializer_list<const char*> values)
{
    const std::vector<const char*> list(values);
    // The suite takes a plain array and a count, so the count always comes from the same list as
    // the data.
    Props().propSetStringN(set, name, static_cast<int>(list.size()), list.data());
}

void SetInt(OfxPropertySetHandle set, const char* name, int value)
{
    Props().propSetInt(set, name, 0, value);
}

void SetDouble(OfxPropertySetHandle set, const char* name, double value)
{
    Props().propSetDouble(set, name, 0, value);
}

void SetDoubles(OfxPropertySetHandle set, const char* name, std::initializer_list<double> values)
{
    const std::vector<double> list(values);
    Props().propSetDoubleN(set, name, static_cast<int>(list.size()), list.data());
}

std::string GetString(OfxPropertySetHandle set, const char* name)
{
    char* value = nullptr;
    Check(Props().propGetString(set, name, 0, &value));
    // The characters belong to the host, so they are copied before it can change or release them;
    // a null string reads as an empty one.
    return value != nullptr ? std::string(value) : std::string();
}

// The index picks one dimension of a property: Render reads the x render scale at 0 and the y
// scale at 1.
double GetDouble(OfxPropertySetHandle set, const char* name, int index)
{
    double value = 0.0;
    Check(Props().propGetDouble(set, name, index, &value));
    return value;
}

int GetInt(OfxPropertySetHandle set, const char* name, int index)
{
    int value = 0;
    Check(Props().propGetInt(set, name, index, &value));
    return value;
}

void* GetPointer(OfxPropertySetHandle set, const char* name)
{
    void* value = nullptr;
    Check(Props().propGetPointer(set, name, 0, &value));
    return value;
}

OfxRectI GetRectI(OfxPropertySetHandle set, const char* name)
{
    int v[4] = {};
    // All four numbers come from one call, in the order x1, y1, x2, y2.
    Check(Props().propGetIntN(set, name, 4, v));
    return {v[0], v[1], v[2], v[3]};
}

OfxRectD GetRectD(OfxPropertySetHandle set, const char* name)
{
    double v[4] = {};
    Check(Props().propGetDoubleN(set, name, 4, v));
    return {v[0], v[1], v[2], v[3]};
}

void SetRectD(OfxPropertySetHandle set, const char* name, const OfxRectD& rect)
{
    const double v[4] = {rect.x1, rect.y1, rect.x2, rect.y2};
    // Checked, unlike the other writes, because the rectangle is an action's answer, not a
    // description the host may do without.
    Check(Props().propSetDoubleN(set, name, 4, v));
}

}  // namespace velbrin::ofx
