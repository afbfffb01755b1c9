// The instance's parameter values at a time, in the units a user sees
// (velbrin::UserValues), with the anchor taken from OpenFX's canonical
// coordinates (y up, square pixels) into the layer's (y down, the layer's
// pixels).
#pragma once

#include "effect/UserValues.h"
#include "ofx/OfxApi.h"

namespace velbrin::ofx {

// `sourceRod` is the Source's region of definition in canonical coordinates,
// `pixelAspect` its pixel aspect ratio. Throws a StatusError when the host
// refuses a value.
UserValues ReadUserValues(OfxImageEffectHandle instance, OfxTime time, const OfxRectD& sourceRod,
                          double pixelAspect);

}  // namespace velbrin::ofx
