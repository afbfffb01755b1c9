// compare_builds: two builds of the pixel path, each a shared library made by
// scripts/compare-builds.sh from one revision's core, rendering the same
// bench case in one process, row by row in turn (who goes first swapping at
// every row), each row timed on its own. On a shared machine both builds
// then meet the same load, which separate runs seconds apart do not; what is
// left is the builds' own difference. Also checks that they give the same bits.
//
//   compare_builds CASE DEPTH ROUNDS LIBRARY_A LIBRARY_B
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "bench/BenchCases.h"
#include "bench/Measures.h"
#include "bench/TestPattern.h"

namespace velbrin::bench {
namespace {

// The entry points of one loaded library. The signatures must match the exported functions
// exactly, since dlsym cannot check them. A context is opaque here and goes back to the library
// that made it, whose RenderContext layout may differ from the other's.
struct Build {
    void* (*buildContext)(const RawParameters*, const SourceImage*);
    void (*freeContext)(void*);
    void (*renderRow)(int, void*, std::int32_t, std::int32_t, void*);
};

// Fills the table from the library at path, or prints the reason and returns false. The library is
// not closed, so the function pointers stay valid until the process ends.
bool Load(const char* path, Build& build) {
    // Both libraries export the same names; RTLD_LOCAL keeps one's symbols from serving the other.
    // RTLD_NOW resolves functions at load, so that work does not fall into a timed row.
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "compare_builds: %s\n", dlerror());
        return false;
    }
    const auto entry = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
    };
    entry(build.buildContext, "velbrin_compare_build_context");
    entry(build.freeContext, "velbrin_compare_free_context");
    entry(build.renderRow, "velbrin_compare_render_row");
    if (!build.buildContext || !build.freeContext || !build.renderRow) {
        std::fprintf(stderr, "compare_builds: %s lacks the compare entry points\n", path);
        return false;
    }
    return true;
}

// Takes a copy because it sorts. The rank is rounded down without interpolation: with 4 values, q
// = 0.5 gives index 1, the second smallest. The list must not be empty.
double Percentile(std::vector<double> values, double q) {
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

template <class Pixel>
bool Compare(BenchCase benchCase, int depth, int rounds, const Build (&builds)[2]) {
    constexpr std::int32_t kWidth = kPixelBenchWidth, kHeight = kPixelBenchHeight;
    const OwnedImage<Pixel> source = MakeTestPattern<Pixel>(kWidth, kHeight);
    // The view points into source's pixels, so source must outlive the contexts built from it.
    const SourceImage view = source.View();
    const RawParameters params = CaseParameters(benchCase, kWidth, kHeight);
    // Built before the clock starts, so set-up is not part of the timings.
    void* contexts[2] = {builds[0].buildContext(&params, &view), builds[1].buildContext(&params, &view)};
    std::vector<Pixel> rows[2] = {std::vector<Pixel>(kWidth), std::vector<Pixel>(kWidth)};

    double seconds[2] = {0.0, 0.0};
    std::vector<double> rowRatios;
    bool identical = true;
    for (int round = 0; round < rounds; ++round) {
        for (std::int32_t y = 0; y < kHeight; ++y) {
            double rowSeconds[2];
            // In round 0, A goes first on row 0 and B on row 1; round 1 reverses this. With an
            // even number of rounds, each row has had both orders equally often.
            const int first = (y + round) % 2;
            for (const int b : {first, 1 - first}) {
                const auto start = std::chrono::steady_clock::now();
                builds[b].renderRow(depth, contexts[b], y, kWidth, rows[b].data());
                rowSeconds[b] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                seconds[b] += rowSeconds[b];
            }
            // Above 1 means B was slower on this row: 1.2 us against 1.0 us gives 1.2.
            rowRatios.push_back(rowSeconds[1] / rowSeconds[0]);
            // Compares bytes, not values, so 0.0f and -0.0f count as different. It runs outside
            // the timed span, and one mismatch settles the result for good.
            identical = identical && std::memcmp(rows[0].data(), rows[1].data(), sizeof(Pixel) * kWidth) == 0;
        }
    }
    for (int b = 0; b < 2; ++b) builds[b].freeContext(contexts[b]);

    // The double comes first so that the product is not computed in int. Ten rounds at 1920x1080
    // are 20,736,000 pixels, so 0.041472 s is 2 ns per pixel.
    const double pixels = static_cast<double>(kWidth) * kHeight * rounds;
    std::printf("%-8s %2d  A %7.2f ns/px  B %7.2f ns/px  B/A %.3f  rows: median %.3f, quartiles %.3f-%.3f  %s\n",
                std::string(CaseName(benchCase)).c_str(), depth, seconds[0] * 1e9 / pixels, seconds[1] * 1e9 / pixels,
                seconds[1] / seconds[0], Percentile(rowRatios, 0.5), Percentile(rowRatios, 0.25),
                Percentile(rowRatios, 0.75), identical ? "same output" : "OUTPUT DIFFERS");
    return identical;
}

}  // namespace
}  // namespace velbrin::bench

// Exits with 0 if both builds gave the same bits, 1 if they differ, and 2 for bad arguments or a
// library that does not load.
int main(int argc, char** argv) {
    using namespace velbrin::bench;
    if (argc != 6) {
        std::fprintf(stderr, "usage: compare_builds CASE DEPTH ROUNDS LIBRARY_A LIBRARY_B\n");
        return 2;
    }
    const std::string_view caseName = argv[1];
    // Text that is not a number becomes 0, which the check on depth and rounds below rejects.
    const int depth = std::atoi(argv[2]);
    const int rounds = std::atoi(argv[3]);
    const BenchCase* benchCase = nullptr;
    for (const BenchCase& candidate : kAllCases) {
        if (CaseName(candidate) == caseName) benchCase = &candidate;
    }
    if (benchCase == nullptr || (depth != 8 && depth != 16 && depth != 32) || rounds < 1) {
        std::fprintf(stderr, "compare_builds: unknown case, depth or rounds\n");
        return 2;
    }
    Build builds[2];
    if (!Load(argv[4], builds[0]) || !Load(argv[5], builds[1])) return 2;
    bool identical = false;
    // The pixel type must agree with the one velbrin_compare_render_row picks for this depth,
    // because the row buffer crosses the boundary as a bare pointer.
    if (depth == 8) identical = Compare<velbrin::Pixel8>(*benchCase, depth, rounds, builds);
    if (depth == 16) identical = Compare<velbrin::Pixel16>(*benchCase, depth, rounds, builds);
    if (depth == 32) identical = Compare<velbrin::PixelFloat>(*benchCase, depth, rounds, builds);
    return identical ? 0 : 1;
}
