// velbrin render end to end: small fixtures through the built program and the
// module, with the pixels expected from the effect's arithmetic.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/Effect.h"
#include "cli/RenderCommand.h"
#include "tests/cli/CliTestSupport.h"

namespace velbrin::cli {
namespace {

using test::ReadStored;
using test::RunVelbrinProgram;
using test::StoredImage;
using test::WriteStored;

// 4 x 3, straight RGBA: opaque, semi-transparent and one clear pixel whose
// colour must not survive.
const StoredImage kFixture{4, 3, 4, "uint8",
                           {
                               255, 0,   0,   255, /**/ 0,   255, 0,  255, /**/ 0,  0,   255, 255, /**/ 10,  20,  30, 40,
                               200, 100, 50,  128, /**/ 1,   2,   3,  1,   /**/ 9,  9,   9,   0,   /**/ 250, 251, 252, 253,
                               60,  70,  80,  90,  /**/ 128, 128, 128, 255, /**/ 77, 66, 55,  200, /**/ 0,   0,   0,   255,
                           }};

// The fixture pixel (x, y), or transparent black where its alpha is 0 (the
// compositor writes no colour without coverage).
std::vector<double> FixturePixel(int x, int y)
{
    std::vector<double> pixel;
    for (int c = 0; c < 4; ++c) {
        pixel.push_back(kFixture.At(x, y, c));
    }
    if (pixel[3] == 0) {
        pixel = {0, 0, 0, 0};
    }
    return pixel;
}

std::vector<double> PixelOf(const StoredImage& image, int x, int y)
{
    std::vector<double> pixel;
    for (int c = 0; c < image.channels; ++c) {
        pixel.push_back(image.At(x, y, c));
    }
    return pixel;
}

class RenderEndToEnd : public test::ScratchDirTest {
protected:
    // Runs velbrin render on `input` with `options`; returns the output file.
    StoredImage Render(const std::string& input, const std::vector<std::string>& options)
    {
        std::vector<std::string> args{"render", Path(input).string(), Path("out.png").string()};
        args.insert(args.end(), options.begin(), options.end());
        const test::RunResult run = RunVelbrinProgram(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "") << "stderr is no terminal: no progress bar";
        return ReadStored(Path("out.png"));
    }
};

// All three copies moved up one pixel (Direction 0 points up; with Scale 100
// and Rotation 0 the maps are exact): output (x, y) shows input (x, y + 1),
// and Mirror repeats the bottom row.
TEST_F(RenderEndToEnd, EachProtocolAndDepthGivesTheExpectedPixels)
{
    WriteStored(Path("in.png"), kFixture);
    for (const char* protocol : {"smart", "legacy"}) {
        for (const char* depth : {"8", "16", "32"}) {
            const StoredImage out = Render("in.png", {"--render", protocol, "--depth", depth, "--weights",
                                                      "100,100,100", "--distance", "1", "--direction", "0"});
            ASSERT_EQ(out.width, 4);
            ASSERT_EQ(out.height, 3);
            ASSERT_EQ(out.format, "uint8");
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < 4; ++x) {
                    EXPECT_EQ(PixelOf(out, x, y), FixturePixel(x, std::min(y + 1, 2)))
                        << protocol << " render at depth " << depth << ", pixel " << x << "," << y;
                }
            }
        }
    }
}

