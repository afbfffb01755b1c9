// A frame whose render cannot finish leaves transparent black behind, never a
// half-drawn frame or an exception in the host. Allocations of one size are
// made to fail here, as when memory runs out.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "frei0r/RenderFrame.h"

namespace {

// Allocations of exactly this many bytes throw; 0: none do.
std::atomic<std::size_t> failingSize{0};

class FailAllocationsOf {
public:
    explicit FailAllocationsOf(std::size_t bytes) { failingSize = bytes; }
    ~FailAllocationsOf() { failingSize = 0; }
};

}  // namespace

// The program's replacement of the ordinary allocation; the library's delete
// matches it, since both go through malloc and free.
void* operator new(std::size_t size)
{
    if (size != 0 && size == failingSize) throw std::bad_alloc();
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

// The array forms go through it too, also where a sanitizer runtime brings
// array forms of its own.
void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void operator delete(void* memory) noexcept
{
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory) noexcept
{
    std::free(memory);
}

void operator delete[](void* memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace velbrin::frei0r {
namespace {

TEST(Frei0rRenderFailure, LeavesTheFrameTransparentBlack)
{
    constexpr std::uint32_t kWidth = 64, kHeight = 48;
    Instance instance{kWidth, kHeight};
    const std::vector<std::uint32_t> in(kWidth * kHeight, 0xFF336699u);

    // The copy of the layer in the core's layout, then the row each band
    // composites into: the first fails before any pixel is written, the
    // second part way through.
    for (std::size_t bytes : {std::size_t{kWidth} * kHeight * 4, std::size_t{kWidth} * 4}) {
        std::vector<std::uint32_t> out(in.size(), 0xABABABABu);
        {
            const FailAllocationsOf failing(bytes);
            RenderFrame(instance, in.data(), out.data());
        }
        for (std::uint32_t word : out) ASSERT_EQ(word, 0u) << "allocations of " << bytes << " bytes failing";
    }

    // Once memory is back, the same instance renders again.
    std::vector<std::uint32_t> out(in.size(), 0u);
    RenderFrame(instance, in.data(), out.data());
    EXPECT_EQ(out[kWidth * kHeight / 2], 0xFF336699u);  // distance 100 on a flat frame: the frame again
}

}  // namespace
}  // namespace velbrin::frei0r
