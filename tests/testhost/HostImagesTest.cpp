// The host's images: the render-resolution layer, worlds with padded rows,
// comparisons in units and the reference files.
#include "testhost/Compare.h"
#include "testhost/Downsample.h"
#include "testhost/Pattern.h"
#include "testhost/WorldFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <tuple>

namespace e2e {
namespace {

using testhost::Depth;
using testhost::World;
using ::testing::ElementsAreArray;

struct SizeCase {
    int size;
    PF_RationalScale ratio;
    int expected;
};

// 1001 / 2 = 500.5 goes up to 501, 1000 / 3 = 333.3 down to 333, and 100 * 2 / 3 = 66.7 up to 67.
// A zero or negative numerator ends at 1, while a zero denominator leaves the size as it was.
TEST(DownsampledSize, RoundsHalvesUpAndStaysAtLeastOne)
{
    const SizeCase cases[] = {
        {1001, {1, 2}, 501}, {1000, {1, 2}, 500}, {1000, {1, 3}, 333}, {1920, {1, 2}, 960},
        {1000, {0, 2}, 1},   {1000, {1, 0}, 1000}, {3, {1, 4}, 1},     {100, {2, 3}, 67},
        {1000, {-1, 2}, 1},
    };
    for (const SizeCase& c : cases) {
        EXPECT_EQ(testhost::DownsampledSize(c.size, c.ratio), c.expected)
            << c.size << " at " << c.ratio.num << "/" << c.ratio.den;
    }
}

// A one-row layer whose pixel i carries i in its red component.
World Numbered(int width, int height)
{
    World world(width, height, Depth::k8);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Component 1 holds the column and component 2 the row, so a pixel found in a result
            // tells where it was taken from. At 8 bits this works for coordinates up to 255.
            world.Set(x, y, 1, x);
            world.Set(x, y, 2, y);
        }
    }
    return world;
}

// Reads the top row only, which is enough because the column number is the same in each row of a
// Numbered world.
std::vector<int> Columns(const World& world)
{
    std::vector<int> columns;
    for (int x = 0; x < world.Width(); ++x) {
        columns.push_back(static_cast<int>(world.Get(x, 0, 1)));
    }
    return columns;
}

TEST(Downsample, TakesThePixelUnderEachRenderPixelCentre)
{
    const World full = Numbered(7, 5);
    // Render pixel x looks at (x + 0.5) divided by the ratio, rounded down. At 1/2, width 7
    // becomes 4 and the positions are 1, 3, 5 and 7, the last held to column 6. At 1/3 they are
    // 1.5 and 4.5, giving 1 and 4. At 2/3 they are 0.75, 2.25, 3.75, 5.25 and 6.75.
    EXPECT_THAT(Columns(testhost::Downsample(full, {1, 2}, {1, 1})), ElementsAreArray({1, 3, 5, 6}));
    EXPECT_THAT(Columns(testhost::Downsample(full, {1, 3}, {1, 1})), ElementsAreArray({1, 4}));
    EXPECT_THAT(Columns(testhost::Downsample(full, {2, 3}, {1, 1})), ElementsAreArray({0, 2, 3, 5, 6}));
    const World rows = testhost::Downsample(full, {1, 1}, {1, 2}, 8);
    ASSERT_EQ(rows.Height(), 3);
    // Seven pixels of 4 bytes and 8 bytes of padding make 36; the last argument of Downsample is
    // the padding of the result.
    EXPECT_EQ(rows.RowBytes(), 7 * 4 + 8);
    EXPECT_EQ(rows.Get(0, 0, 2), 1);
    EXPECT_EQ(rows.Get(0, 1, 2), 3);
    EXPECT_EQ(rows.Get(0, 2, 2), 4);  // the last render row keeps to the layer
}

TEST(Crop, CopiesThePartInsideTheWorldAndNothingOutside)
{
    const World full = Numbered(7, 5);
    // Clipped to 7 x 5 the rectangle becomes (0, 3, 4, 5), so the part is 4 x 2 and its pixel (3,
    // 1) is pixel (3, 4) of the full world.
    const World part = testhost::Crop(full, PF_LRect{-2, 3, 4, 9});
    ASSERT_EQ(part.Width(), 4);
    ASSERT_EQ(part.Height(), 2);
    EXPECT_EQ(part.Get(3, 1, 1), 3);
    EXPECT_EQ(part.Get(3, 1, 2), 4);
    const World none = testhost::Crop(full, PF_LRect{10, 0, 12, 5});
    EXPECT_EQ(none.Width(), 0);
    // Even a world without pixels keeps a data pointer that is not null.
    EXPECT_NE(none.Def().data, nullptr);
}

