// Bad input to velbrin: each case gives one clear error line and a non-zero
// exit status, and leaves the output as it was (here an existing file).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/cli/CliTestSupport.h"

namespace velbrin::cli {
namespace {

using test::RunVelbrinProgram;

// Runs the velbrin program on real files in a scratch directory, with a new fixture object for
// each test. The inherited Path gives a location in that directory and Files lists what it holds,
// so a test can compare the directory before and after a run. The checks use only what a caller of
// the program sees: exit status, the two output streams and the files left on disk.
class CommandLineErrors : public test::ScratchDirTest {};

// All cases share one set of input files, written once at the top. This works because no run may
// change the directory: the names and the old output are compared after every case, not just at
// the end.
TEST_F(CommandLineErrors, EachGivesOneLineAndNoOutput)
{
    // 4 x 3 pixels with 4 channels give the 48 samples. The region cases below depend on this
    // size: 4,0,8,3 starts at the right edge, so it covers no pixel of the layer.
    test::WriteStored(Path("in.png"), {4, 3, 4, "uint8", std::vector<double>(48, 128.0)});
    const std::string png = test::ReadText(Path("in.png"));
    // Half of a valid PNG still begins with the right signature, so the expected failure is a read
    // error. text.png fails earlier, as not being a PNG at all.
    test::WriteText(Path("truncated.png"), png.substr(0, png.size() / 2));
    test::WriteText(Path("text.png"), "not an image at all\n");
    test::WriteText(Path("text.xyz"), "not an image at all\n");
    // The name ends in .png, so the refusal must come from the path being a directory and not from
    // an unknown extension.
    std::filesystem::create_directory(Path("folder.png"));
    // The default anchor is the layer centre. For a width of 65536 that is 32768, just past the
    // largest 16.16 value of about 32767.99998, while 65535 gives 32767.5 and still fits.
    test::WriteStored(Path("wide.png"), {65536, 1, 1, "uint8", std::vector<double>(65536, 7.0)});
    // The old contents are plain text, not an image, so a rendered file could not be mistaken for
    // them.
    test::WriteText(Path("out.png"), "previous contents");
    // Taken after all the inputs and the old output exist. Taken any earlier, the list would lack
    // names and every comparison in the loop would fail.
    const std::vector<std::string> before = Files();

    struct Case {
        std::vector<std::string> args;  // after "render"; "@name" is a file in the scratch directory
        int status;
        // A message that ends in a newline also pins the end of the line: "unknown option
        // --frobnicate\n" shows that no suggestion follows, unlike the two misspelt options after
        // it.
        std::string message;  // the line after "velbrin: error: " starts with or contains this
    };
    // Status 1 goes with files or a module that cannot be used, and status 2 with values or a
    // command line that cannot be accepted. The oversized layer counts as the latter, although a
    // file causes it. At 1/4 the 4x3 layer shrinks to 1x1, so the region 1,0,2,2, which would lie
    // inside it at full size, begins at its right edge.
    const Case cases[] = {
        // Files
        {{"@missing.png", "@out.png"}, 1, "missing.png': no such file"},
        {{"@folder.png", "@out.png"}, 1, "folder.png': it is a directory"},
        {{"@text.png", "@out.png"}, 1, "text.png' as an image: Not a PNG file"},
        {{"@truncated.png", "@out.png"}, 1, "truncated.png' as an image: Read error"},
        {{"@text.xyz", "@out.png"}, 1, "text.xyz' as an image: OpenImageIO could not find a format reader"},
        {{"@in.png", "@out.xyz"}, 1, "out.xyz': no image format known for its extension"},
        {{"@in.png", "@out.jpg"}, 1, "out.jpg': jpeg files cannot hold alpha"},
        {{"@in.png", "@nowhere/out.png"}, 1, "out.png': no directory"},
        {{"@in.png", "@out.png", "--module", "/nonexistent/RQ_Velbrin.so"}, 1, "/nonexistent/RQ_Velbrin.so"},
        // Malformed options
        {{"@in.png"}, 2, "OUTPUT is required"},
        {{"@in.png", "@out.png", "--frobnicate"}, 2, "unknown option --frobnicate\n"},
        {{"@in.png", "@out.png", "--distnace", "50"}, 2, "unknown option --distnace; did you mean --distance?"},
        {{"@in.png", "@out.png", "--tilling=repeat"}, 2, "unknown option --tilling; did you mean --tiling?"},
        {{"@in.png", "@out.png", "extra"}, 2, "unexpected argument 'extra'"},
        {{"@in.png", "@out.png", "--distance", "abc"}, 2, "--distance: 'abc' is not a number"},
        {{"@in.png", "@out.png", "--distance", "12px"}, 2, "--distance: '12px' is not a number"},
        {{"@in.png", "@out.png", "--anchor", "1"}, 2, "--anchor: '1' is not of the form X,Y"},
        {{"@in.png", "@out.png", "--weights", "1,2"}, 2, "--weights: '1,2' is not of the form R,G,B"},
        {{"@in.png", "@out.png", "--region", "1,2,3"}, 2, "--region: '1,2,3' is not of the form L,T,R,B"},
        {{"@in.png", "@out.png", "--region", "0,0,1,2147483648"}, 2, "--region: '2147483648' is not a whole number"},
        {{"@in.png", "@out.png", "--downsample", "1:2"}, 2, "--downsample: '1:2' is not of the form N/D"},
        {{"@in.png", "@out.png", "--downsample", "3/2"}, 2, "--downsample: '3/2' must satisfy 1 <= N <= D"},
        {{"@in.png", "@out.png", "--downsample", "1/0"}, 2, "--downsample: '1/0' must satisfy 1 <= N <= D"},
        {{"@in.png", "@out.png", "--tiling", "wrap"}, 2, "--tiling: 'wrap' is not one of off|repeat|mirror|slide"},
        {{"@in.png", "@out.png", "--depth", "24"}, 2, "--depth: '24' is not one of 8|16|32"},
        {{"@in.png", "@out.png", "--threads", "0"}, 2, "--threads: 0 is outside the range 1 to 1024"},
        // Non-finite values
        {{"@in.png", "@out.png", "--distance", "nan"}, 2, "--distance: 'nan' is not a finite number"},
        {{"@in.png", "@out.png", "--hue", "-inf"}, 2, "--hue: '-inf' is not a finite number"},
        {{"@in.png", "@out.png", "--anchor", "1e999,0"}, 2, "--anchor: '1e999' is not a finite number"},
        // Outside the ranges the module declares
        {{"@in.png", "@out.png", "--distance", "-30000.5"}, 2, "--distance -30000.5 is outside the range of Distance: -30000 to 30000"},
        {{"@in.png", "@out.png", "--scale", "1000.1"}, 2, "--scale 1000.1 is outside the range of Scale: 10 to 1000"},
        {{"@in.png", "@out.png", "--weights", "0,0,1001"}, 2, "--weights B 1001 is outside the range of Weight Blue: -1000 to 1000"},
        // Fixed-point overflow
        {{"@in.png", "@out.png", "--direction", "32768"}, 2, "--direction 32768 does not fit the host's 16.16 fixed point"},
        {{"@in.png", "@out.png", "--anchor", "40000,0"}, 2, "--anchor X 40000 does not fit the host's 16.16 fixed point"},
        // The region
        {{"@in.png", "@out.png", "--region", "4,0,8,3"}, 2, "--region 4,0,8,3 lies outside the 4x3 layer at the render resolution"},
        {{"@in.png", "@out.png", "--region", "1,0,2,2", "--downsample", "1/4"}, 2, "lies outside the 1x1 layer"},
        {{"@in.png", "@out.png", "--region", "0,0,1,1", "--render", "legacy"}, 2, "--region needs the smart render"},
        {{"@in.png", "@out.png", "--region", "10,10,0,0"}, 2,
         "--region 10,10,0,0 is inverted: the form is L,T,R,B with R > L and B > T"},
        {{"@in.png", "@out.png", "--region", "1,0,1,3"}, 2, "--region 1,0,1,3 is empty: the form is L,T,R,B"},
        // Requests a file cannot meet
        {{"@in.png", "@out.exr", "--bits", "16"}, 1,
         "out.exr': openexr files hold float samples, not 16-bit integers; --bits is for PNG and TIFF"},
        // A layer whose centre, the default anchor, the 16.16 range cannot hold
        {{"@wide.png", "@out.png"}, 2,
         "wide.png' is 65536x1 pixels, larger than the host's 16.16 fixed point can address: at most 65535 pixels "
         "a side at the render resolution\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"render"};
        std::string shown = "render";
        for (const std::string& arg : c.args) {
            // Only a leading '@' is replaced, so "@nowhere/out.png" becomes a path below the
            // scratch directory. The text for failure messages keeps the short form, which stays
            // the same wherever that directory lies.
            args.push_back(arg[0] == '@' ? Path(arg.substr(1)).string() : arg);
            shown += " " + arg;
        }
        const test::RunResult run = RunVelbrinProgram(args);
        EXPECT_EQ(run.status, c.status) << shown << "\n" << run.err;
        // rfind with position 0 can match only at the very start, so this is a prefix test: it
        // gives 0 on a match and npos otherwise.
        EXPECT_EQ(run.err.rfind("velbrin: error: ", 0), 0u) << shown << "\n" << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << shown << "\n" << run.err;
        // The first newline must be the last character, which rules out a second line and a
        // missing line end. With empty text both sides would equal npos, so it is the prefix check
        // above that catches a silent failure.
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << ": not one line\n" << run.err;
        EXPECT_EQ(run.out, "") << shown;
        // The contents and the list of names are both needed: an overwritten out.png keeps its
        // name, and a leftover temporary file leaves out.png as it was.
        EXPECT_EQ(test::ReadText(Path("out.png")), "previous contents") << shown;
        EXPECT_EQ(Files(), before) << shown;
    }
}

// The same usage text is an error on stderr with status 2 when no command is given, and a normal
// answer on stdout with status 0 when asked for.
TEST_F(CommandLineErrors, WithoutACommandTheUsageShows)
{
    const test::RunResult bare = RunVelbrinProgram({});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.out, "");
    const test::RunResult help = RunVelbrinProgram({"help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, bare.err);
    // The leading newline and two spaces tie each command name to its own entry in the list, so a
    // mention of the word within a description does not count. The bare run needs no loop of its
    // own, as its text has just been found equal.
    for (const char* line : {"Usage: velbrin [OPTIONS] [SUBCOMMAND]", "\n  render ", "\n  info ", "\n  demo ",
                             "\n  version ", "--version"}) {
        EXPECT_NE(help.out.find(line), std::string::npos) << line << "\n" << help.out;
    }
}

TEST_F(CommandLineErrors, AnUnknownCommandIsNamedWithTheNearestOne)
{
    // "rendr" lacks one letter and "infos" has one too many, so both get a suggestion; "paint" is
    // close to no command and gets none. The file names after "rendr" must not add a complaint of
    // their own, since the whole of stderr is compared.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"rendr", "in.png", "out.png"}, "velbrin: error: unknown command 'rendr'; did you mean render?\n"},
        {{"infos"}, "velbrin: error: unknown command 'infos'; did you mean info?\n"},
        {{"paint"}, "velbrin: error: unknown command 'paint'\n"},
    };
    for (const auto& [args, message] : cases) {
        const test::RunResult run = RunVelbrinProgram(args);
        EXPECT_EQ(run.status, 2) << args[0];
        EXPECT_EQ(run.err, message);
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(CommandLineErrors, VersionAsOptionAndCommand)
{
    // Both spellings must print the identical line on stdout and nothing on stderr, so a script
    // can use either.
    for (const char* arg : {"--version", "version"}) {
        const test::RunResult run = RunVelbrinProgram({arg});
        EXPECT_EQ(run.status, 0) << arg;
        EXPECT_EQ(run.out, "velbrin 1.0.0\n") << arg;
        EXPECT_EQ(run.err, "") << arg;
    }
}

}  // namespace
}  // namespace velbrin::cli
