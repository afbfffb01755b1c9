#include "ofx/HostThreads.h"

#include <atomic>
#include <exception>
#include <mutex>

#include "ofx/HostSuites.h"

namespace velbrin::ofx {
namespace {

struct BandJob {
    BandJob(OfxImageEffectHandle instance, std::int32_t first, std::int32_t last, std::int32_t bandRows,
            const std::function<void(RowBand)>& work)
        : instance(instance), bands(first, last, bandRows), work(work)
    {
    }
    OfxImageEffectHandle instance;
    RowBands bands;
    const std::function<void(RowBand)>& work;
    std::atomic<bool> aborted{false};
    std::mutex failureMutex;
    std::exception_ptr failure;
};

// Called by the host on each of its threads; nothing may leave it as an exception.
void RunBands(unsigned int /*threadIndex*/, unsigned int /*threadMax*/, void* arg)
{
    BandJob& job = *static_cast<BandJob*>(arg);
    try {
        for (;;) {
            if (job.aborted.load(std::memory_order_relaxed)) return;
            const RowBand band = job.bands.Next();
            if (band.Empty()) return;
            if (Suites().imageEffect->abort(job.instance) != 0) {
                job.aborted = true;
                return;
            }
            job.work(band);
        }
    } catch (...) {
        const std::lock_guard lock(job.failureMutex);
        if (!job.failure) job.failure = std::current_exception();
        job.aborted = true;  // the others stop too: the result is lost anyway
    }
}

}  // namespace

bool ForEachBand(OfxImageEffectHandle instance, std::int32_t first, std::int32_t last,
                 const std::function<void(RowBand)>& work)
{
    const OfxMultiThreadSuiteV1& threads = *Suites().multiThread;
    unsigned int cpus = 1;
    if (threads.multiThreadNumCPUs(&cpus) != kOfxStatOK || cpus == 0) cpus = 1;
    const std::int32_t rows = last > first ? last - first : 0;
    BandJob job(instance, first, last, BandRowsFor(rows, static_cast<int>(cpus)), work);
    // A host that cannot start threads leaves every band to this one.
    if (threads.multiThread(RunBands, cpus, &job) != kOfxStatOK) RunBands(0, 1, &job);
    if (job.failure) std::rethrow_exception(job.failure);
    return !job.aborted;
}

}  // namespace velbrin::ofx
