// The actions that let a host skip or arrange renders: whether a render would
// hand back the Source as it is, and the clips' components, depths and
// premultiplication.
#pragma once

#include "ofx/OfxApi.h"

namespace velbrin::ofx {

// Names the Source when every copy's map is the identity, the blend is Add
// and the hue shift a whole number of turns: the core then hands back every
// Source pixel (transparent ones as transparent black). Not for premultiplied
// float, where the trip through straight colour can move a component by one
// unit in its last place. kOfxStatReplyDefault otherwise.
OfxStatus IsIdentity(OfxImageEffectHandle instance, OfxPropertySetHandle inArgs, OfxPropertySetHandle outArgs);

// RGBA on both clips, the Output at the Source's depth, and the Output
// premultiplied as the Source is; an opaque Source gives a straight Output,
// since the effect makes transparent pixels.
OfxStatus GetClipPreferences(OfxImageEffectHandle instance, OfxPropertySetHandle outArgs);

}  // namespace velbrin::ofx
