// The C++ path velbrin.render wraps, timed one frame at a time for
// bench/python_bench.py, which alternates its own renders with these:
//
//   velbrin_effect_frame_timer MODULE FRAME.rgba WIDTH HEIGHT [THREADS]
//
// reads WIDTH x HEIGHT straight 8-bit RGBA samples, then for every line on
// stdin renders them once as `velbrin render` does (cli::Effect with the
// default settings on THREADS threads, default all cores, the output read
// back as 8-bit samples) and prints the seconds it took. bench/web_bench.mjs
// times the WebAssembly build against it on one thread.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <string>

#include "cli/Effect.h"

int main(int argc, char** argv)
{
    using namespace velbrin::cli;
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr, "usage: %s MODULE FRAME.rgba WIDTH HEIGHT [THREADS]\n", argv[0]);
        return 2;
    }
    try {
        const int width = std::atoi(argv[3]);
        const int height = std::atoi(argv[4]);
        auto raster = Raster<std::uint8_t>::Make(width, height);
        std::ifstream file(argv[2], std::ios::binary);
        if (!file.read(reinterpret_cast<char*>(raster.rgba.data()), static_cast<std::streamsize>(raster.rgba.size()))) {
            throw std::runtime_error(std::string("cannot read ") + argv[2]);
        }
        const FileImage layer = std::move(raster);

        Effect effect{std::filesystem::path(argv[1])};
        const FrameRequest frame = FrameFor(RenderOptions{}, {width, height}, 8, effect.Ranges());
        effect.Host().SetThreads(argc == 6 ? std::atoi(argv[5]) : 0);
        for (std::string line; std::getline(std::cin, line);) {
            const auto start = std::chrono::steady_clock::now();
            const FileImage output = FromWorld(effect.Render(layer, frame), SampleType::UInt8);
            const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
            std::printf("%.9f %d\n", seconds.count(), WidthOf(output));
            std::fflush(stdout);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velbrin_effect_frame_timer: %s\n", error.what());
        return 1;
    }
    return 0;
}
