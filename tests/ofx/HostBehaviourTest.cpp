// What real hosts do that a lenient host hides: premultiplied Sources,
// refused normalised defaults, tiles and one-row strips, an infinite Source
// region, the identity question, and what the user sees in the parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "OfxTestSupport.h"
#include "ofx/Identity.h"

namespace velbrin::ofxtest {
namespace {

// Plain C strings: the tests wrap them in std::string before comparing, so that contents and not
// addresses are compared.
const char* const kDepths[] = {kOfxBitDepthByte, kOfxBitDepthShort, kOfxBitDepthFloat};

// The value that stands for 1.0 at a depth. Any string other than the byte and short names is
// taken as float.
double FullScale(const std::string& depth)
{
    if (depth == kOfxBitDepthByte) return 255.0;
    if (depth == kOfxBitDepthShort) return 65535.0;
    return 1.0;
}

// Straight colour over an alpha that runs from transparent to opaque, with
// soft edges, so that premultiplication and transparent pixels both show.
ofxhost::HostImage SoftSource(const std::string& depth, int width = 40, int height = 28)
{
    const OfxRectI rect{0, 0, width, height};
    ofxhost::HostImage image(rect, rect, depth);
    const double full = FullScale(depth);
    const bool whole = depth != kOfxBitDepthFloat;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The remainder by 97 runs from 0 to 96, so dividing by 96.0 spans exactly 0 to 1; the
            // other two channels work alike. Alpha is 0 up to x = 6, 0.5 at x = 18 and 1 from x =
            // 30. Colour is kept where alpha is 0.
            const double values[4] = {(x * 37 + y * 11) % 97 / 96.0, (x * 5 + y * 29) % 61 / 60.0,
                                      (x * 13 + y * 7) % 89 / 88.0, std::min(1.0, std::max(0.0, (x - 6) / 24.0))};
            // Rounded here so that Set receives whole levels at 8 and 16 bits. At 8 bits, red at
            // (1, 0) is 37 / 96 * 255 = 98.28, stored as 98.
            for (int c = 0; c < 4; ++c) image.Set(x, y, c, whole ? std::round(values[c] * full) : values[c] * full);
        }
    }
    return image;
}

// Premultiplies (or divides out alpha) the way the standard's rounding asks:
// to nearest at 8 and 16 bits, plain float arithmetic in float.
ofxhost::HostImage Converted(const ofxhost::HostImage& in, bool premultiply)
{
    // Starting from a copy carries alpha over, as the loop rewrites the three colour channels
    // alone.
    ofxhost::HostImage out = in;
    const double full = FullScale(in.Depth());
    const bool whole = in.Depth() != kOfxBitDepthFloat;
    for (int y = in.Bounds().y1; y < in.Bounds().y2; ++y) {
        for (int x = in.Bounds().x1; x < in.Bounds().x2; ++x) {
            const double a = in.Get(x, y, 3);
            for (int c = 0; c < 3; ++c) {
                const double v = in.Get(x, y, c);
                double r = 0.0;
                if (whole) {
                    // With v = 200 and a = 128 at 8 bits, premultiplying gives 100.39, so 100;
                    // dividing that out gives 199.2, so 199. The round trip can therefore lose a
                    // level. Alpha 0 gives black instead of a division by zero, and min caps a
                    // colour that was higher than its alpha.
                    r = premultiply ? std::round(v * a / full) : (a == 0 ? 0 : std::min(full, std::round(v * full / a)));
                } else {
                    // Narrowed first so that the product or quotient is rounded as float
                    // arithmetic rounds it; the float comparison that uses this allows no
                    // difference at all.
                    const float fv = static_cast<float>(v), fa = static_cast<float>(a);
                    r = premultiply ? fv * fa : (fa == 0.0f ? 0.0f : fv / fa);
                }
                out.Set(x, y, c, r);
            }
        }
    }
    return out;
}

