// Instance creation: the one moment an instance's parameters are set by the
// effect itself.
#pragma once

#include "ofx/OfxApi.h"

namespace velbrin::ofx {

// Where the host refused the anchor's normalised default, an anchor still at
// its canonical stand-in moves to the centre of the project
// (ProjectOffset + ProjectSize / 2). Nothing else changes.
OfxStatus CreateInstance(OfxImageEffectHandle instance);

}  // namespace velbrin::ofx
