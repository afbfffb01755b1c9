/*
 * Checks how a pool reuses, measures and discards buffers as leases end. A lease returns its
 * buffer when it goes out of scope, so the inner blocks decide what is idle at each check.
 */
#include "effect/ScratchPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "effect/RowBands.h"

namespace velbrin {
namespace {

TEST(ScratchPool, AGivenBackBufferIsTheNextOneThatFits)
{
    ScratchPool pool(1 << 20);
    void* small = nullptr;
    void* large = nullptr;
    {
        const ScratchPool::Lease a = pool.Acquire(1000);
        const ScratchPool::Lease b = pool.Acquire(50000);
        // The addresses outlive their leases only to be compared later; nothing is read through
        // them.
        small = a.Data();
        large = b.Data();
    }
    EXPECT_EQ(pool.IdleBytes(), 51000u);
    {
        // The smallest idle buffer that fits, not the first.
        const ScratchPool::Lease fits = pool.Acquire(900);
        EXPECT_EQ(fits.Data(), small);
        // The lease reports the buffer's whole 1000 bytes, not the 900 asked for.
        EXPECT_EQ(fits.Size(), 1000u);
        const ScratchPool::Lease next = pool.Acquire(40000);
        EXPECT_EQ(next.Data(), large);
        EXPECT_EQ(pool.IdleBytes(), 0u);
        // Nothing idle fits: fresh memory, of the size asked.
        const ScratchPool::Lease fresh = pool.Acquire(2000);
        EXPECT_NE(fresh.Data(), small);
        EXPECT_EQ(fresh.Size(), 2000u);
    }
    // 1000 + 50000 + 2000: the fresh buffer joins the two reused ones.
    EXPECT_EQ(pool.IdleBytes(), 53000u);
}

TEST(ScratchPool, KeepsNoMoreIdleThanItsLimitAndTheLargestFirst)
{
    ScratchPool pool(10000);
    {
        const ScratchPool::Lease a = pool.Acquire(3000);
        const ScratchPool::Lease b = pool.Acquire(4000);
        const ScratchPool::Lease c = pool.Acquire(20000);  // beyond the limit on its own
    }
    // 3000 + 4000 stay, while the 20000 buffer is dropped without pushing them out.
    EXPECT_EQ(pool.IdleBytes(), 7000u);
    {
        const ScratchPool::Lease d = pool.Acquire(6000);  // nothing idle fits
    }
    // 6000 makes room by dropping 3000, the smaller one.
    EXPECT_EQ(pool.IdleBytes(), 10000u);
    {
        const ScratchPool::Lease e = pool.Acquire(100);  // takes 4000, the smallest that fits
        const ScratchPool::Lease f = pool.Acquire(100);  // takes 6000
        EXPECT_EQ(pool.IdleBytes(), 0u);
    }
    EXPECT_EQ(pool.IdleBytes(), 10000u);

    ScratchPool none(0);
    { const ScratchPool::Lease g = none.Acquire(64); }
    EXPECT_EQ(none.IdleBytes(), 0u);
    EXPECT_EQ(ScratchPool::Fresh(64).Size(), 64u);  // kept by no pool
}

TEST(ScratchPool, LeasesHeldAtOnceFromManyThreadsNeverShareMemory)
{
    ScratchPool pool(1 << 20);
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    std::vector<int> failures(kThreads, 0);
    RunOnThreads(kThreads, [&](int thread) {
        for (int round = 0; round < kRounds; ++round) {
            const ScratchPool::Lease lease = pool.Acquire(static_cast<std::size_t>(256 + 64 * (round % 5)));
            auto* bytes = static_cast<unsigned char*>(lease.Data());
            // Each thread fills its buffer with its own number, so memory shared with another
            // lease could show a foreign value on reading back. Size() may exceed the request when
            // a larger idle buffer is reused, and the whole of it is checked.
            std::memset(bytes, thread, lease.Size());
            // Each thread writes only its own element, so the counts need no lock.
            for (std::size_t i = 0; i < lease.Size(); ++i) failures[static_cast<std::size_t>(thread)] += bytes[i] != thread;
        }
    });
    for (int thread = 0; thread < kThreads; ++thread) EXPECT_EQ(failures[static_cast<std::size_t>(thread)], 0);
    // Only the limit is checked, because how many buffers remain depends on how the threads
    // overlapped.
    EXPECT_LE(pool.IdleBytes(), std::size_t{1} << 20);
}

}  // namespace
}  // namespace velbrin
