// The layer at render resolution, as the host makes it from the full-resolution
// layer, and the parts of it the host hands out.
#pragma once

#include "testhost/World.h"

namespace testhost {

// Layer size along one axis at a downsample of num/den, as the host computes
// it: trunc(num * size / den + 0.5), at least 1; a denominator below 1 counts as 1.
int DownsampledSize(int size, PF_RationalScale ratio);

// The layer at render resolution, filled by point sampling: render pixel i
// takes full-resolution pixel min(size - 1, floor((i + 0.5) * den / num)),
// rows alike. `rowPadding` as for World.
World Downsample(const World& full, PF_RationalScale x, PF_RationalScale y, int rowPadding = 0);

// The part of `source` inside `rect` (clipped to the source), as a world of
// its own; an empty rectangle gives a 0-wide or 0-high world.
World Crop(const World& source, const PF_LRect& rect, int rowPadding = 0);

}  // namespace testhost
