// How a failure travels inside the plug-in: as a StatusError carrying the
// status the action returns. Only the entry point turns exceptions into
// statuses, so nothing crosses the C boundary as one.
#pragma once

#include <stdexcept>

#include "ofx/OfxApi.h"

namespace velbrin::ofx {

struct StatusError : std::runtime_error {
    explicit StatusError(OfxStatus status, const char* what = "OpenFX call failed")
        : std::runtime_error(what), status(status)
    {
    }
    OfxStatus status;
};

// Throws a StatusError for anything but kOfxStatOK.
inline void Check(OfxStatus status)
{
    if (status != kOfxStatOK) throw StatusError(status);
}

}  // namespace velbrin::ofx