// Weights 0 give identity maps: straight PNG alpha comes back exactly as
// stored, through every depth that holds the file's values.
TEST_F(RenderEndToEnd, SemiTransparentPixelsSurviveAnIdentityRender)
{
    StoredImage wide = kFixture;
    wide.format = "uint16";
    for (double& v : wide.samples) {
        v = v * 257 + (v == 0 || v == 255 ? 0 : 3);  // values no 8-bit file holds
    }
    WriteStored(Path("in8.png"), kFixture);
    WriteStored(Path("in16.png"), wide);
    struct Case {
        const char* input;
        const char* depth;
        const StoredImage* expected;
    };
    const Case cases[] = {{"in8.png", "8", &kFixture},
                          {"in8.png", "16", &kFixture},
                          {"in8.png", "32", &kFixture},
                          {"in16.png", "32", &wide}};
    for (const Case& c : cases) {
        const StoredImage out = Render(c.input, {"--depth", c.depth, "--weights", "0,0,0"});
        ASSERT_EQ(out.format, c.expected->format);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                std::vector<double> expected = PixelOf(*c.expected, x, y);
                if (expected[3] == 0) {
                    expected = {0, 0, 0, 0};
                }
                EXPECT_EQ(PixelOf(out, x, y), expected) << c.input << " at depth " << c.depth << ", " << x << "," << y;
            }
        }
    }
}

// At 1/2 the 5 x 3 layer renders at 3 x 2 (trunc(n * w / d + 0.5)), render
// pixel i showing full-resolution pixel min(w - 1, floor((i + 0.5) * 2)).
TEST_F(RenderEndToEnd, DownsampleRendersThePointSampledLayer)
{
    StoredImage layer{5, 3, 4, "uint8", {}};
    for (int i = 0; i < 15; ++i) {
        layer.samples.insert(layer.samples.end(), {double(10 * i), double(i), 255.0 - i, 255});
    }
    WriteStored(Path("in.png"), layer);
    for (const char* protocol : {"smart", "legacy"}) {
        const StoredImage out = Render("in.png", {"--downsample", "1/2", "--weights", "0,0,0", "--render", protocol});
        ASSERT_EQ(out.width, 3);
        ASSERT_EQ(out.height, 2);
        const int columns[] = {1, 3, 4};
        const int rows[] = {1, 2};
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                EXPECT_EQ(PixelOf(out, x, y), PixelOf(layer, columns[x], rows[y])) << protocol << " " << x << "," << y;
            }
        }
    }
}

// The output is the region clipped to the layer, as the pre-render reports it.
TEST_F(RenderEndToEnd, RegionGivesItsClipOfTheLayer)
{
    WriteStored(Path("in.png"), kFixture);
    struct Case {
        const char* region;
        int left, top, width, height;
    };
    const Case cases[] = {{"1,1,3,3", 1, 1, 2, 2}, {"-5,-5,2,2", 0, 0, 2, 2}, {"3,0,99,1", 3, 0, 1, 1}};
    for (const Case& c : cases) {
        const StoredImage out = Render(
            "in.png", {"--region", c.region, "--weights", "100,100,100", "--distance", "1", "--direction", "0"});
        ASSERT_EQ(out.width, c.width) << c.region;
        ASSERT_EQ(out.height, c.height) << c.region;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                EXPECT_EQ(PixelOf(out, x, y), FixturePixel(c.left + x, std::min(c.top + y + 1, 2)))
                    << c.region << " " << x << "," << y;
            }
        }
    }
}

// A render the host reports as failed writes nothing: the existing output
// stays as it was and no temporary file is left beside it.
TEST_F(RenderEndToEnd, FailedRenderLeavesTheOutputUntouched)
{
    WriteStored(Path("in.png"), kFixture);
    test::WriteText(Path("out.png"), "previous contents");
    for (const auto protocol : {testhost::Protocol::Smart, testhost::Protocol::Legacy}) {
        Effect effect(VELBRIN_MODULE_PATH);
        effect.Host().Inject(testhost::Fault::Fail(testhost::Callback::Iterate, 7));
        RenderOptions options;
        options.input = Path("in.png").string();
        options.output = Path("out.png").string();
        options.protocol = protocol;
        try {
            RunRender(options, effect);
            ADD_FAILURE() << "a failed render reported success";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "the effect failed to render: error 7");
        }
        EXPECT_EQ(test::ReadText(Path("out.png")), "previous contents");
        EXPECT_EQ(Files(), (std::vector<std::string>{"in.png", "out.png"}));
    }
}

}  // namespace
}  // namespace velbrin::cli
