#include "bench/PixelBench.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <ctime>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "bench/BenchCases.h"
#include "bench/Measures.h"
#include "bench/TestPattern.h"
#include "core/Compositor.h"
#include "core/RenderContext.h"

namespace velbrin::bench {
namespace {

constexpr std::int32_t kWidth = kPixelBenchWidth;
constexpr std::int32_t kHeight = kPixelBenchHeight;

// One source per depth, made once and shared by every benchmark of that depth.
template <class Pixel>
const OwnedImage<Pixel>& Source() {
    static const OwnedImage<Pixel> source = MakeTestPattern<Pixel>(kWidth, kHeight);
    return source;
}

template <class Pixel>
RenderContext MakeContext(BenchCase benchCase, const SourceImage& view) {
    RenderContext context{};
    BuildRenderContext(CaseParameters(benchCase, kWidth, kHeight), {1, 1}, {1, 1}, &view, {0, 0, kWidth, kHeight},
                       kWidth, kHeight, context);
    return context;
}

// CompositePixel over output rows [top, bottom).
template <class Pixel>
void RenderRows(const RenderContext& context, OwnedImage<Pixel>& output, std::int32_t top, std::int32_t bottom) {
    Pixel* out = output.pixels.data() + static_cast<std::ptrdiff_t>(top) * kWidth;
    for (std::int32_t y = top; y < bottom; ++y) {
        for (std::int32_t x = 0; x < kWidth; ++x, ++out) {
            CompositePixel<Pixel>(const_cast<RenderContext*>(&context), x, y, out, out);
        }
    }
}

template <class Pixel>
void Ours(benchmark::State& state, BenchCase benchCase) {
    const SourceImage view = Source<Pixel>().View();
    const RenderContext context = MakeContext<Pixel>(benchCase, view);
    OwnedImage<Pixel> output(kWidth, kHeight);
    for (auto _ : state) {
        RenderRows(context, output, 0, kHeight);
        benchmark::ClobberMemory();
    }
}

template <class Pixel>
constexpr int kCvType = 0;
template <>
constexpr int kCvType<Pixel8> = CV_8UC4;
template <>
constexpr int kCvType<Pixel16> = CV_16UC4;
template <>
constexpr int kCvType<PixelFloat> = CV_32FC4;

int PeerBorder(std::int32_t tilingMode) {
    switch (tilingMode) {
        case kTilingMirror: return cv::BORDER_REFLECT;
        case kTilingRepeat: return cv::BORDER_WRAP;
        case kTilingSlide: return cv::BORDER_REPLICATE;
        default: return cv::BORDER_CONSTANT;
    }
}

// OpenCV puts pixel centres on integers and ours on +0.5: the same map
// written for integer centres moves the offset by (M - I) * 0.5.
cv::Mat PeerMap(const ChannelMap& map) {
    cv::Mat matrix(2, 3, CV_64F);
    matrix.at<double>(0, 0) = map.m00;
    matrix.at<double>(0, 1) = map.m01;
    matrix.at<double>(0, 2) = map.tx + 0.5 * (map.m00 + map.m01) - 0.5;
    matrix.at<double>(1, 0) = map.m10;
    matrix.at<double>(1, 1) = map.m11;
    matrix.at<double>(1, 2) = map.ty + 0.5 * (map.m10 + map.m11) - 0.5;
    return matrix;
}

// What a user would do instead: warp the layer once per distinct channel map,
// then take alpha and red from the red copy, green and blue from their copies.
// Renders any band of output rows, so that it can take turns with ours.
template <class Pixel>
class PeerWarp {
public:
    explicit PeerWarp(const RenderContext& context)
        : input_(kHeight, kWidth, kCvType<Pixel>, const_cast<Pixel*>(Source<Pixel>().pixels.data()),
                 static_cast<std::size_t>(Source<Pixel>().Rowbytes())),
          border_(PeerBorder(context.tilingMode)) {
        std::array<int, 3> warpOfCopy{};
        for (int k = 0; k < 3; ++k) {
            const std::int32_t share = context.channels[k].shareIndex;
            if (share >= 0) {
                warpOfCopy[k] = warpOfCopy[share];
            } else {
                warpOfCopy[k] = static_cast<int>(maps_.size());
                maps_.push_back(PeerMap(context.channels[k]));
            }
        }
        // Allocated and touched before timing: first-touch page faults are
        // costly on virtual machines and are no part of either method.
        for (std::size_t i = 0; i < maps_.size(); ++i) {
            warped_.emplace_back(kHeight, kWidth, kCvType<Pixel>, cv::Scalar::all(0));
            bandMaps_.push_back(maps_[i].clone());
        }
        output_ = cv::Mat(kHeight, kWidth, kCvType<Pixel>, cv::Scalar::all(0));
        // Source channel indices run on across the warped images, four each.
        fromTo_ = {warpOfCopy[0] * 4 + 0, 0, warpOfCopy[0] * 4 + 1, 1,
                   warpOfCopy[1] * 4 + 2, 2, warpOfCopy[2] * 4 + 3, 3};
    }

