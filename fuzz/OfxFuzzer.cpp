// Fuzzes the OpenFX binary through our OpenFX test host: random action
// sequences (renders, region queries, actions it does not handle), random
// frames (depth, source and output bounds against the region of definition,
// render window, render scale, row padding and direction, thread count) with
// wild parameter values, and random faults (a suite missing, an image fetch
// failing or empty, the host aborting part-way).
//
// After every render every image fetched must have been released, nothing
// outside the render window may have been written, and a render without any
// fault must succeed.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/WildValues.h"
#include "ofx/Identity.h"
#include "ofxhost/TestHost.h"

namespace {

// Render has the host fill the output with this byte before the plug-in runs, so a byte that still
// holds it afterwards counts as never written.
constexpr std::uint8_t kUnwritten = 0xCD;

// Aborting is what makes libFuzzer record the current input as a crash; a plain return would let
// the broken run pass.
void Require(bool condition, const std::string& what)
{
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what.c_str());
        std::abort();
    }
}

// The last entry is a depth for which Render does not demand success. It is there to reach the
// refusal path, where the output must stay unwritten.
const char* PickDepth(FuzzedDataProvider& in)
{
    static const char* const kDepths[] = {kOfxBitDepthByte, kOfxBitDepthShort, kOfxBitDepthFloat, "OfxBitDepthHalf"};
    return in.PickValueInArray(kDepths);
}

// The far edges are drawn as a size from 0 to 40 on top of the near ones, so the rectangle can be
// empty but never inverted. With a reach of 20, x1 = 20 gives x2 between 20 and 60.
OfxRectI SmallRect(FuzzedDataProvider& in, int reach)
{
    const int x1 = in.ConsumeIntegralInRange(-reach, reach);
    const int y1 = in.ConsumeIntegralInRange(-reach, reach);
    return {x1, y1, x1 + in.ConsumeIntegralInRange(0, 40), y1 + in.ConsumeIntegralInRange(0, 40)};
}

void SetWildParams(FuzzedDataProvider& in, ofxhost::TestHost& host)
{
    using namespace velbrin::ofx;
    host.SetParam(kParamAnchor, {fuzz::WildDouble(in, -50.0, 100.0), fuzz::WildDouble(in, -50.0, 100.0)});
    for (const char* name : {kParamDistance, kParamDirection, kParamScale, kParamRotation, kParamWeightRed,
                             kParamWeightGreen, kParamWeightBlue, kParamHueShift}) {
        host.SetParam(name, {fuzz::WildDouble(in, -400.0, 400.0)});
    }
    host.SetParam(kParamBlendMethod, {static_cast<double>(fuzz::WildInt32(in, -1, 2))});
    host.SetParam(kParamTiling, {static_cast<double>(fuzz::WildInt32(in, -1, 4))});
}

// Fills the image's pixels (not its padding) from the input.
void Fill(FuzzedDataProvider& in, ofxhost::HostImage& image)
{
    // One seed byte stands for the whole image, which leaves the rest of the input for the choices
    // that shape the frame.
    const std::uint8_t seed = in.ConsumeIntegral<std::uint8_t>();
    for (int y = image.Bounds().y1; y < image.Bounds().y2; ++y) {
        std::uint8_t* row = image.Pixel(image.Bounds().x1, y);
        for (std::size_t i = 0; i < static_cast<std::size_t>(image.Width()) * image.BytesPerPixel(); ++i) {
            // Only the low byte is kept, and a negative y wraps in unsigned arithmetic, which is
            // well defined. Seed 0, i = 2, y = -1 gives 74 - 11 = 63.
            row[i] = static_cast<std::uint8_t>(seed + i * 37u + static_cast<unsigned>(y) * 11u);
        }
    }
}

