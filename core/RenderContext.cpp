#include "core/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/CorrectlyRounded.h"

namespace velbrin {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr std::int32_t kFullTurn = 360 * 65536;  // one turn in 16.16 degrees

double FixedToDouble(Fixed raw) { return static_cast<double>(raw) * 0x1p-16; }

double FixedDegreesToRadians(Fixed raw) { return FixedToDouble(raw) * kRadiansPerDegree; }

// A zero denominator reads as 1. A numerator below 1 also reads as 1: the
// host never sends one, and taking it at face value would put zeros and
// infinities into every map; reading it as 1 keeps the maps finite.
double Ratio(DownsampleRatio ratio) {
    const double num = static_cast<double>(std::max<std::int32_t>(ratio.num, 1));
    const double den = static_cast<double>(ratio.den == 0 ? 1u : ratio.den);
    return num / den;
}

// What the three copies have in common, at full resolution.
struct SharedPlacement {
    double rx, ry;    // render / full resolution, per axis
    double ax, ay;    // anchor
    double distance;
    double dirX, dirY;  // unit direction of travel
    double scale;     // at weight 1
    double rotation;  // radians at weight 1
};

ChannelMap BuildChannelMap(const SharedPlacement& p, double weight) {
    const double S = CorrectlyRoundedPow(p.scale, weight);
    const double phi = weight * p.rotation;
    const double c = CorrectlyRoundedCos(phi) / S;
    const double s = CorrectlyRoundedSin(phi) / S;
    const double lx = p.dirX * (weight * p.distance) + p.ax;
    const double ly = p.dirY * (weight * p.distance) + p.ay;

    ChannelMap map;
    map.m00 = c;
    map.m01 = (s * p.rx) / p.ry;
    map.m10 = ((-s) * p.ry) / p.rx;
    map.m11 = c;
    map.tx = (p.ax - (s * ly + c * lx)) * p.rx;
    map.ty = (p.ay - (c * ly - s * lx)) * p.ry;
    map.shareIndex = -1;
    return map;
}

// IEEE equality of all six coefficients: a NaN matches nothing, +0 matches -0.
bool SameCoefficients(const ChannelMap& a, const ChannelMap& b) {
    return a.m00 == b.m00 && a.m01 == b.m01 && a.m10 == b.m10 && a.m11 == b.m11 && a.tx == b.tx && a.ty == b.ty;
}

// The first earlier copy that samples for itself and has the same map, or -1.
std::int32_t FindSharedCopy(const ChannelMap (&channels)[3], int k) {
    for (int j = 0; j < k; ++j) {
        if (channels[j].shareIndex < 0 && SameCoefficients(channels[j], channels[k])) return j;
    }
    return -1;
}

// Rotation by the hue shift about the grey axis, and its three column projections.
void BuildHueProjections(Fixed hueShift, RenderContext& context) {
    const std::int32_t r = hueShift % kFullTurn;  // truncated: keeps the sign of the raw value
    context.hueIdentity = (r == 0);

    const double h = FixedDegreesToRadians(r);
    const double cosH = CorrectlyRoundedCos(h);
    const double t = (1.0 - cosH) / 3.0;
    const double q = CorrectlyRoundedSin(h) / std::sqrt(3.0);
    const double e = t + cosH;
    const double f = t - q;
    const double g = q + t;
    const double H[3][3] = {{e, f, g}, {g, e, f}, {f, g, e}};

    for (int k = 0; k < 3; ++k) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) context.hueProjection[k][i * 3 + j] = H[i][k] * H[j][k];
        }
    }
}

// right - left (or bottom - top) without 32-bit overflow, limited to the
// buffer's own extent and then to the int32 range.
std::int32_t UsableExtent(std::int32_t bufferExtent, std::int32_t low, std::int32_t high) {
    const std::int64_t windowExtent = static_cast<std::int64_t>(high) - low;
    const std::int64_t usable = std::min<std::int64_t>(bufferExtent, windowExtent);
    return static_cast<std::int32_t>(std::max<std::int64_t>(usable, std::numeric_limits<std::int32_t>::min()));
}

}  // namespace

