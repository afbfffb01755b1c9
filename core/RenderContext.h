// The per-render record and its construction from raw parameter values.
//
// Coordinates: every position is in layer pixels at the render resolution
// (full-resolution pixels times the downsample ratio of that axis), x to the
// right, y downwards, origin at the layer's top-left corner. Pixel (i, j)
// covers [i, i+1) x [j, j+1) and has its centre at (i + 0.5, j + 0.5).
//
// The context holds everything that does not change from pixel to pixel; it is
// read-only while the pixel function runs, so any number of threads may share it.
#pragma once

#include <cstdint>

namespace velbrin {

// Popup values as the host delivers them (1-based).
enum TilingMode : std::int32_t { kTilingOff = 1, kTilingRepeat = 2, kTilingMirror = 3, kTilingSlide = 4 };
enum BlendMethod : std::int32_t { kBlendAdd = 1, kBlendNegativeAdd = 2 };

// A borrowed view of a source buffer: `data` is the first pixel of row 0 and
// rows are `rowbytes` bytes apart (rows may be padded).
struct SourceImage {
    const void* data;
    std::int32_t rowbytes;
    std::int32_t width;
    std::int32_t height;
};

// Maps an output position (X, Y) to the source position (u, v) one channel copy
// shows there: u = m00*X + m01*Y + tx, v = m10*X + m11*Y + ty.
// shareIndex is -1, or the index of an earlier copy with exactly the same six
// coefficients whose sample is reused (never a copy that itself shares).
struct ChannelMap {
    double m00, m01, m10, m11, tx, ty;
    std::int32_t shareIndex;
};

struct RenderContext {
    ChannelMap channels[3];          // 0 red, 1 green, 2 blue
    double hueProjection[3][9];      // P_k row-major; used when hueIdentity is clear
    bool hueIdentity;                // hue shift is a whole number of turns
    bool negativeAdd;                // Blend Method is Negative Add
    std::int32_t tilingMode;         // popup value as delivered; unknown values act as Off
    const SourceImage* source;       // borrowed; null without a source
    std::int32_t sourceOriginX;      // layer position of buffer column 0
    std::int32_t sourceOriginY;      // layer position of buffer row 0
    std::int32_t sourceWidth;        // usable buffer columns (0 without a source)
    std::int32_t sourceHeight;       // usable buffer rows (0 without a source)
    std::int32_t layerWidth;         // tiling period in x
    std::int32_t layerHeight;        // tiling period in y
    std::int32_t outputOriginX;      // layer position of output column 0; set by the caller
    std::int32_t outputOriginY;      // layer position of output row 0; set by the caller

    // Derived from the source and layer fields by DeriveFastPathFields, so that
    // the pixel function need not work them out at every pixel: a footprint
    // whose corner (position less half a pixel) has first <= corner < last,
    // as (column, row), lies wholly in the layer and the usable buffer. Left
    // zero, no footprint counts as interior and all of them are folded.
    double interiorFirst[2];
    double interiorLast[2];

    // Derived as well: where a copy reads kPrefetchAheadPixels output pixels
    // further along the row, from where it reads now, as whole source rows (in
    // bytes) and columns. The pixel function asks the cache for it early, as
    // the hardware does not follow a turned copy across rows. Zero where the
    // copy stays in its row, or the step lies beyond any buffer.
    std::int64_t prefetchRowStep[3];
    std::int32_t prefetchColumnStep[3];

    // Derived as well: the red and green rows of hueProjection by columns,
    // hueRedGreen[k][j] = (P_k[0][j], P_k[1][j]), so that the two components
    // are projected in the two lanes of one register.
    double hueRedGreen[3][3][2];

    // Derived as well: the copies' maps and projections side by side, so
    // that one vector operation does a step for all three copies.
    // copyMaps[c][k] is coefficient c (m00, m01, tx, m10, m11, ty) of copy k,
    // hueByCopy[i][j][k] = P_k[i][j]; lane 3 repeats copy 0's map and has no
    // projection.
    double copyMaps[6][4];
    double hueByCopy[3][3][4];
};

// How far ahead along the output row the source is fetched into the cache.
inline constexpr double kPrefetchAheadPixels = 16.0;

// Signed 16.16 fixed point, as the host delivers angles and points.
using Fixed = std::int32_t;

// The eleven parameter values in the host's raw encodings.
struct RawParameters {
    Fixed anchorX, anchorY;   // layer pixels at the render resolution
    double distance;          // full-resolution pixels
    Fixed direction;          // degrees
    double scale;             // percent
    Fixed rotation;           // degrees
    double weightRed, weightGreen, weightBlue;  // percent
    Fixed hueShift;           // degrees
    std::int32_t blendMethod; // BlendMethod
    std::int32_t tiling;      // TilingMode
};

// The host's downsample ratio of one axis.
struct DownsampleRatio {
    std::int32_t num;
    std::uint32_t den;
};

// A rectangle of layer pixels; right and bottom are exclusive.
struct LayerRect {
    std::int32_t left, top, right, bottom;
};

// Fills `context` (zero-filled by the caller) from the raw values, the render's
// downsample ratios, the source image (or null), the layer rectangle the
// source holds, and the layer size at the render resolution. Leaves the output
// origin alone. Cannot fail: a downsample denominator of 0 and a numerator
// below 1 both read as 1.
void BuildRenderContext(const RawParameters& params, DownsampleRatio downsampleX, DownsampleRatio downsampleY,
                        const SourceImage* source, const LayerRect& sourceWindow, std::int32_t layerWidth,
                        std::int32_t layerHeight, RenderContext& context);

// Sets the derived fields (interior bounds, prefetch steps, projection
// columns) from the others.
// BuildRenderContext calls it; whoever changes those fields afterwards calls
// it again.
void DeriveFastPathFields(RenderContext& context);

}  // namespace velbrin
