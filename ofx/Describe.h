// The describe actions: what the effect is, and what it offers in a context
// (its clips and parameters, from the shared parameter table).
#pragma once

#include "ofx/OfxApi.h"

namespace velbrin::ofx {

OfxStatus Describe(OfxImageEffectHandle descriptor);
OfxStatus DescribeInContext(OfxImageEffectHandle descriptor, OfxPropertySetHandle inArgs);

}  // namespace velbrin::ofx
