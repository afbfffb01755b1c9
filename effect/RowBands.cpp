/*
 * Hands out bands of rows from one atomic counter, and runs a callable once per index on several
 * threads. The two parts do not depend on each other: work given to RunOnThreads can loop on a
 * RowBands it shares until it gets an empty band. The counter needs no lock, while the first
 * failure is recorded under a mutex and surfaces after the join.
 */
#include "effect/RowBands.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace velbrin {

RowBands::RowBands(std::int32_t first, std::int32_t last, std::int32_t bandRows)
    : next_(first), last_(last), bandRows_(std::max<std::int32_t>(bandRows, 1))
{
}

RowBand RowBands::Next()
{
    // 64-bit, so that handing out past the end never overflows.
    const std::int64_t first = next_.fetch_add(bandRows_);
    if (first >= last_) return {0, 0};
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(std::min(first + bandRows_, last_))};
}

std::int32_t BandRowsFor(std::int32_t rows, int threads)
{
    const std::int64_t bands = std::int64_t{std::max(threads, 1)} * 4;
    // Rounded up, so 1080 rows on 8 threads make 32 bands of 34 rows, the last one shorter.
    return static_cast<std::int32_t>(std::max<std::int64_t>((rows + bands - 1) / bands, 1));
}

int HardwareThreads()
{
    return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u));
}

void RunOnThreads(int count, const std::function<void(int)>& work)
{
    std::exception_ptr failure;
    std::mutex failureMutex;
    // Nothing may leave this lambda: an exception escaping a std::thread ends the process, and one
    // on the caller would destroy threads not yet joined, which does the same.
    auto guarded = [&](int index) {
        try {
            work(index);
        } catch (...) {
            std::lock_guard lock(failureMutex);
            if (!failure) failure = std::current_exception();
        }
    };

    std::vector<std::thread> threads;
    std::vector<int> notStarted;
    // Reserved first, so that recording a thread that failed cannot fail too.
    threads.reserve(static_cast<std::size_t>(std::max(count, 1)));
    notStarted.reserve(static_cast<std::size_t>(std::max(count, 1)));
    for (int i = 1; i < count; ++i) {
        try {
            threads.emplace_back(guarded, i);
        } catch (const std::system_error&) {
            notStarted.push_back(i);
        } catch (const std::bad_alloc&) {
            notStarted.push_back(i);
        }
    }
    guarded(0);
    for (int index : notStarted) guarded(index);
    for (std::thread& thread : threads) thread.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace velbrin
