#include "bench/PixelBench.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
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

template <class Pixel>
void Ours(benchmark::State& state, BenchCase benchCase) {
    const SourceImage view = Source<Pixel>().View();
    const RenderContext context = MakeContext<Pixel>(benchCase, view);
    OwnedImage<Pixel> output(kWidth, kHeight);
    for (auto _ : state) {
        Pixel* out = output.pixels.data();
        for (std::int32_t y = 0; y < kHeight; ++y) {
            for (std::int32_t x = 0; x < kWidth; ++x, ++out) {
                CompositePixel<Pixel>(const_cast<RenderContext*>(&context), x, y, out, out);
            }
        }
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
template <class Pixel>
void Peer(benchmark::State& state, BenchCase benchCase) {
    const OwnedImage<Pixel>& source = Source<Pixel>();
    const SourceImage view = source.View();
    const RenderContext context = MakeContext<Pixel>(benchCase, view);
    const cv::Mat input(kHeight, kWidth, kCvType<Pixel>, const_cast<Pixel*>(source.pixels.data()),
                        static_cast<std::size_t>(source.Rowbytes()));
    const int border = PeerBorder(context.tilingMode);

    std::vector<cv::Mat> maps;
    std::array<int, 3> warpOfCopy{};
    for (int k = 0; k < 3; ++k) {
        const std::int32_t share = context.channels[k].shareIndex;
        if (share >= 0) {
            warpOfCopy[k] = warpOfCopy[share];
        } else {
            warpOfCopy[k] = static_cast<int>(maps.size());
            maps.push_back(PeerMap(context.channels[k]));
        }
    }
    // Allocated and touched before timing: first-touch page faults are costly
    // on virtual machines and are no part of either method.
    std::vector<cv::Mat> warped;
    for (std::size_t i = 0; i < maps.size(); ++i) warped.emplace_back(kHeight, kWidth, kCvType<Pixel>, cv::Scalar::all(0));
    cv::Mat output(kHeight, kWidth, kCvType<Pixel>, cv::Scalar::all(0));
    // Source channel indices run on across the warped images, four each.
    const std::array<int, 8> fromTo = {warpOfCopy[0] * 4 + 0, 0, warpOfCopy[0] * 4 + 1, 1,
                                       warpOfCopy[1] * 4 + 2, 2, warpOfCopy[2] * 4 + 3, 3};
    for (auto _ : state) {
        for (std::size_t i = 0; i < maps.size(); ++i) {
            cv::warpAffine(input, warped[i], maps[i], input.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, border,
                           cv::Scalar());
        }
        cv::mixChannels(warped.data(), warped.size(), &output, 1, fromTo.data(), fromTo.size() / 2);
        benchmark::ClobberMemory();
    }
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
