// The settings matrix whose renders are pinned by checksum: every case, tiling
// and blend, at full and at a reduced resolution, each at the three depths.
// The pixel path may be made faster in any way that keeps these outputs
// identical to the last bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace velbrin::golden {

enum class GoldenCase {
    kDefault,  // the parameter defaults
    kHeavy,    // every transform, three distinct maps, hue shift 45 degrees
    kShared,   // equal weights: one sample serves all three copies
    kEdges,    // a Distance close to the layer width: many taps leave the layer
    kExtreme,  // positions beyond the 32-bit range and copies shrunk to a point
};

// The render resolution and source placement of a render.
enum class Framing {
    kFull,     // full resolution, the buffer holds the whole layer, output = layer
    kReduced,  // 1/2 x 1/3 resolution, a padded buffer holding part of the layer,
               // an output window away from the layer origin
};

struct GoldenSettings {
    GoldenCase goldenCase;
    std::int32_t tiling;       // 1..4, or 7: a value the effect does not know
    std::int32_t blendMethod;  // 1 Add, 2 Negative Add
    Framing framing;
};

// Every combination, in a fixed order.
std::vector<GoldenSettings> GoldenMatrix();

// "heavy/Mirror/NegativeAdd/reduced": the key of the recorded table.
std::string SettingsName(const GoldenSettings& settings);

// Which footprints the pixel path may sample without folding.
enum class InteriorBounds {
    kDerived,  // as the context is built
    kEmpty,    // none: every footprint is folded, which must give the same bits
};

// What renders each pixel: CompositePixel as the host calls it, which takes
// the widest pixel path the processor has, or the SSE2 path that every
// x86-64 processor runs.
enum class Entry { kCompositePixel, kSse2Path };

// The depth argument of RenderChecksum for 16 bits of full scale 65535
// (8, 16 and 32 name the others).
inline constexpr int kDepth16Full = 65535;

// FNV-1a (64 bits) over every byte of every pixel the render wrote, row by row.
// depth is 8, 16, 32 or kDepth16Full.
std::uint64_t RenderChecksum(const GoldenSettings& settings, int depth,
                            InteriorBounds interior = InteriorBounds::kDerived, Entry entry = Entry::kCompositePixel);

}  // namespace velbrin::golden