void BuildRenderContext(const RawParameters& params, DownsampleRatio downsampleX, DownsampleRatio downsampleY,
                        const SourceImage* source, const LayerRect& sourceWindow, std::int32_t layerWidth,
                        std::int32_t layerHeight, RenderContext& context) {
    SharedPlacement placement;
    placement.rx = Ratio(downsampleX);
    placement.ry = Ratio(downsampleY);
    placement.ax = FixedToDouble(params.anchorX) / placement.rx;
    placement.ay = FixedToDouble(params.anchorY) / placement.ry;
    placement.distance = params.distance;
    const double direction = FixedDegreesToRadians(params.direction);
    placement.dirX = CorrectlyRoundedSin(direction);
    placement.dirY = -CorrectlyRoundedCos(direction);  // 0 degrees points up, y grows downwards
    placement.scale = params.scale / 100.0;
    if (!(placement.scale > 0.01)) placement.scale = 0.01;  // also catches NaN
    placement.rotation = FixedDegreesToRadians(params.rotation);

    const double weights[3] = {params.weightRed / 100.0, params.weightGreen / 100.0, params.weightBlue / 100.0};
    for (int k = 0; k < 3; ++k) {
        context.channels[k] = BuildChannelMap(placement, weights[k]);
        context.channels[k].shareIndex = FindSharedCopy(context.channels, k);
    }

    BuildHueProjections(params.hueShift, context);

    context.negativeAdd = (params.blendMethod == kBlendNegativeAdd);
    context.tilingMode = params.tiling;

    context.source = source;
    context.sourceOriginX = sourceWindow.left;
    context.sourceOriginY = sourceWindow.top;
    context.sourceWidth = source ? UsableExtent(source->width, sourceWindow.left, sourceWindow.right) : 0;
    context.sourceHeight = source ? UsableExtent(source->height, sourceWindow.top, sourceWindow.bottom) : 0;
    context.layerWidth = layerWidth;
    context.layerHeight = layerHeight;
    DeriveFastPathFields(context);
}

void DeriveFastPathFields(RenderContext& context) {
    // The footprint's first column x0 = floor(corner) must have x0 and x0 + 1
    // in the layer and the buffer; a whole-number range keeps the comparison
    // with the unfloored corner exact. 64 bits, so the ends cannot overflow.
    const auto bounds = [](std::int64_t origin, std::int64_t usable, std::int64_t layer, double& first, double& last) {
        first = static_cast<double>(std::max<std::int64_t>(origin, 0));
        last = static_cast<double>(std::min(origin + usable, layer) - 1);
    };
    bounds(context.sourceOriginX, context.sourceWidth, context.layerWidth, context.interiorFirst[0],
           context.interiorLast[0]);
    bounds(context.sourceOriginY, context.sourceHeight, context.layerHeight, context.interiorFirst[1],
           context.interiorLast[1]);

    // Truncated steps of a few rows and columns; a step too large for any
    // buffer, NaN included, fetches nothing.
    for (int k = 0; k < 3; ++k) {
        const double rows = kPrefetchAheadPixels * context.channels[k].m10;
        const double columns = kPrefetchAheadPixels * context.channels[k].m00;
        const bool useful = context.source != nullptr && std::fabs(rows) >= 1.0 && std::fabs(rows) < 0x1p20 &&
                            std::fabs(columns) < 0x1p20;
        context.prefetchRowStep[k] = useful ? static_cast<std::int64_t>(rows) * context.source->rowbytes : 0;
        context.prefetchColumnStep[k] = useful ? static_cast<std::int32_t>(columns) : 0;
    }

    for (int k = 0; k < 3; ++k) {
        for (int j = 0; j < 3; ++j) {
            context.hueRedGreen[k][j][0] = context.hueProjection[k][j];
            context.hueRedGreen[k][j][1] = context.hueProjection[k][3 + j];
        }
    }

    for (int lane = 0; lane < 4; ++lane) {
        const ChannelMap& map = context.channels[lane % 3];
        const double coefficients[6] = {map.m00, map.m01, map.tx, map.m10, map.m11, map.ty};
        for (int c = 0; c < 6; ++c) context.copyMaps[c][lane] = coefficients[c];
    }
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) context.hueByCopy[i][j][k] = context.hueProjection[k][i * 3 + j];
            context.hueByCopy[i][j][3] = 0.0;
        }
    }
}

}  // namespace velbrin
