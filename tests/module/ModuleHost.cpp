/*
 * Loads the module under test once for all hosts, prepares a host that has already run parameter
 * setup, and tells whether a picture still holds a single byte value throughout.
 */
#include "tests/module/ModuleHost.h"

#include <algorithm>
#include <stdexcept>

namespace module_tests {

const testhost::Module& BuiltModule()
{
    static const testhost::Module module(testhost::ModuleBesideExecutable());
    return module;
}

SetUpHost::SetUpHost() : testhost::Host(BuiltModule())
{
    // A throw here ends the test before it can read defaults that never arrived.
    if (ParamsSetup().error != PF_Err_NONE) {
        throw std::runtime_error("parameter setup failed on a host without faults");
    }
    ClearLog();
}

bool EveryPixelByteIs(const testhost::World& world, std::uint8_t value)
{
    const auto pixelBytes = static_cast<std::size_t>(world.Width()) * testhost::BytesPerPixel(world.PixelDepth());
    for (int y = 0; y < world.Height(); ++y) {
        const std::uint8_t* row = world.Row(y);
        if (!std::all_of(row, row + pixelBytes, [value](std::uint8_t b) { return b == value; })) return false;
    }
    return true;
}

}  // namespace module_tests
