// The fault sweep: every host callback and suite on every command path that
// uses it fails once, with an error code or by handing back nothing. Each case
// checks the command's result, that every checkout was checked in and every
// suite released (the host's accounting; leaks are LeakSanitizer's in the
// asan build), that row padding is never written, and what the output holds.
#include "tests/reliability/FaultSweepCases.h"

#include "tests/module/ModuleHost.h"

#include "testhost/Compare.h"
#include "testhost/Pattern.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace reliability {
namespace {

using module_tests::EveryPixelByteIs;
using module_tests::kOutputFill;
using module_tests::SetUpHost;
using testhost::Callback;
using testhost::Depth;
using testhost::Frame;
using testhost::Host;
using testhost::Protocol;
using testhost::RenderResult;
using testhost::World;
using ::testing::IsEmpty;

// Small, odd-sized, with padded rows and an output request that leaves the
// layer's top-left corner out, so the output origin is not (0, 0).
struct SweepFrame {
    explicit SweepFrame(Depth depth, const testhost::Parameters& defaults) : layer(13, 9, depth) {
        testhost::FillPattern(layer, 7);
        frame.layer = &layer;
        frame.request = PF_LRect{2, 1, 11, 8};
        frame.rowPadding = 16;
        frame.outputFill = kOutputFill;
        frame.params = defaults;
        frame.params.SetFloat(3, 3.0);                          // Distance
        frame.params.SetAngle(4, testhost::ToFixed(30.0));      // Direction
        frame.params.SetAngle(13, testhost::ToFixed(40.0));     // Hue Shift
        frame.params.SetPopup(15, 2);                           // Tiling: Repeat
    }
    World layer;
    Frame frame;
};

Protocol ProtocolOf(RenderPath path) { return path == RenderPath::Smart ? Protocol::Smart : Protocol::Legacy; }

RenderResult RenderWithoutFaults(const Frame& frame, RenderPath path) {
    SetUpHost host;
    RenderResult result = host.Render(frame, ProtocolOf(path));
    EXPECT_EQ(result.error, PF_Err_NONE);
    return result;
}

void ExpectSamePixels(const World& actual, const World& expected) {
    ASSERT_EQ(actual.Width(), expected.Width());
    ASSERT_EQ(actual.Height(), expected.Height());
    EXPECT_EQ(testhost::Describe(testhost::Compare(actual, expected)), "identical");
}

class RenderFaultSweep : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderFaultSweep, ReturnsTheCodeBalancesAndDrawsWhatItShould) {
    const RenderCase& c = GetParam();
    SetUpHost host;
    const SweepFrame sweep(c.depth, host.Defaults());

    host.Inject(c.fault);
    const RenderResult result = host.Render(sweep.frame, ProtocolOf(c.path));

    EXPECT_EQ(result.error, c.expected);
    EXPECT_THAT(host.CheckBalance(), IsEmpty());
    for (std::uint8_t b : result.output.PaddingBytes()) {
        ASSERT_EQ(b, kOutputFill) << "row padding of the output was written";
    }

    switch (c.drawn) {
    case Drawn::AsUnfaulted:
        ExpectSamePixels(result.output, RenderWithoutFaults(sweep.frame, c.path).output);
        break;
    case Drawn::AsZeroedParam: {
        // The module's own zero-filled record stands where the host wrote nothing.
        Frame zeroed = sweep.frame;
        zeroed.params[c.fault.paramIndex] = PF_ParamDef{};
        ExpectSamePixels(result.output, RenderWithoutFaults(zeroed, c.path).output);
        break;
    }
    case Drawn::TransparentBlack:
        EXPECT_TRUE(EveryPixelByteIs(result.output, 0));
        break;
    case Drawn::EightBitPath: {
        const auto iterations = host.Calls(Callback::Iterate);
        ASSERT_EQ(iterations.size(), 1u);
        EXPECT_EQ(iterations[0].depth, 8);
        if (c.depth == Depth::k8) {
            ExpectSamePixels(result.output, RenderWithoutFaults(sweep.frame, c.path).output);
        }
        break;
    }
    case Drawn::Untouched:
        EXPECT_TRUE(EveryPixelByteIs(result.output, kOutputFill));
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCallbackOnEveryPath, RenderFaultSweep, ::testing::ValuesIn(RenderCases()),
                         [](const auto& info) { return CaseName(info.param); });

// The sweep's output checks mean something only if the frame without faults
// draws visible pixels that differ from both the fill and transparent black.
TEST(RenderFaultSweepFrame, DrawsVisiblePixelsAtEveryDepthOnBothPaths) {
    for (RenderPath path : {RenderPath::Smart, RenderPath::Legacy}) {
        for (Depth depth : {Depth::k8, Depth::k16, Depth::k32}) {
            SetUpHost host;
            const SweepFrame sweep(depth, host.Defaults());
            const RenderResult result = RenderWithoutFaults(sweep.frame, path);
            EXPECT_GT(result.output.Width(), 0);
            EXPECT_FALSE(EveryPixelByteIs(result.output, 0));
            EXPECT_FALSE(EveryPixelByteIs(result.output, kOutputFill));
        }
    }
}

class SetupFaultSweep : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupFaultSweep, ReturnsTheCodeAndBalances) {
    const SetupCase& c = GetParam();
    Host host(module_tests::BuiltModule());
    host.Inject(c.fault);