// The result is in the units of the depth: 1.0 is one level at 8 or 16 bits but the full scale in
// float. The loops follow the bounds of a, so b must cover them.
double LargestDifference(const ofxhost::HostImage& a, const ofxhost::HostImage& b)
{
    double largest = 0.0;
    for (int y = a.Bounds().y1; y < a.Bounds().y2; ++y) {
        for (int x = a.Bounds().x1; x < a.Bounds().x2; ++x) {
            for (int c = 0; c < 4; ++c) largest = std::max(largest, std::abs(a.Get(x, y, c) - b.Get(x, y, c)));
        }
    }
    return largest;
}

// Moves, scales and turns the copies about a point off the centre of the 40 by 28 source, which is
// (20, 14). Parameters not named here keep their present values, and a test that wants another
// distance must set it after this call.
void SetOffsetSettings(ofxhost::TestHost& host, double rotation)
{
    host.SetParam(ofx::kParamDistance, {3.25});
    host.SetParam(ofx::kParamDirection, {70.0});
    host.SetParam(ofx::kParamScale, {120.0});
    host.SetParam(ofx::kParamRotation, {rotation});
    host.SetParam(ofx::kParamAnchor, {17.0, 9.5});
}

TEST(OfxHostBehaviour, APremultipliedSourceRendersAsTheStraightRenderPremultiplied)
{
    for (const char* depth : kDepths) {
        SCOPED_TRACE(depth);
        const ofxhost::HostImage premultiplied = Converted(SoftSource(depth), true);
        // Derived from the premultiplied image and not taken from SoftSource, because 8-bit and
        // 16-bit premultiplying loses levels. This way both renders start from the same rounded
        // colours.
        const ofxhost::HostImage straight = Converted(premultiplied, false);
        ofxhost::TestHost host(PluginPath());
        SetOffsetSettings(host, 0.0);

        ofxhost::RenderRequest request = RequestFor(straight, depth);
        const ofxhost::RenderResult fromStraight = host.Render(request);
        // The request holds a pointer, so the image it names must outlive each render made from
        // it.
        request.source = &premultiplied;
        request.premultiplication = kOfxImagePreMultiplied;
        const ofxhost::RenderResult fromPremultiplied = host.Render(request);
        ASSERT_EQ(fromStraight.status, kOfxStatOK);
        ASSERT_EQ(fromPremultiplied.status, kOfxStatOK);

        // At 8 and 16 bits the two paths round at different points and may end one level apart. In
        // float they must agree exactly.
        const double tolerance = std::string(depth) == kOfxBitDepthFloat ? 0.0 : 1.0;
        EXPECT_LE(LargestDifference(fromPremultiplied.output, Converted(fromStraight.output, true)), tolerance);
        // Opaque and straight Sources keep their bits.
        request.source = &straight;
        request.premultiplication = kOfxImageOpaque;
        // The image still has soft edges and is merely declared opaque, so equal bits show that
        // its alpha is used as it stands.
        EXPECT_EQ(host.Render(request).output.Storage(), fromStraight.output.Storage());
    }
}

TEST(OfxHostBehaviour, ClipPreferencesFollowTheSource)
{
    struct Case {
        const char* source;
        const char* output;
    };
    const ofxhost::HostImage image = SoftSource(kOfxBitDepthShort);
    // Premultiplied and straight are passed through, while an opaque Source gives an output
    // declared straight, so that the output's alpha still counts.
    for (const Case& c : {Case{kOfxImagePreMultiplied, kOfxImagePreMultiplied},
                          Case{kOfxImageUnPreMultiplied, kOfxImageUnPreMultiplied},
                          Case{kOfxImageOpaque, kOfxImageUnPreMultiplied}}) {
        SCOPED_TRACE(c.source);
        ofxhost::TestHost host(PluginPath());
        ofxhost::RenderRequest request = RequestFor(image, kOfxBitDepthShort);
        request.premultiplication = c.source;
        ofxhost::PropertySet out;
        ASSERT_EQ(host.ClipPreferences(request, out), kOfxStatOK);
        EXPECT_EQ(out.String(kOfxImageEffectPropPreMultiplication), c.output);
        // The clip's name, Output, is the suffix of these two property names; another clip's
        // preferences would go under its own name.
        EXPECT_EQ(out.String("OfxImageClipPropComponents_Output"), kOfxImageComponentRGBA);
        EXPECT_EQ(out.String("OfxImageClipPropDepth_Output"), kOfxBitDepthShort);
    }
}

