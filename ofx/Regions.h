// The region actions: the output is defined where the Source is, and any
// output pixel may read any Source pixel, so every region of interest is the
// whole Source.
#pragma once

#include "ofx/OfxApi.h"

namespace velbrin::ofx {

OfxStatus GetRegionOfDefinition(OfxImageEffectHandle instance, OfxPropertySetHandle inArgs,
                                OfxPropertySetHandle outArgs);
OfxStatus GetRegionsOfInterest(OfxImageEffectHandle instance, OfxPropertySetHandle inArgs,
                               OfxPropertySetHandle outArgs);

}  // namespace velbrin::ofx
