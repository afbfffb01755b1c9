// PluginDataEntryFunction2 called directly: the identity it reports and the
// callback's result handed back untouched.
#include <gtest/gtest.h>

#include "host/Registration.h"
#include "tests/host/RegistrationRecorder.h"

namespace {

class RegistrationResult : public testing::TestWithParam<PF_Err> {};

TEST_P(RegistrationResult, ReportsTheIdentityOnceAndPassesTheCallbacksResultBack)
{
    RegistrationRecord record;
    record.resultToReturn = GetParam();
    // The basic suite and host strings are not used; junk there must not matter.
    const PF_Err result = PluginDataEntryFunction2(&record, RecordRegistration, nullptr, nullptr, nullptr);
    EXPECT_EQ(result, GetParam());
    ExpectEffectIdentity(record);
}

INSTANTIATE_TEST_SUITE_P(HostAnswers, RegistrationResult,
                         testing::Values(PF_Err_NONE, PF_Err_BAD_CALLBACK_PARAM, -1, 0x7FFFFFFF));

}  // namespace
