// The render action: the render window of the Output image, from the Source
// pixels that window can read, through the core. A premultiplied Source is
// divided by its alpha on the way in and the output multiplied by its own on
// the way out; a Source the host cannot hand over renders as transparent.
//
// OpenFX images run bottom row first (y up); the core's layer runs top row
// first (y down). Layer row j is image row (rod.y2 - 1 - j) of the Source's
// region of definition `rod`, layer column i is image column rod.x1 + i.
#pragma once

#include "ofx/OfxApi.h"

namespace velbrin::ofx {

OfxStatus Render(OfxImageEffectHandle instance, OfxPropertySetHandle inArgs);

}  // namespace velbrin::ofx
