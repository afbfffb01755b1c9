// The property list the module must carry, assembled here from the published
// table of its thirteen properties, independently of the resource script that
// builds the module's copy.
#pragma once

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> ExpectedPipl();
