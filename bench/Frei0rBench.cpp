/*
 * Compares the frei0r plug-in with the in-process host on the same picture and settings, frame by
 * frame. Plugin loads the shared library and resolves its entry points, Frei0rValues converts the
 * case's raw parameters to the plug-in's values, and Frei0rRenderer owns one instance with its
 * output buffer. Paired alternates the two renderers, collects wall-clock and CPU times for each
 * and publishes their medians as counters. PrintFrei0rSummary later finds those counters by the
 * same benchmark names and prints a table and plain ratio lines.
 */
#include "bench/Frei0rBench.h"

extern "C" {
#include <frei0r.h>
}

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "bench/BenchCases.h"
#include "bench/FrameBench.h"
#include "bench/Measures.h"
#include "bench/TestPattern.h"
#include "effect/CoreRows.h"
#include "effect/ParameterTable.h"
#include "testhost/World.h"

namespace velbrin::bench {
namespace {

constexpr std::int32_t kWidth = kPixelBenchWidth;
constexpr std::int32_t kHeight = kPixelBenchHeight;
constexpr const char* kFrei0rMsCounter = "frei0r_ms";
constexpr const char* kHostMsCounter = "host_ms";
constexpr const char* kFrei0rCpuMsCounter = "frei0r_cpu_ms";
constexpr const char* kHostCpuMsCounter = "host_cpu_ms";

// The plug-in as FFmpeg meets it: loaded once, its entry points by name.
struct Plugin {
    // Declared first because the members below are initialised in order and look their symbols up
    // through it. It is never closed, so the function pointers stay valid for the rest of the
    // process.
    void* handle = dlopen(VELBRIN_BENCH_FREI0R_PATH, RTLD_NOW | RTLD_LOCAL);
    template <class Function>
    Function Get(const char* name) const
    {
        // A null handle must not reach dlsym, which on some platforms takes it as a request to
        // search the whole process. A library that failed to load is thus reported with the first
        // name asked for, f0r_construct.
        void* symbol = handle != nullptr ? dlsym(handle, name) : nullptr;
        if (symbol == nullptr) throw std::runtime_error(std::string("cannot use the frei0r plug-in: ") + name);
        return reinterpret_cast<Function>(symbol);
    }
    decltype(&f0r_construct) construct = Get<decltype(&f0r_construct)>("f0r_construct");
    decltype(&f0r_destruct) destruct = Get<decltype(&f0r_destruct)>("f0r_destruct");
    decltype(&f0r_set_param_value) set = Get<decltype(&f0r_set_param_value)>("f0r_set_param_value");
    decltype(&f0r_update) update = Get<decltype(&f0r_update)>("f0r_update");
};

const Plugin& LoadedPlugin()
{
    static const Plugin plugin;
    return plugin;
}

// The case's settings as frei0r values: the plug-in's map run backwards.
std::array<double, 12> Frei0rValues(BenchCase benchCase)
{
    const RawParameters raw = CaseParameters(benchCase, kWidth, kHeight);
    constexpr double kFixedTurn = 360.0 * 65536.0;
    const auto slider = [](double value, const SliderSpec& spec) {
        // Puts sliderMin at 0 and sliderMax at 1 without clamping: on a slider from -100 to 100, a
        // value of 50 becomes 0.75.
        return (value - spec.sliderMin) / (spec.sliderMax - spec.sliderMin);
    };
    // The order is that of the plug-in's parameter indices. With the base settings the anchor
    // gives 1920 * 32768 / 65536 / 1920 = 0.5, and the direction of 90 degrees gives 0.25 of a
    // turn. The scale is a share of its valid maximum, not a slider position.
    return {raw.anchorX / 65536.0 / kWidth,
            raw.anchorY / 65536.0 / kHeight,
            slider(raw.distance, kDistanceSpec),
            raw.direction / kFixedTurn,
            raw.scale / kScaleSpec.validMax,
            raw.rotation / kFixedTurn,
            slider(raw.weightRed, kWeightRedSpec),
            slider(raw.weightGreen, kWeightGreenSpec),
            slider(raw.weightBlue, kWeightBlueSpec),
            raw.hueShift / kFixedTurn,
            raw.blendMethod == kBlendNegativeAdd ? 1.0 : 0.0,
            (raw.tiling - kTilingOff) / static_cast<double>(kTilingEntries.size() - 1)};
}

// The bench's test pattern, as the host's world and as frei0r's RGBA words.
const testhost::World& HostLayer()
{
    static const testhost::World layer = [] {
        testhost::World world(kWidth, kHeight, testhost::Depth::k8);
        FillTestPattern<Pixel8>(world.Row(0), world.RowBytes(), kWidth, kHeight);
        return world;
    }();
    return layer;
}

const std::vector<std::uint32_t>& Frei0rFrame()
{
    static const std::vector<std::uint32_t> words = [] {
        const OwnedImage<Pixel8> pattern = MakeTestPattern<Pixel8>(kWidth, kHeight);
        std::vector<RgbaPixel<std::uint8_t>> rgba(pattern.pixels.size());
        // The pattern's pixels lie without gaps, so the whole frame is converted as a single row
        // of 2,073,600 pixels.
        FromCoreRow(pattern.pixels.data(), rgba.data(), kWidth * kHeight);
        std::vector<std::uint32_t> frame(rgba.size());
        // Copies the bytes as they lie, which keeps the channel order in memory whatever the
        // machine's byte order. It relies on a pixel being exactly one word.
        std::memcpy(frame.data(), rgba.data(), frame.size() * sizeof(std::uint32_t));
        return frame;
    }();
    return words;
}

// f0r_update as FFmpeg calls it: one instance, the output frame kept from
// call to call.
class Frei0rRenderer {
public:
    explicit Frei0rRenderer(BenchCase benchCase)
        : plugin_(LoadedPlugin()), instance_(plugin_.construct(kWidth, kHeight)), out_(Frei0rFrame().size())
    {
        std::array<double, 12> values = Frei0rValues(benchCase);
        for (int i = 0; i < 12; ++i) plugin_.set(instance_, &values[static_cast<std::size_t>(i)], i);
        Render();  // untimed, as the host's first frame
    }
    ~Frei0rRenderer() { plugin_.destruct(instance_); }
    // The instance has one owner: a copy would destroy it a second time.
    Frei0rRenderer(const Frei0rRenderer&) = delete;
    Frei0rRenderer& operator=(const Frei0rRenderer&) = delete;

