/*
 * Computes a test picture from pixel position, picture size and seed. PatternAt gives four
 * components on one integer scale, and FillPattern converts them to the world's depth while
 * storing, so the depths agree up to rounding.
 */
#include "testhost/Pattern.h"

namespace testhost {

namespace {

// Each step can be undone in 32 bits, so different inputs give different results.
std::uint32_t Mix(std::uint32_t v)
{
    v ^= v >> 16;
    v *= 0x7feb352dU;
    v ^= v >> 15;
    v *= 0x846ca68bU;
    v ^= v >> 16;
    return v;
}

// Components on the 16-bit scale, 0..32768.
struct Sample {
    std::uint32_t alpha, red, green, blue;
};

Sample PatternAt(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height, std::uint32_t seed)
{
    const std::uint32_t noise = Mix(x * 73856093U ^ y * 19349663U ^ Mix(seed));
    // Integer division gives all pixels of a 16 by 16 block the same hash, which makes the hard
    // edges.
    const std::uint32_t cell = Mix(((x / 16) * 83492791U) ^ ((y / 16) * 2654435761U) ^ seed);
    Sample s{};
    // The product needs 64 bits for large x. The last column reaches exactly 32768: at width 5, x
    // = 2 gives 16384. A width of 1 divides by 1 instead of 0.
    s.red = static_cast<std::uint32_t>((static_cast<std::uint64_t>(x) * 32768) / (width > 1 ? width - 1 : 1));
    s.green = static_cast<std::uint32_t>((static_cast<std::uint64_t>(y) * 32768) / (height > 1 ? height - 1 : 1));
    s.blue = (cell & 1) ? 32768 : (noise % 32769);
    // Mostly opaque, with transparent and half-transparent cells.
    switch ((cell >> 8) % 8) {
    case 0: s.alpha = 0; break;
    case 1: s.alpha = (noise >> 4) % 32769; break;
    case 2: s.alpha = 16384; break;
    default: s.alpha = 32768; break;
    }
    return s;
}

// Adding half the divisor rounds to nearest: 16384 becomes 128 and 32768 becomes 255.
std::uint32_t To8(std::uint32_t v) { return (v * 255 + 16384) / 32768; }

}  // namespace

void FillPattern(World& world, std::uint32_t seed)
{
    const auto width = static_cast<std::uint32_t>(world.Width());
    const auto height = static_cast<std::uint32_t>(world.Height());
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const Sample s = PatternAt(x, y, width, height, seed);
            const std::uint32_t c[4] = {s.alpha, s.red, s.green, s.blue};
            for (int k = 0; k < 4; ++k) {
                switch (world.PixelDepth()) {
                case Depth::k8: world.Set(static_cast<int>(x), static_cast<int>(y), k, To8(c[k])); break;
                case Depth::k16: world.Set(static_cast<int>(x), static_cast<int>(y), k, c[k]); break;
                case Depth::k32: world.Set(static_cast<int>(x), static_cast<int>(y), k, c[k] / 32768.0); break;
                }
            }
        }
    }
}

}  // namespace testhost
