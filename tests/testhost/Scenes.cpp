/*
 * Builds the fixed list of test scenes and turns a chosen scene into a frame ready to render. A
 * table holds the hand-picked sizes, ratios, requests and parameter edits, and Scenes() crosses it
 * with three depths, so 8 rows give 24 scenes. MakeSceneFrame() then allocates the layer, fills it
 * with a pattern seeded from the scene's name, and applies the scene's edit on top of the caller's
 * defaults. The name therefore decides the pixels as well as the label.
 */
#include "tests/testhost/Scenes.h"

#include "testhost/Pattern.h"


namespace e2e {

using testhost::Parameters;
using testhost::Protocol;
using testhost::ToFixed;

namespace {

// Parameter indices as the module declares them.
enum : int {
    // Plain ints, so they pass straight to the Set calls; the skipped indices are ones no scene
    // edits.
    kAnchor = 2,
    kDistance = 3,
    kDirection = 4,
    kScale = 5,
    kRotation = 6,
    kWeightRed = 9,
    kWeightGreen = 10,
    kWeightBlue = 11,
    kHueShift = 13,
    kBlendMethod = 14,
    kTiling = 15,
};

struct Settings {
    const char* name;
    int width;
    int height;
    PF_RationalScale downsample;
    std::optional<PF_LRect> request;
    Protocol protocol;
    // A plain function pointer, so the lambdas in the table must stay free of captures.
    void (*edit)(Parameters&);
};

// Each scene leans on a different part of the arithmetic: the hue turn
// (sin/cos), scaling (pow), rotation, every tiling mode, both blend methods,
// odd downsample ratios and requests reaching outside the layer.
const Settings kSettings[] = {
    {"defaults", 96, 64, {1, 1}, std::nullopt, Protocol::Smart, [](Parameters&) {}},
    {"road_of_one_frame", 1920, 1080, {1, 2}, PF_LRect{-40, 100, 700, 500}, Protocol::Smart,
     [](Parameters& p) {
         p.SetFloat(kDistance, 24.0).SetAngle(kDirection, ToFixed(30.0)).SetAngle(kHueShift, ToFixed(45.0));
     }},
    {"hue_scale_rotate", 120, 80, {1, 1}, std::nullopt, Protocol::Legacy,
     [](Parameters& p) {
         p.SetAngle(kHueShift, ToFixed(37.5)).SetAngle(kDirection, ToFixed(33.0)).SetAngle(kRotation, ToFixed(12.0));
         p.SetFloat(kScale, 137.0);
     }},
    {"negative_add_repeat", 100, 70, {1, 1}, PF_LRect{10, 5, 90, 60}, Protocol::Smart,
     [](Parameters& p) {
         p.SetPopup(kBlendMethod, 2).SetPopup(kTiling, 2).SetFloat(kDistance, 40.0);
         p.SetFloat(kWeightRed, 60.0).SetFloat(kWeightGreen, -30.0).SetFloat(kWeightBlue, 120.0);
     }},
    {"slide_shrunk_turned", 90, 90, {1, 1}, std::nullopt, Protocol::Smart,
     [](Parameters& p) {
         p.SetPopup(kTiling, 4).SetFloat(kScale, 63.0).SetAngle(kRotation, ToFixed(-75.0));
         p.SetPoint(kAnchor, ToFixed(20.25), ToFixed(70.5));
     }},
    {"off_far_away", 80, 60, {1, 1}, std::nullopt, Protocol::Legacy,
     [](Parameters& p) {
         p.SetPopup(kTiling, 1).SetFloat(kDistance, 250.0).SetAngle(kDirection, ToFixed(200.0));
         p.SetAngle(kHueShift, ToFixed(-123.0));
     }},
    {"third_resolution", 200, 150, {1, 3}, PF_LRect{5, -7, 80, 50}, Protocol::Smart,
     [](Parameters& p) { p.SetFloat(kScale, 250.0).SetAngle(kRotation, ToFixed(90.0)).SetFloat(kDistance, -60.0); }},
    {"two_thirds_resolution", 150, 100, {2, 3}, std::nullopt, Protocol::Legacy,
     [](Parameters& p) { p.SetAngle(kHueShift, ToFixed(200.0)).SetFloat(kWeightGreen, 80.0).SetPopup(kTiling, 2); }},
};

// The same seed for a scene on every platform (std::hash makes no such promise).
std::uint32_t Seed(const std::string& name)
{
    std::uint32_t h = 2166136261U;
    // Unsigned char keeps bytes above 127 from being sign-extended where char is signed, which
    // would change the seed between platforms.
    for (unsigned char c : name) {
        // FNV-1a step: xor first, then multiply, wrapping modulo 2^32.
        h = (h ^ c) * 16777619U;
    }
    return h;
}

}  // namespace

std::vector<Scene> Scenes()
{
    std::vector<Scene> scenes;
    for (testhost::Depth depth : {testhost::Depth::k8, testhost::Depth::k16, testhost::Depth::k32}) {
        for (const Settings& s : kSettings) {
            // The depth's enum value goes into the name, which keeps names distinct across depths
            // and gives each depth its own seed.
            scenes.push_back({std::string(s.name) + "_" + std::to_string(static_cast<int>(depth)) + "bit", s.width,
                              s.height, depth, s.downsample, s.request, s.protocol, s.edit});
        }
    }
    return scenes;
}

SceneFrame MakeSceneFrame(const Scene& scene, const Parameters& defaults)
{
    SceneFrame made;
    made.layer = std::make_unique<testhost::World>(scene.width, scene.height, scene.depth);
    testhost::FillPattern(*made.layer, Seed(scene.name));
    // Borrowed pointer: the World lives on the heap, so its address survives moving SceneFrame,
    // but the frame must not be used after the layer is destroyed.
    made.frame.layer = made.layer.get();
    made.frame.downsampleX = scene.downsample;
    made.frame.downsampleY = scene.downsample;
    made.frame.request = scene.request;
    // Defaults must go in before the edit, which sets just the parameters a scene cares about.
    made.frame.params = defaults;
    scene.edit(made.frame.params);
    return made;
}

}  // namespace e2e
