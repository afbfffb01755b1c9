// The shipped RQ_Velbrin.aex as the host meets it: loaded by the Windows loader
// (Wine's, in the build), its PiPL found as the host finds it, its entry points
// resolved and called.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

#include "host/HostApi.h"
#include "tests/host/AexPath.h"
#include "tests/host/ExpectedPipl.h"
#include "tests/host/RegistrationRecorder.h"

namespace {

// The module is loaded once for the suite and freed after the last test, so function and resource
// pointers taken from it hold for the length of any test. A failed load leaves the handle null,
// which SetUp turns into a failure of each test.
class LoadedAex : public testing::Test {
protected:
    static void SetUpTestSuite() { module = LoadLibraryA(AexPath().c_str()); }
    static void TearDownTestSuite()
    {
        if (module != nullptr) {
            FreeLibrary(module);
            module = nullptr;
        }
    }
    void SetUp() override { ASSERT_NE(module, nullptr) << "LoadLibrary failed: " << GetLastError(); }

    template <class Function>
    static Function Export(LPCSTR nameOrOrdinal)
    {
        // GetProcAddress takes a name or, as MAKEINTRESOURCEA packs it, an ordinal in the
        // pointer's low word, so one helper serves both lookups. A missing export comes back as
        // null.
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, nameOrOrdinal)));
    }

    static HMODULE module;
};
HMODULE LoadedAex::module = nullptr;

TEST_F(LoadedAex, PiplIsFoundAsTheHostLooksItUp)
{
    HRSRC found = FindResourceExA(module, "PIPL", MAKEINTRESOURCEA(16000), 1033);
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(module, found);
    ASSERT_NE(loaded, nullptr);
    const auto* bytes = static_cast<const std::uint8_t*>(LockResource(loaded));
    ASSERT_NE(bytes, nullptr);
    // The resource bytes belong to the module and carry no terminator, so the length has to come
    // from SizeofResource.
    const std::vector<std::uint8_t> pipl(bytes, bytes + SizeofResource(module, found));
    EXPECT_EQ(pipl, ExpectedPipl());
}

TEST_F(LoadedAex, EntryPointsResolveByNameAndByOrdinal)
{
    const auto effectMain = Export<EffectMainFunc>("EffectMain");
    const auto registration = Export<PluginDataEntryFunction2Func>("PluginDataEntryFunction2");
    ASSERT_NE(effectMain, nullptr);
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(Export<EffectMainFunc>(MAKEINTRESOURCEA(1)), effectMain);
    EXPECT_EQ(Export<PluginDataEntryFunction2Func>(MAKEINTRESOURCEA(2)), registration);
    // One past the last ordinal: a third export would show up here.
    EXPECT_EQ(Export<void (*)()>(MAKEINTRESOURCEA(3)), nullptr);
}

TEST_F(LoadedAex, RegistrationReportsTheIdentityAndPassesTheResultBack)
{
    const auto registration = Export<PluginDataEntryFunction2Func>(MAKEINTRESOURCEA(2));
    ASSERT_NE(registration, nullptr);
    // The last value is no named constant here, so an entry point that only passed on codes it
    // knows would fail.
    for (const PF_Err answer : {PF_Err_NONE, PF_Err_INTERNAL_STRUCT_DAMAGED, -7}) {
        RegistrationRecord record;
        record.resultToReturn = answer;
        EXPECT_EQ(registration(&record, RecordRegistration, nullptr, "host", "1.0"), answer);
        ExpectEffectIdentity(record);
    }
}

// eVER, eGLO and eGL2 of the property list repeat what global setup writes.
TEST_F(LoadedAex, GlobalSetupAgreesWithThePipl)
{
    const auto effectMain = Export<EffectMainFunc>(MAKEINTRESOURCEA(1));
    ASSERT_NE(effectMain, nullptr);
    PF_InData in_data;
    PF_OutData out_data;
    // Zeroed so that the fields compared below hold what the call wrote and not leftover stack
    // bytes.
    std::memset(&in_data, 0, sizeof in_data);
    std::memset(&out_data, 0, sizeof out_data);
    EXPECT_EQ(effectMain(PF_Cmd_GLOBAL_SETUP, &in_data, &out_data, nullptr, nullptr, nullptr), PF_Err_NONE);

    const std::vector<std::uint8_t> pipl = ExpectedPipl();
    // Walks the properties from byte 10. Each has a 16-byte head, with the key at offset 4 and the
    // little-endian data length at 12, and its data follows. The bound of 20 covers the head plus
    // the four value bytes read. Keys are stored byte-reversed, so eVER is looked up as REVe.
    auto propertyInt32 = [&](const char* storedKey) {
        for (std::size_t at = 10; at + 20 <= pipl.size();) {
            const std::uint32_t length = pipl[at + 12] | (pipl[at + 13] << 8) | (pipl[at + 14] << 16) |
                                         (static_cast<std::uint32_t>(pipl[at + 15]) << 24);
            if (std::memcmp(&pipl[at + 4], storedKey, 4) == 0) {
                std::uint32_t value;
                std::memcpy(&value, &pipl[at + 16], 4);
                return value;
            }
            // Data is padded to a multiple of four that the length leaves out: a length of 5 takes
            // 8 bytes, so the step is 24.
            at += 16 + (length + 3) / 4 * 4;
        }
        // ASSERT macros need a function returning void, so the lambda records the failure and
        // still returns a value.
        ADD_FAILURE() << "no property " << storedKey;
        return 0u;
    };
    EXPECT_EQ(out_data.my_version, propertyInt32("REVe"));
    EXPECT_EQ(static_cast<std::uint32_t>(out_data.out_flags), propertyInt32("OLGe"));
    EXPECT_EQ(static_cast<std::uint32_t>(out_data.out_flags2), propertyInt32("2LGe"));
}

}  // namespace
