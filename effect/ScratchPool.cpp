#include "effect/ScratchPool.h"

#include <algorithm>
#include <utility>

namespace velbrin {

ScratchPool::Lease::~Lease()
{
    if (pool_ != nullptr && memory_ != nullptr) pool_->GiveBack(std::move(memory_), size_);
}

ScratchPool::Lease ScratchPool::Acquire(std::size_t bytes)
{
    {
        const std::lock_guard lock(mutex_);
        auto best = idle_.end();
        for (auto it = idle_.begin(); it != idle_.end(); ++it) {
            if (it->size >= bytes && (best == idle_.end() || it->size < best->size)) best = it;
        }
        if (best != idle_.end()) {
            Lease lease(this, std::move(best->memory), best->size);
            idleBytes_ -= best->size;
            idle_.erase(best);
            return lease;
        }
    }
    // Not under the lock: a large allocation may take a while.
    return Lease(this, std::unique_ptr<std::byte[]>(new std::byte[std::max<std::size_t>(bytes, 1)]), bytes);
}

ScratchPool::Lease ScratchPool::Fresh(std::size_t bytes)
{
    return Lease(nullptr, std::unique_ptr<std::byte[]>(new std::byte[std::max<std::size_t>(bytes, 1)]), bytes);
}

std::size_t ScratchPool::IdleBytes() const
{
    const std::lock_guard lock(mutex_);
    return idleBytes_;
}

void ScratchPool::GiveBack(std::unique_ptr<std::byte[]> memory, std::size_t size) noexcept
{
    const std::lock_guard lock(mutex_);
    // Room is made by dropping the smallest idle buffers first: large ones are
    // the ones whose pages cost most to fetch again.
    while (idleBytes_ + size > idleLimitBytes_ && !idle_.empty()) {
        const auto smallest = std::min_element(idle_.begin(), idle_.end(),
                                               [](const Idle& a, const Idle& b) { return a.size < b.size; });
        if (smallest->size >= size) break;
        idleBytes_ -= smallest->size;
        idle_.erase(smallest);
    }
    if (idleBytes_ + size > idleLimitBytes_) return;  // `memory` is freed on the way out
    try {
        idle_.push_back({std::move(memory), size});
        idleBytes_ += size;
    } catch (...) {
        // No room to remember it: the buffer is simply freed.
    }
}

}  // namespace velbrin
