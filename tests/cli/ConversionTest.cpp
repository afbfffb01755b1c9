// The exact conversion rules between file samples and world components.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "cli/PixelConversion.h"

namespace velbrin::cli {
namespace {

TEST(IntoWorld, IntegerFilesRoundToNearestOfTheWorldScale)
{
    struct Case {
        double file;  // sample value
        int fileBits;
        int depth;
        double world;
    };
    const Case cases[] = {
        // 8-bit world: 8-bit values as they are, 16-bit floor(v * 255 / 65535 + 0.5)
        {0, 8, 8, 0},        {37, 8, 8, 37},       {255, 8, 8, 255},      {128, 16, 8, 0},
        {129, 16, 8, 1},     {32767, 16, 8, 127},  {32896, 16, 8, 128},   {65535, 16, 8, 255},
        // 16-bit world: floor(v * 32768 / 255 + 0.5), floor(v * 32768 / 65535 + 0.5)
        {1, 8, 16, 129},     {128, 8, 16, 16448},  {255, 8, 16, 32768},   {1, 16, 16, 1},
        {3, 16, 16, 2},      {12345, 16, 16, 6173}, {65535, 16, 16, 32768},
        // float world: (float)(v / 255.0), (float)(v / 65535.0)
        {51, 8, 32, static_cast<float>(51 / 255.0)}, {255, 8, 32, 1.0f},
        {1, 16, 32, static_cast<float>(1 / 65535.0)}, {65535, 16, 32, 1.0f},
    };
    for (const Case& c : cases) {
        const double world = WithWorldPixel(c.depth, [&](auto pixel) -> double {
            using P = decltype(pixel);
            return c.fileBits == 8 ? ToWorldComponent<P>(static_cast<std::uint8_t>(c.file))
                                   : ToWorldComponent<P>(static_cast<std::uint16_t>(c.file));
        });
        EXPECT_EQ(world, c.world) << c.fileBits << "-bit " << c.file << " into a " << c.depth << "-bit world";
    }
}

TEST(IntoWorld, FloatFilesClampIntoIntegerWorldsAndPassIntoFloatWorlds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ToWorldComponent<Pixel8>(0.5f), 128);
    EXPECT_EQ(ToWorldComponent<Pixel8>(1.75f), 255);
    EXPECT_EQ(ToWorldComponent<Pixel8>(-0.25f), 0);
    EXPECT_EQ(ToWorldComponent<Pixel8>(nan), 0);
    EXPECT_EQ(ToWorldComponent<Pixel16>(0.5f), 16384);
    EXPECT_EQ(ToWorldComponent<Pixel16>(2.0f), 32768);
    EXPECT_EQ(ToWorldComponent<PixelFloat>(-0.25f), -0.25f);
    EXPECT_EQ(ToWorldComponent<PixelFloat>(3.5f), 3.5f);
}

TEST(OutOfWorld, IntegerFilesClampAndRoundFloatFilesPassUnclamped)
{
    // 8-bit world 128 is 0.50196: 8-bit 128, 16-bit floor(32896.5) = 32896.
    EXPECT_EQ((ToFileSample<std::uint8_t, Pixel8>(128)), 128);
    EXPECT_EQ((ToFileSample<std::uint16_t, Pixel8>(128)), 32896);
    EXPECT_EQ((ToFileSample<float, Pixel8>(51)), static_cast<float>(51 / 255.0));
    // 16-bit world: c / 32768; the range goes past 1.0 up to 65535 / 32768.
    EXPECT_EQ((ToFileSample<std::uint8_t, Pixel16>(16384)), 128);
    EXPECT_EQ((ToFileSample<std::uint16_t, Pixel16>(16384)), 32768);
    EXPECT_EQ((ToFileSample<std::uint16_t, Pixel16>(1)), 2);  // 1.99997 + 0.5
    EXPECT_EQ((ToFileSample<std::uint16_t, Pixel16>(32768)), 65535);
    EXPECT_EQ((ToFileSample<std::uint16_t, Pixel16>(40000)), 65535);
    EXPECT_EQ((ToFileSample<float, Pixel16>(40000)), static_cast<float>(40000 / 32768.0));
    // Float world: clamped for integer files (NaN to 0), as is for float files.
    EXPECT_EQ((ToFileSample<std::uint8_t, PixelFloat>(1.5f)), 255);
    EXPECT_EQ((ToFileSample<std::uint8_t, PixelFloat>(-0.2f)), 0);
    EXPECT_EQ((ToFileSample<std::uint16_t, PixelFloat>(std::numeric_limits<float>::quiet_NaN())), 0);
    EXPECT_EQ((ToFileSample<std::uint16_t, PixelFloat>(0.5f)), 32768);  // 32767.5 + 0.5
    EXPECT_EQ((ToFileSample<float, PixelFloat>(-0.25f)), -0.25f);
    EXPECT_EQ((ToFileSample<float, PixelFloat>(7.0f)), 7.0f);
}

// Every 8-bit value survives a trip through each world depth; 16-bit values
// survive the float world (the 16-bit world has 15 bits and cannot hold them).
TEST(RoundTrip, LosslessWhereTheWorldHoldsTheFileValues)
{
    for (int v = 0; v <= 255; ++v) {
        const auto sample = static_cast<std::uint8_t>(v);
        EXPECT_EQ((ToFileSample<std::uint8_t, Pixel8>(ToWorldComponent<Pixel8>(sample))), v);
        EXPECT_EQ((ToFileSample<std::uint8_t, Pixel16>(ToWorldComponent<Pixel16>(sample))), v);
        EXPECT_EQ((ToFileSample<std::uint8_t, PixelFloat>(ToWorldComponent<PixelFloat>(sample))), v);
    }
    for (int v = 0; v <= 65535; ++v) {
        const auto sample = static_cast<std::uint16_t>(v);
        ASSERT_EQ((ToFileSample<std::uint16_t, PixelFloat>(ToWorldComponent<PixelFloat>(sample))), v);
    }
}

TEST(Worlds, PixelsMoveBetweenRgbaRastersAndArgbWorldsWithRowPadding)
{
    auto raster = Raster<std::uint8_t>::Make(2, 2);
    raster.rgba = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    constexpr std::ptrdiff_t kRowBytes = 2 * 8 + 8;  // 16-bit pixels and one pixel of padding
    std::vector<std::uint16_t> storage(2 * kRowBytes / 2, 0xABCD);
    const WorldPixels world{storage.data(), kRowBytes, 2, 2};
    FillWorld<Pixel16>(FileImage(raster), world);
    const Pixel16& pixel = RowOf<Pixel16>(world, 1)[1];  // raster pixel (1, 1): 13, 14, 15, 16
    EXPECT_EQ(pixel.alpha, 2056);  // floor(16 * 32768 / 255 + 0.5)
    EXPECT_EQ(pixel.red, 1671);
    EXPECT_EQ(pixel.green, 1799);
    EXPECT_EQ(pixel.blue, 1928);
    EXPECT_EQ(storage[8], 0xABCD) << "row padding written";
    EXPECT_EQ((ReadWorld<std::uint8_t, Pixel16>(world).rgba), raster.rgba);
}

}  // namespace
}  // namespace velbrin::cli