TEST(OfxHostBehaviour, TheAnchorStartsAtTheProjectCentreWhetherOrNotTheHostTakesNormalisedDefaults)
{
    for (bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "host refuses normalised defaults" : "host scales normalised defaults");
        ofxhost::TestHost host(PluginPath(), strict ? ofxhost::StrictHost() : ofxhost::Faults{});
        ASSERT_EQ(host.Setup().createInstance, kOfxStatOK);
        // Expected in pixels, half of 1920 by 1080. A normalised default taken literally by the
        // strict host would leave the anchor at 0.5, 0.5.
        EXPECT_EQ(host.Instance().params.params.at(ofx::kParamAnchor)->values, (std::vector<double>{960.0, 540.0}));
        if (strict) {
            // Every other property the plug-in sets, in every action, is one
            // an OpenFX 1.1 host knows by that name.
            const ofxhost::HostImage source = SoftSource(kOfxBitDepthFloat);
            ofxhost::RenderRequest request = RequestFor(source, kOfxBitDepthFloat);
            ofxhost::PropertySet preferences;
            EXPECT_EQ(host.ClipPreferences(request, preferences), kOfxStatOK);
            EXPECT_EQ(host.Render(request).status, kOfxStatOK);
            // Distance 0 with the other defaults is an identity, so the action answers kOfxStatOK
            // here and not kOfxStatReplyDefault.
            host.SetParam(ofx::kParamDistance, {0.0});
            EXPECT_EQ(host.IsIdentity(request).status, kOfxStatOK);
            // An exact set: a third refused name fails the test, and so does one of these two no
            // longer being tried. The leading k in the second is part of the property's own
            // string.
            EXPECT_EQ(host.RefusedProperties(), (std::set<std::string>{"OfxParamPropDefaultCoordinateSystem",
                                                                       "kOfxParamPropUseHostOverlayHandle"}));
        }
    }
}

// Runs 3 depths, 2 rotations, 4 tilings and 3 spreads, 72 settings in all, each rendered whole and
// then in two splits. A new setting in any loop multiplies that work.
TEST(OfxHostBehaviour, TilesAndStripsRenderTheBitsOfAWholeFrame)
{
    for (const char* depth : kDepths) {
        for (double rotation : {0.0, 23.0}) {
            for (double tiling : {0.0, 1.0, 2.0, 3.0}) {
                for (const std::string spread : {"near", "far", "apart"}) {
                    SCOPED_TRACE(std::string(depth) + " rotation " + std::to_string(rotation) + " tiling " +
                                 std::to_string(tiling) + " " + spread);
                    const ofxhost::HostImage source = SoftSource(depth);
                    ofxhost::TestHost host(PluginPath(), {}, 2);
                    SetOffsetSettings(host, rotation);
                    host.SetParam(ofx::kParamTiling, {tiling});
                    // These branches come after SetOffsetSettings because they replace its
                    // distance of 3.25, which is what "near" keeps. At 47.25 the copies go beyond
                    // the layer's width of 40.
                    if (spread == "far") {
                        // All three copies moved past the layer's width, so
                        // that tiles read wholly from one folded copy of it.
                        host.SetParam(ofx::kParamDistance, {47.25});
                        for (const char* weight : {ofx::kParamWeightRed, ofx::kParamWeightGreen, ofx::kParamWeightBlue}) {
                            host.SetParam(weight, {100.0});
                        }
                    } else if (spread == "apart") {
                        // Red and blue a third of the layer either side of
                        // green: a tile's copies read separate columns.
                        host.SetParam(ofx::kParamDistance, {13.5});
                        host.SetParam(ofx::kParamDirection, {90.0});
                    }
                    ofxhost::RenderRequest request = RequestFor(source, depth);
                    const ofxhost::RenderResult whole = host.Render(request);
                    ASSERT_EQ(whole.status, kOfxStatOK);
                    for (ofxhost::Split split : {ofxhost::Split::Tiles4x4, ofxhost::Split::Rows}) {
                        request.split = split;
                        const ofxhost::RenderResult parts = host.Render(request);
                        ASSERT_EQ(parts.status, kOfxStatOK);
                        // Bit equality, with no tolerance: a pixel's value may depend on its place
                        // in the frame but not on where its tile begins, so even a rounding error
                        // built up along a row from the tile's edge would show.
                        EXPECT_EQ(parts.output.Storage(), whole.output.Storage());
                    }
                }
            }
        }
    }
}

