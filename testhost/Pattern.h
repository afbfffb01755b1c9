// Deterministic test pictures.
#pragma once

#include "testhost/World.h"

#include <cstdint>

namespace testhost {

// A picture with detail everywhere: gradients, hard edges and partly
// transparent regions, different for every `seed`. The same seed, size and
// depth give the same pixels on every platform (integer arithmetic only).
void FillPattern(World& world, std::uint32_t seed);

}  // namespace testhost
