// A host registration callback that records what the module reports, for the
// tests that call PluginDataEntryFunction2 directly and through the loaded .aex.
#pragma once

#include <string>

#include "host/HostApi.h"

struct RegistrationRecord {
    PF_Err resultToReturn = PF_Err_NONE;  // what the callback answers
    int calls = 0;
    void* receivedPtr = nullptr;
    std::string name;
    std::string matchName;
    std::string category;
    std::string entryPoint;
    A_long kind = 0;
    A_long apiMajor = 0;
    A_long apiMinor = 0;
    A_long reservedInfo = 0;
    std::string supportUrl;
};

// The host's opaque pointer must be the RegistrationRecord to fill.
PF_Err RecordRegistration(PF_PluginDataPtr inPtr, const A_u_char* inNameZ, const A_u_char* inMatchNameZ,
                          const A_u_char* inCategoryZ, const A_u_char* inEntryPointNameZ, A_long inType,
                          A_long inApiVersionMajor, A_long inApiVersionMinor, A_long inReservedInfo,
                          const A_u_char* inSupportURLZ);

// GoogleTest expectations: one call, with the effect's identity as published.
void ExpectEffectIdentity(const RegistrationRecord& record);
