// velbrin_bench: the pixel path against the OpenCV peer, and whole frames
// through the in-process host. Prints Google Benchmark's report, then the
// summary table and one `ratio` line per case and depth.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <iostream>
#include <string>
#include <vector>

#include "bench/Ceiling.h"
#include "bench/FrameBench.h"
#include "bench/Frei0rBench.h"
#include "bench/OfxBench.h"
#include "bench/PixelBench.h"
#include "bench/Summary.h"

int main(int argc, char** argv) {
    // Keep freed frames in the heap: the host allocates every output anew, and
    // fresh pages fault in one by one, in the serial part of each frame, which
    // would measure the virtual machine's paging instead of the render.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
    mallopt(M_ARENA_MAX, 1);

    // Defaults first so that the caller's own flags, parsed later, win. The
    // machine is shared and noisy: repeat, interleave and compare medians.
    std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                                         "--benchmark_report_aggregates_only=true", "--benchmark_min_time=0.3"};
    std::vector<char*> args = {argv[0]};
    for (std::string& flag : defaults) args.push_back(flag.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());

    velbrin::bench::RegisterPixelBenchmarks();
    velbrin::bench::RegisterFrameBenchmarks();
    velbrin::bench::RegisterFrei0rBenchmarks();
    velbrin::bench::RegisterOfxBenchmarks();
    velbrin::bench::RegisterCeilingBenchmarks();
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

    velbrin::bench::MedianCollector reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    velbrin::bench::PrintSummary(reporter.NanosecondsPerPixel(), reporter.Paired(),
                                 velbrin::bench::CeilingSpeedup(reporter.CeilingSeconds()), std::cout);
    velbrin::bench::PrintFrei0rSummary(reporter.OtherCounters(), std::cout);
    velbrin::bench::PrintOfxSummary(reporter.NanosecondsPerPixel(), std::cout);
    benchmark::Shutdown();
    return 0;
}