// A region without end gives no usable width or height, so the render has to take the layer's
// extent from the image's bounds. Both renders use one request, and the region is all that changes
// between them.
TEST(OfxHostBehaviour, AnInfiniteSourceRegionRendersAsTheImageItHolds)
{
    for (const char* depth : kDepths) {
        SCOPED_TRACE(depth);
        const ofxhost::HostImage source = SoftSource(depth);
        ofxhost::TestHost host(PluginPath());
        SetOffsetSettings(host, 10.0);
        ofxhost::RenderRequest request = RequestFor(source, depth);
        const ofxhost::RenderResult finite = host.Render(request);
        request.infiniteSourceRod = true;
        const ofxhost::RenderResult infinite = host.Render(request);
        ASSERT_EQ(infinite.status, kOfxStatOK);
        EXPECT_EQ(infinite.output.Storage(), finite.output.Storage());
    }
}

// Pixels equal, colour under alpha 0 aside (the render makes it black).
bool SameImage(const ofxhost::HostImage& a, const ofxhost::HostImage& b)
{
    for (int y = a.Bounds().y1; y < a.Bounds().y2; ++y) {
        for (int x = a.Bounds().x1; x < a.Bounds().x2; ++x) {
            if (a.Get(x, y, 3) != b.Get(x, y, 3)) return false;
            if (a.Get(x, y, 3) == 0.0) continue;
            for (int c = 0; c < 3; ++c) {
                if (a.Get(x, y, c) != b.Get(x, y, c)) return false;
            }
        }
    }
    return true;
}

// Every pair of colour level and alpha level at 8 bits (at 16 bits, pairs
// spread over the range with odd low bits), colour no higher than alpha when
// premultiplied: an identity the host is told of must hold for each.
ofxhost::HostImage LevelPairs(const std::string& depth, bool premultiplied)
{
    const OfxRectI rect{0, 0, 256, 256};
    ofxhost::HostImage image(rect, rect, depth);
    const bool shorts = depth == kOfxBitDepthShort;
    // At 16 bits, i * 257 would be an 8-bit level widened; taking off a remainder moves it away
    // from that. For i = 2 and odd = 7 it gives 514 - 14 = 500. As 257 is prime, the remainder is
    // never 0 for i from 1 to 255, so levels stay between 1 and 65534.
    const auto level = [shorts](int i, int odd) { return shorts ? i * 257 - (i > 0 ? (i * odd) % 257 : 0) : i; };
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            const double alpha = level(y, 13);
            // Each row holds one alpha and all 256 colour levels in every channel: red upwards,
            // green downwards, and blue shuffled, since multiplying by the odd number 37 modulo
            // 256 repeats no value.
            const double colours[3] = {static_cast<double>(level(x, 7)), static_cast<double>(level(255 - x, 3)),
                                       static_cast<double>(level((x * 37 + y) % 256, 11))};
            // At (200, 100) in 8 bits, red 200 is cut to the alpha of 100, while green 55 and blue
            // 76 stay. Uncut, red would not survive the trip through straight colour: 200 * 255 /
            // 100 is capped at 255, which premultiplies back to 100.
            for (int c = 0; c < 3; ++c) image.Set(x, y, c, premultiplied ? std::min(colours[c], alpha) : colours[c]);
            image.Set(x, y, 3, alpha);
        }
    }
    return image;
}

