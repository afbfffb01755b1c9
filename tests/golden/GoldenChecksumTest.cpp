// Pins the output of the pixel path, bit for bit, at every depth.
//
// The checksums below were produced by the reference implementation of the
// pixel path at commit 77a8c2d (the plain per-tap sampler and compositor,
// before any optimisation) with velbrin_golden_record. They must never
// change: a faster pixel path has to reproduce every one of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <string>

#include "core/Compositor.h"
#include "tests/golden/GoldenMatrix.h"

namespace velbrin::golden {
namespace {

// Pins the renders of the settings matrix to recorded 64-bit checksums and checks that every route
// through the pixel path reproduces them. Each table row carries a settings name and one checksum
// per recorded depth; the name is the only link to the matrix, and SettingsNamed turns it back
// into the settings that RenderChecksum needs. The parameterised tests run once per row and differ
// only in the interior bounds and the entry they render with, so a failure in just one of them
// points at that route. A separate test compares the table with the matrix, since a combination
// without a row would otherwise go unrendered without any failure.
struct GoldenRow {
    // Must equal the output of SettingsName to the letter, for example
    // "heavy/Mirror/NegativeAdd/reduced", because it is the lookup key; it also becomes the suffix
    // of the test's name through RowName.
    const char* name;
    // The table fills these by position, so the order 8-bit, 16-bit, float must stay in step with
    // its columns; a swap would still compile, all three having one type. Equal values in
    // different rows are expected: each Unknown row repeats the Off row of the same case, blend
    // and framing, and in the shared case the Add and NegativeAdd rows agree.
    std::uint64_t checksum8, checksum16, checksumFloat;
};

// clang-format off
constexpr GoldenRow kGoldenTable[] = {
    {"default/Off/Add/full", 0x8EA69DBD2E3E34D2ull, 0x079505E26889BF73ull, 0xAC99550E355EA587ull},
    {"default/Off/Add/reduced", 0x2DB2EC51CAF7E2FEull, 0xB931D4B5FBEE8CC7ull, 0x524E2FDBF09F9E1Aull},
    {"default/Off/NegativeAdd/full", 0xF52DDDC5448FE8BBull, 0x04A0F112640A71A8ull, 0xB8D2770BDFFF6857ull},
    {"default/Off/NegativeAdd/reduced", 0x611723C9173978DBull, 0x842C2AF216B5172Bull, 0x8B5EA91E898893FDull},
    {"default/Repeat/Add/full", 0x7406F6D99BEBBE42ull, 0x6BF8ACD78872F9B9ull, 0x2D2631892900F677ull},
    {"default/Repeat/Add/reduced", 0xD1E1EB23D832BC7Bull, 0x98BCBAF298070BF8ull, 0xCFCC5A74F34AB317ull},
    {"default/Repeat/NegativeAdd/full", 0x5D53D65C23C7488Full, 0xF9BA12E85849C6A1ull, 0x3D18B5891A1C0B68ull},
    {"default/Repeat/NegativeAdd/reduced", 0x24209CC5241C391Eull, 0x36E29C2DB8C85F39ull, 0x481810E17E44CC5Full},
    {"default/Mirror/Add/full", 0xA76CF37D4F0133E6ull, 0xE8585905C1F1BB0Cull, 0xF7807DA3CB455525ull},
    {"default/Mirror/Add/reduced", 0xE5181068E9153E01ull, 0x38BD555FFC823552ull, 0x8DB3B46E66781521ull},
    {"default/Mirror/NegativeAdd/full", 0x62A188D65FF06F23ull, 0xC620EE9C871F81A6ull, 0xDC26D6A0B8643878ull},
    {"default/Mirror/NegativeAdd/reduced", 0x4D62A50565008EF4ull, 0x195688E38F360D12ull, 0xE17F5E3F7D17E9CEull},
    {"default/Slide/Add/full", 0x63A3AEF510B3D223ull, 0x98FEEDE0C74BBD2Bull, 0x7AD999BC7DB3C1F2ull},
    {"default/Slide/Add/reduced", 0x2DB2EC51CAF7E2FEull, 0xB931D4B5FBEE8CC7ull, 0x524E2FDBF09F9E1Aull},
    {"default/Slide/NegativeAdd/full", 0xE43D5B75E348B0D2ull, 0xCAA9BA3710E2C485ull, 0xE9F8BCA07450F6AEull},
    {"default/Slide/NegativeAdd/reduced", 0x611723C9173978DBull, 0x842C2AF216B5172Bull, 0x8B5EA91E898893FDull},
    {"default/Unknown/Add/full", 0x8EA69DBD2E3E34D2ull, 0x079505E26889BF73ull, 0xAC99550E355EA587ull},
    {"default/Unknown/Add/reduced", 0x2DB2EC51CAF7E2FEull, 0xB931D4B5FBEE8CC7ull, 0x524E2FDBF09F9E1Aull},
    {"default/Unknown/NegativeAdd/full", 0xF52DDDC5448FE8BBull, 0x04A0F112640A71A8ull, 0xB8D2770BDFFF6857ull},
    {"default/Unknown/NegativeAdd/reduced", 0x611723C9173978DBull, 0x842C2AF216B5172Bull, 0x8B5EA91E898893FDull},
    {"heavy/Off/Add/full", 0x872F216B5F62726Eull, 0xFFBFB1431C1B8F46ull, 0x009205F6DE90F7A3ull},
    {"heavy/Off/Add/reduced", 0x7FE577FE8CB2DB31ull, 0x638AD27F02998AC4ull, 0x2B26A96326D6F612ull},
    {"heavy/Off/NegativeAdd/full", 0xC012D3CBBB3A302Dull, 0x1E8D1B3267572828ull, 0x0D942A7DFBF29A6Full},
    {"heavy/Off/NegativeAdd/reduced", 0x1BAD9943D3C563BDull, 0x7929D7043A968AF8ull, 0x57E14508126A9207ull},
    {"heavy/Repeat/Add/full", 0x9F237DC599065282ull, 0x6AF0659D49A015DBull, 0x6A6F2ECA041F2F6Eull},
    {"heavy/Repeat/Add/reduced", 0xD4CB1BF5241ACF31ull, 0x1E04A814DFB1934Dull, 0x514A7DA103BD03D6ull},
    {"heavy/Repeat/NegativeAdd/full", 0xE0D5002B95725D6Aull, 0x25FE5257719B8DFBull, 0x6D1EDC5F283A190Dull},
    {"heavy/Repeat/NegativeAdd/reduced", 0x8B7013185A22F1FAull, 0x06FB48C439E6E064ull, 0xC839521085ACC80Eull},
    {"heavy/Mirror/Add/full", 0xB0718CAA0362CA05ull, 0x1D2DB39917AB4D2Eull, 0xADA341283D6015AAull},
    {"heavy/Mirror/Add/reduced", 0xF2FD4909098B91C4ull, 0xB37A4F4AF1A2C7D0ull, 0xC68E5BDF370E7DCFull},
    {"heavy/Mirror/NegativeAdd/full", 0xF34D128C97E714B3ull, 0x92D877177D730662ull, 0x79D7DF5B6510C9B0ull},
    {"heavy/Mirror/NegativeAdd/reduced", 0x55528CFC7FF91E84ull, 0xDE4A3C570E882EBAull, 0x706F3611A27D0E6Aull},
    {"heavy/Slide/Add/full", 0x43F1698AFB179432ull, 0xB1BC03F74DF0E6A0ull, 0x271C772DEFA68C44ull},
    {"heavy/Slide/Add/reduced", 0x668A82BA3F25CD28ull, 0xE4170A12A71C6F19ull, 0x0DEF64BB29F68E10ull},
    {"heavy/Slide/NegativeAdd/full", 0x6141CECCA1299F34ull, 0x8E79899F4B9B9ACAull, 0xC1B0D87003E3F1A9ull},
    {"heavy/Slide/NegativeAdd/reduced", 0x3BD54EB730805A49ull, 0x4696753471403DE7ull, 0xDD061B7270275782ull},
    {"heavy/Unknown/Add/full", 0x872F216B5F62726Eull, 0xFFBFB1431C1B8F46ull, 0x009205F6DE90F7A3ull},
    {"heavy/Unknown/Add/reduced", 0x7FE577FE8CB2DB31ull, 0x638AD27F02998AC4ull, 0x2B26A96326D6F612ull},
    {"heavy/Unknown/NegativeAdd/full", 0xC012D3CBBB3A302Dull, 0x1E8D1B3267572828ull, 0x0D942A7DFBF29A6Full},
    {"heavy/Unknown/NegativeAdd/reduced", 0x1BAD9943D3C563BDull, 0x7929D7043A968AF8ull, 0x57E14508126A9207ull},
    {"shared/Off/Add/full", 0xCDBE11B4DE7C3071ull, 0x4FE6D56556AFA88Dull, 0xC5D5369663DF3A90ull},
    {"shared/Off/Add/reduced", 0xC99D8C7AE34EF8E6ull, 0x15C1863010A580CDull, 0x7F36E5538B8D2CF0ull},
    {"shared/Off/NegativeAdd/full", 0xCDBE11B4DE7C3071ull, 0x4FE6D56556AFA88Dull, 0xC5D5369663DF3A90ull},
    {"shared/Off/NegativeAdd/reduced", 0xC99D8C7AE34EF8E6ull, 0x15C1863010A580CDull, 0x7F36E5538B8D2CF0ull},
    {"shared/Repeat/Add/full", 0x6F4A58339527FFE7ull, 0x24DE36D345A608F7ull, 0x97E4A8AE72B449E9ull},
    {"shared/Repeat/Add/reduced", 0xFA8214DA4D6DAFF9ull, 0xA9C4F1B55680904Eull, 0x013BD873A100FA9Full},
    {"shared/Repeat/NegativeAdd/full", 0x6F4A58339527FFE7ull, 0x24DE36D345A608F7ull, 0x97E4A8AE72B449E9ull},
    {"shared/Repeat/NegativeAdd/reduced", 0xFA8214DA4D6DAFF9ull, 0xA9C4F1B55680904Eull, 0x013BD873A100FA9Full},
    {"shared/Mirror/Add/full", 0x0AB0E4E2120A6363ull, 0x3B30463E203B271Dull, 0x69CFE5461C7B579Full},
    {"shared/Mirror/Add/reduced", 0x888F8A47E3F84A37ull, 0x19E8E58BBE28AD0Eull, 0x53B56CD86546D7DEull},
    {"shared/Mirror/NegativeAdd/full", 0x0AB0E4E2120A6363ull, 0x3B30463E203B271Dull, 0x69CFE5461C7B579Full},
    {"shared/Mirror/NegativeAdd/reduced", 0x888F8A47E3F84A37ull, 0x19E8E58BBE28AD0Eull, 0x53B56CD86546D7DEull},
    {"shared/Slide/Add/full", 0x5579F47CF46E0D31ull, 0x980EC008525BD8ADull, 0x8B4FF7691CF9BD48ull},
    {"shared/Slide/Add/reduced", 0xC99D8C7AE34EF8E6ull, 0x15C1863010A580CDull, 0x7F36E5538B8D2CF0ull},
    {"shared/Slide/NegativeAdd/full", 0x5579F47CF46E0D31ull, 0x980EC008525BD8ADull, 0x8B4FF7691CF9BD48ull},
    {"shared/Slide/NegativeAdd/reduced", 0xC99D8C7AE34EF8E6ull, 0x15C1863010A580CDull, 0x7F36E5538B8D2CF0ull},
    {"shared/Unknown/Add/full", 0xCDBE11B4DE7C3071ull, 0x4FE6D56556AFA88Dull, 0xC5D5369663DF3A90ull},
    {"shared/Unknown/Add/reduced", 0xC99D8C7AE34EF8E6ull, 0x15C1863010A580CDull, 0x7F36E5538B8D2CF0ull},
    {"shared/Unknown/NegativeAdd/full", 0xCDBE11B4DE7C3071ull, 0x4FE6D56556AFA88Dull, 0xC5D5369663DF3A90ull},
    {"shared/Unknown/NegativeAdd/reduced", 0xC99D8C7AE34EF8E6ull, 0x15C1863010A580CDull, 0x7F36E5538B8D2CF0ull},
    {"edges/Off/Add/full", 0x6B837ACF983689E4ull, 0xAF1FB4FB55A45A4Bull, 0x2A67D60F35FD47F4ull},
    {"edges/Off/Add/reduced", 0xCBAD816F1AD41412ull, 0xF1A71EB561990CD0ull, 0x862A7515BBFCC6CFull},
    {"edges/Off/NegativeAdd/full", 0x81CABEE59752946Dull, 0x6389F626B568548Aull, 0xFA3ED85C538DF24Bull},
    {"edges/Off/NegativeAdd/reduced", 0xD2030C9D929F2A75ull, 0xF7FAAEBD71E93A6Dull, 0x115CFB3372AC3DB8ull},
    {"edges/Repeat/Add/full", 0x2071CFEF48E6D877ull, 0x7DCEDDDBF58CBCF5ull, 0xA062FAF06138AD71ull},
    {"edges/Repeat/Add/reduced", 0x091CCA458BBAD161ull, 0xE1E58587EDB38A04ull, 0x0148E7FCBE761CF1ull},
    {"edges/Repeat/NegativeAdd/full", 0x8C60AFD29DC67A77ull, 0xAC0165DC0737B245ull, 0x72A82D30F841EEBDull},
    {"edges/Repeat/NegativeAdd/reduced", 0x67727F3BCE5A1A3Dull, 0x307F5A5AEF0560F6ull, 0x22F78F262D16422Aull},
    {"edges/Mirror/Add/full", 0xB266276DB6998370ull, 0x0FC94BCB8F3ED88Full, 0xDAAACB0AF8BFBA91ull},
    {"edges/Mirror/Add/reduced", 0x1BE510D06B2D5929ull, 0xAFA615556D73C56Eull, 0xF5BEF9FD6BFF68C6ull},
    {"edges/Mirror/NegativeAdd/full", 0xDD46E93C0A4C83ADull, 0xE7243A557109BA94ull, 0xF34603C4417B7A92ull},
    {"edges/Mirror/NegativeAdd/reduced", 0xC0D8ADD7F464DB92ull, 0xF8409641CD23B3F6ull, 0x28B70DDB0ECD7AC9ull},
    {"edges/Slide/Add/full", 0x6C525691A4B0DE2Full, 0x064DDB39466D91CAull, 0x3309B19F6CBC17EAull},
    {"edges/Slide/Add/reduced", 0xCBAD816F1AD41412ull, 0xF1A71EB561990CD0ull, 0x862A7515BBFCC6CFull},
    {"edges/Slide/NegativeAdd/full", 0x48337FBC1AA1AF42ull, 0x6B904180DD8E901Dull, 0x11F4332D7CBA9D62ull},
    {"edges/Slide/NegativeAdd/reduced", 0xD2030C9D929F2A75ull, 0xF7FAAEBD71E93A6Dull, 0x115CFB3372AC3DB8ull},
    {"edges/Unknown/Add/full", 0x6B837ACF983689E4ull, 0xAF1FB4FB55A45A4Bull, 0x2A67D60F35FD47F4ull},
    {"edges/Unknown/Add/reduced", 0xCBAD816F1AD41412ull, 0xF1A71EB561990CD0ull, 0x862A7515BBFCC6CFull},
    {"edges/Unknown/NegativeAdd/full", 0x81CABEE59752946Dull, 0x6389F626B568548Aull, 0xFA3ED85C538DF24Bull},
    {"edges/Unknown/NegativeAdd/reduced", 0xD2030C9D929F2A75ull, 0xF7FAAEBD71E93A6Dull, 0x115CFB3372AC3DB8ull},
    {"extreme/Off/Add/full", 0xF00142EB5A2DBB25ull, 0xB220848CC98BB325ull, 0x846AA845F666EE15ull},
    {"extreme/Off/Add/reduced", 0xBC24E3DD6AAEF536ull, 0x12B7B129900570A0ull, 0xF26F904A6A2A85FDull},
    {"extreme/Off/NegativeAdd/full", 0xDAFADE16795B8B25ull, 0x1094561AF20BA925ull, 0x9AD01BD7CA4A2E69ull},
    {"extreme/Off/NegativeAdd/reduced", 0x25E83F92DB9C3F05ull, 0x7B71C41897437B45ull, 0xD96034F358086DFAull},
    {"extreme/Repeat/Add/full", 0x99574BFA6E6A94BDull, 0xC91F0EBAF86AB704ull, 0x059715B501E8144Cull},
    {"extreme/Repeat/Add/reduced", 0xBF4603677EE2C9F9ull, 0x9B5133C801AC8FF4ull, 0xD24A0E5B30E8A046ull},
    {"extreme/Repeat/NegativeAdd/full", 0x2064ED8532F2321Eull, 0xD987345ECDC1AFC5ull, 0xEEE9DFA3414852A3ull},
    {"extreme/Repeat/NegativeAdd/reduced", 0xF309ED1DD2E751BEull, 0xD83487D833910855ull, 0xF6B6361CF02E0FC4ull},
    {"extreme/Mirror/Add/full", 0xD5CB993C70F17189ull, 0xF10FF765D9586F34ull, 0xAE49AE7C484CBFA1ull},
    {"extreme/Mirror/Add/reduced", 0x3AFD03D4EC4F6571ull, 0x9DD9932C0CA6C510ull, 0x780A0815FC498D00ull},
    {"extreme/Mirror/NegativeAdd/full", 0x7736A6D688A65729ull, 0x3FC680C2E9CC75C8ull, 0x46E55643ADB4AC1Aull},
    {"extreme/Mirror/NegativeAdd/reduced", 0x91DF1011D922921Dull, 0xD865780FA3C8318Cull, 0xA600FB6AF83E9683ull},
    {"extreme/Slide/Add/full", 0x79911A2E45237AE5ull, 0xA1337425DC38E347ull, 0xEE761134A7191EDBull},
    {"extreme/Slide/Add/reduced", 0x884F287337183A13ull, 0x8C60491FE2FC991Bull, 0x9510A3FDF01870B4ull},
    {"extreme/Slide/NegativeAdd/full", 0x799D51772A9E3F05ull, 0x8CAD8AF3A3CBFD92ull, 0x5636D874681E7409ull},
    {"extreme/Slide/NegativeAdd/reduced", 0x70DCE2BE80532FB9ull, 0xFEC13EB64E02ECBBull, 0x8D1328CF70CD5A1Full},
    {"extreme/Unknown/Add/full", 0xF00142EB5A2DBB25ull, 0xB220848CC98BB325ull, 0x846AA845F666EE15ull},
    {"extreme/Unknown/Add/reduced", 0xBC24E3DD6AAEF536ull, 0x12B7B129900570A0ull, 0xF26F904A6A2A85FDull},
    {"extreme/Unknown/NegativeAdd/full", 0xDAFADE16795B8B25ull, 0x1094561AF20BA925ull, 0x9AD01BD7CA4A2E69ull},
    {"extreme/Unknown/NegativeAdd/reduced", 0x25E83F92DB9C3F05ull, 0x7B71C41897437B45ull, 0xD96034F358086DFAull},
};
// clang-format on

void PrintTo(const GoldenRow& row, std::ostream* os) { *os << row.name; }

// The settings of the matrix a row names, or null.
const GoldenSettings* SettingsNamed(const char* name) {
    // Built on the first call and kept for the rest of the program, so the matrix is generated and
    // named once rather than for each row of each test. The map is const after that, which is what
    // lets callers hold pointers into it.
    static const std::map<std::string, GoldenSettings> byName = [] {
        std::map<std::string, GoldenSettings> settingsByName;
        // The key comes from the same SettingsName that the coverage test uses, so both agree on
        // what a row's name means. If two settings ever shared a name, emplace would keep the
        // first and ignore the second.
        for (const GoldenSettings& settings : GoldenMatrix()) settingsByName.emplace(SettingsName(settings), settings);
        return settingsByName;
    }();
    // The lookup builds a std::string from the name, so the name must not be null; it compares
    // characters, not pointers.
    const auto found = byName.find(name);
    // The address is that of the map's own element, which never moves, so the caller neither owns
    // nor frees it. Null means that the name matches nothing in the matrix, and each caller
    // asserts on that before dereferencing.
    return found == byName.end() ? nullptr : &found->second;
}

// Holds no state of its own: the row arrives through GetParam, and everything that varies between
// tests is passed to the helper as arguments.
class GoldenChecksum : public testing::TestWithParam<GoldenRow> {
protected:
    // Renders the row's settings at the three recorded depths by one route and compares each
    // checksum with its column. The recorded values are the same whatever the interior and entry,
    // which is how one table serves several routes. The helper returns void because the fatal
    // assertion inside it needs that.
    void ExpectRecordedBits(InteriorBounds interior, Entry entry = Entry::kCompositePixel) {
        const GoldenRow& row = GetParam();
        const GoldenSettings* settings = SettingsNamed(row.name);
        // A fatal failure leaves only this helper, not the test that called it. That is enough
        // here, as the callers do nothing after the call, but code added after a call would still
        // run.
        ASSERT_NE(settings, nullptr) << "no such settings in the matrix: " << row.name;

        // Non-fatal checks, so that one run reports every depth that differs: a mismatch at 8 bits
        // alone tells a different story from one at all three.
        EXPECT_EQ(RenderChecksum(*settings, 8, interior, entry), row.checksum8) << "8-bit";
        EXPECT_EQ(RenderChecksum(*settings, 16, interior, entry), row.checksum16) << "16-bit";
        // Depth 32 selects the float pixels, hence the float column.
        EXPECT_EQ(RenderChecksum(*settings, 32, interior, entry), row.checksumFloat) << "float";
    }
};

TEST_P(GoldenChecksum, EveryDepthRendersTheRecordedBits) { ExpectRecordedBits(InteriorBounds::kDerived); }

// The interior shortcut is only a shortcut: folding every footprint gives the
// very same bits.
TEST_P(GoldenChecksum, FoldingEveryFootprintRendersTheSameBits) { ExpectRecordedBits(InteriorBounds::kEmpty); }

// The tests above render through CompositePixel, which takes the widest
// pixel path the processor has; the SSE2 path, which any x86-64 processor
// may take instead, renders the same bits.
TEST_P(GoldenChecksum, Sse2PathRendersTheSameBits) {
    // Without AVX2 the first test has already rendered through the SSE2 path, so running it again
    // would add nothing.
    if (!IsSupported(PixelPath::kAvx2)) GTEST_SKIP() << "CompositePixel takes the SSE2 path here";
    // The interior stays derived, as in the first test, so the entry is the only thing that
    // changes between the two.
    ExpectRecordedBits(InteriorBounds::kDerived, Entry::kSse2Path);
}

// The 65535-scale depth has no recorded column: its paths must agree with
// one another, SSE2 and AVX2, and with every footprint folded.
TEST_P(GoldenChecksum, SixteenBitFullScaleRendersTheSameBitsOnEveryPath) {
    // Looked up here rather than through ExpectRecordedBits, which compares with recorded columns
    // that this depth does not have. The assertion sits in the test body itself, so a failure ends
    // the test before the dereference below.
    const GoldenSettings* found = SettingsNamed(GetParam().name);
    ASSERT_NE(found, nullptr) << GetParam().name;
    const GoldenSettings& settings = *found;
    // The defaults apply: derived interior, through CompositePixel. This render is the yardstick
    // for the two below, so the test establishes agreement between routes, not a fixed value; a
    // change that altered all of them alike would still pass.
    const std::uint64_t widest = RenderChecksum(settings, kDepth16Full);
    // Only the interior differs from the yardstick; the entry is still CompositePixel.
    EXPECT_EQ(RenderChecksum(settings, kDepth16Full, InteriorBounds::kEmpty), widest) << "every footprint folded";
    // Where AVX2 is absent the yardstick itself came from the SSE2 path, and the comparison would
    // set that path against itself.
    if (IsSupported(PixelPath::kAvx2)) {
        EXPECT_EQ(RenderChecksum(settings, kDepth16Full, InteriorBounds::kDerived, Entry::kSse2Path), widest) << "SSE2";
    }
}

// GoogleTest accepts only letters, digits and underscores in a parameter's name and requires the
// names to be distinct. "heavy/Mirror/NegativeAdd/reduced" becomes
// "heavy_Mirror_NegativeAdd_reduced"; as no row name contains an underscore already, two different
// names cannot become the same one.
std::string RowName(const testing::TestParamInfo<GoldenRow>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        // The slash is the only character in the row names that needs replacing; a name with a
        // space or a hyphen would need handling here too.
        if (c == '/') c = '_';
    }
    return name;
}

// Runs each TEST_P above once per row: 5 cases x 5 tilings x 2 blends x 2 framings give 100 rows,
// so the four tests make 400 instances.
INSTANTIATE_TEST_SUITE_P(Matrix, GoldenChecksum, testing::ValuesIn(kGoldenTable), RowName);

// Every combination of the matrix is pinned: none was left out of the table.
TEST(GoldenTable, CoversTheWholeMatrix) {
    // Counts rows per name instead of just noting their presence, so that a row entered twice
    // shows up as well.
    std::map<std::string, int> rows;
    for (const GoldenRow& row : kGoldenTable) ++rows[row.name];
    for (const GoldenSettings& settings : GoldenMatrix()) {
        // Indexing inserts a count of 0 for a missing name, so a combination without a row fails
        // with 0 and a repeated one with 2. The opposite mistake, a row whose name is not in the
        // matrix, is not seen here; it fails the null assertion in the parameterised tests.
        EXPECT_EQ(rows[SettingsName(settings)], 1) << SettingsName(settings);
    }
}

}  // namespace
}  // namespace velbrin::golden
