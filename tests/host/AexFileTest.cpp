// The shipped RQ_Velbrin.aex read as a file: what the host's loader and plug-in
// scan will find in it, checked without the help of a loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>
#include <string>

#include "tests/host/AexPath.h"
#include "tests/host/ExpectedPipl.h"
#include "tests/host/PeImage.h"

namespace {

constexpr std::uint16_t kMachineAmd64 = 0x8664;
constexpr std::uint16_t kPe32Plus = 0x20b;
constexpr std::uint16_t kImageFileDll = 0x2000;

// The DLL is read and parsed once for the whole suite, and the tests share that one parsed image
// through a static pointer. If reading fails or the parser throws, the pointer stays null and
// SetUp fails each test before its body can dereference it.
class AexFile : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        const std::vector<std::uint8_t> bytes = ReadFileBytes(AexPath());
        ASSERT_FALSE(bytes.empty()) << "cannot read " << AexPath();
        image = new PeImage(ReadPeImage(bytes));
    }
    static void TearDownTestSuite()
    {
        delete image;
        image = nullptr;
    }
    void SetUp() override { ASSERT_NE(image, nullptr); }

    static PeImage* image;
};
PeImage* AexFile::image = nullptr;

TEST_F(AexFile, IsA64BitX86WindowsDll)
{
    EXPECT_EQ(image->machine, kMachineAmd64);
    EXPECT_EQ(image->optionalHeaderMagic, kPe32Plus);
    EXPECT_NE(image->characteristics & kImageFileDll, 0);
}

TEST_F(AexFile, ExportsExactlyTheTwoEntryPointsByNameAndOrdinal)
{
    EXPECT_EQ(image->exportModuleName, "RQ_Velbrin.aex");
    // Fatal, because the lines below index entries 0 and 1 and would read past the end of a
    // shorter list.
    ASSERT_EQ(image->exports.size(), 2u);
    EXPECT_EQ(image->exports[0].ordinal, 1u);
    EXPECT_EQ(image->exports[0].name, "EffectMain");
    EXPECT_EQ(image->exports[1].ordinal, 2u);
    EXPECT_EQ(image->exports[1].name, "PluginDataEntryFunction2");
}

TEST_F(AexFile, ImportsOnlyWindowsSystemDlls)
{
    // With no imports at all the loop would check nothing and pass, so an empty list fails here.
    EXPECT_FALSE(image->importedDlls.empty());
    for (const std::string& dll : image->importedDlls) {
        EXPECT_TRUE(IsWindowsSystemDll(dll)) << dll;
    }
}

TEST_F(AexFile, CarriesThePiplAndNoVersionResource)
{
    // Counted because the checks inside the loop never run when there is no such resource; the
    // total also catches a duplicate.
    int pipls = 0;
    for (const PeResource& resource : image->resources) {
        EXPECT_NE(resource.type, "#16") << "version resource present";
        if (resource.type == "PIPL") {
            ++pipls;
            EXPECT_EQ(resource.name, "#16000");
            EXPECT_EQ(resource.language, 1033u);
            EXPECT_EQ(resource.data, ExpectedPipl());
        }
    }
    EXPECT_EQ(pipls, 1);
}

// Needs no fixture, since it parses damaged copies of its own.
TEST(PeImageReader, RejectsATruncatedFile)
{
    std::vector<std::uint8_t> bytes = ReadFileBytes(AexPath());
    // On a shorter file the resize would pad with zeros instead of cutting.
    ASSERT_GT(bytes.size(), 512u);
    bytes.resize(512);  // headers only: the tables lie beyond
    EXPECT_THROW(ReadPeImage(bytes), std::runtime_error);
    EXPECT_THROW(ReadPeImage({'M', 'Z'}), std::runtime_error);
}

}  // namespace
