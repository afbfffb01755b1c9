// velbrin's other commands and its help, and the progress bar.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/Progress.h"
#include "tests/cli/CliTestSupport.h"

namespace velbrin::cli {
namespace {

using test::RunVelbrinProgram;

// Each case pairs a command line with one fragment its help must contain, so the rest of the help
// text can change freely. Help counts as success: exit status 0, text on standard output, nothing
// on standard error.
TEST(Help, EveryCommandHasIt)
{
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"--help"}, "Usage: velbrin [OPTIONS] [SUBCOMMAND]"},
        {{"render", "--help"}, "--tiling off|repeat|mirror|slide=mirror"},
        {{"info", "--help"}, "Usage: velbrin info"},
        {{"demo", "--help"}, "OUTDIR"},
    };
    for (const auto& [args, text] : cases) {
        const test::RunResult run = RunVelbrinProgram(args);
        EXPECT_EQ(run.status, 0) << args.front();
        EXPECT_NE(run.out.find(text), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

// What the host would show, as the module reports it.
TEST(Info, ShowsIdentityVersionFlagsAndTheParameterTable)
{
    const test::RunResult run = RunVelbrinProgram({"info", "--module", VELBRIN_MODULE_PATH});
    // Stops here on failure; otherwise every expected line below would be reported missing as
    // well.
    ASSERT_EQ(run.status, 0) << run.err;
    const char* const expected[] = {
        "display name   RQ Velbrin\n",
        "match name     RQ_Velbrin\n",
        "entry point    EffectMain\n",
        "kind           eFKT (0x65464B54)\n",
        "API version    13.29\n",
        "  Red, green and blue moved, scaled and turned apart.\n",
        "version        1.0.0 release build 1 (0x00080601)\n",
        "out_flags2     0x08001408: PARAM_GROUP_START_COLLAPSED_FLAG, SUPPORTS_SMART_RENDER, FLOAT_COLOR_AWARE, "
        "SUPPORTS_THREADED_RENDERING\n",
        "   2  Anchor         point        id 5   default 50%, 50% of the layer\n",
        "   3  Distance       float slider id 6   default 100, valid -30000 to 30000, slider 0 to 500, 1 decimal(s)\n",
        "   4  Direction      angle        id 7   default 90 deg, starts collapsed\n",
        "   5  Scale          float slider id 8   default 100%, valid 10 to 1000, slider 50 to 200, 1 decimal(s)\n",
        "  11  Weight Blue    float slider id 3   default -100%, valid -1000 to 1000, slider -200 to 200",
        "  15  Tiling         popup        id 13  default 3 (Mirror), 4 entries: Off|Repeat|Mirror|Slide\n",
    };
    // Each entry is looked up on its own, so the order of the output is not checked. An entry
    // ending in a newline also pins the end of its line; the one for Weight Blue has none, so
    // whatever follows there is left open.
    for (const char* line : expected) {
        EXPECT_NE(run.out.find(line), std::string::npos) << "missing: " << line << "\nin:\n" << run.out;
    }
}

class Demo : public test::ScratchDirTest {};

// Eight labelled 320 x 240 tiles, four to a row, on an opaque sheet.
TEST_F(Demo, WritesTheContactSheet)
{
    // Path only joins names, so the program is given a directory that does not exist yet inside
    // the scratch directory.
    const test::RunResult run = RunVelbrinProgram({"demo", Path("sheet").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::filesystem::path sheet = Path("sheet") / "contact-sheet.png";
    EXPECT_EQ(run.out, "wrote " + sheet.string() + "\n");
    const test::StoredImage image = test::ReadStored(sheet);
    // A 12 pixel margin, then four tiles each followed by a 12 pixel gap: 1340 wide. Each of the
    // two rows adds a 28 pixel caption strip above its tiles: 572 high.
    EXPECT_EQ(image.width, 12 + 4 * (320 + 12));
    EXPECT_EQ(image.height, 12 + 2 * (240 + 28 + 12));
    EXPECT_EQ(image.channels, 4);
    // Checks alpha at every seventh pixel both ways, 192 x 82 samples, and stops at the first one
    // that is not opaque.
    for (int y = 0; y < image.height; y += 7) {
        for (int x = 0; x < image.width; x += 7) {
            ASSERT_EQ(image.At(x, y, 3), 255) << x << "," << y;
        }
    }
    // The original's top-left bar (white, 235) lies under its caption; the
    // default look moves the blue copy 100 pixels left, so its top-left
    // pixel differs from the original's there.
    const int tileTop = 12 + 28;
    EXPECT_EQ(image.At(12 + 20, tileTop + 20, 0), 235);
    // The second tile starts 332 pixels (320 + 12) after the first, so x = 364 and x = 32 are the
    // same spot within their tiles. Channel 2 is blue.
    EXPECT_NE(image.At(12 + 332 + 20, tileTop + 20, 2), image.At(12 + 20, tileTop + 20, 2));
}

TEST(ProgressBar, DrawsOnlyWhenEnabledAndEndsItsLine)
{
    for (const bool enabled : {true, false}) {
        std::FILE* stream = std::tmpfile();
        ASSERT_NE(stream, nullptr);
        {
            // The inner scope destroys the bar before the stream is read, so anything written on
            // destruction is included.
            ProgressBar bar(stream, enabled);
            // 201 updates cover 101 percentages, so the count below fails if a repeated percentage
            // is drawn again.
            for (int row = 0; row <= 200; ++row) {
                bar.Update(row, 200);
            }
        }
        // A stream must be repositioned between writing and reading.
        std::rewind(stream);
        std::string text;
        for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
            text.push_back(static_cast<char>(c));
        }
        std::fclose(stream);
        if (!enabled) {
            EXPECT_EQ(text, "");
            continue;
        }
        // One redraw per percent, 0 to 100, then the newline.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 101);
        EXPECT_NE(text.find("[########################################] 100%\n"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace velbrin::cli