// A faulty host lifts only the demands on status, fetch count and refused output. The release
// balance and the untouched area outside the window are checked for every render.
void Render(FuzzedDataProvider& in, ofxhost::TestHost& host, bool faulty)
{
    const char* depth = PickDepth(in);
    const OfxRectI rod = SmallRect(in, 20);
    OfxRectI bounds = rod;
    if (in.ConsumeBool()) bounds = SmallRect(in, 30);  // tiles, or more than the region
    ofxhost::HostImage source(bounds, rod, depth, static_cast<std::size_t>(in.ConsumeIntegralInRange(0, 3)) * 4,
                              in.ConsumeBool());
    Fill(in, source);

    ofxhost::RenderRequest request;
    request.source = &source;
    const double scale = in.ConsumeBool() ? 1.0 / in.ConsumeIntegralInRange(1, 4) : fuzz::WildDouble(in, 0.0, 2.0);
    request.scale = scale;
    // The consistent case divides pixel edges by the scale: x1 = -10 at scale 0.5 becomes -20. A
    // scale of zero gives infinities or NaN in IEEE arithmetic, which is passed on as input too.
    // The other case has edges unrelated to the source and possibly inverted.
    request.canonicalRod = in.ConsumeBool()
                               ? OfxRectD{rod.x1 / scale, rod.y1 / scale, rod.x2 / scale, rod.y2 / scale}
                               : OfxRectD{fuzz::WildDouble(in, -100, 100), fuzz::WildDouble(in, -100, 100),
                                          fuzz::WildDouble(in, -100, 100), fuzz::WildDouble(in, -100, 100)};
    request.depth = depth;
    const bool otherOutputDepth = in.ConsumeIntegralInRange(0, 7) == 0;
    if (otherOutputDepth) request.outputImageDepth = PickDepth(in);
    if (in.ConsumeBool()) request.outputBounds = SmallRect(in, 25);
    if (in.ConsumeBool()) {
        // The four edges are independent, so the right one may lie left of the left one. Such a
        // window contains no pixel, and the final loop then expects the entire output to be
        // unwritten.
        request.window = OfxRectI{fuzz::WildInt32(in, -30, 30), fuzz::WildInt32(in, -30, 30),
                                  fuzz::WildInt32(in, -30, 60), fuzz::WildInt32(in, -30, 60)};
    }
    request.pixelAspect = in.ConsumeBool() ? 1.0 : fuzz::WildDouble(in, 0.5, 2.0);
    request.outputFill = kUnwritten;

    // The host's counters run on across the renders of one input, so the fetches of this render
    // are a difference, not the total.
    const int fetchedBefore = host.ImagesFetched();
    const ofxhost::RenderResult result = host.Render(request);
    Require(host.ImagesFetched() == host.ImagesReleased(), "every image fetched is released");

    const bool known = std::string(depth) != "OfxBitDepthHalf";
    // The second draw can land on the source's depth again, so the depths are compared instead of
    // relying on the flag alone.
    const bool sameDepth = !otherOutputDepth || request.outputImageDepth == request.depth;
    if (!faulty && known && sameDepth) {
        Require(result.status == kOfxStatOK, "a render without faults succeeds (status " +
                                                 std::to_string(result.status) + ")");
        Require(host.ImagesFetched() == fetchedBefore + 2, "a render fetches both images");
    }
    // This covers the unknown and mismatched depths. Faulty runs are left out because an abort
    // part-way may come after some pixels have been stored.
    if (result.status != kOfxStatOK && !faulty) {
        Require(std::all_of(result.output.Storage().begin(), result.output.Storage().end(),
                            [](std::uint8_t b) { return b == kUnwritten; }),
                "a refused render writes nothing");
    }
    // Outside the window nothing is written, whatever the outcome.
    const OfxRectI window = request.window.value_or(result.output.Bounds());
    const OfxRectI& out = result.output.Bounds();
    for (int y = out.y1; y < out.y2; ++y) {
        for (int x = out.x1; x < out.x2; ++x) {
            // Right and bottom edges are exclusive: with x1 = 0 and x2 = 2, columns 0 and 1 are
            // skipped and column 2 is checked.
            if (x >= window.x1 && x < window.x2 && y >= window.y1 && y < window.y2) continue;
            const std::uint8_t* pixel = result.output.Pixel(x, y);
            Require(std::all_of(pixel, pixel + result.output.BytesPerPixel(),
                                [](std::uint8_t b) { return b == kUnwritten; }),
                    "nothing outside the render window is written");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    // The faults are settled before the host is built, since its constructor takes them and setup
    // already runs under them.
    ofxhost::Faults faults;
    bool faulty = false;
    if (in.ConsumeIntegralInRange(0, 7) == 0) {
        static const char* const kSuites[] = {kOfxPropertySuite, kOfxImageEffectSuite, kOfxParameterSuite,
                                              kOfxMultiThreadSuite, kOfxMemorySuite};
        faults.missingSuite = in.PickValueInArray(kSuites);
        faulty = true;
    }
    if (in.ConsumeIntegralInRange(0, 5) == 0) {
        faults.fetch[in.ConsumeBool() ? "Source" : "Output"] =
            in.ConsumeBool() ? ofxhost::FetchFault::Fails : ofxhost::FetchFault::Empty;
        faulty = true;
    }
    if (in.ConsumeIntegralInRange(0, 5) == 0) {
        faults.abortFromCall = in.ConsumeIntegralInRange(0, 8);
        faulty = true;
    }
    ofxhost::TestHost host(VELBRIN_OFX_PATH, faults, in.ConsumeIntegralInRange(1u, 4u));
    // An injected fault may stop setup, and without an instance there is nothing to drive, so the
    // input ends here.
    if (host.Setup().createInstance != kOfxStatOK) {
        Require(faulty, "a host without faults sets the plug-in up");
        return 0;
    }
    const int steps = in.ConsumeIntegralInRange(1, 4);
    // An exhausted provider returns the low end of each range, so further steps would add nothing
    // new.
    for (int step = 0; step < steps && in.remaining_bytes() > 0; ++step) {
        // Values 2 to 5 all fall to the default, so four of the six choices render.
        switch (in.ConsumeIntegralInRange(0, 5)) {
        case 0: {
            ofxhost::PropertySet inArgs, outArgs;
            inArgs.SetDouble(kOfxPropTime, {fuzz::WildDouble(in, 0.0, 10.0)});
            inArgs.SetDouble(kOfxImageEffectPropRenderScale, {fuzz::WildDouble(in, 0, 1), fuzz::WildDouble(in, 0, 1)});
            const char* action = in.ConsumeBool() ? kOfxImageEffectActionGetRegionOfDefinition
                                                  : kOfxImageEffectActionGetRegionsOfInterest;
            // Success is demanded here even when faults were injected.
            Require(host.Action(action, &host.Instance(), &inArgs, &outArgs) == kOfxStatOK, "region actions succeed");
            break;
        }
        case 1:
            Require(host.Action("OfxActionPurgeCaches", &host.Instance(), nullptr, nullptr) == kOfxStatReplyDefault,
                    "unhandled actions are left to the host");
            break;
        default:
            SetWildParams(in, host);
            Render(in, host, faulty);
            break;
        }
    }
    return 0;
}