    // Output rows [top, bottom): each map moved down by `top` rows, since
    // the band's first row is row 0 to warpAffine.
    void Render(std::int32_t top, std::int32_t bottom) {
        std::array<cv::Mat, 3> bands;
        for (std::size_t i = 0; i < maps_.size(); ++i) {
            cv::Mat& map = bandMaps_[i];
            maps_[i].copyTo(map);
            map.at<double>(0, 2) += map.at<double>(0, 1) * top;
            map.at<double>(1, 2) += map.at<double>(1, 1) * top;
            bands[i] = warped_[i].rowRange(top, bottom);
            cv::warpAffine(input_, bands[i], map, bands[i].size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, border_,
                           cv::Scalar());
        }
        cv::Mat outputBand = output_.rowRange(top, bottom);
        cv::mixChannels(bands.data(), maps_.size(), &outputBand, 1, fromTo_.data(), fromTo_.size() / 2);
    }

private:
    cv::Mat input_;
    int border_;
    std::vector<cv::Mat> maps_;
    std::vector<cv::Mat> bandMaps_;  // maps_ moved to the band being rendered
    std::vector<cv::Mat> warped_;
    cv::Mat output_;
    std::array<int, 8> fromTo_{};
};

template <class Pixel>
void Peer(benchmark::State& state, BenchCase benchCase) {
    const SourceImage view = Source<Pixel>().View();
    PeerWarp<Pixel> peer(MakeContext<Pixel>(benchCase, view));
    for (auto _ : state) {
        peer.Render(0, kHeight);
        benchmark::ClobberMemory();
    }
}

// This thread's CPU time in seconds, as the per-pixel benchmarks measure.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Ours and the peer on the same frame, taking turns band by band (and
// swapping who goes first at each band), each timed on its own. On a shared
// machine the other guests slow both alike, so their ratio holds where the
// separate benchmarks, run seconds apart, may each meet another load.
constexpr std::int32_t kPairedBands = 8;

template <class Pixel>
void Paired(benchmark::State& state, BenchCase benchCase) {
    const SourceImage view = Source<Pixel>().View();
    const RenderContext context = MakeContext<Pixel>(benchCase, view);
    PeerWarp<Pixel> peer(context);
    OwnedImage<Pixel> output(kWidth, kHeight);
    double oursSeconds = 0.0, peerSeconds = 0.0;
    bool oursFirst = true;
    for (auto _ : state) {
        for (std::int32_t band = 0; band < kPairedBands; ++band) {
            const std::int32_t top = band * kHeight / kPairedBands;
            const std::int32_t bottom = (band + 1) * kHeight / kPairedBands;
            for (const bool oursTurn : {oursFirst, !oursFirst}) {
                const double start = ThreadSeconds();
                if (oursTurn) {
                    RenderRows(context, output, top, bottom);
                    oursSeconds += ThreadSeconds() - start;
                } else {
                    peer.Render(top, bottom);
                    peerSeconds += ThreadSeconds() - start;
                }
            }
            oursFirst = !oursFirst;
        }
        benchmark::ClobberMemory();
    }
    const double pixels = static_cast<double>(state.iterations()) * kWidth * kHeight;
    state.counters[kPairedOursCounter] = oursSeconds * 1e9 / pixels;
    state.counters[kPairedPeerCounter] = peerSeconds * 1e9 / pixels;
}

template <class Pixel>
void Floor(benchmark::State& state) {
    const OwnedImage<Pixel>& source = Source<Pixel>();
    OwnedImage<Pixel> output(kWidth, kHeight);
    for (auto _ : state) {
        std::memcpy(output.pixels.data(), source.pixels.data(), source.pixels.size() * sizeof(Pixel));
        benchmark::ClobberMemory();
    }
}

void Register(const MeasureKey& key, void (*run)(benchmark::State&, BenchCase)) {
    benchmark::RegisterBenchmark(BenchmarkName(key).c_str(), run, key.benchCase)->Unit(benchmark::kMillisecond);
}

template <class Pixel>
void RegisterDepth(int depth) {
    for (BenchCase benchCase : kAllCases) {
        Register({Measure::kOurs, benchCase, depth}, &Ours<Pixel>);
        Register({Measure::kPeer, benchCase, depth}, &Peer<Pixel>);
        Register({Measure::kPaired, benchCase, depth}, &Paired<Pixel>);
    }
    Register({Measure::kFloor, BenchCase::kDefault, depth}, [](benchmark::State& state, BenchCase) { Floor<Pixel>(state); });
}

}  // namespace

void RegisterPixelBenchmarks() {
    cv::setNumThreads(1);
    RegisterDepth<Pixel8>(8);
    RegisterDepth<Pixel16>(16);
    RegisterDepth<PixelFloat>(32);
}

}  // namespace velbrin::bench
