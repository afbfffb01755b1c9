// The shipped Windows module renders every scene as the native module does:
// at most one unit apart, where the platforms' sin, cos and pow may differ in
// the last bit. Prints how many pixels differ.
#include "tests/testhost/ModuleUnderTest.h"
#include "tests/testhost/Scenes.h"

#include "testhost/Compare.h"
#include "testhost/WorldFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>

namespace e2e {
namespace {

using ::testing::IsEmpty;

class MatchesNative : public ::testing::TestWithParam<Scene> {};

TEST_P(MatchesNative, AtMostOneUnitFromTheNativeRender)
{
    const Scene& scene = GetParam();
    const testhost::World reference = testhost::ReadWorld(BuildPath(VELBRIN_REFERENCE_DIR) / (scene.name + ".vlbw"));

    SetUpHost host;
    const SceneFrame made = MakeSceneFrame(scene, host.Defaults());
    const testhost::RenderResult result = host.Render(made.frame, scene.protocol);
    ASSERT_EQ(result.error, PF_Err_NONE);

    const testhost::Difference difference = testhost::Compare(result.output, reference);
    std::printf("%s: %s of %d\n", scene.name.c_str(), testhost::Describe(difference).c_str(),
                reference.Width() * reference.Height());
    RecordProperty("pixels_differing", static_cast<int>(difference.pixels));
    RecordProperty("max_units", static_cast<int>(difference.maxUnits));
    EXPECT_LE(difference.maxUnits, 1) << testhost::Describe(difference);
    EXPECT_THAT(host.CheckBalance(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Scenes, MatchesNative, ::testing::ValuesIn(Scenes()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
