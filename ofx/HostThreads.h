// Rows over the host's threads: bands of rows go to whichever of the host's
// multithread-suite threads asks next, and the host's abort is checked
// between bands.
#pragma once

#include <cstdint>
#include <functional>

#include "effect/RowBands.h"
#include "ofx/OfxApi.h"

namespace velbrin::ofx {

// Runs work(band) over rows [first, last). Returns false when the host asked
// to abort (some bands may then be left undone). An exception thrown by `work`
// on any thread is rethrown here once every thread has returned.
bool ForEachBand(OfxImageEffectHandle instance, std::int32_t first, std::int32_t last,
                 const std::function<void(RowBand)>& work);

}  // namespace velbrin::ofx