    void Render()
    {
        plugin_.update(instance_, 0.0, Frei0rFrame().data(), out_.data());
        benchmark::DoNotOptimize(out_.data());
    }

private:
    const Plugin& plugin_;
    f0r_instance_t instance_;
    std::vector<std::uint32_t> out_;
};

// Wall-clock and CPU seconds (all the process's threads) of one frame.
struct FrameTimes {
    std::vector<double> wall, cpu;
};

double ProcessCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

template <class Render>
void Time(FrameTimes& times, Render&& render)
{
    // The CPU clock is read outside the wall clock, so the wall figure leaves out the CPU
    // readings, while the CPU figure also takes in the first push_back.
    const double cpuStart = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    render();
    times.wall.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    times.cpu.push_back(ProcessCpuSeconds() - cpuStart);
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values, index 2 of 4. No values give
    // 0.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// A frame of each in turn, who goes first swapping every time, each timed on
// its own: other guests on the machine then slow both alike. The CPU time of
// all threads shows the work itself where the machine is so busy that the
// wall clock mostly measures waiting for a core.
void Paired(benchmark::State& state, BenchCase benchCase)
{
    Frei0rRenderer frei0r(benchCase);
    WholeFrameRenderer host(HostLayer(), benchCase, 2);
    FrameTimes frei0rTimes, hostTimes;
    bool frei0rFirst = true;
    for (auto _ : state) {
        // Over two iterations the order is frei0r, host, host, frei0r. The benchmark's own time
        // covers both frames, so the separate figures travel in the counters.
        if (frei0rFirst) Time(frei0rTimes, [&] { frei0r.Render(); });
        Time(hostTimes, [&] { host.Render(); });
        if (!frei0rFirst) Time(frei0rTimes, [&] { frei0r.Render(); });
        frei0rFirst = !frei0rFirst;
    }
    // After a failure the host's Render returns at once, so its times mean nothing and no counters
    // are set.
    if (host.Error() != nullptr) {
        state.SkipWithError(host.Error());
        return;
    }
    state.counters[kFrei0rMsCounter] = Median(frei0rTimes.wall) * 1e3;
    state.counters[kHostMsCounter] = Median(hostTimes.wall) * 1e3;
    state.counters[kFrei0rCpuMsCounter] = Median(frei0rTimes.cpu) * 1e3;
    state.counters[kHostCpuMsCounter] = Median(hostTimes.cpu) * 1e3;
}

std::string Name(BenchCase benchCase)
{
    // Registration and summary both take the name from here, since the summary finds its counters
    // by it. The first field is no known measure, so ParseBenchmarkName gives no key for it.
    return "frei0r/paired/" + std::string(CaseName(benchCase)) + "/8";
}

}  // namespace

void RegisterFrei0rBenchmarks()
{
    for (BenchCase benchCase : kAllCases) {
        benchmark::RegisterBenchmark(Name(benchCase).c_str(),
                                     [=](benchmark::State& state) { Paired(state, benchCase); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

void PrintFrei0rSummary(const std::map<std::string, benchmark::UserCounters>& counters, std::ostream& out)
{
    out << "\nfrei0r 1920x1080, 8 bits: f0r_update on all cores against the other host on 2 threads\n"
        << "case     frei0r ms  host 2T ms  frei0r/host  frei0r CPU ms  host CPU ms  CPU frei0r/host\n";
    std::string ratios;
    for (BenchCase benchCase : kAllCases) {
        const auto found = counters.find(Name(benchCase));
        if (found == counters.end()) continue;
        const auto figure = [&](const char* name) {
            const auto counter = found->second.find(name);
            return counter == found->second.end() ? 0.0 : counter->second.value;
        };
        const double frei0rMs = figure(kFrei0rMsCounter), hostMs = figure(kHostMsCounter);
        const double frei0rCpuMs = figure(kFrei0rCpuMsCounter), hostCpuMs = figure(kHostCpuMsCounter);
        // An absent counter reads as 0, so this also drops such cases before the divisions below.
        if (hostMs <= 0.0 || hostCpuMs <= 0.0) continue;
        const std::string name(CaseName(benchCase));
        char line[200];
        std::snprintf(line, sizeof line, "%-8s %10.2f %11.2f %12.3f %14.2f %12.2f %16.3f\n", name.c_str(), frei0rMs,
                      hostMs, frei0rMs / hostMs, frei0rCpuMs, hostCpuMs, frei0rCpuMs / hostCpuMs);
        out << line;
        std::snprintf(line, sizeof line, "frei0r-ratio %s %.3f %.3f %.3f\n", name.c_str(), frei0rMs, hostMs,
                      frei0rMs / hostMs);
        ratios += line;
    }
    out << '\n' << ratios;
}

}  // namespace velbrin::bench
