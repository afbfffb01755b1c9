// Image files: how channels and alpha are read, which sample type an output
// file gets, and that output appears whole or not at all.
#include <OpenImageIO/imageio.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "cli/ImageFile.h"
#include "tests/cli/CliTestSupport.h"

namespace velbrin::cli {
namespace {

using test::ReadStored;
using test::ReadText;
using test::StoredImage;
using test::WriteStored;
using test::WriteText;

// Writes small images into a scratch directory and reads them back to check both directions of the
// file code. WriteStored and ReadStored deal in samples as they lie on disk, while ReadImageFile
// and ImageFileWriter deal in straight RGBA, so pairing one of each kind shows what a conversion
// did. The names from Files reveal any leftover file.
class ImageFileTest : public test::ScratchDirTest {};

// Widens the samples to double so that one comparison serves all three types; 8-bit, 16-bit and
// float values all convert exactly. Sample must be the type the image holds, as std::get throws
// std::bad_variant_access otherwise.
template <class Sample>
std::vector<double> Samples(const FileImage& image)
{
    const auto& raster = std::get<Raster<Sample>>(image);
    return {raster.rgba.begin(), raster.rgba.end()};
}

TEST_F(ImageFileTest, ChannelsBecomeStraightRgba)
{
    struct Case {
        const char* name;
        StoredImage file;
        std::vector<double> rgba;
    };
    // Grey is copied into all three colours, and a missing alpha becomes the opaque value of the
    // sample type: 255, 65535 or 1.0. Float samples outside 0 to 1, such as -0.5 and 2.0, come
    // through unclamped.
    const Case cases[] = {
        {"grey.png", {2, 1, 1, "uint8", {7, 200}}, {7, 7, 7, 255, 200, 200, 200, 255}},
        {"grey-alpha.png", {1, 1, 2, "uint8", {90, 30}}, {90, 90, 90, 30}},
        {"rgb.png", {1, 1, 3, "uint16", {1, 30000, 65535}}, {1, 30000, 65535, 65535}},
        {"rgba.png", {1, 1, 4, "uint8", {200, 100, 50, 128}}, {200, 100, 50, 128}},
        {"rgba16.png", {1, 1, 4, "uint16", {12345, 0, 65535, 1}}, {12345, 0, 65535, 1}},
        {"rgba.tif", {1, 1, 4, "uint8", {10, 20, 30, 40}}, {10, 20, 30, 40}},
        {"rgb.tif", {1, 1, 3, "float", {-0.5, 0.25, 2.0}}, {-0.5, 0.25, 2.0, 1.0}},
    };
    for (const Case& c : cases) {
        WriteStored(Path(c.name), c.file);
        const FileImage image = ReadImageFile(Path(c.name));
        std::vector<double> rgba;
        // The type is known only at run time, so the switch picks the Samples instance that
        // matches what the image holds.
        switch (SampleTypeOf(image)) {
        case SampleType::UInt8:
            rgba = Samples<std::uint8_t>(image);
            break;
        case SampleType::UInt16:
            rgba = Samples<std::uint16_t>(image);
            break;
        case SampleType::Float:
            rgba = Samples<float>(image);
            break;
        }
        EXPECT_EQ(SampleTypeOf(image),
                  c.file.format == "uint8"    ? SampleType::UInt8
                  : c.file.format == "uint16" ? SampleType::UInt16
                                              : SampleType::Float)
            << c.name;
        EXPECT_EQ(rgba, c.rgba) << c.name;
    }
}

// OpenEXR stores associated alpha: divided out on reading where alpha > 0,
// multiplied in on writing.
TEST_F(ImageFileTest, ExrAlphaIsAssociatedOnDisk)
{
    // The first pixel has alpha 0.5, so 0.25 becomes 0.25 / 0.5 = 0.5. The second has alpha 0,
    // where no division is possible, and keeps its colours.
    WriteStored(Path("in.exr"), {2, 1, 4, "float", {0.25, 0.1, 0.0, 0.5, 0.3, 0.2, 0.1, 0.0}});
    const FileImage image = ReadImageFile(Path("in.exr"));
    // The expected values go through float first, because the file holds floats: 0.3f widened to
    // double is not equal to the double 0.3.
    EXPECT_EQ(Samples<float>(image), (std::vector<double>{0.5, static_cast<float>(0.1f / 0.5), 0.0, 0.5, 0.3f, 0.2f,
                                                          0.1f, 0.0}));

    auto straight = Raster<float>::Make(1, 1);
    // Values beyond 0 to 1 are multiplied like any other: -2.0 * 0.5 = -1.0 and 3.0 * 0.5 = 1.5.
    // All of them are exact in binary, so the test can compare for equality.
    straight.rgba = {0.5f, -2.0f, 3.0f, 0.5f};
    ImageFileWriter writer(Path("out.exr"), SampleType::Float, std::nullopt);
    writer.Write(straight);
    // Read as stored, because ReadImageFile would divide the alpha out again and hide a missing
    // multiplication.
    EXPECT_EQ(ReadStored(Path("out.exr")).samples, (std::vector<double>{0.25, -1.0, 1.5, 0.5}));
}

// A TIFF may declare its alpha associated; it is then divided out on reading
// (integer files round to nearest). Written TIFFs are straight.
TEST_F(ImageFileTest, TiffAlphaFollowsWhatTheFileDeclares)
{
    OIIO::ImageSpec spec(2, 1, 4, OIIO::TypeDesc::UINT8);
    spec.alpha_channel = 3;  // no "oiio:UnassociatedAlpha": the TIFF declares associated alpha
    const std::uint8_t premultiplied[8] = {50, 25, 0, 128, 7, 7, 7, 0};
    auto out = OIIO::ImageOutput::create(Path("assoc.tif").string());
    // The file must be closed before it is read back. The chain stops at the first step that
    // fails, and the assertion then ends the test instead of reading a broken file.
    ASSERT_TRUE(out->open(Path("assoc.tif").string(), spec) && out->write_image(OIIO::TypeDesc::UINT8, premultiplied) &&
                out->close());
    // 50 / 128 * 255 = 99.6, 25 / 128 * 255 = 49.8; alpha 0 stays as stored.
    EXPECT_EQ(Samples<std::uint8_t>(ReadImageFile(Path("assoc.tif"))),
              (std::vector<double>{100, 50, 0, 128, 7, 7, 7, 0}));

    auto straight = Raster<std::uint8_t>::Make(1, 1);
    straight.rgba = {200, 100, 50, 128};
    ImageFileWriter writer(Path("straight.tif"), SampleType::UInt8, std::nullopt);
    writer.Write(straight);
    // Reading back through ReadImageFile also checks the declaration. Straight samples marked as
    // associated would be divided by alpha, and 200 / 128 * 255 is far above 255. Premultiplied
    // storage would show as well: 200 becomes 100 on disk and returns as 199.
    EXPECT_EQ(Samples<std::uint8_t>(ReadImageFile(Path("straight.tif"))), (std::vector<double>{200, 100, 50, 128}));
}

TEST_F(ImageFileTest, OutputSampleTypeFollowsTheInputTheBitsOptionAndTheFormat)
{
    struct Case {
        SampleType input;
        std::optional<int> bits;
        const char* name;
        SampleType written;
        const char* stored;
    };
    // The bits option overrides the input type, and without it the input type is kept where the
    // format can hold it. PNG therefore turns float into 16 bits, the widest it has, and EXR turns
    // 8 bits into float.
    const Case cases[] = {
        {SampleType::UInt8, std::nullopt, "a.png", SampleType::UInt8, "uint8"},
        {SampleType::UInt16, std::nullopt, "b.png", SampleType::UInt16, "uint16"},
        {SampleType::Float, std::nullopt, "c.png", SampleType::UInt16, "uint16"},  // PNG has no floats
        {SampleType::Float, std::nullopt, "d.tif", SampleType::Float, "float"},
        {SampleType::Float, 8, "e.tif", SampleType::UInt8, "uint8"},
        {SampleType::UInt16, 8, "f.png", SampleType::UInt8, "uint8"},
        {SampleType::UInt8, 16, "g.png", SampleType::UInt16, "uint16"},
        {SampleType::UInt8, std::nullopt, "h.exr", SampleType::Float, "float"},  // EXR has no integers
    };
    for (const Case& c : cases) {
        ImageFileWriter writer(Path(c.name), c.input, c.bits);
        // An assertion that stops the test, because the raster below is built with the expected
        // type and Write throws when the type differs from the one the writer chose.
        ASSERT_EQ(writer.FileSampleType(), c.written) << c.name;
        FileImage image;
        switch (c.written) {
        case SampleType::UInt8:
            image = Raster<std::uint8_t>::Make(1, 1);
            break;
        case SampleType::UInt16:
            image = Raster<std::uint16_t>::Make(1, 1);
            break;
        case SampleType::Float:
            image = Raster<float>::Make(1, 1);
            break;
        }
        writer.Write(image);
        // The format comes from the file itself, so the test does not rely on the type the writer
        // reports.
        const StoredImage stored = ReadStored(Path(c.name));
        EXPECT_EQ(stored.format, c.stored) << c.name;
        EXPECT_EQ(stored.channels, 4) << c.name << ": output always carries alpha";
    }
}

TEST_F(ImageFileTest, RefusedOutputsLeaveNothingBehind)
{
    std::filesystem::create_directory(Path("sub"));
    // Each name is refused for its own reason: a format without alpha, 16 bits asked of TGA, an
    // unknown extension, a missing directory, and a target that is itself a directory. The
    // constructor alone must throw, so a bad output is known before any pixels exist.
    const char* const refused[] = {"no-alpha.jpg", "wide.tga", "unknown.xyz", "missing/out.png", "sub"};
    for (const char* name : refused) {
        // Only the TGA case passes bits, so the other names must be refused without that option
        // playing a part.
        const std::optional<int> bits = std::string(name) == "wide.tga" ? std::optional<int>(16) : std::nullopt;
        EXPECT_THROW(ImageFileWriter(Path(name), SampleType::UInt8, bits), std::runtime_error) << name;
    }
    EXPECT_EQ(Files(), std::vector<std::string>{"sub"});
    // The directory was itself used as a target, so its inside is checked too.
    EXPECT_TRUE(std::filesystem::is_empty(Path("sub")));
}

TEST_F(ImageFileTest, TargetIsReplacedOnlyByACompleteFile)
{
    WriteText(Path("out.png"), "previous contents");
    {
        // The inner block makes the destructor run before the checks that follow it.
        ImageFileWriter abandoned(Path("out.png"), SampleType::UInt8, std::nullopt);
        // Destroyed without Write, as when the render fails.
    }
    EXPECT_EQ(ReadText(Path("out.png")), "previous contents");
    EXPECT_EQ(Files(), std::vector<std::string>{"out.png"});

    ImageFileWriter writer(Path("out.png"), SampleType::UInt8, std::nullopt);
    // A wrong sample type is a mistake of the calling code, hence logic_error and not the
    // runtime_error of a refused output. The same writer must remain usable, as the correct raster
    // goes through it next.
    EXPECT_THROW(writer.Write(Raster<std::uint16_t>::Make(1, 1)), std::logic_error);  // wrong sample type
    EXPECT_EQ(ReadText(Path("out.png")), "previous contents");

    auto raster = Raster<std::uint8_t>::Make(1, 1);
    raster.rgba = {200, 100, 50, 128};
    writer.Write(raster);
    EXPECT_EQ(ReadStored(Path("out.png")).samples, (std::vector<double>{200, 100, 50, 128}));
    // The writer is still alive here, so the finished file must be in place, with nothing beside
    // it, as soon as Write returns and not only on destruction.
    EXPECT_EQ(Files(), std::vector<std::string>{"out.png"});
}

}  // namespace
}  // namespace velbrin::cli
