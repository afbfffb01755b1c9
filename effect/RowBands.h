// Splitting an image's rows over threads, for the adapters whose hosts call
// them from one thread (or hand them a pool of their own): bands of rows go to
// whichever thread asks next, so that costly and cheap rows balance out.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

namespace velbrin {

struct RowBand {
    std::int32_t first;
    std::int32_t last;  // exclusive
    bool Empty() const { return first >= last; }
};

// Hands out rows [first, last) in bands of `bandRows` (at least 1). Any number
// of threads may call Next at once.
class RowBands {
public:
    RowBands(std::int32_t first, std::int32_t last, std::int32_t bandRows);

    // The next band, or an empty one once every row has been handed out.
    RowBand Next();

private:
    std::atomic<std::int64_t> next_;
    std::int64_t last_;
    std::int64_t bandRows_;
};

// The rows of a band for an image of `rows` rows shared by `threads`: about
// four bands a thread, so that a slow band is not left to one thread at the end.
std::int32_t BandRowsFor(std::int32_t rows, int threads);

// The machine's hardware threads, at least 1.
int HardwareThreads();

// Runs work(i) for i in [0, count) on `count` threads, the calling thread
// taking i = 0, and returns when all have finished. A thread that cannot be
// started is run on the caller afterwards, so every index runs exactly once.
// The first exception a call throws is rethrown once all have finished.
void RunOnThreads(int count, const std::function<void(int)>& work);

}  // namespace velbrin
