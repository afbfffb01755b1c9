// The host's accounting and fault injection, seen through a module that can
// be told to break one rule at a time.
#include "tests/testhost/ModuleUnderTest.h"

#include "testhost/Host.h"
#include "testhost/Pattern.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace e2e {
namespace {

using testhost::Callback;
using testhost::Fault;
using testhost::Host;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Loaded on the first call and kept until the program ends, so the module's counter of freed
// records runs on from test to test.
const testhost::Module& Misbehaving()
{
    static const testhost::Module module(BuildPath(VELBRIN_MISBEHAVING_MODULE_PATH));
    return module;
}

// frame points at the layer beside it, so this object has to outlive the render, and a copy would
// still point at the original's layer.
struct SmallFrame {
    testhost::World layer{6, 4, testhost::Depth::k8};
    testhost::Frame frame;

    explicit SmallFrame(A_long misdeed)
    {
        testhost::FillPattern(layer, 3);
        frame.layer = &layer;
        // The module reads the rule to break from current_time, so the frame's time carries the
        // misdeed number.
        frame.currentTime = misdeed;
    }
};

struct MisdeedCase {
    const char* name;
    A_long misdeed;
    const char* imbalance;  // nullptr: none
};

class Accounting : public ::testing::TestWithParam<MisdeedCase> {};

// ElementsAre with a single matcher demands exactly one report: a second complaint fails the case
// just as silence does.
TEST_P(Accounting, EachBrokenRuleIsReportedAndNothingElse)
{
    Host host(Misbehaving());
    SmallFrame small(GetParam().misdeed);
    host.RenderSmart(small.frame);
    if (!GetParam().imbalance) {
        EXPECT_THAT(host.CheckBalance(), IsEmpty());
    } else {
        EXPECT_THAT(host.CheckBalance(), ElementsAre(HasSubstr(GetParam().imbalance)));
    }
}

// Misdeed 4 is left out because it causes two reports, which the single matcher above would
// refuse; it has a test of its own below.
INSTANTIATE_TEST_SUITE_P(
    Misdeeds, Accounting,
    ::testing::Values(
        MisdeedCase{"None", 0, nullptr},
        MisdeedCase{"ParameterKept", 1, "PF_Cmd_SMART_RENDER: parameter 3 checked out but not checked in"},
        MisdeedCase{"LayerPixelsKept", 2, "layer pixels of checkout id 0 checked out but not checked in"},
        MisdeedCase{"SuiteKept", 3, "suite \"PF Iterate8 Suite\" version 2 acquired but not released"},
        MisdeedCase{"ForeignRecordCheckedIn", 5, "checkin_param of a record that is not checked out"},
        MisdeedCase{"ForeignEffectRef", 6, "checkout_param called with a foreign effect_ref"},
        MisdeedCase{"NoDeleteFunction", 7, "pre_render_data handed over without a delete function"}),
    [](const auto& info) { return std::string(info.param.name); });

// The module acquires version 2 and releases version 1. The release matches nothing held and is
// reported at once, and version 2 is still held at the end, so two reports are expected in that
// order.
TEST(Accounting, ASuiteReleasedUnderAnotherVersionIsBothAStrayReleaseAndAKeptSuite)
{
    Host host(Misbehaving());
    SmallFrame small(4);
    host.RenderSmart(small.frame);
    EXPECT_THAT(host.CheckBalance(),
                ElementsAre(HasSubstr("ReleaseSuite of \"PF World Suite\" version 1, which is not held"),
                            HasSubstr("suite \"PF World Suite\" version 2 acquired but not released")));
}

TEST(Accounting, AnAboutTextLongerThanReturnMsgIsCutAndReported)
{
    Host host(Misbehaving());
    const testhost::CommandResult about = host.About();
    // The module prints 7 padded to 300 digits; 255 of them fit, and the report still names the
    // full 300.
    EXPECT_EQ(about.Message().size(), 255u);
    EXPECT_THAT(host.CheckBalance(),
                ElementsAre("PF_Cmd_ABOUT: sprintf wrote 300 characters into return_msg, which holds 255"));
}

TEST(Accounting, TheHostFreesEveryPreRenderRecordExactlyOnce)
{
    // The module's data entry writes its counter through the first argument and ignores the
    // others, so null will do for them.
    auto freed = [] {
        int count = -1;
        Misbehaving().PluginDataEntry()(&count, nullptr, nullptr, "testhost", "1");
        return count;
    };
    // The counter covers the whole process and earlier tests have raised it, so only the growth is
    // compared: one record from the good render and one from the failed render make 2.
    const int before = freed();
    Host host(Misbehaving());
    SmallFrame small(0);
    host.RenderSmart(small.frame);
    // checkout_output is called in the render phase, when pre-render has already allocated its
    // record, so this failure leaves a record for the host to free.
    host.Inject(Fault::Fail(Callback::CheckoutOutput, 3));
    EXPECT_EQ(host.RenderSmart(small.frame).error, 3);  // a failed render frees its record too
    EXPECT_EQ(freed() - before, 2);
}

// Which calls of a callback a fault hits, by the results the log shows.
struct FaultCase {
    const char* name;
    Fault fault;
    Callback seen;
    // One entry for each logged call, in call order; 0 is success.
    std::vector<PF_Err> results;
};

class FaultMatching : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultMatching, TheFaultHitsExactlyTheCallsItNames)
{
    Host host(Misbehaving());
    host.Inject(GetParam().fault);
    SmallFrame small(0);
    host.RenderSmart(small.frame);
    std::vector<PF_Err> results;
    for (const testhost::CallRecord& call : host.Calls(GetParam().seen)) {
        results.push_back(call.result);
    }
    // Comparing the whole list also proves that the calls before and after the hit went through.
    EXPECT_EQ(results, GetParam().results);
    // The module gives back only what it was granted, so a host that counted a refused checkout as
    // held would report it here.
    EXPECT_THAT(host.CheckBalance(), IsEmpty());
}

