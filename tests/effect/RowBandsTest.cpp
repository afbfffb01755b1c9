/*
 * Exercises splitting a row range into bands that several threads draw from one shared source
 * until it returns an empty band. RunOnThreads supplies the threads and carries a failure back to
 * the caller, and BandRowsFor picks the band height.
 */
#include "effect/RowBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace velbrin {
namespace {

TEST(RowBands, HandEveryRowToExactlyOneThread)
{
    struct Case {
        std::int32_t first, last, bandRows;
        int threads;
    };
    const Case cases[] = {{0, 1080, 7, 4}, {5, 6, 100, 3}, {-3, 17, 1, 8}, {10, 10, 4, 2}, {0, 9, 0, 2}};
    for (const Case& c : cases) {
        // One spare element keeps the vector non-empty for the range 10 to 10. The counters are
        // atomic so that a row handed out twice shows as 2 instead of a data race.
        std::vector<std::atomic<int>> seen(static_cast<std::size_t>(c.last - c.first + 1));
        RowBands bands(c.first, c.last, c.bandRows);
        RunOnThreads(c.threads, [&](int) {
            for (RowBand band = bands.Next(); !band.Empty(); band = bands.Next()) {
                ASSERT_GE(band.first, c.first);
                ASSERT_LE(band.last, c.last);
                for (std::int32_t y = band.first; y < band.last; ++y) ++seen[static_cast<std::size_t>(y - c.first)];
            }
        });
        for (std::int32_t y = c.first; y < c.last; ++y) {
            EXPECT_EQ(seen[static_cast<std::size_t>(y - c.first)], 1) << "row " << y;
        }
    }
}

TEST(RowBands, KeepHandingOutNothingOnceDoneWithoutOverflow)
{
    RowBands bands(0, 2147483647, 1 << 30);
    // The bands are 0 to 1073741824 and 1073741824 to 2147483647. The second must be cut at the
    // end, since a full step would reach 2147483648, one past the 32-bit range; the other eight
    // calls come back empty.
    int handedOut = 0;
    for (int i = 0; i < 10; ++i) handedOut += bands.Next().Empty() ? 0 : 1;
    EXPECT_EQ(handedOut, 2);
}

TEST(BandRowsFor, GivesEachThreadSeveralBandsAndNeverZero)
{
    EXPECT_EQ(BandRowsFor(1080, 2), 135);
    // 1081 rows at 135 would leave a ninth band of one row, so the height rounds up.
    EXPECT_EQ(BandRowsFor(1081, 2), 136);
    EXPECT_EQ(BandRowsFor(3, 8), 1);
    EXPECT_EQ(BandRowsFor(0, 0), 1);
}

TEST(RunOnThreads, RunsEveryIndexOnceAndRethrowsTheFirstFailureAfterAll)
{
    std::vector<std::atomic<int>> runs(6);
    EXPECT_THROW(RunOnThreads(6,
                              [&](int i) {
                                  // Counted before the throw, so the failing indices 1, 3 and 5
                                  // also show one run.
                                  ++runs[static_cast<std::size_t>(i)];
                                  if (i % 2 == 1) throw std::runtime_error("band failed");
                              }),
                 std::runtime_error);
    for (const auto& count : runs) EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace velbrin
