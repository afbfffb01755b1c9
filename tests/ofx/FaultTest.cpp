// Faults a host can hand the plug-in: each gets a clear status, leaves the
// output as it was, and gives back every image it fetched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "OfxTestSupport.h"
#include "ofx/Identity.h"

namespace velbrin::ofxtest {
namespace {

// Untouched and OnlyTheRenderWindowIsWritten compare output bytes with this value, so it must stay
// the byte the test host fills a fresh output with.
constexpr std::uint8_t kUnwritten = 0xCD;

// A small source with a gradient, so that an effect that writes anything shows.
ofxhost::HostImage SmallSource(const std::string& depth, int width = 24, int height = 16)
{
    const OfxRectI rect{0, 0, width, height};
    ofxhost::HostImage image(rect, rect, depth);
    // Callers here ask for byte or float. Any depth but float gets the 8-bit scale, so a 16-bit
    // image would hold values up to 255 out of 65535.
    const double full = depth == kOfxBitDepthFloat ? 1.0 : 255.0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red rises with x and green with y, so a shift along either axis changes values. In
            // float, x = 6 of 24 gives 0.25, and the last column gives 23/24, short of full scale.
            image.Set(x, y, 0, full * x / width);
            image.Set(x, y, 1, full * y / height);
            image.Set(x, y, 2, full / 2);
            // Opaque everywhere, so zero alpha in an output cannot have been copied from this
            // source.
            image.Set(x, y, 3, full);
        }
    }
    return image;
}

// Goes through the raw storage and not pixel by pixel, so one changed byte anywhere in the buffer
// makes it false. An image with no bytes counts as untouched.
bool Untouched(const ofxhost::HostImage& output)
{
    const auto& bytes = output.Storage();
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == kUnwritten; });
}

TEST(OfxFaults, AMissingSuiteIsAMissingHostFeatureAtLoad)
{
    for (const char* suite : {kOfxPropertySuite, kOfxImageEffectSuite, kOfxParameterSuite, kOfxMultiThreadSuite}) {
        SCOPED_TRACE(suite);
        ofxhost::Faults faults;
        faults.missingSuite = suite;
        // Faults go in through the constructor, so each suite needs a host of its own.
        ofxhost::TestHost host(PluginPath(), faults);
        EXPECT_EQ(host.Setup().load, kOfxStatErrMissingHostFeature);
    }
    // Memory and messages are not needed.
    for (const char* suite : {kOfxMemorySuite, kOfxMessageSuite}) {
        ofxhost::Faults faults;
        faults.missingSuite = suite;
        ofxhost::TestHost host(PluginPath(), faults);
        // Looks at a later stage than the load status above: without the suite, an instance must
        // still come into being.
        EXPECT_EQ(host.Setup().createInstance, kOfxStatOK) << suite;
    }
}

// The clip is the key into Faults::fetch and also picks which outcome the test expects.
struct FetchCase {
    const char* clip;
    ofxhost::FetchFault fault;
};

