/*
 * Checks WrapCoordinate, which folds a column or row into 0 to period - 1 by tiling mode, or gives
 * -1 where there is no pixel. Two tests feed tables of cases through one shared loop; the others
 * sweep coordinates, periods and modes directly. Together they cover ordinary folds, empty periods
 * and the ends of the int32 range.
 */
#include <cstdint>
#include <iterator>
#include <limits>

#include <gtest/gtest.h>

#include "core/Sampler.h"

namespace velbrin {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct WrapCase {
    std::int32_t coordinate, period, mode, expected;
};

// EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row.
void ExpectWraps(const WrapCase* begin, const WrapCase* end) {
    for (const WrapCase* c = begin; c != end; ++c) {
        EXPECT_EQ(WrapCoordinate(c->coordinate, c->period, c->mode), c->expected)
            << "coordinate " << c->coordinate << " period " << c->period << " mode " << c->mode;
    }
}

TEST(WrapCoordinate, FoldsByMode) {
    // Outside the layer, Slide clamps to the nearest edge, and modes 0, 5 and -7 give -1 just as
    // kTilingOff does.
    const WrapCase cases[] = {
        // Inside the layer every mode, known or not, keeps the coordinate.
        {2, 3, kTilingOff, 2}, {0, 3, kTilingMirror, 0}, {2, 3, 0, 2}, {1, 3, 99, 1},
        {-1, 3, kTilingRepeat, 2}, {-3, 3, kTilingRepeat, 0}, {3, 3, kTilingRepeat, 0}, {7, 3, kTilingRepeat, 1},
        {-1, 3, kTilingMirror, 0}, {-4, 3, kTilingMirror, 2}, {3, 3, kTilingMirror, 2},
        {5, 3, kTilingMirror, 0}, {6, 3, kTilingMirror, 0},
        {-5, 3, kTilingSlide, 0}, {7, 3, kTilingSlide, 2},
        {-1, 3, kTilingOff, -1}, {3, 3, kTilingOff, -1},
        {3, 3, 0, -1}, {-1, 3, 5, -1}, {-1, 3, -7, -1},
        {5, 1, kTilingMirror, 0}, {-6, 1, kTilingRepeat, 0},
    };
    ExpectWraps(std::begin(cases), std::end(cases));
}

TEST(WrapCoordinate, MirrorRepeatsTheEdgePixelAtEachFold) {
    // Entry c + 3 belongs to coordinate c. The pattern repeats every 6: a remainder r below 3
    // stays, a larger one becomes 5 - r, so -1 has r = 5 and gives 0.
    const std::int32_t expected[] = {2, 1, 0, 0, 1, 2, 2, 1, 0};
    for (std::int32_t c = -3; c <= 5; ++c) EXPECT_EQ(WrapCoordinate(c, 3, kTilingMirror), expected[c + 3]) << c;
}

// Even coordinate 0 gives -1. The period has to be tested before any remainder is taken, since c %
// 0 and kMin % -1 are undefined.
TEST(WrapCoordinate, EmptyPeriodHasNoPixelAnywhere) {
    const std::int32_t modes[] = {kTilingOff, kTilingRepeat, kTilingMirror, kTilingSlide, 0, 7};
    for (const std::int32_t mode : modes) {
        for (const std::int32_t period : {0, -1, -5, kMin}) {
            for (const std::int32_t c : {0, 1, -1, 5, kMin, kMax}) {
                EXPECT_EQ(WrapCoordinate(c, period, mode), -1) << c << " " << period << " " << mode;
            }
        }
    }
}

// Twice the period and the remainders exceed int32 here; the folds stay exact.
TEST(WrapCoordinate, ExtremeValuesFoldWithoutOverflow) {
    constexpr std::int32_t kHalf = (1 << 30) + 1;  // 2 * kHalf is beyond int32
    // For kMax under Mirror with kHalf, twice the period is 2^31 + 2, so the remainder stays 2^31
    // - 1 and folds to (2^31 + 1) - (2^31 - 1) = 2.
    const WrapCase cases[] = {
        {kMin, kMax, kTilingRepeat, kMax - 1}, {kMax, 3, kTilingRepeat, 1}, {kMin, 3, kTilingRepeat, 1},
        {kMin, 1, kTilingRepeat, 0},           {kMax, kMax - 1, kTilingRepeat, 1},
        {kMin, kMax, kTilingMirror, kMax - 1}, {kMax, kMax, kTilingMirror, kMax - 1},
        {kMax, kHalf, kTilingMirror, 2},       {kMin, kHalf, kTilingMirror, 2},
        {kMax, 3, kTilingMirror, 1},           {kMin, 3, kTilingMirror, 1},
        {kMin, 5, kTilingSlide, 0},            {kMax, 5, kTilingSlide, 4},
        {kMax, kMax, kTilingSlide, kMax - 1},  {kMin, kMax, kTilingOff, -1},
    };
    ExpectWraps(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace velbrin
