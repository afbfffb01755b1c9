// Renders of real photographs through the OpenFX binary against the other
// host's module driven as `velbrin render` drives it: the same bits, turned
// the right way up.
#include <gtest/gtest.h>

#include "OfxTestSupport.h"

namespace velbrin::ofxtest {
namespace {

// The anchor counts y up at full size, while the region counts y down at render resolution. The
// test converts each for the host that counts the other way, so a new row must keep to these units
// whatever its k.
struct RenderCase {
    const char* name;
    const char* photo;
    const char* depth;
    int k;  // render scale 1/k
    std::optional<std::array<double, 2>> anchor;  // canonical, full size; none: the centre
    std::optional<LayerRect> region;              // render resolution, y down; none: all
    UserValues values;
    int threads = 1;
};

// The cases that don't use the defaults share one distance, direction, scale and rotation, and
// differ in tiling, hue and blend. The anchor is left alone here, because the test gives it to
// each host separately.
UserValues With(std::int32_t tiling, double hue = 0.0, std::int32_t blend = kBlendAdd)
{
    UserValues values;
    values.distance = 23.5;
    values.direction = 30.0;
    values.scale = 112.0;
    values.rotation = 7.25;
    values.tiling = tiling;
    values.hue = hue;
    values.blend = blend;
    return values;
}

// gtest prints a parameter through this operator, so a failing case shows its name and not the
// bytes of the struct.
std::ostream& operator<<(std::ostream& out, const RenderCase& c)
{
    return out << c.name;
}

class OfxRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(OfxRender, MatchesTheOtherHostBitForBit)
{
    const RenderCase& c = GetParam();
    const cli::FileImage photo = Photo(c.photo, c.depth);
    const int width = cli::WidthOf(photo);
    const int height = cli::HeightOf(photo);
    // The fallback is the centre at full size: for a 160 x 112 photo it is (80, 56), also at half
    // scale.
    const std::array<double, 2> anchor = c.anchor.value_or(std::array<double, 2>{width / 2.0, height / 2.0});

    // The other host: the anchor y down, the region as asked.
    UserValues reference = c.values;
    // Only y is turned over: in a photo 112 high, an anchor at y 30 becomes 82 for the other host.
    reference.anchor = std::array<double, 2>{anchor[0], height - anchor[1]};
    cli::Effect effect(ModulePath());
    cli::FrameRequest frame;
    // The same 1/k goes into the parameter conversion, the frame and the OpenFX request below, so
    // that both hosts render at one resolution.
    frame.params = ToRawParameters(reference, {width, height}, {1, c.k}, ValueNames{});
    frame.downsample = {1, c.k};
    frame.request = c.region;
    frame.depth = WorldDepth(c.depth);
    const testhost::World expected = effect.Render(photo, frame);

    ofxhost::TestHost host(PluginPath(), {}, static_cast<unsigned>(c.threads));
    // Takes the values of the case, not `reference`, whose anchor is already turned y down.
    SetParams(host, c.values, anchor);
    const ofxhost::HostImage source = SourceAtScale(photo, c.depth, c.k);
    ofxhost::RenderRequest request;
    request.source = &source;
    // Canonical coordinates ignore the render scale: at k = 2 the source is half as wide and high,
    // but this rectangle keeps the photo's full size.
    request.canonicalRod = {0, 0, static_cast<double>(width), static_cast<double>(height)};
    request.scale = 1.0 / c.k;
    request.depth = c.depth;
    const int scaledHeight = source.Height();
    OfxRectI window{0, 0, source.Width(), scaledHeight};
    // Top and bottom change places when y is turned over: in 112 rows, a region from row 7 to row
    // 64 becomes y 48 to 105. The height must be the scaled one, since the region is in render
    // pixels.
    if (c.region) window = {c.region->left, scaledHeight - c.region->bottom, c.region->right, scaledHeight - c.region->top};
    request.window = window;
    const ofxhost::RenderResult result = host.Render(request);

