// The host's render scale (a double per axis) as the integer ratio the core
// and the shared conversion take, the same ratio the other host would hand in
// for the same proxy size: 0.5 is 1/2, 0.25 is 1/4, 1/3 is 1/3.
#pragma once

#include "effect/UserValues.h"

namespace velbrin::ofx {

// The closest fraction with a denominator up to 2^20, exact where the scale
// is such a fraction. A scale that is not a positive finite number, or one
// too large for the numerator, reads as 1: the core renders full size then.
RenderRatio RatioOfScale(double scale);

}  // namespace velbrin::ofx
