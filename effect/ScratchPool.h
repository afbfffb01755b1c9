// Memory that render calls borrow and give back, so that a host which renders
// a frame as many tiles does not pay, on every call, for fresh pages from the
// system (a page fault for every 4 KiB touched, as large as the Source part a
// call converts). Only memory is kept, never what a call wrote into it: every
// borrower writes a buffer before reading it.
//
// The pool keeps idle buffers up to a total size and hands out the smallest
// idle one that is large enough; a buffer given back beyond the total is
// freed. Safe to use from any number of threads.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace velbrin {

class ScratchPool {
public:
    explicit ScratchPool(std::size_t idleLimitBytes) : idleLimitBytes_(idleLimitBytes) {}
    ScratchPool(const ScratchPool&) = delete;
    ScratchPool& operator=(const ScratchPool&) = delete;

    // A buffer of at least `bytes`, aligned as operator new aligns, given back
    // to its pool (if any) when the lease ends.
    class Lease {
    public:
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&&) = delete;
        Lease(const Lease&) = delete;
        ~Lease();

        void* Data() const { return memory_.get(); }
        std::size_t Size() const { return size_; }

    private:
        friend class ScratchPool;
        Lease(ScratchPool* pool, std::unique_ptr<std::byte[]> memory, std::size_t size)
            : pool_(pool), memory_(std::move(memory)), size_(size)
        {
        }

        ScratchPool* pool_;
        std::unique_ptr<std::byte[]> memory_;
        std::size_t size_;
    };

    // Throws std::bad_alloc when memory runs out.
    Lease Acquire(std::size_t bytes);

    // A buffer that no pool keeps: freed when the lease ends.
    static Lease Fresh(std::size_t bytes);

    std::size_t IdleBytes() const;

private:
    struct Idle {
        std::unique_ptr<std::byte[]> memory;
        std::size_t size;
    };

    void GiveBack(std::unique_ptr<std::byte[]> memory, std::size_t size) noexcept;

    const std::size_t idleLimitBytes_;
    mutable std::mutex mutex_;
    std::vector<Idle> idle_;
    std::size_t idleBytes_ = 0;
};

}  // namespace velbrin
