// The registration entry point, export ordinal 2: the host calls it to learn the
// effect's identity before it sends any command.
#pragma once

#include "host/HostApi.h"

// Calls the host's callback once with the effect's display name, match name,
// category, entry point name, kind, API version, reserved information and
// support URL, and returns the callback's result unchanged. The basic suite and
// the host's name and version are not used.
extern "C" VELBRIN_EXPORT PF_Err PluginDataEntryFunction2(PF_PluginDataPtr inPtr, PF_PluginDataCB2 inPluginDataCallBackPtr,
                                           SPBasicSuite* inSPBasicSuitePtr, const char* inHostName,
                                           const char* inHostVersion);
