/*
 * Renders an 8-bit raster through a module that the first call loads and later calls reuse, with
 * the options turned into raw parameters for this frame's size and the request covering the whole
 * frame.
 */
#include "tests/frei0r/OtherHost.h"

#include <mutex>

#include "cli/Effect.h"
#include "cli/RawValues.h"

namespace velbrin::frei0r::test {

cli::Raster<std::uint8_t> RenderInOtherHost(const cli::Raster<std::uint8_t>& image, const cli::RenderOptions& options)
{
    // One loaded module for the whole program; the host is not shared between threads.
    static cli::Effect effect(VELBRIN_MODULE_PATH);
    static std::mutex busy;
    // Held until the result is converted, so callers take turns.
    const std::lock_guard lock(busy);

    const cli::FileImage layer = image;
    cli::FrameRequest frame;
    frame.params = cli::ToRawParameters(options, {image.width, image.height}, effect.Ranges());
    frame.request = LayerRect{0, 0, image.width, image.height};
    frame.depth = 8;
    const testhost::World output = effect.Render(layer, frame);
    return std::get<cli::Raster<std::uint8_t>>(cli::FromWorld(output, cli::SampleType::UInt8));
}

}  // namespace velbrin::frei0r::test
