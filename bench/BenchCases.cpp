/*
 * Turns a bench case into raw effect parameters and into a short text name. Every case starts from
 * the same base settings, sized to the layer, and then overwrites just the fields that make it
 * different, so a change to the base reaches each case that does not override it. The names become
 * fields of benchmark names and are matched again when those are parsed, so they must stay
 * distinct and free of slashes.
 */
#include "bench/BenchCases.h"

namespace velbrin::bench {
namespace {

// Angles are 16.16 fixed point: 90 degrees becomes 90 * 65536 = 5898240.
constexpr Fixed Degrees(double degrees) { return static_cast<Fixed>(degrees * 65536.0); }

RawParameters Defaults(std::int32_t layerWidth, std::int32_t layerHeight) {
    RawParameters params{};
    // Half the layer size in 16.16: width * 65536 / 2, without overflowing int32.
    params.anchorX = layerWidth * 32768;
    // The product fits int32 for sides up to 65535 pixels.
    params.anchorY = layerHeight * 32768;
    params.distance = 100.0;
    params.direction = Degrees(90.0);
    params.scale = 100.0;
    params.rotation = 0;
    params.weightRed = 100.0;
    params.weightGreen = 0.0;
    params.weightBlue = -100.0;
    params.hueShift = 0;
    params.blendMethod = kBlendAdd;
    params.tiling = kTilingMirror;
    return params;
}

}  // namespace

std::string_view CaseName(BenchCase benchCase) {
    switch (benchCase) {
        case BenchCase::kDefault: return "default";
        case BenchCase::kHeavy: return "heavy";
        case BenchCase::kShared: return "shared";
        case BenchCase::kEdges: return "edges";
    }
    return "?";
}

RawParameters CaseParameters(BenchCase benchCase, std::int32_t layerWidth, std::int32_t layerHeight) {
    RawParameters params = Defaults(layerWidth, layerHeight);
    switch (benchCase) {
        case BenchCase::kDefault:
            break;
        case BenchCase::kHeavy:
            params.distance = 37.5;
            params.direction = Degrees(30.0);
            params.scale = 140.0;
            params.rotation = Degrees(25.0);
            params.weightRed = 100.0;
            params.weightGreen = 60.0;
            params.weightBlue = -80.0;
            params.hueShift = Degrees(45.0);
            params.tiling = kTilingRepeat;
            break;
        case BenchCase::kShared:
            params.weightRed = params.weightGreen = params.weightBlue = 100.0;
            break;
        case BenchCase::kEdges:
            params.distance = 1000.0;
            params.tiling = kTilingOff;
            break;
    }
    return params;
}

}  // namespace velbrin::bench