    ASSERT_EQ(result.status, kOfxStatOK);
    EXPECT_EQ(CountDifferences(expected, result.output, window), 0);
    // The count is two for the cases with two and three threads as well: images are fetched once
    // per render, not once per thread.
    EXPECT_EQ(host.ImagesFetched(), 2);
    EXPECT_EQ(host.ImagesReleased(), 2);
}

// Each depth runs with default values, at half scale, with a window and on several threads.
const RenderCase kCases[] = {
    {"byte_defaults", "astronaut.png", kOfxBitDepthByte, 1, std::nullopt, std::nullopt, UserValues{}},
    {"byte_off", "coffee.png", kOfxBitDepthByte, 1, std::array<double, 2>{40.0, 30.0}, std::nullopt, With(kTilingOff)},
    {"byte_repeat_half", "chelsea.png", kOfxBitDepthByte, 2, std::array<double, 2>{100.5, 20.25}, std::nullopt,
     With(kTilingRepeat)},
    {"byte_mirror_window", "rocket.jpg", kOfxBitDepthByte, 1, std::nullopt, LayerRect{13, 7, 101, 64},
     With(kTilingMirror)},
    {"byte_slide_hue_negative", "astronaut.png", kOfxBitDepthByte, 1, std::array<double, 2>{10.0, 90.0},
     std::nullopt, With(kTilingSlide, 47.0, kBlendNegativeAdd)},
    {"float_defaults", "coffee.png", kOfxBitDepthFloat, 1, std::nullopt, std::nullopt, UserValues{}},
    {"float_repeat_half_window", "astronaut.png", kOfxBitDepthFloat, 2, std::array<double, 2>{33.0, 71.0},
     LayerRect{5, 3, 60, 41}, With(kTilingRepeat, -120.0)},
    {"float_slide_negative", "chelsea.png", kOfxBitDepthFloat, 1, std::nullopt, std::nullopt,
     With(kTilingSlide, 0.0, kBlendNegativeAdd)},
    {"byte_two_threads", "rocket.jpg", kOfxBitDepthByte, 1, std::nullopt, std::nullopt, With(kTilingMirror, 200.0), 2},
    {"float_three_threads_half", "coffee.png", kOfxBitDepthFloat, 2, std::nullopt, std::nullopt,
     With(kTilingOff, 90.0), 3},
};

// The names become part of gtest's test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Photos, OfxRender, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velbrin::ofxtest

namespace velbrin::ofxtest {
namespace {

// Canonical x counts square pixels: with pixels twice as wide, the anchor
// at canonical x = 2a is the one at pixel a, and distances stay in pixels.
TEST(OfxPixelAspect, TheAnchorsXIsDividedByIt)
{
    const cli::FileImage photo = Photo("coffee.png", kOfxBitDepthByte);
    const ofxhost::HostImage source = SourceAtScale(photo, kOfxBitDepthByte, 1);
    // Every call makes a new host, so nothing carries over from one aspect to the next; only the
    // aspect and the anchor's x vary.
    auto render = [&](double pixelAspect, double anchorX) {
        ofxhost::TestHost host(PluginPath());
        SetParams(host, With(kTilingRepeat, 20.0), {anchorX, 40.0});
        ofxhost::RenderRequest request;
        request.source = &source;
        request.canonicalRod = {0, 0, source.Width() * pixelAspect, static_cast<double>(source.Height())};
        request.depth = kOfxBitDepthByte;
        request.pixelAspect = pixelAspect;
        const ofxhost::RenderResult result = host.Render(request);
        EXPECT_EQ(result.status, kOfxStatOK);
        return result.output.Storage();
    };
    const auto square = render(1.0, 37.0);
    // 74 / 2 = 37, the same pixel as in the square render. The next check gives x = 37 at aspect
    // 2, which is pixel 18.5 and must change the picture; without it, a render that ignored the
    // anchor would pass too.
    EXPECT_EQ(render(2.0, 74.0), square);
    EXPECT_NE(render(2.0, 37.0), square);
}

}  // namespace
}  // namespace velbrin::ofxtest