// The module checks out parameters 1 to 15 in order, so index 7 is also the seventh call and sits
// at entry 6 of fifteen. That is why ForParam(7) and OnCall(7) share this list.
const std::vector<PF_Err> kParam7Fails = {0, 0, 0, 0, 0, 0, 99, 0, 0, 0, 0, 0, 0, 0, 0};

// The module acquires the world suite first and the iterate suite second, so a fault by name and
// one on call 2 both give a success followed by the error. Iterate and GetPixelFormat are called
// once a render, hence their single entries.
INSTANTIATE_TEST_SUITE_P(
    Faults, FaultMatching,
    ::testing::Values(
        FaultCase{"ParameterByIndex", Fault::Fail(Callback::CheckoutParam, 99).ForParam(7), Callback::CheckoutParam,
                  kParam7Fails},
        FaultCase{"ParameterByCall", Fault::Fail(Callback::CheckoutParam, 99).OnCall(7), Callback::CheckoutParam,
                  kParam7Fails},
        FaultCase{"SuiteByName", Fault::Fail(Callback::AcquireSuite, 5).ForSuite(kPFIterate8Suite),
                  Callback::AcquireSuite, {0, 5}},
        FaultCase{"SecondSuite", Fault::Fail(Callback::AcquireSuite, 6).OnCall(2), Callback::AcquireSuite, {0, 6}},
        FaultCase{"Iterate", Fault::Fail(Callback::Iterate, 77), Callback::Iterate, {77}},
        FaultCase{"PixelFormat", Fault::Fail(Callback::GetPixelFormat, 8), Callback::GetPixelFormat, {8}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FaultMatching, NothingReturnedMeansNoOutputWorldAndNoBasicSuite)
{
    Host host(Misbehaving());
    SmallFrame small(0);
    // The checkout succeeds but yields no world. The module then skips its suites, so the render
    // ends without an error and Iterate is never called.
    host.Inject(Fault::Nothing(Callback::CheckoutOutput));
    const testhost::RenderResult noOutput = host.RenderSmart(small.frame);
    EXPECT_EQ(noOutput.error, PF_Err_NONE);
    EXPECT_EQ(noOutput.output.Width(), 0);
    EXPECT_THAT(host.Calls(Callback::Iterate), IsEmpty());

    // Removes the first fault, so that the second render differs from a normal one only by the
    // missing basic suite.
    host.ClearFaults();
    host.Inject(Fault::Nothing(Callback::BasicSuite).OnCall(1));
    EXPECT_EQ(host.RenderSmart(small.frame).error, PF_Err_BAD_CALLBACK_PARAM);
    EXPECT_THAT(host.CheckBalance(), IsEmpty());
}

// The module passes the output height as the progress total, so 37 rows shared by three workers
// must report 1 of 37 up to 37 of 37, in order and without gaps.
TEST(IterateSuite, ReportsProgressForEveryRowAndFillsEveryPixel)
{
    Host host(Misbehaving());
    host.SetThreads(3);
    // The callback appends without a lock of its own, relying on the host to make one report at a
    // time.
    std::vector<std::pair<int, int>> progress;
    host.SetProgress([&](int done, int total) {
        progress.emplace_back(done, total);
        // Holding the report open lets the other workers queue up behind it,
        // so a count taken outside the report's lock would come out of order.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    });
    testhost::World layer(9, 37, testhost::Depth::k8);
    testhost::Frame frame;
    frame.layer = &layer;
    const testhost::RenderResult result = host.RenderSmart(frame);
    ASSERT_EQ(result.error, PF_Err_NONE);
    ASSERT_EQ(progress.size(), 37u);
    for (std::size_t i = 0; i < progress.size(); ++i) {
        EXPECT_EQ(progress[i], std::make_pair(static_cast<int>(i) + 1, 37));
    }
    for (int y = 0; y < 37; ++y) {
        for (int x = 0; x < 9; ++x) {
            // Component 0 is alpha, which the module's pixel function sets to 255 everywhere.
            ASSERT_EQ(result.output.Get(x, y, 0), 255) << x << "," << y;
        }
    }
}

}  // namespace
}  // namespace e2e
