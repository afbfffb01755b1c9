// What one filter instance holds: the frame size the host constructed it for
// and the parameters' frei0r values. Nothing carries over from frame to frame.
#pragma once

#include <cstdint>

#include "frei0r/Parameters.h"

namespace velbrin::frei0r {

struct Instance {
    std::uint32_t width;
    std::uint32_t height;
    ParamValues values = DefaultParamValues();
};

}  // namespace velbrin::frei0r
