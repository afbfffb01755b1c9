// The render commands when the host fails them: what is returned, what is
// drawn, and that everything checked out goes back in the right order.
#include "tests/module/ModuleHost.h"

#include "testhost/Pattern.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace module_tests {
namespace {

using testhost::Callback;
using testhost::CallRecord;
using testhost::Depth;
using testhost::Fault;
using testhost::Frame;
using testhost::World;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

constexpr PF_Err kHostError = 4;

// A small layer with detail, and a request that leaves its corner out, so the
// output origin is not (0, 0) and every pixel drawn differs from the fill.
struct SmallFrame {
    explicit SmallFrame(const testhost::Parameters& defaults) : layer(13, 9, Depth::k8)
    {
        testhost::FillPattern(layer, 3);
        frame.layer = &layer;
        frame.request = PF_LRect{2, 1, 11, 8};
        frame.outputFill = kOutputFill;
        frame.params = defaults;
        frame.params.SetFloat(3, 2.0);  // Distance: the copies stay over the layer
    }
    World layer;
    Frame frame;
};

enum class Drawn { Picture, TransparentBlack, Untouched };

struct SmartFailure {
    Fault fault;
    PF_Err expected;
    Drawn drawn;
    bool paramsCheckedOut;   // parameters 1 to 15 were asked for
    bool inputCheckedIn;     // checkin_layer_pixels was called
};

std::vector<A_long> Indices(const std::vector<CallRecord>& calls)
{
    std::vector<A_long> indices;
    for (const CallRecord& call : calls) indices.push_back(call.index);
    return indices;
}

std::vector<A_long> Range(A_long first, A_long last, A_long except = 0)
{
    std::vector<A_long> indices;
    for (A_long i = first; i <= last; ++i) {
        if (i != except) indices.push_back(i);
    }
    return indices;
}

TEST(SmartRender, HandsEverythingBackOnEveryWayOut)
{
    const SmartFailure cases[] = {
        // The input is missing: the frame is still drawn, from no source.
        {Fault::Fail(Callback::CheckoutLayer, kHostError), PF_Err_NONE, Drawn::TransparentBlack, true, false},
        {Fault::Fail(Callback::CheckoutLayerPixels, kHostError), PF_Err_NONE, Drawn::TransparentBlack, true, false},
        {Fault::Nothing(Callback::CheckoutLayerPixels), PF_Err_NONE, Drawn::TransparentBlack, true, true},
        // No output: nothing else is asked for.
        {Fault::Fail(Callback::CheckoutOutput, kHostError), kHostError, Drawn::Untouched, false, true},
        {Fault::Nothing(Callback::CheckoutOutput), PF_Err_NONE, Drawn::Untouched, false, true},
        // Suites and iteration.
        {Fault::Nothing(Callback::BasicSuite), PF_Err_BAD_CALLBACK_PARAM, Drawn::Untouched, true, true},
        {Fault::Fail(Callback::AcquireSuite, kHostError).ForSuite(kPFIterate8Suite), PF_Err_BAD_CALLBACK_PARAM,
         Drawn::Untouched, true, true},
        {Fault::Nothing(Callback::AcquireSuite).ForSuite(kPFIterate8Suite), PF_Err_BAD_CALLBACK_PARAM,
         Drawn::Untouched, true, true},
        {Fault::Fail(Callback::Iterate, kHostError), kHostError, Drawn::Untouched, true, true},
        {Fault::Nothing(Callback::AcquireSuite).ForSuite(kPFWorldSuite), PF_Err_NONE, Drawn::Picture, true, true},
        {Fault::Fail(Callback::GetPixelFormat, kHostError), PF_Err_NONE, Drawn::Picture, true, true},
    };
    for (const SmartFailure& c : cases) {
        SCOPED_TRACE(testhost::Describe(c.fault));
        SetUpHost host;
        const SmallFrame small(host.Defaults());
        host.Inject(c.fault);

        const testhost::RenderResult result = host.RenderSmart(small.frame);

        EXPECT_EQ(result.preRenderError, PF_Err_NONE);
        EXPECT_EQ(result.error, c.expected);
        EXPECT_THAT(host.CheckBalance(), IsEmpty());
        EXPECT_EQ(host.Calls(Callback::CheckoutParam).size(), c.paramsCheckedOut ? 15u : 0u);
        EXPECT_EQ(host.Calls(Callback::CheckinLayerPixels).size(), c.inputCheckedIn ? 1u : 0u);
        switch (c.drawn) {
        case Drawn::Picture:
            EXPECT_FALSE(EveryPixelByteIs(result.output, kOutputFill));
            EXPECT_FALSE(EveryPixelByteIs(result.output, 0));
            break;
        case Drawn::TransparentBlack:
            EXPECT_EQ(result.output.Width(), 9);
            EXPECT_TRUE(EveryPixelByteIs(result.output, 0));
            break;
        case Drawn::Untouched:
            EXPECT_TRUE(EveryPixelByteIs(result.output, kOutputFill));
            break;
        }
    }
}

// Parameter 7 fails to arrive: the rest are still asked for and every one
// that came is handed back; nothing is drawn.
TEST(SmartRender, MissingParameterReturns512AfterHandingBackTheOthers)
{
    SetUpHost host;
    const SmallFrame small(host.Defaults());
    host.Inject(Fault::Fail(Callback::CheckoutParam, kHostError).ForParam(7));

    const testhost::RenderResult result = host.RenderSmart(small.frame);

    EXPECT_EQ(result.error, PF_Err_INTERNAL_STRUCT_DAMAGED);
    EXPECT_THAT(Indices(host.Calls(Callback::CheckoutParam)), ElementsAreArray(Range(1, 15)));
    EXPECT_THAT(Indices(host.Calls(Callback::CheckinParam)), ElementsAreArray(Range(1, 15, 7)));
    EXPECT_EQ(host.Calls(Callback::CheckinLayerPixels).size(), 1u);
    EXPECT_THAT(host.Calls(Callback::Iterate), IsEmpty());
    EXPECT_TRUE(EveryPixelByteIs(result.output, kOutputFill));
    EXPECT_THAT(host.CheckBalance(), IsEmpty());
}

// Position of the first (or last) call of `callback` during the render command.
std::ptrdiff_t Position(const std::vector<CallRecord>& log, Callback callback, bool last = false)
{
    const auto matches = [callback](const CallRecord& r) { return r.callback == callback; };
    if (last) {
        const auto it = std::find_if(log.rbegin(), log.rend(), matches);
        return it == log.rend() ? -1 : std::distance(it, log.rend()) - 1;
    }
    const auto it = std::find_if(log.begin(), log.end(), matches);
    return it == log.end() ? -1 : std::distance(log.begin(), it);
}

std::vector<CallRecord> RenderCommandLog(const testhost::Host& host)
{
    std::vector<CallRecord> log;
    for (const CallRecord& record : host.Log()) {
        if (record.command == PF_Cmd_SMART_RENDER) log.push_back(record);
    }
    return log;
}

// The parameters go back before any pixel is drawn; the input pixels go back
// last, also when the iterate suite is missing and the command fails.
TEST(SmartRender, HandsParametersBackBeforeDrawingAndTheInputLast)
{
    for (bool suiteMissing : {false, true}) {
        SCOPED_TRACE(suiteMissing ? "iterate suite missing" : "all well");
        SetUpHost host;
        const SmallFrame small(host.Defaults());
        if (suiteMissing) host.Inject(Fault::Nothing(Callback::AcquireSuite).ForSuite(kPFIterate8Suite));

        host.RenderSmart(small.frame);

        const std::vector<CallRecord> log = RenderCommandLog(host);
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.front().callback, Callback::CheckoutLayerPixels);
        EXPECT_EQ(log.back().callback, Callback::CheckinLayerPixels);
        const auto lastCheckin = Position(log, Callback::CheckinParam, true);
        EXPECT_LT(Position(log, Callback::CheckoutParam, true), Position(log, Callback::CheckinParam));
        EXPECT_LT(lastCheckin, Position(log, Callback::AcquireSuite));
        if (!suiteMissing) {
            EXPECT_LT(lastCheckin, Position(log, Callback::Iterate));
        }
    }
}

TEST(LegacyRender, ReturnsSuiteAndIterateFailuresWithNothingDrawn)
{
    const std::pair<Fault, PF_Err> cases[] = {
        {Fault::Nothing(Callback::BasicSuite), PF_Err_BAD_CALLBACK_PARAM},
        {Fault::Fail(Callback::AcquireSuite, kHostError).ForSuite(kPFIterate8Suite), PF_Err_BAD_CALLBACK_PARAM},
        {Fault::Fail(Callback::Iterate, kHostError), kHostError},
    };
    for (const auto& [fault, expected] : cases) {
        SCOPED_TRACE(testhost::Describe(fault));
        SetUpHost host;
        const SmallFrame small(host.Defaults());
        host.Inject(fault);

        const testhost::RenderResult result = host.RenderLegacy(small.frame);

        EXPECT_EQ(result.error, expected);
        EXPECT_TRUE(EveryPixelByteIs(result.output, kOutputFill));
        EXPECT_THAT(host.Calls(Callback::CheckoutParam), IsEmpty()) << "the values come in the array";
        EXPECT_THAT(host.CheckBalance(), IsEmpty());
    }
}

}  // namespace
}  // namespace module_tests
