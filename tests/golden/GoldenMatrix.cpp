/*
 * Renders small synthetic layers through the compositor and reduces each output to one 64-bit
 * hash. GoldenMatrix lists the combinations and SettingsName gives each its key; RenderChecksum
 * turns a depth into a pixel type and hands over to RenderAndHash. There the framing fixes the
 * geometry, the case fixes the parameters, a seeded generator fills the source, and the context
 * built from them drives every output pixel. No state survives a call, so a checksum depends on
 * the arguments and the pixel path alone. The geometry, the parameter values, the seed and the
 * order of random draws are all part of what is pinned: changing one invalidates recorded
 * checksums.
 */
#include "tests/golden/GoldenMatrix.h"

#include <cstring>
#include <stdexcept>

#include "core/Compositor.h"
#include "core/Pixels.h"
#include "core/RenderContext.h"

namespace velbrin::golden {
namespace {

// The width divides by 2 and the height by 3, so the reduced layer is exactly 80 x 40 with no
// rounding.
constexpr std::int32_t kLayerWidth = 160;  // full resolution
constexpr std::int32_t kLayerHeight = 120;

// Whole degrees as 16.16 fixed point: 90 becomes 5898240 and -200 becomes -13107200. The product
// is formed in 32 bits, so the argument must not exceed 32767.
constexpr Fixed Degrees(std::int32_t degrees) { return degrees * 65536; }

// Where the source and the output lie for one framing, at render resolution.
struct Layout {
    // LayoutOf fills this struct by position, so the order of the fields must match its braces.
    DownsampleRatio downsampleX, downsampleY;
    std::int32_t layerWidth, layerHeight;
    LayerRect window;                 // the part of the layer the buffer holds
    std::int32_t bufferWidth, bufferHeight;
    // Counted in components and not bytes, so that a row stays a whole number of components at
    // every depth.
    std::int32_t rowPaddingComponents;
    // The origin is in layer pixels and becomes the context's output origin; the size is the
    // number of pixels rendered and hashed.
    std::int32_t outputX, outputY, outputWidth, outputHeight;
};

Layout LayoutOf(Framing framing) {
    if (framing == Framing::kFull) {
        return {{1, 1}, {1, 1}, kLayerWidth, kLayerHeight, {0, 0, kLayerWidth, kLayerHeight},
                kLayerWidth, kLayerHeight, 0, 0, 0, kLayerWidth, kLayerHeight};
    }
    // Gives w = 80 and h = 40. The window runs from column 3 up to 76 and from row 2 up to 40,
    // which is 73 x 38, and the buffer is 75 x 38 with its two extra columns. The output starts at
    // (5, 1) and is 71 x 39, so it ends at the window's right and bottom edges but begins one row
    // above it.
    constexpr std::int32_t w = kLayerWidth / 2, h = kLayerHeight / 3;
    // The buffer is two columns wider than its window: those columns hold
    // pixels that must never be read. Rows end in padding that is not a whole pixel.
    return {{1, 2}, {1, 3}, w, h, {3, 2, w - 4, h}, w - 7 + 2, h - 2, 3, 5, 1, w - 9, h - 1};
}

// Sets the default parameters first and lets the case override some, so a case states only what
// differs. The anchor follows the layout's layer size: at full width 160 * 29491 = 4718560, just
// under 72 pixels in 16.16.
RawParameters ParametersOf(const GoldenSettings& settings, const Layout& layout) {
    RawParameters p{};
    // Anchor a little off the centre so that nothing is symmetric by accident.
    p.anchorX = layout.layerWidth * 29491;   // 0.45 of the width, 16.16
    p.anchorY = layout.layerHeight * 36045;  // 0.55 of the height
    p.distance = 100.0;
    p.direction = Degrees(90);
    p.scale = 100.0;
    p.rotation = 0;
    p.weightRed = 100.0;
    p.weightGreen = 0.0;
    p.weightBlue = -100.0;
    p.hueShift = 0;
    switch (settings.goldenCase) {
        case GoldenCase::kDefault:
            break;
        // Red keeps its weight of 100, so the three weights are 100, 60 and -80 and no two copies
        // share a map.
        case GoldenCase::kHeavy:
            p.distance = 37.5;
            p.direction = Degrees(30);
            p.scale = 140.0;
            p.rotation = Degrees(25);
            p.weightGreen = 60.0;
            p.weightBlue = -80.0;
            p.hueShift = Degrees(45);
            break;
        // Red is already 100, so setting the other two makes all three equal.
        case GoldenCase::kShared:
            p.weightGreen = p.weightBlue = 100.0;
            break;
        case GoldenCase::kEdges:
            p.distance = 130.0;
            break;
        case GoldenCase::kExtreme:
            p.distance = 20.0;
            p.direction = Degrees(200);
            p.scale = 10.0;
            p.rotation = Degrees(33);
            p.weightRed = 1000.0;   // scale 0.1^-10: positions far beyond 2^31
            p.weightGreen = -1000.0;  // scale 0.1^10: the whole output shows one point
            p.weightBlue = 250.0;
            p.hueShift = Degrees(-200);
            break;
    }
    p.blendMethod = settings.blendMethod;
    p.tiling = settings.tiling;
    return p;
}

// splitmix64: the same stream on every platform.
struct Random {
    // Advances by a constant per draw; the mixing works on a copy. Unsigned arithmetic wraps by
    // definition, so the stream does not depend on the compiler.
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The bound must not be 0. Results run from 0 to bound - 1, which is why callers pass their
    // maximum plus 1.
    std::uint32_t Below(std::uint32_t bound) { return static_cast<std::uint32_t>(Next() % bound); }
};

// Components in the depth's raw units, with the values that matter for the
// arithmetic: transparent and opaque alpha, 16-bit values above full scale,
// float values below 0 and above 1.
template <class Pixel>
Pixel RandomIntegerPixel(Random& random, std::uint32_t alphaMax, std::uint32_t colourMax) {
    using Component = typename PixelTraits<Pixel>::Component;
    // One pixel in four is transparent and one in four opaque, on average; the rest draw their
    // alpha. The first two kinds use one draw fewer, so the position in the stream depends on the
    // values already drawn.
    const std::uint32_t kind = random.Below(4);
    const auto fullScale = static_cast<std::uint32_t>(PixelTraits<Pixel>::kFullScale);
    const std::uint32_t alpha = kind == 0 ? 0 : kind == 1 ? fullScale : random.Below(alphaMax + 1);
    const std::uint32_t red = random.Below(colourMax + 1);
    const std::uint32_t green = random.Below(colourMax + 1);
    const std::uint32_t blue = random.Below(colourMax + 1);
    return {static_cast<Component>(alpha), static_cast<Component>(red), static_cast<Component>(green),
            static_cast<Component>(blue)};
}

// The unnamed pointer only selects the overload for the pixel type; it is null and never read.
Pixel8 RandomPixel(Random& random, const Pixel8*) { return RandomIntegerPixel<Pixel8>(random, 255, 255); }
Pixel16 RandomPixel(Random& random, const Pixel16*) { return RandomIntegerPixel<Pixel16>(random, 36000, 40000); }
Pixel16Full RandomPixel(Random& random, const Pixel16Full*) {
    return RandomIntegerPixel<Pixel16Full>(random, 65535, 65535);
}

float RandomFloat(Random& random, float low, float high) {
    // Twenty random bits fit a float exactly, as does their scaling to the range from 0 to below
    // 1. With -0.25 and 1.5, a draw of 524288 gives 0.5 and so 0.625.
    return low + (high - low) * static_cast<float>(random.Below(1u << 20)) * 0x1p-20f;
}

PixelFloat RandomPixel(Random& random, const PixelFloat*) {
    const std::uint32_t kind = random.Below(4);
    const float alpha = kind == 0 ? 0.0f : kind == 1 ? 1.0f : RandomFloat(random, -0.1f, 1.2f);
    // Braces evaluate their elements from left to right, so red, green and blue take their draws
    // in that order with every compiler. As function arguments the order would be open.
    return {alpha, RandomFloat(random, -0.25f, 1.5f), RandomFloat(random, -0.25f, 1.5f),
            RandomFloat(random, -0.25f, 1.5f)};
}

template <class Pixel>
std::uint64_t RenderAndHash(const GoldenSettings& settings, InteriorBounds interior, Entry entry) {
    const Layout layout = LayoutOf(settings.framing);
    const std::int32_t componentSize = sizeof(typename PixelTraits<Pixel>::Component);
    // In the reduced framing a four-byte pixel gives 75 * 4 + 3 = 303 bytes per row.
    const std::int32_t rowbytes =
        layout.bufferWidth * static_cast<std::int32_t>(sizeof(Pixel)) + layout.rowPaddingComponents * componentSize;

    std::vector<unsigned char> buffer(static_cast<std::size_t>(rowbytes) * static_cast<std::size_t>(layout.bufferHeight));
    // Seeded by pixel size only, so all settings of one depth sample the same source pixels.
    Random random{0x5EED0000ull + sizeof(Pixel)};
    for (std::int32_t y = 0; y < layout.bufferHeight; ++y) {
        for (std::int32_t x = 0; x < layout.bufferWidth; ++x) {
            const Pixel pixel = RandomPixel(random, static_cast<const Pixel*>(nullptr));
            // Copied as bytes because odd row lengths leave pixels at addresses their type may not
            // be aligned for. The extra columns get random pixels too, so reading them would show
            // in the hash.
            std::memcpy(&buffer[static_cast<std::size_t>(y * rowbytes + x * static_cast<std::int32_t>(sizeof(Pixel)))],
                        &pixel, sizeof(Pixel));
        }
    }
    // Declared in the same scope as the buffer, so both outlive every pixel call, whatever the
    // context keeps of them.
    const SourceImage source{buffer.data(), rowbytes, layout.bufferWidth, layout.bufferHeight};

    RenderContext context{};
    BuildRenderContext(ParametersOf(settings, layout), layout.downsampleX, layout.downsampleY, &source, layout.window,
                       layout.layerWidth, layout.layerHeight, context);
    // Written after the build, which fills the same context. The loops below count from 0, so in
    // the reduced framing pixel (0, 0) is layer pixel (5, 1).
    context.outputOriginX = layout.outputX;
    context.outputOriginY = layout.outputY;
    // Has to follow BuildRenderContext, since it replaces the bounds derived there on both axes.
    if (interior == InteriorBounds::kEmpty) {
        context.interiorFirst[0] = context.interiorFirst[1] = 0.0;
        context.interiorLast[0] = context.interiorLast[1] = 0.0;
    }

    std::vector<Pixel> output(static_cast<std::size_t>(layout.outputWidth) * static_cast<std::size_t>(layout.outputHeight));
    Pixel* out = output.data();
    for (std::int32_t y = 0; y < layout.outputHeight; ++y) {
        for (std::int32_t x = 0; x < layout.outputWidth; ++x, ++out) {
            if (entry == Entry::kSse2Path) {
                CompositePixelOn<Pixel>(PixelPath::kSse2, &context, x, y, out, out);
            } else {
                CompositePixel<Pixel>(&context, x, y, out, out);
            }
        }
    }

    std::uint64_t hash = 0xCBF29CE484222325ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(output.data());
    for (std::size_t i = 0; i < output.size() * sizeof(Pixel); ++i) {
        // XOR comes before the multiplication, as FNV-1a demands, and the product wraps at 64
        // bits. Hashing raw bytes is stricter than comparing values: 0.0f and -0.0f are equal but
        // hash differently, and wider components enter in the machine's byte order.
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    }
    return hash;
}

const char* CaseName(GoldenCase goldenCase) {
    switch (goldenCase) {
        case GoldenCase::kDefault: return "default";
        case GoldenCase::kHeavy: return "heavy";
        case GoldenCase::kShared: return "shared";
        case GoldenCase::kEdges: return "edges";
        case GoldenCase::kExtreme: return "extreme";
    }
    return "?";
}

const char* TilingName(std::int32_t tiling) {
    switch (tiling) {
        case kTilingOff: return "Off";
        case kTilingRepeat: return "Repeat";
        case kTilingMirror: return "Mirror";
        case kTilingSlide: return "Slide";
        default: return "Unknown";
    }
}

}  // namespace

std::vector<GoldenSettings> GoldenMatrix() {
    // 7 is a Tiling value the effect does not know; it acts as Off.
    constexpr std::int32_t kTilings[] = {kTilingOff, kTilingRepeat, kTilingMirror, kTilingSlide, 7};
    constexpr std::int32_t kBlends[] = {kBlendAdd, kBlendNegativeAdd};
    std::vector<GoldenSettings> matrix;
    // Framing varies fastest and the case slowest: 5 cases, 5 tilings, 2 blends and 2 framings
    // give 100 entries, with heavy starting at index 20.
    for (GoldenCase goldenCase : {GoldenCase::kDefault, GoldenCase::kHeavy, GoldenCase::kShared, GoldenCase::kEdges,
                                  GoldenCase::kExtreme}) {
        for (std::int32_t tiling : kTilings) {
            for (std::int32_t blend : kBlends) {
                for (Framing framing : {Framing::kFull, Framing::kReduced}) {
                    matrix.push_back({goldenCase, tiling, blend, framing});
                }
            }
        }
    }
    return matrix;
}

std::string SettingsName(const GoldenSettings& settings) {
    // The explicit std::string makes the first + a concatenation; a plain C string plus '/' would
    // be pointer arithmetic.
    return std::string(CaseName(settings.goldenCase)) + '/' + TilingName(settings.tiling) + '/' +
           (settings.blendMethod == kBlendNegativeAdd ? "NegativeAdd" : "Add") + '/' +
           (settings.framing == Framing::kFull ? "full" : "reduced");
}

std::uint64_t RenderChecksum(const GoldenSettings& settings, int depth, InteriorBounds interior, Entry entry) {
    switch (depth) {
        case 8: return RenderAndHash<Pixel8>(settings, interior, entry);
        case 16: return RenderAndHash<Pixel16>(settings, interior, entry);
        case 32: return RenderAndHash<PixelFloat>(settings, interior, entry);
        case kDepth16Full: return RenderAndHash<Pixel16Full>(settings, interior, entry);
        // An unlisted depth throws instead of returning a number that could pass for a checksum.
        default: throw std::invalid_argument("depth must be 8, 16, 32 or kDepth16Full");
    }
}

}  // namespace velbrin::golden
