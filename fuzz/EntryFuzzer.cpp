// Fuzzes the module through its entry point, driven by our in-process host:
// random command sequences (about, setups, any selector, both render
// protocols), random frames (depth, layer size, downsample ratios, output
// request, times, row padding) with wild parameter values, and random faults
// on every host callback and suite acquisition.
//
// After every command the host's accounting must balance: every checkout
// checked in, every suite released, every PreRenderData deleted once.
// LeakSanitizer checks each input for leaks. Commands sent without any fault
// must succeed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/WildValues.h"
#include "testhost/Host.h"
#include "testhost/Module.h"
#include "testhost/Pattern.h"
#include "testhost/World.h"

namespace {

using testhost::Callback;
using testhost::Depth;
using testhost::Fault;
using testhost::Frame;
using testhost::Host;
using testhost::World;

const testhost::Module& TheModule() {
    static const testhost::Module module(testhost::ModuleBesideExecutable());
    return module;
}

// The parameters of a fresh instance, from a host without faults.
const testhost::Parameters& Defaults() {
    static const testhost::Parameters defaults = [] {
        Host host(TheModule());
        if (host.ParamsSetup().error != PF_Err_NONE) {
            std::abort();
        }
        return host.Defaults();
    }();
    return defaults;
}

void Require(bool condition, const std::string& what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what.c_str());
        std::abort();
    }
}

Fault WildFault(FuzzedDataProvider& in) {
    static constexpr Callback kCallbacks[] = {
        Callback::CheckoutParam,  Callback::CheckinParam,       Callback::AddParam,
        Callback::CheckoutLayer,  Callback::CheckoutLayerPixels, Callback::CheckinLayerPixels,
        Callback::CheckoutOutput, Callback::GetPixelFormat,     Callback::Iterate,
        Callback::Sprintf,        Callback::AcquireSuite,       Callback::ReleaseSuite,
        Callback::BasicSuite,
    };
    static const char* const kSuites[] = {"", kPFANSISuite, kPFWorldSuite, kPFIterate8Suite, kPFIterate16Suite,
                                          kPFIterateFloatSuite};
    static constexpr PF_Err kErrors[] = {4, 512, 516, -1, 1, 0x7FFFFFFF};
    Fault fault;
    fault.callback = in.PickValueInArray(kCallbacks);
    // A host that reports success must also have done the work or said it
    // handed back nothing; "fails with 0" is not a host that exists.
    fault.nothing = in.ConsumeBool();
    fault.error = fault.nothing && in.ConsumeBool() ? PF_Err_NONE : in.PickValueInArray(kErrors);
    fault.nthCall = in.ConsumeIntegralInRange(0, 3);
    fault.paramIndex = in.ConsumeIntegralInRange(-1, 16);
    fault.suite = in.PickValueInArray(kSuites);
    return fault;
}

void WildParameters(FuzzedDataProvider& in, testhost::Parameters& params) {
    const int changes = in.ConsumeIntegralInRange(0, 6);
    for (int i = 0; i < changes; ++i) {
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0:
            params.SetPoint(2, fuzz::WildInt32(in, -0x400000, 0x400000), fuzz::WildInt32(in, -0x400000, 0x400000));
            break;
        case 1: {
            static constexpr int kFloats[] = {3, 5, 9, 10, 11};
            params.SetFloat(in.PickValueInArray(kFloats), fuzz::WildDouble(in, -1000.0, 1000.0));
            break;
        }
        case 2: {
            static constexpr int kAngles[] = {4, 6, 13};
            params.SetAngle(in.PickValueInArray(kAngles), fuzz::WildInt32(in, -0x2000000, 0x2000000));
            break;
        }
        case 3:
            params.SetPopup(14, fuzz::WildInt32(in, 0, 3));
            break;
        case 4:
            params.SetPopup(15, fuzz::WildInt32(in, 0, 5));
            break;
        default:
            // A group marker or any slot as garbage: the module must read only its values.
            params[in.ConsumeIntegralInRange(1, 15)].param_type = fuzz::WildInt32(in, 0, 20);
            break;
        }
    }
}

// The host's worlds stay small: the layer, the render-resolution layer and
// the output request are bounded wherever the host would allocate from them.
struct FuzzFrame {
    std::unique_ptr<World> layer;
    std::unique_ptr<World> renderLayer;
    Frame frame;
};

