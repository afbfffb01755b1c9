// The module built beside this test program, and hosts to drive it.
#pragma once

#include "testhost/Host.h"
#include "testhost/Module.h"
#include "testhost/World.h"

#include <cstdint>

namespace module_tests {

const testhost::Module& BuiltModule();

// A host whose parameter setup has run (so Defaults() holds what a user sees
// on a fresh instance), with a clean log.
class SetUpHost : public testhost::Host {
public:
    SetUpHost();
};

// What a fresh output world holds in every byte, to tell drawn from untouched.
inline constexpr std::uint8_t kOutputFill = 0xA5;

// Whether every pixel byte (not the row padding) of `world` is `value`.
bool EveryPixelByteIs(const testhost::World& world, std::uint8_t value);

}  // namespace module_tests
