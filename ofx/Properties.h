// Reading and writing the host's property sets. Reads throw a StatusError
// when the host refuses them; writes of descriptive properties are
// best-effort, since a host may not know every property an effect offers.
#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include "ofx/OfxApi.h"

namespace velbrin::ofx {

void SetString(OfxPropertySetHandle set, const char* name, const char* value);
void SetStrings(OfxPropertySetHandle set, const char* name, std::initializer_list<const char*> values);
void SetInt(OfxPropertySetHandle set, const char* name, int value);
void SetDouble(OfxPropertySetHandle set, const char* name, double value);
void SetDoubles(OfxPropertySetHandle set, const char* name, std::initializer_list<double> values);

std::string GetString(OfxPropertySetHandle set, const char* name);
double GetDouble(OfxPropertySetHandle set, const char* name, int index = 0);
int GetInt(OfxPropertySetHandle set, const char* name, int index = 0);
void* GetPointer(OfxPropertySetHandle set, const char* name);
OfxRectI GetRectI(OfxPropertySetHandle set, const char* name);
OfxRectD GetRectD(OfxPropertySetHandle set, const char* name);
void SetRectD(OfxPropertySetHandle set, const char* name, const OfxRectD& rect);

}  // namespace velbrin::ofx