TEST(OfxFaults, AFailedOutputFetchFailsAndAFailedSourceFetchRendersTransparent)
{
    for (const FetchCase& c : {FetchCase{"Source", ofxhost::FetchFault::Fails},
                               FetchCase{"Source", ofxhost::FetchFault::Empty},
                               FetchCase{"Output", ofxhost::FetchFault::Fails},
                               FetchCase{"Output", ofxhost::FetchFault::Empty}}) {
        SCOPED_TRACE(std::string(c.clip) + (c.fault == ofxhost::FetchFault::Fails ? " fails" : " empty"));
        ofxhost::Faults faults;
        faults.fetch[c.clip] = c.fault;
        ofxhost::TestHost host(PluginPath(), faults);
        const ofxhost::HostImage source = SmallSource(kOfxBitDepthByte);
        const ofxhost::RenderResult result = host.Render(RequestFor(source, kOfxBitDepthByte));
        // Wrapped in std::string because == on two const char* would compare addresses.
        if (std::string(c.clip) == "Source") {
            // The standard's rule: go on as if the input were transparent black.
            EXPECT_EQ(result.status, kOfxStatOK);
            const auto& bytes = result.output.Storage();
            EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; }));
            EXPECT_TRUE(host.Messages().empty());
        } else {
            EXPECT_EQ(result.status, kOfxStatFailed);
            EXPECT_TRUE(Untouched(result.output));
            // An ASSERT, since the next line indexes the first message.
            ASSERT_EQ(host.Messages().size(), 1u);
            // rfind with position 0 can match nowhere but at the start, so this is a prefix test;
            // the text after the prefix is free to change.
            EXPECT_EQ(host.Messages()[0].rfind("OfxMessageError: RQ Velbrin could not render", 0), 0u);
        }
        // The number of images that come through depends on the case, so the counts are compared
        // with each other.
        EXPECT_EQ(host.ImagesFetched(), host.ImagesReleased());
    }
}

TEST(OfxFaults, AnImageOfAnotherDepthIsAnImageFormatError)
{
    ofxhost::TestHost host(PluginPath());
    // The agreed depth is float; the output image the host hands over is 8-bit.
    const ofxhost::HostImage source = SmallSource(kOfxBitDepthFloat);
    ofxhost::RenderRequest request = RequestFor(source, kOfxBitDepthFloat);
    request.outputImageDepth = kOfxBitDepthByte;
    const ofxhost::RenderResult result = host.Render(request);
    EXPECT_EQ(result.status, kOfxStatErrImageFormat);
    EXPECT_TRUE(Untouched(result.output));
    // Both counts are pinned to 2, because mere equality would also hold if nothing had been
    // fetched.
    EXPECT_EQ(host.ImagesFetched(), 2);
    EXPECT_EQ(host.ImagesReleased(), 2);
}

TEST(OfxFaults, AnAbortMidRenderStopsAndGivesEveryImageBack)
{
    ofxhost::Faults faults;
    faults.abortFromCall = 2;
    ofxhost::TestHost host(PluginPath(), faults, 2);
    const ofxhost::HostImage source = SmallSource(kOfxBitDepthByte, 64, 64);
    const ofxhost::RenderResult result = host.Render(RequestFor(source, kOfxBitDepthByte));
    EXPECT_EQ(result.status, kOfxStatFailed);
    // The render has to be long enough to ask the host three times, or this fails. The pixels are
    // left unchecked, since part of the frame may be drawn before the abort.
    EXPECT_GE(host.AbortCalls(), 3);
    EXPECT_EQ(host.ImagesFetched(), 2);
    EXPECT_EQ(host.ImagesReleased(), 2);
}

TEST(OfxFaults, ARenderWindowBeyondTheOutputIsClippedToIt)
{
    ofxhost::TestHost host(PluginPath());
    const ofxhost::HostImage source = SmallSource(kOfxBitDepthByte);
    ofxhost::RenderRequest request = RequestFor(source, kOfxBitDepthByte);
    // Reaches past the output on all four sides. Clipped to the bounds below, x runs from max(-50,
    // 4) = 4 to min(1000, 12) = 12 and y from 3 to 9, which leaves 8 by 6 pixels.
    request.window = OfxRectI{-50, -50, 1000, 1000};
    request.outputBounds = OfxRectI{4, 3, 12, 9};
    const ofxhost::RenderResult clipped = host.Render(request);
    ASSERT_EQ(clipped.status, kOfxStatOK);

    // The same pixels as a render of exactly those bounds, and every one written.
    request.window = request.outputBounds;
    const ofxhost::RenderResult exact = host.Render(request);
    ASSERT_EQ(exact.status, kOfxStatOK);
    // The raw buffers can be compared because both requests share the same output bounds.
    EXPECT_EQ(clipped.output.Storage(), exact.output.Storage());
    // This holds as long as no drawn byte happens to be 205 (0xCD), which a change of source or
    // settings could bring about.
    EXPECT_FALSE(std::any_of(exact.output.Storage().begin(), exact.output.Storage().end(),
                             [](std::uint8_t b) { return b == kUnwritten; }));
}

