// EffectMain's own commands: the selectors it ignores, global setup and the
// about text.
#include "tests/module/ModuleHost.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace module_tests {
namespace {

using testhost::Callback;
using testhost::Fault;
using ::testing::IsEmpty;

// An out_data whose every byte is the same, so any write shows.
PF_OutData Sentinel()
{
    PF_OutData out;
    // The memset fills padding as well as fields, so the tests can compare whole structs with
    // memcmp and never meet an indeterminate byte.
    std::memset(&out, 0x5C, sizeof out);
    return out;
}

TEST(EntryPoint, UnknownSelectorsTouchNothingAndSucceed)
{
    // Read as unsigned, negative selectors are just more unknown ones.
    const PF_Cmd selectors[] = {2, 3, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                21, 22, 25, 26, 100, 0x10000, INT_MAX, -1, -24, INT_MIN};
    for (PF_Cmd selector : selectors) {
        SCOPED_TRACE("selector " + std::to_string(selector));
        // A new host for each selector keeps its log to that one command, so a callback used by
        // one selector cannot be blamed on the next.
        testhost::Host host(BuiltModule());
        const PF_OutData before = Sentinel();
        const testhost::CommandResult result = host.Send(selector, before);
        EXPECT_EQ(result.error, PF_Err_NONE);
        EXPECT_EQ(std::memcmp(&result.outData, &before, sizeof before), 0) << "out_data was written";
        EXPECT_THAT(host.Log(), IsEmpty()) << "a callback or suite was used";
    }
}

TEST(EntryPoint, GlobalSetupWritesTheVersionAndTheFlagWordsOnly)
{
    // Even a host that offers no suites at all.
    testhost::Host host(BuiltModule());
    host.Inject(Fault::Nothing(Callback::BasicSuite));
    const PF_OutData before = Sentinel();

    const testhost::CommandResult result = host.Send(PF_Cmd_GLOBAL_SETUP, before);

    EXPECT_EQ(result.error, PF_Err_NONE);
    EXPECT_EQ(result.outData.my_version, 0x00080601u);  // 1.0.0, release, build 1
    // Deep colour aware, or the host never hands over 16-bit images.
    EXPECT_EQ(result.outData.out_flags, 0x02000000);
    EXPECT_EQ(result.outData.out_flags2, 0x08001408);
    // The three expected fields are put back to their sentinel values in a copy. One memcmp over
    // that copy then covers all the other fields, so a fourth write shows without being named
    // here.
    PF_OutData rest = result.outData;
    rest.my_version = before.my_version;
    rest.out_flags = before.out_flags;
    rest.out_flags2 = before.out_flags2;
    EXPECT_EQ(std::memcmp(&rest, &before, sizeof before), 0) << "more than three fields were written";
    EXPECT_THAT(host.Log(), IsEmpty());
}

TEST(EntryPoint, AboutWritesTheTitleAndDescriptionSplitByOneCarriageReturn)
{
    testhost::Host host(BuiltModule());
    const testhost::CommandResult result = host.Send(PF_Cmd_ABOUT, Sentinel());

    EXPECT_EQ(result.error, PF_Err_NONE);
    const std::string expected =
        "RQ Velbrin v1.0.0 - rqvisual.net\rRed, green and blue moved, scaled and turned apart.";
    // The extra byte takes in the terminating null. The message buffer starts full of 0x5C, so a
    // text written without its terminator would differ at that byte.
    ASSERT_EQ(std::memcmp(result.outData.return_msg, expected.c_str(), expected.size() + 1), 0)
        << "return_msg: " << result.Message();
    EXPECT_EQ(host.Calls(Callback::Sprintf).size(), 1u);
    EXPECT_THAT(host.CheckBalance(), IsEmpty()) << "the ANSI suite is released";
}

TEST(EntryPoint, AboutWithoutItsSuiteReturns516AndLeavesTheMessage)
{
    // The suite can be out of reach in three ways: there is no basic suite to ask, the acquire
    // fails with code 4, or the acquire yields no suite.
    const Fault faults[] = {
        Fault::Nothing(Callback::BasicSuite),
        Fault::Fail(Callback::AcquireSuite, 4).ForSuite(kPFANSISuite),
        Fault::Nothing(Callback::AcquireSuite).ForSuite(kPFANSISuite),
    };
    for (const Fault& fault : faults) {
        SCOPED_TRACE(testhost::Describe(fault));
        testhost::Host host(BuiltModule());
        host.Inject(fault);
        const PF_OutData before = Sentinel();

        const testhost::CommandResult result = host.Send(PF_Cmd_ABOUT, before);

        // All three faults give the same code. The host's own 4 is not passed on here, unlike a
        // refused add_param during parameter setup.
        EXPECT_EQ(result.error, PF_Err_BAD_CALLBACK_PARAM);
        // The whole block is compared, not just the message, so a partly written text or a stray
        // field would both show.
        EXPECT_EQ(std::memcmp(&result.outData, &before, sizeof before), 0);
        EXPECT_THAT(host.Calls(Callback::Sprintf), IsEmpty());
        EXPECT_THAT(host.CheckBalance(), IsEmpty());
    }
}

}  // namespace
}  // namespace module_tests
