// What one benchmark measures, and the name under which it is registered, so
// that the summary can pair ours with the peer for every case and depth.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bench/BenchCases.h"

namespace velbrin::bench {

enum class Measure {
    kOurs,         // CompositePixel over every pixel, one thread
    kPeer,         // OpenCV warpAffine per distinct map + mixChannels, one thread
    kFloor,        // memcpy of the frame
    kFrameSingle,  // a whole frame through the in-process host, one thread
    kFrameDual,    // the same with two threads
    kPaired,       // ours and the peer in turn, band by band of the same frame, one thread
    kOfxSingle,    // a whole HD frame through the OpenFX binary and our OpenFX host, one thread
    kOfxDual,      // the same with two threads
    kHdFrameSingle,  // a whole HD frame through the in-process host, one thread: the OpenFX rows' match
    kHdFrameDual,    // the same with two threads
    kOfxTiles,     // the OpenFX HD frame as 16 render calls of a 4x4 tiling, one thread
    kOfxRows,      // the OpenFX HD frame as 1080 render calls of one row each, one thread
};

// The paired measure's two figures, in nanoseconds per pixel, reported as
// counters of these names.
inline constexpr const char* kPairedOursCounter = "ours_ns_px";
inline constexpr const char* kPairedPeerCounter = "peer_ns_px";

struct MeasureKey {
    Measure measure;
    BenchCase benchCase;  // ignored for kFloor
    int depth;            // 8, 16 or 32
};

// Frame sizes: the per-pixel measures run on HD, the whole frames on UHD.
inline constexpr std::int32_t kPixelBenchWidth = 1920;
inline constexpr std::int32_t kPixelBenchHeight = 1080;
inline constexpr std::int32_t kFrameBenchWidth = 3840;
inline constexpr std::int32_t kFrameBenchHeight = 2160;

inline std::int64_t PixelsOf(Measure measure) {
    const bool frame = measure == Measure::kFrameSingle || measure == Measure::kFrameDual;
    return frame ? std::int64_t{kFrameBenchWidth} * kFrameBenchHeight
                 : std::int64_t{kPixelBenchWidth} * kPixelBenchHeight;
}

// "ours/default/8", "floor/16", "frame1/heavy/32", "paired/edges/8" ...
std::string BenchmarkName(const MeasureKey& key);
std::optional<MeasureKey> ParseBenchmarkName(const std::string& name);

// The per-thread measures time the thread's CPU, which other processes on a
// busy machine do not inflate; the threaded frames need wall-clock time.
inline bool UsesRealTime(Measure measure) {
    return measure == Measure::kFrameSingle || measure == Measure::kFrameDual || measure == Measure::kOfxSingle ||
           measure == Measure::kOfxDual || measure == Measure::kHdFrameSingle || measure == Measure::kHdFrameDual ||
           measure == Measure::kOfxTiles || measure == Measure::kOfxRows;
}

}  // namespace velbrin::bench
