// The bridge from the host's parameter array to the rendering core's record.
#pragma once

#include "core/RenderContext.h"
#include "host/HostApi.h"

// The eleven values the core reads, in the host's raw encodings, from a
// parameter array indexed as in host/Parameters.h. Only the value slots are
// read (2 to 6, 9 to 11, 13 to 15); the input layer and the group markers may
// be null.
velbrin::RawParameters ReadRawParameters(PF_ParamDef* const params[]);
