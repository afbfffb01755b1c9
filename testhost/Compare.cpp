/*
 * Measures how far apart two worlds are, pixel by pixel, in whole units at integer and float
 * depths alike. Compare walks the pixels in row order and has Units measure each component, which
 * goes through FloatOrdinal for floats; the tally it returns is what Describe puts into words.
 * Nothing is kept between calls.
 */
#include "testhost/Compare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace testhost {

namespace {

// Position of a float on a line where neighbouring floats are one apart, so
// that the distance of two floats counts the units in the last place between them.
std::int64_t FloatOrdinal(float f)
{
    // Non-negative floats already sort by their bit pattern, but negative ones sort backwards, so
    // their magnitude bits are negated. Both zeros land on 0, and the patterns 0x00000001 and
    // 0x80000001 become 1 and -1, two units apart.
    std::int32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits < 0 ? -static_cast<std::int64_t>(bits & 0x7fffffff) : bits;
}

std::int64_t Units(double a, double b, Depth depth)
{
    if (depth != Depth::k32) {
        return std::llabs(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
    }
    const auto fa = static_cast<float>(a);
    const auto fb = static_cast<float>(b);
    // A NaN has no place on that line: two NaNs count as equal whatever their bits, and a NaN
    // against a number gives the largest possible difference.
    if (std::isnan(fa) || std::isnan(fb)) {
        return std::isnan(fa) && std::isnan(fb) ? 0 : INT64_MAX;
    }
    return std::llabs(FloatOrdinal(fa) - FloatOrdinal(fb));
}

}  // namespace

Difference Compare(const World& a, const World& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelDepth() != b.PixelDepth()) {
        throw std::invalid_argument("worlds of different size or depth cannot be compared");
    }
    Difference d;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            std::int64_t worst = 0;
            for (int c = 0; c < 4; ++c) {
                worst = std::max(worst, Units(a.Get(x, y, c), b.Get(x, y, c), a.PixelDepth()));
            }
            if (worst > 0) {
                if (d.pixels == 0) {
                    d.firstX = x;
                    d.firstY = y;
                }
                ++d.pixels;
                d.maxUnits = std::max(d.maxUnits, worst);
            }
        }
    }
    return d;
}

std::string Describe(const Difference& difference)
{
    if (difference.pixels == 0) {
        return "identical";
    }
    return std::to_string(difference.pixels) + " pixels differ, at most " + std::to_string(difference.maxUnits) +
           " units (first at " + std::to_string(difference.firstX) + "," + std::to_string(difference.firstY) + ")";
}

}  // namespace testhost
