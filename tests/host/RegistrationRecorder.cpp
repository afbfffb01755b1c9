/*
 * Plays the host's side of registration and checks what was reported. RecordRegistration copies
 * the arguments into the record that arrives as the host pointer, and ExpectEffectIdentity later
 * compares that record with fixed values. Strings are copied, so the record does not depend on the
 * module's memory.
 */
#include "tests/host/RegistrationRecorder.h"

#include <gtest/gtest.h>

namespace {

// A null string is recorded as a marker no real name can equal.
std::string Text(const A_u_char* text)
{
    return text == nullptr ? std::string("<null>") : std::string(reinterpret_cast<const char*>(text));
}

}  // namespace

PF_Err RecordRegistration(PF_PluginDataPtr inPtr, const A_u_char* inNameZ, const A_u_char* inMatchNameZ,
                          const A_u_char* inCategoryZ, const A_u_char* inEntryPointNameZ, A_long inType,
                          A_long inApiVersionMajor, A_long inApiVersionMinor, A_long inReservedInfo,
                          const A_u_char* inSupportURLZ)
{
    auto& record = *static_cast<RegistrationRecord*>(inPtr);
    // Counted because a second call overwrites the other fields and would otherwise go unnoticed.
    ++record.calls;
    record.receivedPtr = inPtr;
    record.name = Text(inNameZ);
    record.matchName = Text(inMatchNameZ);
    record.category = Text(inCategoryZ);
    record.entryPoint = Text(inEntryPointNameZ);
    record.kind = inType;
    record.apiMajor = inApiVersionMajor;
    record.apiMinor = inApiVersionMinor;
    record.reservedInfo = inReservedInfo;
    record.supportUrl = Text(inSupportURLZ);
    // The test sets this beforehand, so it can follow an error code back through the module.
    return record.resultToReturn;
}

void ExpectEffectIdentity(const RegistrationRecord& record)
{
    EXPECT_EQ(record.calls, 1);
    // The record's own address shows that the host pointer came through unchanged.
    EXPECT_EQ(record.receivedPtr, &record);
    EXPECT_EQ(record.name, "RQ Velbrin");
    EXPECT_EQ(record.matchName, "RQ_Velbrin");
    EXPECT_EQ(record.category, "rqvisual.net");
    EXPECT_EQ(record.entryPoint, "EffectMain");
    EXPECT_EQ(record.kind, 0x65464B54);  // 'eFKT'
    EXPECT_EQ(record.apiMajor, 13);
    EXPECT_EQ(record.apiMinor, 29);
    EXPECT_EQ(record.reservedInfo, 8);  // 8 here, 0 in the property list
    // An empty string is required; a null pointer would have been recorded as the marker and fail
    // here.
    EXPECT_EQ(record.supportUrl, "");
}