TEST(OfxFaults, OnlyTheRenderWindowIsWritten)
{
    ofxhost::TestHost host(PluginPath());
    const ofxhost::HostImage source = SmallSource(kOfxBitDepthFloat);
    ofxhost::RenderRequest request = RequestFor(source, kOfxBitDepthFloat);
    // The upper edges are exclusive: columns 5 to 16 and rows 2 to 10, so 12 by 9 pixels are to be
    // written.
    const OfxRectI window{5, 2, 17, 11};
    request.window = window;
    const ofxhost::RenderResult result = host.Render(request);
    ASSERT_EQ(result.status, kOfxStatOK);
    for (int y = 0; y < source.Height(); ++y) {
        for (int x = 0; x < source.Width(); ++x) {
            const bool inside = x >= window.x1 && x < window.x2 && y >= window.y1 && y < window.y2;
            const std::uint8_t* pixel = result.output.Pixel(x, y);
            // 16 bytes are four float channels, so this length is tied to the float depth chosen
            // above.
            const bool unwritten = std::all_of(pixel, pixel + 16, [](std::uint8_t b) { return b == kUnwritten; });
            // Catches both errors at once: a pixel inside that was left alone and a pixel outside
            // that was drawn.
            EXPECT_NE(inside, unwritten) << x << "," << y;
        }
    }
}

// Values a host may hand over that no control accepts: treated as the other
// host's build treats them (numbers clamped, NaN numbers rendered as they
// are, angles saturated at the 16.16 range, NaN angles as 0).
TEST(OfxFaults, NonFiniteValuesRenderAsTheirLenientEquivalents)
{
    struct Case {
        const char* param;
        double wild;
        double tame;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The 16.16 range ends at 2147483647 / 65536, just under 32768, and begins at -32768, so the
    // two infinite angles saturate to different magnitudes. Distance and Scale are clamped to the
    // ends 30000 and 10.
    for (const Case& c : {Case{ofx::kParamDirection, inf, 2147483647.0 / 65536.0}, Case{ofx::kParamHueShift, nan, 0.0},
                          Case{ofx::kParamRotation, -inf, -32768.0}, Case{ofx::kParamDistance, 1e300, 30000.0},
                          Case{ofx::kParamScale, -inf, 10.0}}) {
        SCOPED_TRACE(c.param);
        const ofxhost::HostImage source = SmallSource(kOfxBitDepthByte);
        ofxhost::TestHost host(PluginPath());
        // Set before the case's own parameter, so that the Distance case overwrites it and the
        // others render with the copies 3 apart from green.
        host.SetParam(ofx::kParamDistance, {3.0});
        host.SetParam(c.param, {c.wild});
        const ofxhost::RenderResult wild = host.Render(RequestFor(source, kOfxBitDepthByte));
        // The same host renders again, so the two results differ in this one parameter.
        host.SetParam(c.param, {c.tame});
        const ofxhost::RenderResult tame = host.Render(RequestFor(source, kOfxBitDepthByte));
        ASSERT_EQ(wild.status, kOfxStatOK);
        EXPECT_EQ(wild.output.Storage(), tame.output.Storage());
    }
    // A NaN distance reaches the core as it is, and renders.
    const ofxhost::HostImage source = SmallSource(kOfxBitDepthFloat);
    ofxhost::TestHost host(PluginPath());
    host.SetParam(ofx::kParamDistance, {nan});
    host.SetParam(ofx::kParamAnchor, {nan, inf});
    // There is no tame value to compare with here, so the status is all that is checked.
    EXPECT_EQ(host.Render(RequestFor(source, kOfxBitDepthFloat)).status, kOfxStatOK);
}

}  // namespace
}  // namespace velbrin::ofxtest