    // Sentinels show what the command wrote and what it left alone.
    PF_OutData before{};
    before.num_params = -7;
    before.my_version = 0x5EED;
    std::strcpy(before.return_msg, "untouched");
    static constexpr PF_Cmd kSelectors[] = {PF_Cmd_ABOUT, PF_Cmd_GLOBAL_SETUP, PF_Cmd_PARAMS_SETUP};
    const testhost::CommandResult result = host.Send(kSelectors[static_cast<int>(c.command)], before);

    EXPECT_EQ(result.error, c.expected);
    EXPECT_THAT(host.CheckBalance(), IsEmpty());
    switch (c.command) {
    case SetupCommand::About:
        if (c.messageWritten) {
            EXPECT_THAT(result.Message(), ::testing::StartsWith("RQ Velbrin v1.0.0 - "));
        } else {
            EXPECT_EQ(result.Message(), "untouched");
        }
        break;
    case SetupCommand::GlobalSetup: {
        Host faultless(module_tests::BuiltModule());
        const testhost::CommandResult unfaulted = faultless.Send(PF_Cmd_GLOBAL_SETUP, before);
        EXPECT_EQ(result.outData.my_version, unfaulted.outData.my_version);
        EXPECT_EQ(result.outData.out_flags, unfaulted.outData.out_flags);
        EXPECT_EQ(result.outData.out_flags2, unfaulted.outData.out_flags2);
        EXPECT_NE(result.outData.my_version, before.my_version);
        break;
    }
    case SetupCommand::ParamsSetup:
        EXPECT_EQ(host.Calls(Callback::AddParam).size(), static_cast<std::size_t>(c.adds));
        EXPECT_EQ(result.outData.num_params, c.numParamsWritten ? 16 : -7);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryCallbackOnEveryPath, SetupFaultSweep, ::testing::ValuesIn(SetupCases()),
                         [](const auto& info) { return CaseName(info.param); });

// The registration callback, the one host callback outside EffectMain: its
// code comes back unchanged, whatever it is.
TEST(RegistrationFault, TheCallbacksCodeReachesTheHostUnchanged) {
    struct Refusal {
        PF_Err code;
        int calls = 0;
    };
    const PF_PluginDataCB2 refuse = [](PF_PluginDataPtr inPtr, const A_u_char*, const A_u_char*, const A_u_char*,
                                      const A_u_char*, A_long, A_long, A_long, A_long, const A_u_char*) {
        auto* refusal = static_cast<Refusal*>(inPtr);
        ++refusal->calls;
        return refusal->code;
    };
    for (PF_Err code : {kHostError, PF_Err_INTERNAL_STRUCT_DAMAGED, PF_Err_BAD_CALLBACK_PARAM, PF_Err(-1)}) {
        Refusal refusal{code};
        const PF_Err result =
            module_tests::BuiltModule().PluginDataEntry()(&refusal, refuse, nullptr, "testhost", "1");
        EXPECT_EQ(result, code);
        EXPECT_EQ(refusal.calls, 1);
    }
}

}  // namespace
}  // namespace reliability