FuzzFrame WildFrame(FuzzedDataProvider& in) {
    static constexpr Depth kDepths[] = {Depth::k8, Depth::k16, Depth::k32};
    const Depth depth = in.PickValueInArray(kDepths);
    const int rowPadding = 4 * in.ConsumeIntegralInRange(0, 4);

    FuzzFrame f;
    f.layer = std::make_unique<World>(in.ConsumeIntegralInRange(0, 12), in.ConsumeIntegralInRange(0, 12), depth,
                                      rowPadding);
    testhost::FillPattern(*f.layer, in.ConsumeIntegral<std::uint8_t>());
    Frame& frame = f.frame;
    frame.layer = f.layer.get();
    frame.rowPadding = rowPadding;

    const bool saneRatio = in.ConsumeBool();
    if (saneRatio) {
        // The host samples the layer down itself.
        frame.downsampleX = {in.ConsumeIntegralInRange(1, 3), in.ConsumeIntegralInRange(1u, 3u)};
        frame.downsampleY = {in.ConsumeIntegralInRange(1, 3), in.ConsumeIntegralInRange(1u, 3u)};
    } else {
        // Any ratio at all, with a render-resolution layer of our own making.
        frame.downsampleX = {fuzz::WildInt32(in, -3, 3), fuzz::WildUint32(in, 3)};
        frame.downsampleY = {fuzz::WildInt32(in, -3, 3), fuzz::WildUint32(in, 3)};
        f.renderLayer = std::make_unique<World>(in.ConsumeIntegralInRange(0, 12), in.ConsumeIntegralInRange(0, 12),
                                                depth, rowPadding);
        testhost::FillPattern(*f.renderLayer, in.ConsumeIntegral<std::uint8_t>());
        frame.renderLayer = f.renderLayer.get();
    }
    if (in.ConsumeBool()) {
        // Right and bottom may be wild only where the layer size caps them.
        const auto far = [&](std::int32_t low, std::int32_t high) {
            return saneRatio ? fuzz::WildInt32(in, low, high) : in.ConsumeIntegralInRange(low, high);
        };
        const PF_LRect request{fuzz::WildInt32(in, -16, 40), fuzz::WildInt32(in, -16, 40), far(-16, 40),
                               far(-16, 40)};
        frame.request = request;
    }
    frame.field = in.ConsumeIntegral<A_long>();
    frame.channelMask = in.ConsumeIntegral<A_long>();
    frame.preserveRgbOfZeroAlpha = in.ConsumeBool();
    frame.currentTime = fuzz::WildInt32(in, -100, 100);
    frame.timeStep = fuzz::WildInt32(in, -2, 4);
    frame.timeScale = fuzz::WildInt32(in, 0, 100);
    frame.outputFill = in.ConsumeIntegral<std::uint8_t>();
    frame.params = Defaults();
    WildParameters(in, frame.params);
    return f;
}

void CheckBalanced(const Host& host, const char* command) {
    const std::vector<std::string> imbalances = host.CheckBalance();
    for (const std::string& imbalance : imbalances) {
        std::fprintf(stderr, "after %s: %s\n", command, imbalance.c_str());
    }
    Require(imbalances.empty(), std::string("the host's accounting balances after ") + command);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    Host host(TheModule());
    host.SetThreads(in.ConsumeIntegralInRange(1, 2));

    const int commands = in.ConsumeIntegralInRange(1, 6);
    for (int c = 0; c < commands && in.remaining_bytes() > 0; ++c) {
        host.ClearFaults();
        const int faults = in.ConsumeIntegralInRange(0, 3);
        for (int i = 0; i < faults; ++i) {
            host.Inject(WildFault(in));
        }
        const bool faultless = faults == 0;

        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: {
            const testhost::CommandResult result = host.About();
            Require(!faultless || (result.error == PF_Err_NONE && !result.Message().empty()), "about succeeds");
            CheckBalanced(host, "about");
            break;
        }
        case 1:
            Require(host.GlobalSetup().error == PF_Err_NONE, "global setup succeeds");
            CheckBalanced(host, "global setup");
            break;
        case 2: {
            const PF_Err error = host.ParamsSetup().error;
            Require(!faultless || (error == PF_Err_NONE && host.AddedParams().size() == 15),
                    "parameter setup succeeds");
            CheckBalanced(host, "parameter setup");
            break;
        }
        case 3: {
            // Every selector but the render commands, whose records a host
            // always passes: unknown ones must be answered with success.
            PF_Cmd selector = fuzz::WildInt32(in, -2, 30);
            if (selector == PF_Cmd_RENDER || selector == PF_Cmd_SMART_PRE_RENDER || selector == PF_Cmd_SMART_RENDER) {
                selector = PF_Cmd_GLOBAL_SETDOWN;
            }
            const PF_Err error = host.Send(selector).error;
            Require(!faultless || error == PF_Err_NONE, "selector " + std::to_string(selector) + " succeeds");
            CheckBalanced(host, "an arbitrary selector");
            break;
        }
        default: {
            const bool smart = in.ConsumeBool();
            const FuzzFrame frame = WildFrame(in);
            const testhost::RenderResult result =
                smart ? host.RenderSmart(frame.frame) : host.RenderLegacy(frame.frame);
            Require(!faultless || result.error == PF_Err_NONE, "a render without faults succeeds");
            CheckBalanced(host, smart ? "a two-phase render" : "a single-call render");
            break;
        }
        }
    }
    return 0;
}
