#pragma once

// sin, cos and pow, correctly rounded to the nearest double.
//
// The maps of a frame are built from these, and every build must render the
// same bits: glibc, the Windows runtime and musl (WebAssembly) each round a
// small share of arguments differently in the last bit, which moves pixels.
// The one result every library can agree on is the correctly rounded one, so
// the core computes it itself from plain IEEE double operations (no fused
// multiply-add, no extended types) and integer arithmetic, the same in every
// build. They run a few times per frame, so speed is of no concern.
//
// Special values are those of the C library: sin(+-0) = +-0, cos and sin of an
// infinity are NaN, NaN propagates, and pow follows C's special cases.

namespace velbrin {

double CorrectlyRoundedSin(double x);
double CorrectlyRoundedCos(double x);
double CorrectlyRoundedPow(double x, double y);

}  // namespace velbrin
