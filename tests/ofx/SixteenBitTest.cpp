// 16 bits at OpenFX's full scale of 65535, which the other host cannot
// render: an identity render gives its input back, and a photograph widened
// from 8 bits (v * 257 reads as exactly v / 255) renders to the 8-bit
// render's values, stored at the finer scale.
#include <gtest/gtest.h>

#include <cmath>

#include "OfxTestSupport.h"
#include "ofx/Identity.h"

namespace velbrin::ofxtest {
namespace {

ofxhost::HostImage Widened(const ofxhost::HostImage& bytes, bool fillFineBits)
{
    ofxhost::HostImage wide(bytes.Bounds(), bytes.RegionOfDefinition(), kOfxBitDepthShort);
    for (int y = bytes.Bounds().y1; y < bytes.Bounds().y2; ++y) {
        for (int x = bytes.Bounds().x1; x < bytes.Bounds().x2; ++x) {
            for (int c = 0; c < 4; ++c) {
                const double v = bytes.Get(x, y, c) * 257.0;
                // Colour below full scale gets low bits an 8-bit image cannot hold.
                wide.Set(x, y, c, fillFineBits && c < 3 && v < 65535.0 ? v + (x * 7 + y * 13 + c) % 257 : v);
            }
        }
    }
    return wide;
}

TEST(OfxSixteenBit, AnIdentityRenderReturnsItsInput)
{
    const ofxhost::HostImage source =
        Widened(SourceAtScale(Photo("chelsea.png", kOfxBitDepthByte), kOfxBitDepthByte, 1), true);
    ofxhost::TestHost host(PluginPath(), {}, 2);
    host.SetParam(ofx::kParamDistance, {0.0});
    const ofxhost::RenderResult result = host.Render(RequestFor(source, kOfxBitDepthShort, 1));
    ASSERT_EQ(result.status, kOfxStatOK);
    EXPECT_EQ(result.output.Storage(), source.Storage());
}

TEST(OfxSixteenBit, RendersTheEightBitValuesAtTheFinerScale)
{
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        const ofxhost::HostImage bytes = SourceAtScale(Photo("astronaut.png", kOfxBitDepthByte), kOfxBitDepthByte, k);
        const ofxhost::HostImage wide = Widened(bytes, false);
        ofxhost::TestHost host(PluginPath());
        host.SetParam(ofx::kParamAnchor, {41.0, 77.5});
        host.SetParam(ofx::kParamHueShift, {33.0});
        host.SetParam(ofx::kParamTiling, {1.0});
        const ofxhost::RenderResult narrow = host.Render(RequestFor(bytes, kOfxBitDepthByte, k));
        const ofxhost::RenderResult fine = host.Render(RequestFor(wide, kOfxBitDepthShort, k));
        ASSERT_EQ(narrow.status, kOfxStatOK);
        ASSERT_EQ(fine.status, kOfxStatOK);
        // Both store the same value x: floor(x * 255 + 0.5) and
        // floor(x * 65535 + 0.5), at most 129 apart once the first is scaled by 257.
        long beyond = 0;
        long finer = 0;
        for (int y = 0; y < bytes.Height(); ++y) {
            for (int x = 0; x < bytes.Width(); ++x) {
                for (int c = 0; c < 4; ++c) {
                    const double scaled = narrow.output.Get(x, y, c) * 257.0;
                    const double value = fine.output.Get(x, y, c);
                    if (std::abs(value - scaled) > 129.0) ++beyond;
                    if (value != scaled) ++finer;
                }
            }
        }
        EXPECT_EQ(beyond, 0);
        EXPECT_GT(finer, 0) << "the 16-bit render holds nothing the 8-bit one does not";
    }
}

}  // namespace
}  // namespace velbrin::ofxtest
