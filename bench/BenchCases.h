// The settings the benchmarks render: four cases that stress different parts
// of the pixel path, each at the three pixel depths.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/RenderContext.h"

namespace velbrin::bench {

enum class BenchCase {
    kDefault,  // parameter defaults, anchor at the centre, Mirror
    kHeavy,    // all transforms, three distinct maps, a hue shift, Repeat
    kShared,   // all weights equal: one sample serves the three copies
    kEdges,    // Off with a large Distance: many taps fall outside the layer
};

inline constexpr std::array<BenchCase, 4> kAllCases = {BenchCase::kDefault, BenchCase::kHeavy, BenchCase::kShared,
                                                       BenchCase::kEdges};
inline constexpr std::array<int, 3> kAllDepths = {8, 16, 32};

std::string_view CaseName(BenchCase benchCase);

// Raw parameter values of a case for a layer of the given size at full
// resolution (the anchor sits at the layer centre).
RawParameters CaseParameters(BenchCase benchCase, std::int32_t layerWidth, std::int32_t layerHeight);

}  // namespace velbrin::bench
