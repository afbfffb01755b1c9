/*
 * Times a fixed amount of pure arithmetic, once on one thread and once divided over two, and turns
 * the two times into a speed-up. Registration and evaluation are tied together by the two
 * benchmark names, which are the keys looked up in the map of times.
 */
#include "bench/Ceiling.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace velbrin::bench {
namespace {

// About 0.1 s of dependent arithmetic on one core: long enough that starting
// the threads does not count, short enough to repeat.
constexpr std::int64_t kSteps = 25'000'000;

double Arithmetic(std::int64_t steps) {
    double value = 1.0;
    for (std::int64_t i = 0; i < steps; ++i) {
        value = value * 0.999999 + 1e-6;
        benchmark::DoNotOptimize(value);  // one step after the other, none folded away
    }
    return value;
}

void Ceiling(benchmark::State& state, int threads) {
    for (auto _ : state) {
        std::vector<std::thread> workers;
        std::vector<double> results(static_cast<std::size_t>(threads));
        for (int t = 0; t < threads; ++t) {
            // The total work stays the same: two threads run 12,500,000 steps each. t is captured
            // by value because the loop goes on changing it while the worker runs.
            workers.emplace_back([&results, t, threads] { results[static_cast<std::size_t>(t)] = Arithmetic(kSteps / threads); });
        }
        for (std::thread& worker : workers) worker.join();
        benchmark::DoNotOptimize(results.data());
    }
}

}  // namespace

void RegisterCeilingBenchmarks() {
    for (const auto& [name, threads] : {std::pair{kCeilingSingleName, 1}, std::pair{kCeilingDualName, 2}}) {
        benchmark::RegisterBenchmark(name, [threads = threads](benchmark::State& state) { Ceiling(state, threads); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

std::optional<double> CeilingSpeedup(const std::map<std::string, double>& seconds) {
    const auto single = seconds.find(kCeilingSingleName);
    const auto dual = seconds.find(kCeilingDualName);
    // A benchmark that did not run, or a zero time, gives no value. Otherwise 100 ms on one thread
    // and 55 ms on two give about 1.82.
    if (single == seconds.end() || dual == seconds.end() || dual->second <= 0.0) return std::nullopt;
    return single->second / dual->second;
}

}  // namespace velbrin::bench