TEST(World, KeepsItsRecordOnItsOwnStorageAndItsPaddingApart)
{
    World a(3, 2, Depth::k32, 8, 0x5A);
    // A 32-bit float pixel takes 16 bytes, so a row is 48 + 8 = 56 bytes.
    EXPECT_EQ(a.RowBytes(), 3 * 16 + 8);
    a.At<PF_PixelFloat>(2, 1).blue = 0.25f;
    World b = a;
    // A copy owns its pixels, and its record has to point at them and not at those of the source.
    EXPECT_NE(b.Def().data, a.Def().data);
    EXPECT_EQ(b.Get(2, 1, 3), 0.25);
    World c = std::move(b);
    // After a move the record must point at the rows the new world now owns.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(c.Def().data), c.Row(0));
    // Two rows with 8 bytes each make 16, and the fill has to survive both the copy and the move.
    EXPECT_EQ(c.PaddingBytes(), std::vector<std::uint8_t>(16, 0x5A));
    EXPECT_THROW(c.At<PF_Pixel>(0, 0), std::logic_error);
    // Three 16-bit pixels take 24 bytes; with 3 more, the second row would start at the odd offset
    // 27.
    EXPECT_THROW(World(3, 2, Depth::k16, 3), std::invalid_argument);
}

// Filled by several threads, each byte is set once: worlds too small to be
// shared out, and large ones whose size the threads do not divide.
TEST(World, FillsEveryByteWhateverTheThreadsThatFillIt)
{
    for (const auto& [width, height, padding, threads] :
         {std::tuple{3, 2, 8, 4}, std::tuple{1021, 331, 16, 2}, std::tuple{1021, 331, 16, 3}, std::tuple{997, 263, 0, 8}}) {
        const World world(width, height, Depth::k32, padding, 0xA7, threads);
        // Rows follow one another with their padding, so the block is counted in one go from row
        // 0: 3 x 2 with 8 bytes of padding is (48 + 8) * 2 = 112 bytes.
        const auto* bytes = world.Row(0);
        const std::size_t size = static_cast<std::size_t>(world.RowBytes()) * static_cast<std::size_t>(height);
        EXPECT_EQ(std::count(bytes, bytes + size, std::uint8_t{0xA7}), static_cast<std::ptrdiff_t>(size))
            << width << " x " << height << " on " << threads << " threads";
    }
}

TEST(Compare, CountsDifferingPixelsAndTheLargestDifferenceInUnits)
{
    World a(4, 3, Depth::k16);
    testhost::FillPattern(a, 11);
    World b = a;
    EXPECT_EQ(testhost::Describe(testhost::Compare(a, b)), "identical");
    b.Set(1, 2, 3, a.Get(1, 2, 3) + 1);
    // Moves down where the value is at least 3 and up otherwise, so it cannot fall below zero and
    // the difference is 3 units either way.
    b.Set(3, 2, 0, a.Get(3, 2, 0) >= 3 ? a.Get(3, 2, 0) - 3 : a.Get(3, 2, 0) + 3);
    const testhost::Difference d = testhost::Compare(a, b);
    EXPECT_EQ(d.pixels, 2);
    EXPECT_EQ(d.maxUnits, 3);
    // Both changed pixels are in row 2, and (1, 2) comes before (3, 2).
    EXPECT_EQ(d.firstX, 1);
    EXPECT_EQ(d.firstY, 2);

    World f(2, 1, Depth::k32);
    World g = f;
    f.Set(0, 0, 1, 0.7);
    // For floats a unit is one step to the neighbouring value, so 0.7f and the next float above it
    // are 1 apart.
    g.Set(0, 0, 1, std::nextafter(0.7f, 1.0f));
    f.Set(1, 0, 1, -0.0);
    EXPECT_EQ(testhost::Compare(f, g).maxUnits, 1);
    EXPECT_EQ(testhost::Compare(f, g).pixels, 1);  // -0 and +0 are one value
    // The worlds differ in both size and depth, and such a pair is refused instead of being
    // counted as different.
    EXPECT_THROW(testhost::Compare(a, f), std::invalid_argument);
}

TEST(WorldFile, RoundTripsEveryDepthAndRefusesDamagedFiles)
{
    const auto path = std::filesystem::temp_directory_path() / "velbrin_world_file_test.vlbw";
    for (Depth depth : {Depth::k8, Depth::k16, Depth::k32}) {
        World world(5, 4, depth, 8);
        testhost::FillPattern(world, 5);
        testhost::WriteWorld(world, path);
        EXPECT_EQ(testhost::Describe(testhost::Compare(testhost::ReadWorld(path), world)), "identical");
    }
    // The file left by the loop is the 32-bit one; a single missing byte must be enough to refuse
    // it.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
    EXPECT_THROW(testhost::ReadWorld(path), std::runtime_error);
    // The temporary stream truncates the file and closes at the end of the statement, so the text
    // is on disk before the read.
    std::ofstream(path, std::ios::binary) << "not an image";
    EXPECT_THROW(testhost::ReadWorld(path), std::runtime_error);
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace e2e
