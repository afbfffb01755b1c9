// Pixel records of the depths, in the byte layout the hosts use, and the
// traits that let one sampler and one compositor body serve every depth.
//
// Every depth stores four components in the order alpha, red, green, blue.
// Stored colour is straight (not premultiplied): the sampler multiplies it by
// alpha itself and the compositor divides by the output alpha again.
//
// Full scales: 8-bit 255, 16-bit 32768 (Pixel16: the After Effects host's
// 16-bit range tops out at 2^15) or 65535 (Pixel16Full: the whole uint16
// range, as OpenFX hosts use it), float 1.0. Nothing is clamped on reading: a
// Pixel16 value above 32768 reads as more than 1.0, and float values pass
// through as stored.
#pragma once

#include <cstdint>

namespace velbrin {

struct Pixel8 {
    std::uint8_t alpha, red, green, blue;
};

struct Pixel16 {
    std::uint16_t alpha, red, green, blue;
};

// The same record as Pixel16, with full scale 65535.
struct Pixel16Full {
    std::uint16_t alpha, red, green, blue;
};

struct PixelFloat {
    float alpha, red, green, blue;
};

static_assert(sizeof(Pixel8) == 4 && alignof(Pixel8) == 1);
static_assert(sizeof(Pixel16) == 8 && alignof(Pixel16) == 2);
static_assert(sizeof(Pixel16Full) == 8 && alignof(Pixel16Full) == 2);
static_assert(sizeof(PixelFloat) == 16 && alignof(PixelFloat) == 4);

template <class Pixel>
struct PixelTraits;

template <>
struct PixelTraits<Pixel8> {
    using Component = std::uint8_t;
    static constexpr double kFullScale = 255.0;
    // The division, not a multiplication by 1/255: the two differ in the last bit.
    static double Normalise(double v) { return v / 255.0; }
};

template <>
struct PixelTraits<Pixel16> {
    using Component = std::uint16_t;
    static constexpr double kFullScale = 32768.0;
    static double Normalise(double v) { return v * 0x1p-15; }
};

template <>
struct PixelTraits<Pixel16Full> {
    using Component = std::uint16_t;
    static constexpr double kFullScale = 65535.0;
    // The division, as at 8 bits: a multiplication by 1/65535 differs in the
    // last bit for 88 of the 65536 values.
    static double Normalise(double v) { return v / 65535.0; }
};

template <>
struct PixelTraits<PixelFloat> {
    using Component = float;
    static constexpr double kFullScale = 1.0;
    static double Normalise(double v) { return v; }
};

// Pixels of 16-bit components, whatever their full scale.
template <class Pixel>
inline constexpr bool kHasWordComponents = sizeof(typename PixelTraits<Pixel>::Component) == 2;

}  // namespace velbrin
