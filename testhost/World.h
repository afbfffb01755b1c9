// An image the host owns: a PF_EffectWorld whose data, rowbytes, width and
// height describe storage held by this object.
//
// Pixels are four components in the order alpha, red, green, blue, as the host
// lays them out: PF_Pixel (8 bits, full scale 255), PF_Pixel16 (16 bits, full
// scale 32768) or PF_PixelFloat (32-bit float, full scale 1.0). Rows are
// `rowbytes` apart; a row may carry padding bytes after its last pixel, which
// the module must neither read as pixels nor write.
#pragma once

#include "host/HostApi.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace testhost {

// Bits per channel.
enum class Depth : int { k8 = 8, k16 = 16, k32 = 32 };

std::size_t BytesPerPixel(Depth depth);

// Full-scale value of a component: 255, 32768 or 1.0.
double FullScale(Depth depth);

class World {
public:
    // An empty 0 x 0 world of 8 bits.
    World();

    // A world of width x height pixels, every byte (padding included) set to
    // `fill`, by `fillThreads` threads at once (the host's render threads,
    // for a frame's output). `rowPadding` extra bytes follow each row; it
    // must be a multiple of the component size so that every row stays
    // aligned for its pixels. Throws std::invalid_argument for negative sizes
    // or a misaligned padding.
    World(int width, int height, Depth depth, int rowPadding = 0, std::uint8_t fill = 0, int fillThreads = 1);

    World(const World& other);
    World& operator=(const World& other);
    World(World&& other) noexcept;
    World& operator=(World&& other) noexcept;

    // The host record; its data pointer always points into this object.
    PF_EffectWorld& Def() { return def_; }
    const PF_EffectWorld& Def() const { return def_; }

    int Width() const { return def_.width; }
    int Height() const { return def_.height; }
    int RowBytes() const { return def_.rowbytes; }
    int RowPadding() const { return rowPadding_; }
    Depth PixelDepth() const { return depth_; }

    std::uint8_t* Row(int y);
    const std::uint8_t* Row(int y) const;

    // Typed access; Pixel must be the pixel type of this world's depth
    // (checked, throws std::logic_error otherwise).
    template <class Pixel>
    Pixel& At(int x, int y)
    {
        CheckPixelType(sizeof(Pixel));
        return reinterpret_cast<Pixel*>(Row(y))[x];
    }
    template <class Pixel>
    const Pixel& At(int x, int y) const
    {
        CheckPixelType(sizeof(Pixel));
        return reinterpret_cast<const Pixel*>(Row(y))[x];
    }

    // Component c (0 alpha, 1 red, 2 green, 3 blue) of pixel (x, y) in the
    // depth's own units (0..255, 0..32768, float as stored), whatever the depth.
    double Get(int x, int y, int c) const;
    // Stores v, already in the depth's units; integer depths round to nearest
    // and clamp to the component's range.
    void Set(int x, int y, int c, double v);

    // The padding bytes of every row, for tests that check they were not written.
    std::vector<std::uint8_t> PaddingBytes() const;

private:
    void CheckPixelType(std::size_t pixelSize) const;
    void Bind();

    PF_EffectWorld def_{};
    Depth depth_ = Depth::k8;
    int rowPadding_ = 0;
    // Left unset when allocated, so that the fill is the one pass over it.
    template <class T>
    struct UnsetAllocator : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = UnsetAllocator<U>;
        };
        template <class U>
        void construct(U* p) noexcept {
            ::new (static_cast<void*>(p)) U;
        }
        template <class U, class... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    std::vector<std::uint8_t, UnsetAllocator<std::uint8_t>> storage_;
};

}  // namespace testhost