// The check runs one way: where identity is answered, the render must reproduce the source. Where
// it is not, the render need only succeed, so a row marked false does not claim that the picture
// changes.
TEST(OfxHostBehaviour, TheHostIsToldOfIdentityOnlyWhereTheRenderAgrees)
{
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, double>> settings;
        bool identity;
    };
    // With red and blue at weight 0, a rotation does no harm, and a hue shift of 360 counts as
    // none. A rotation of 360 is not treated so: with distance 0 it must be answered as no
    // identity.
    const std::vector<Case> cases{
        {"weights 0", {{ofx::kParamWeightRed, 0}, {ofx::kParamWeightBlue, 0}, {ofx::kParamRotation, 30}}, true},
        {"weights 0, hue a whole turn", {{ofx::kParamWeightRed, 0}, {ofx::kParamWeightBlue, 0}, {ofx::kParamHueShift, 360}},
         true},
        {"distance 0, scale 100, rotation 0", {{ofx::kParamDistance, 0}, {ofx::kParamWeightGreen, 40}}, true},
        {"weights 0 in Negative Add", {{ofx::kParamWeightRed, 0}, {ofx::kParamWeightBlue, 0}, {ofx::kParamBlendMethod, 1}},
         false},
        {"weights 0, hue 120", {{ofx::kParamWeightRed, 0}, {ofx::kParamWeightBlue, 0}, {ofx::kParamHueShift, 120}},
         false},
        {"distance 0, rotation 360", {{ofx::kParamDistance, 0}, {ofx::kParamRotation, 360}}, false},
        {"defaults", {}, false},
    };
    for (const char* depth : kDepths) {
        for (const char* alpha : {kOfxImageUnPreMultiplied, kOfxImagePreMultiplied}) {
            const bool premultiplied = std::string(alpha) == kOfxImagePreMultiplied;
            const bool whole = std::string(depth) != kOfxBitDepthFloat;
            // 8 and 16 bits get the exhaustive level pairs, because rounding there depends on the
            // exact colour and alpha.
            const ofxhost::HostImage source = whole          ? LevelPairs(depth, premultiplied)
                                              : premultiplied ? Converted(SoftSource(depth), true)
                                                              : SoftSource(depth);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(depth) + " " + alpha + " " + c.name);
                // A fresh host for each case, so that settings not listed are at their defaults.
                ofxhost::TestHost host(PluginPath());
                for (const auto& [name, value] : c.settings) host.SetParam(name, {value});
                ofxhost::RenderRequest request = RequestFor(source, depth);
                request.premultiplication = alpha;
                const ofxhost::IdentityAnswer answer = host.IsIdentity(request);
                // Premultiplied float can move a last bit on the way through
                // straight colour, so it is never answered.
                const bool expected = c.identity && !(premultiplied && std::string(depth) == kOfxBitDepthFloat);
                // kOfxStatReplyDefault tells the host that this is no identity and that it has to
                // render.
                EXPECT_EQ(answer.status, expected ? kOfxStatOK : kOfxStatReplyDefault);
                const ofxhost::RenderResult render = host.Render(request);
                ASSERT_EQ(render.status, kOfxStatOK);
                if (expected) {
                    EXPECT_EQ(answer.clip, kOfxImageEffectSimpleSourceClipName);
                    EXPECT_TRUE(SameImage(render.output, source));
                }
            }
        }
    }
}

TEST(OfxHostBehaviour, EveryValueParameterHasAHintAndTheAnchorAHostHandle)
{
    ofxhost::TestHost host(PluginPath());
    const ofxhost::ParamSet& params = host.ContextDescriptor().params;
    for (const std::string& name : params.order) {
        const ofxhost::Param& param = *params.params.at(name);
        // Groups hold no value of their own, so they may go without a hint.
        if (param.type == kOfxParamTypeGroup) continue;
        SCOPED_TRACE(name);
        // Stops before the next line reads a hint that was never set.
        ASSERT_TRUE(param.props.Has(kOfxParamPropHint));
        EXPECT_GT(param.props.String(kOfxParamPropHint).size(), 20u);
    }
    // The strict host refuses this same property, so here it is read from a host that accepts it.
    EXPECT_EQ(params.params.at(ofx::kParamAnchor)->props.Int(kOfxParamPropUseHostOverlayHandle), 1);
}

}  // namespace
}  // namespace velbrin::ofxtest
