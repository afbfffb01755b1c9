// What a host reads of the plug-in: its identity, what it supports, its clips
// and its parameters, which must be the other host's controls.
#include <gtest/gtest.h>

#include "OfxTestSupport.h"
#include "effect/ParameterTable.h"
#include "ofx/Identity.h"

namespace velbrin::ofxtest {
namespace {

using ofxhost::PropertySet;

// Gives a property's strings in stored order. The tests compare whole vectors, so a missing, extra
// or swapped entry fails them.
std::vector<std::string> Strings(const PropertySet& props, const char* name)
{
    return props.Get(name).strings;
}

TEST(OfxDescribe, IdentityAndWhatTheEffectSupports)
{
    ofxhost::TestHost host(PluginPath());
    // Creating the instance comes after load and describe, so success here means the descriptor
    // read below has been filled. ASSERT ends the test, since nothing after it would mean anything
    // without a set-up plug-in.
    ASSERT_EQ(host.Setup().createInstance, kOfxStatOK);
    const OfxPlugin& plugin = host.Plugin();
    EXPECT_STREQ(plugin.pluginApi, "OfxImageEffectPluginAPI");
    EXPECT_EQ(plugin.apiVersion, 1);
    EXPECT_STREQ(plugin.pluginIdentifier, "net.rqvisual.Velbrin");
    EXPECT_EQ(plugin.pluginVersionMajor, 1u);
    EXPECT_EQ(plugin.pluginVersionMinor, 0u);

    const PropertySet& props = host.Descriptor().props;
    EXPECT_EQ(props.String(kOfxPropLabel), "RQ Velbrin");
    EXPECT_EQ(props.String(kOfxImageEffectPluginPropGrouping), "rqvisual.net");
    EXPECT_EQ(props.String(kOfxPropPluginDescription), "Red, green and blue moved, scaled and turned apart.");
    EXPECT_EQ(Strings(props, kOfxImageEffectPropSupportedContexts),
              (std::vector<std::string>{"OfxImageEffectContextFilter", "OfxImageEffectContextGeneral"}));
    // The expected values are string literals and not the header's constants, so this pins the
    // very text a host compares against. The order counts as well.
    EXPECT_EQ(Strings(props, kOfxImageEffectPropSupportedPixelDepths),
              (std::vector<std::string>{"OfxBitDepthByte", "OfxBitDepthShort", "OfxBitDepthFloat"}));
    EXPECT_EQ(props.Int(kOfxImageEffectPropSupportsTiles), 1);
    EXPECT_EQ(props.Int(kOfxImageEffectPropSupportsMultiResolution), 1);
    EXPECT_EQ(props.Int(kOfxImageEffectPropTemporalClipAccess), 0);
    EXPECT_EQ(props.String(kOfxImageEffectPluginRenderThreadSafety), "OfxImageEffectRenderFullySafe");
    EXPECT_EQ(props.Int(kOfxImageEffectPluginPropHostFrameThreading), 0);

    const auto& clips = host.ContextDescriptor().clips;
    // Exactly two clips, and the loop below finds both names, so no third clip can slip in. ASSERT
    // also guards the calls to at(), which throw for a missing name.
    ASSERT_EQ(clips.size(), 2u);
    for (const char* name : {"Source", "Output"}) {
        ASSERT_EQ(clips.count(name), 1u) << name;
        EXPECT_EQ(Strings(clips.at(name)->props, kOfxImageEffectPropSupportedComponents),
                  std::vector<std::string>{"OfxImageComponentRGBA"});
        EXPECT_EQ(clips.at(name)->props.Int(kOfxImageEffectPropSupportsTiles), 1);
    }
}

// One expected slider. The row only points at its SliderSpec, so the table entry must outlive it,
// and a number changed in the table changes what is expected here.
struct SliderRow {
    const char* name;
    const SliderSpec* spec;
    const char* parent;
};

TEST(OfxDescribe, ParametersAreTheOtherHostsControls)
{
    ofxhost::TestHost host(PluginPath());
    const ofxhost::ParamSet& params = host.ContextDescriptor().params;
    // The order includes the groups: "transform" stands before the controls that name it as
    // parent, and "weight" before its three sliders. A new, moved or renamed parameter must be
    // entered here too.
    EXPECT_EQ(params.order, (std::vector<std::string>{"transform", "anchor", "distance", "direction", "scale",
                                                      "rotation", "weight", "weightRed", "weightGreen", "weightBlue",
                                                      "hueShift", "blendMethod", "tiling"}));
    // The spelled-out return type makes the lambda hand back a reference; plain deduction would
    // copy the property set. at() throws for an unknown name, which fails the test and does not
    // add an empty entry.
    auto props = [&](const char* name) -> const PropertySet& { return params.params.at(name)->props; };

    // The limits are not repeated as numbers: they are read from the table, so this test shows
    // that the two agree, not what the limits are.
    for (const SliderRow& row : {SliderRow{"distance", &kDistanceSpec, "transform"},
                                 SliderRow{"scale", &kScaleSpec, "transform"},
                                 SliderRow{"weightRed", &kWeightRedSpec, "weight"},
                                 SliderRow{"weightGreen", &kWeightGreenSpec, "weight"},
                                 SliderRow{"weightBlue", &kWeightBlueSpec, "weight"}}) {
        SCOPED_TRACE(row.name);
        const PropertySet& p = props(row.name);
        EXPECT_EQ(params.params.at(row.name)->type, kOfxParamTypeDouble);
        EXPECT_EQ(p.String(kOfxPropLabel), row.spec->label);
        EXPECT_EQ(p.String(kOfxParamPropParent), row.parent);
        // These doubles are compared exactly, with no tolerance, so a default or limit that was
        // rounded on its way to the host fails.
        EXPECT_EQ(p.Double(kOfxParamPropDefault), row.spec->defaultValue);
        EXPECT_EQ(p.Double(kOfxParamPropMin), row.spec->validMin);
        EXPECT_EQ(p.Double(kOfxParamPropMax), row.spec->validMax);
        EXPECT_EQ(p.Double(kOfxParamPropDisplayMin), row.spec->sliderMin);
        EXPECT_EQ(p.Double(kOfxParamPropDisplayMax), row.spec->sliderMax);
        EXPECT_EQ(p.Int(kOfxParamPropDigits), row.spec->decimals);
    }
    // The angles have no SliderSpec row here, so label and default are given in place. Direction
    // is the one that does not start at zero.
    for (auto [name, label, value] : {std::tuple{"direction", "Direction", 90.0},
                                      std::tuple{"rotation", "Rotation", 0.0},
                                      std::tuple{"hueShift", "Hue Shift", 0.0}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(props(name).String(kOfxPropLabel), label);
        EXPECT_EQ(props(name).String(kOfxParamPropDoubleType), "OfxParamDoubleTypeAngle");
        EXPECT_EQ(props(name).Double(kOfxParamPropDefault), value);
    }
    const PropertySet& anchor = props("anchor");
    EXPECT_EQ(params.params.at("anchor")->type, kOfxParamTypeDouble2D);
    EXPECT_EQ(anchor.String(kOfxParamPropDoubleType), "OfxParamDoubleTypeXYAbsolute");
    EXPECT_EQ(anchor.String(kOfxParamPropDefaultCoordinateSystem), "OfxParamCoordinatesNormalised");
    // The default is normalised, a fraction of the project size, so 0.5, 0.5 is the centre
    // whatever the frame. On a 640 x 480 project it comes to 320, 240.
    EXPECT_EQ(anchor.Get(kOfxParamPropDefault).doubles, (std::vector<double>{0.5, 0.5}));

    EXPECT_EQ(Strings(props("blendMethod"), kOfxParamPropChoiceOption), (std::vector<std::string>{"Add", "Negative Add"}));
    EXPECT_EQ(props("blendMethod").Int(kOfxParamPropDefault), 0);
    EXPECT_EQ(Strings(props("tiling"), kOfxParamPropChoiceOption),
              (std::vector<std::string>{"Off", "Repeat", "Mirror", "Slide"}));
    // Choice values count from 0, so 2 is the third option, "Mirror". Reordering the options would
    // change what this default, and any stored value, selects.
    EXPECT_EQ(props("tiling").Int(kOfxParamPropDefault), 2);
    EXPECT_EQ(props("transform").String(kOfxPropLabel), "Transform");
    EXPECT_EQ(props("weight").String(kOfxPropLabel), "Weight");
}

TEST(OfxDescribe, RegionsAreTheSourcesAndUnknownActionsAreLeftToTheHost)
{
    ofxhost::TestHost host(PluginPath());
    // The region starts off the origin, at -3, 2, so an answer that assumed a corner at 0, 0 or
    // gave only a size would not match.
    for (auto& [name, clip] : host.Instance().clips) clip->rod = {-3.0, 2.0, 640.0, 480.0};
    ofxhost::PropertySet in, out;
    in.SetDouble(kOfxPropTime, {0.0});
    // Regions are in canonical coordinates, which do not shrink with the render scale. At half
    // scale the answer is still 640 wide on the right, not 320.
    in.SetDouble(kOfxImageEffectPropRenderScale, {0.5, 0.5});
    // A small region is asked for, yet the source region expected below is the whole -3, 2 to 640,
    // 480 and not 10 to 20: the channels are moved, scaled and turned, so an output pixel may draw
    // on source pixels far from its own place.
    in.SetDouble(kOfxImageEffectPropRegionOfInterest, {10.0, 10.0, 20.0, 20.0});
    ASSERT_EQ(host.Action(kOfxImageEffectActionGetRegionOfDefinition, &host.Instance(), &in, &out), kOfxStatOK);
    EXPECT_EQ(out.Get(kOfxImageEffectPropRegionOfDefinition).doubles, (std::vector<double>{-3.0, 2.0, 640.0, 480.0}));
    ASSERT_EQ(host.Action(kOfxImageEffectActionGetRegionsOfInterest, &host.Instance(), &in, &out), kOfxStatOK);
    // The property name is a fixed prefix with the clip's name added, so it changes with the clip.
    EXPECT_EQ(out.Get("OfxImageClipPropRoI_Source").doubles, (std::vector<double>{-3.0, 2.0, 640.0, 480.0}));
    // ReplyDefault is not an error: it tells the host to do what it would do by itself. For the
    // identity question below it means that the frame is rendered and not passed through.
    EXPECT_EQ(host.Action("OfxActionPurgeCaches", &host.Instance(), nullptr, nullptr), kOfxStatReplyDefault);
    EXPECT_EQ(host.Action(kOfxImageEffectActionIsIdentity, &host.Instance(), &in, &out), kOfxStatReplyDefault);
}

}  // namespace
}  // namespace velbrin::ofxtest
