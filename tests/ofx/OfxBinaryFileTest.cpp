// The shipped Windows RQ_Velbrin.ofx read as a file: what an OpenFX host's
// loader will find in it.
#include <gtest/gtest.h>

#include <string>

#include "tests/host/PeImage.h"

namespace {

TEST(OfxWindowsBinary, ExportsTheTwoEntryPointsAndImportsOnlySystemDlls)
{
    const std::vector<std::uint8_t> bytes = ReadFileBytes(VELBRIN_OFX_PATH);
    ASSERT_FALSE(bytes.empty()) << "cannot read " << VELBRIN_OFX_PATH;
    const PeImage image = ReadPeImage(bytes);
    EXPECT_EQ(image.machine, 0x8664);
    EXPECT_NE(image.characteristics & 0x2000, 0) << "not a DLL";
    ASSERT_EQ(image.exports.size(), 2u);
    EXPECT_EQ(image.exports[0].name, "OfxGetNumberOfPlugins");
    EXPECT_EQ(image.exports[1].name, "OfxGetPlugin");
    EXPECT_FALSE(image.importedDlls.empty());
    for (const std::string& dll : image.importedDlls) {
        EXPECT_TRUE(IsWindowsSystemDll(dll)) << dll;
    }
}

}  // namespace
