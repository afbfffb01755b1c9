/*
 * Bridges a frei0r frame to the shared renderer: it checks the size, converts the instance's
 * parameters leniently and passes the host's buffers on without copying them here. An exception at
 * any of these steps ends as a cleared frame, so none reaches the caller.
 */
#include "frei0r/RenderFrame.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "effect/RgbaFrame.h"
#include "effect/RowBands.h"
#include "effect/UserValues.h"

namespace velbrin::frei0r {
namespace {

using Rgba8 = RgbaPixel<std::uint8_t>;
// Render casts whole frames between the two types, so their sizes must match.
static_assert(sizeof(Rgba8) == sizeof(std::uint32_t) && alignof(Rgba8) <= alignof(std::uint32_t));

bool FitsTheCore(std::uint32_t size)
{
    return size <= static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max());
}

void Render(const Instance& instance, const std::uint32_t* in, std::uint32_t* out)
{
    // Has to precede the casts below, since a larger size would not fit the signed type.
    if (!FitsTheCore(instance.width) || !FitsTheCore(instance.height)) throw std::length_error("frame too large");
    const LayerSize frame{static_cast<std::int32_t>(instance.width), static_cast<std::int32_t>(instance.height)};
    const RawParameters raw = ToRawParametersClamped(ToUserValues(instance.values, frame), frame, RenderRatio{});
    // The host's words hold the bytes R, G, B, A in memory order, which is
    // exactly an RgbaPixel of bytes.
    RenderRgbaFrame(raw, reinterpret_cast<const Rgba8*>(in), reinterpret_cast<Rgba8*>(out), frame.width,
                    frame.height, HardwareThreads());
}

}  // namespace

void RenderFrame(const Instance& instance, const std::uint32_t* in, std::uint32_t* out) noexcept
{
    try {
        Render(instance, in, out);
    } catch (...) {
        // The render may have stopped with some rows written, so the whole frame is cleared, not
        // just the rest.
        std::memset(out, 0,
                    static_cast<std::size_t>(instance.width) * static_cast<std::size_t>(instance.height) *
                        sizeof(std::uint32_t));
    }
}

}  // namespace velbrin::frei0r
