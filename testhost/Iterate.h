// Internal: the iterate suites' row loop, shared by the three depths.
#pragma once

#include "testhost/HostState.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace testhost {

// Calls pixelFunc for every pixel of `area` (or of all of dst), rows handed
// out one at a time to the workers. The first error a pixel function returns
// stops the loop and is the result; the loop returns only when every worker
// has finished.
template <class Pixel, class PixelFunc>
PF_Err IterateRows(Call& call, PF_EffectWorld* src, const PF_Rect* area, void* refcon, PixelFunc pixelFunc,
                   PF_EffectWorld* dst)
{
    PF_LRect rect{0, 0, dst->width, dst->height};
    if (area) {
        rect.left = std::clamp<A_long>(area->left, 0, dst->width);
        rect.top = std::clamp<A_long>(area->top, 0, dst->height);
        rect.right = std::clamp<A_long>(area->right, rect.left, dst->width);
        rect.bottom = std::clamp<A_long>(area->bottom, rect.top, dst->height);
    }
    const int rows = rect.bottom - rect.top;
    if (rows <= 0 || rect.right <= rect.left) {
        return PF_Err_NONE;
    }

    std::atomic<int> nextRow{rect.top};
    int rowsDone = 0;  // guarded by host.progressMutex
    std::atomic<PF_Err> error{PF_Err_NONE};
    Host::State& host = call.host;
    auto work = [&] {
        for (int y = nextRow++; y < rect.bottom && error.load() == PF_Err_NONE; y = nextRow++) {
            auto* out = reinterpret_cast<Pixel*>(reinterpret_cast<char*>(dst->data) + std::ptrdiff_t{y} * dst->rowbytes);
            Pixel* in = nullptr;
            if (src && y < src->height) {
                in = reinterpret_cast<Pixel*>(reinterpret_cast<char*>(src->data) + std::ptrdiff_t{y} * src->rowbytes);
            }
            for (A_long x = rect.left; x < rect.right; ++x) {
                Pixel* inPixel = in && x < src->width ? in + x : nullptr;
                if (const PF_Err e = pixelFunc(refcon, x, y, inPixel, out + x); e != PF_Err_NONE) {
                    PF_Err none = PF_Err_NONE;
                    error.compare_exchange_strong(none, e);
                    return;
                }
            }
            if (host.progress) {
                // Counted under the lock, so reports arrive in order: a worker
                // that finished its row first may otherwise report second.
                std::lock_guard lock(host.progressMutex);
                host.progress(++rowsDone, rows);
            }
        }
    };

    const int workers = WorkerCount(host.threads, rows);
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(workers - 1));
    for (int i = 1; i < workers; ++i) {
        threads.emplace_back(work);
    }
    work();  // the calling thread is the first worker
    for (std::thread& thread : threads) {
        thread.join();
    }
    return error.load();
}

}  // namespace testhost
