// The effect's eleven raw values written into a host's parameter slots, at the
// indices under which the module declares them. Shared by the tools that drive
// the module with values they computed themselves (the renderer, the benchmarks).
#pragma once

#include "core/RenderContext.h"
#include "testhost/Host.h"

namespace testhost {

Parameters& SetEffectParameters(Parameters& slots, const velbrin::RawParameters& raw);

}  // namespace testhost
