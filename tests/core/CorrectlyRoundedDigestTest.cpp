// The same bits in every build: a digest of sin, cos and pow over a stride
// of the 16.16 angles within one turn and a grid of Scale and weight values,
// recorded in the native build, whose results the MPFR comparison proves
// correctly rounded. The cross builds run this too; their own C library
// rounds some of these angles otherwise, which the test reports.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "core/CorrectlyRounded.h"

namespace velbrin {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr std::int32_t kOneTurn = 360 * 65536;

struct Digest {
    std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a over the bit patterns
    void Add(double value) {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 0; i < 8; ++i, bits >>= 8) hash = (hash ^ (bits & 0xFFu)) * 0x100000001b3ull;
    }
};

TEST(CorrectlyRoundedDigest, SinCosAndPowGiveTheRecordedBits) {
    Digest digest;
    long libraryOff = 0, evaluations = 0;
    for (std::int32_t raw = -kOneTurn; raw <= kOneTurn; raw += 61) {
        const double x = (static_cast<double>(raw) * 0x1p-16) * kRadiansPerDegree;
        const double s = CorrectlyRoundedSin(x), c = CorrectlyRoundedCos(x);
        digest.Add(s);
        digest.Add(c);
        libraryOff += (s != std::sin(x)) + (c != std::cos(x));
        evaluations += 2;
    }
    for (int scalePercent = 10; scalePercent <= 1000; scalePercent += 7) {
        for (int weightPercent = -1000; weightPercent <= 1000; weightPercent += 37) {
            const double p = CorrectlyRoundedPow(scalePercent / 100.0, weightPercent / 100.0);
            digest.Add(p);
            libraryOff += p != std::pow(scalePercent / 100.0, weightPercent / 100.0);
            ++evaluations;
        }
    }
    std::printf("this build's C library rounds %ld of %ld of these otherwise\n", libraryOff, evaluations);
    EXPECT_EQ(digest.hash, 0x4d03c9b55e0b6e70ull);
}

}  // namespace
}  // namespace velbrin
