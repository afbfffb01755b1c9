// Fuzzes the rendering core on its own: raw parameter values, downsample
// ratios, source geometry and output positions at every depth, through
// BuildRenderContext, SampleChannel, WrapCoordinate and CompositePixel.
//
// The source lives in a GuardedImage, so a read of any byte outside the usable
// pixels is an AddressSanitizer report. The input pixel handed to the
// compositor is poisoned too: it must never be read. Besides memory safety the
// target checks what must hold for any input: the context's sharing
// invariants, the usable source never exceeding the buffer, the bounds of the
// integer stores, that a shared sample gives exactly what sampling the copy's
// own map gives, and that the SSE2 pixel path gives what CompositePixel gives.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/asan_interface.h>

#include "core/Compositor.h"
#include "core/RenderContext.h"
#include "core/Sampler.h"
#include "fuzz/GuardedImage.h"
#include "fuzz/WildValues.h"

namespace {

using namespace velbrin;

#define REQUIRE(condition)                                                               \
    do {                                                                                 \
        if (!(condition)) {                                                              \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                \
        }                                                                                \
    } while (0)

RawParameters WildParameters(FuzzedDataProvider& in) {
    RawParameters p{};
    p.anchorX = fuzz::WildInt32(in, -0x1000000, 0x1000000);
    p.anchorY = fuzz::WildInt32(in, -0x1000000, 0x1000000);
    p.distance = fuzz::WildDouble(in, -30000.0, 30000.0);
    p.direction = fuzz::WildInt32(in, -0x2000000, 0x2000000);
    p.scale = fuzz::WildDouble(in, -10.0, 1000.0);
    p.rotation = fuzz::WildInt32(in, -0x2000000, 0x2000000);
    p.weightRed = fuzz::WildDouble(in, -1000.0, 1000.0);
    p.weightGreen = fuzz::WildDouble(in, -1000.0, 1000.0);
    p.weightBlue = fuzz::WildDouble(in, -1000.0, 1000.0);
    p.hueShift = fuzz::WildInt32(in, -0x2000000, 0x2000000);
    p.blendMethod = fuzz::WildInt32(in, 0, 3);
    p.tiling = fuzz::WildInt32(in, 0, 5);
    return p;
}

DownsampleRatio WildRatio(FuzzedDataProvider& in) {
    const std::int32_t num = fuzz::WildInt32(in, -4, 4);
    return {num, fuzz::WildUint32(in, 8)};
}

// The width or height a host descriptor claims: normally the buffer's own, but
// anything up to it is honest, down to negative values.
std::int32_t ClaimedExtent(FuzzedDataProvider& in, std::int32_t actual) {
    if (in.ConsumeBool()) {
        return actual;
    }
    const std::int32_t claimed = fuzz::WildInt32(in, -2, actual);
    return claimed <= actual ? claimed : claimed % (actual + 1);
}

bool SameCoefficients(const ChannelMap& a, const ChannelMap& b) {
    return a.m00 == b.m00 && a.m01 == b.m01 && a.m10 == b.m10 && a.m11 == b.m11 && a.tx == b.tx && a.ty == b.ty;
}

void CheckContext(const RenderContext& context, const SourceImage* source) {
    REQUIRE(context.channels[0].shareIndex == -1);
    for (int k = 1; k < 3; ++k) {
        const std::int32_t j = context.channels[k].shareIndex;
        REQUIRE(j == -1 || (j >= 0 && j < k));
        if (j >= 0) {
            REQUIRE(context.channels[j].shareIndex == -1);
            REQUIRE(SameCoefficients(context.channels[j], context.channels[k]));
        }
    }
    if (source == nullptr) {
        REQUIRE(context.sourceWidth == 0 && context.sourceHeight == 0);
    } else {
        REQUIRE(context.sourceWidth <= source->width);
        REQUIRE(context.sourceHeight <= source->height);
    }
}

template <class Pixel>
void CheckStored(const Pixel& pixel) {
    if constexpr (std::is_same_v<Pixel, Pixel16>) {  // full scale 32768; 65535 is the type's own bound
        REQUIRE(pixel.alpha <= 32768 && pixel.red <= 32768 && pixel.green <= 32768 && pixel.blue <= 32768);
    }
}

// Whether two stored pixels are the same bits, except that a float component
// that is NaN in both may differ in its payload: which NaN an operation passes
// on follows the order of its operands, which IEEE 754 leaves open and the
// compiler may swap in either pixel path.
template <class Pixel>
bool SameOutput(const Pixel& a, const Pixel& b) {
    if constexpr (std::is_same_v<Pixel, PixelFloat>) {
        const auto same = [](float x, float y) {
            if (std::isnan(x) && std::isnan(y)) return true;
            return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
        };
        return same(a.alpha, b.alpha) && same(a.red, b.red) && same(a.green, b.green) && same(a.blue, b.blue);
    } else {
        return std::memcmp(&a, &b, sizeof(Pixel)) == 0;
    }
}

// Three pixels side by side; the outer two are poisoned, so the compositor may
// write only the middle one and read none of them.
template <class Pixel>
struct GuardedPixel {
    Pixel slots[3] = {};
    GuardedPixel() {
        ASAN_POISON_MEMORY_REGION(&slots[0], sizeof(Pixel));
        ASAN_POISON_MEMORY_REGION(&slots[2], sizeof(Pixel));
    }
    ~GuardedPixel() { ASAN_UNPOISON_MEMORY_REGION(slots, sizeof(slots)); }
    Pixel* Output() { return &slots[1]; }
    Pixel* PoisonedInput() { return &slots[0]; }
};

template <class Pixel>
void FuzzDepth(FuzzedDataProvider& in) {
    const RawParameters params = WildParameters(in);
    const DownsampleRatio ratioX = WildRatio(in);
    const DownsampleRatio ratioY = WildRatio(in);

    const std::int32_t bufferWidth = in.ConsumeIntegralInRange(0, 9);
    const std::int32_t bufferHeight = in.ConsumeIntegralInRange(0, 9);
    const std::int32_t usableRowBytes = bufferWidth * static_cast<std::int32_t>(sizeof(Pixel));
    const std::int32_t rowbytes = (usableRowBytes + 7) / 8 * 8 + 8 * in.ConsumeIntegralInRange(0, 3);
    fuzz::GuardedImage image(bufferWidth, bufferHeight, rowbytes, sizeof(Pixel));
    const SourceImage sourceImage{image.Data(), rowbytes, ClaimedExtent(in, bufferWidth),
                                  ClaimedExtent(in, bufferHeight)};
    const SourceImage* source = in.ConsumeIntegralInRange(0, 7) != 0 ? &sourceImage : nullptr;

    const LayerRect window{fuzz::WildInt32(in, -12, 12), fuzz::WildInt32(in, -12, 12), fuzz::WildInt32(in, -12, 12),
                           fuzz::WildInt32(in, -12, 12)};
    const std::int32_t layerWidth = fuzz::WildInt32(in, -2, 12);
    const std::int32_t layerHeight = fuzz::WildInt32(in, -2, 12);

    RenderContext context{};
    BuildRenderContext(params, ratioX, ratioY, source, window, layerWidth, layerHeight, context);
    CheckContext(context, source);
    context.outputOriginX = fuzz::WildInt32(in, -12, 12);
    context.outputOriginY = fuzz::WildInt32(in, -12, 12);

    // The same context with every copy sampling for itself.
    RenderContext unshared = context;
    for (ChannelMap& map : unshared.channels) {
        map.shareIndex = -1;
    }

    const int positions = in.ConsumeIntegralInRange(1, 8);
    const int directSamples = in.ConsumeIntegralInRange(0, 4);
    image.Fill(in);

    GuardedPixel<Pixel> untouched;
    std::memset(untouched.Output(), 0xA5, sizeof(Pixel));
    const Pixel pattern = *untouched.Output();
    REQUIRE(CompositePixel<Pixel>(nullptr, 0, 0, untouched.PoisonedInput(), untouched.Output()) == 0);
    REQUIRE(std::memcmp(untouched.Output(), &pattern, sizeof(Pixel)) == 0);

    for (int i = 0; i < positions; ++i) {
        // The iterate suites hand in columns and rows inside the output
        // buffer; the origin carries the rest.
        const std::int32_t x = in.ConsumeIntegralInRange(0, 15);
        const std::int32_t y = in.ConsumeIntegralInRange(0, 15);
        GuardedPixel<Pixel> shared;
        GuardedPixel<Pixel> own;
        GuardedPixel<Pixel> onSse2;
        REQUIRE(CompositePixel<Pixel>(&context, x, y, shared.PoisonedInput(), shared.Output()) == 0);
        REQUIRE(CompositePixel<Pixel>(&unshared, x, y, own.PoisonedInput(), own.Output()) == 0);
        REQUIRE(CompositePixelOn<Pixel>(PixelPath::kSse2, &context, x, y, onSse2.PoisonedInput(), onSse2.Output()) ==
                0);
        CheckStored(*shared.Output());
        // Reusing a sample changes no bit. The two contexts may take different
        // paths (the copies side by side only where none reuses a sample), so
        // a NaN's payload may differ, as between SSE2 and AVX2.
        REQUIRE(SameOutput(*shared.Output(), *own.Output()));
        // CompositePixel takes the widest path the processor has; SSE2 gives the same bits.
        REQUIRE(SameOutput(*shared.Output(), *onSse2.Output()));
    }

    for (int i = 0; i < directSamples; ++i) {
        const double x = fuzz::WildDouble(in, -20.0, 20.0);
        const double y = fuzz::WildDouble(in, -20.0, 20.0);
        ChannelSample sample{1.0, 1.0, 1.0, 1.0};
        SampleChannel<Pixel>(sample, context, x, y);
        // Bilinear weights of a finite position sum to 1, so an 8-bit
        // coverage can never exceed full scale.
        if constexpr (sizeof(Pixel) == sizeof(Pixel8)) {
            if (std::isfinite(x) && std::isfinite(y)) {
                REQUIRE(sample.alpha >= 0.0 && sample.alpha <= 1.0 + 1e-12);
            }
        }
    }

    const std::int32_t coordinate = fuzz::WildInt32(in, -20, 20);
    const std::int32_t period = fuzz::WildInt32(in, -2, 12);
    const std::int32_t folded = WrapCoordinate(coordinate, period, fuzz::WildInt32(in, 0, 5));
    REQUIRE(folded == -1 || (folded >= 0 && folded < period));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        FuzzDepth<Pixel8>(in);
        break;
    case 1:
        FuzzDepth<Pixel16>(in);
        break;
    case 3:
        FuzzDepth<Pixel16Full>(in);
        break;
    default:
        FuzzDepth<PixelFloat>(in);
        break;
    }
    return 0;
}
