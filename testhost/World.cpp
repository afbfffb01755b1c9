/*
 * Allocates and owns pixel storage for images of 8, 16 or 32 bits per component, with a host-style
 * record that describes it. The sizing constructor validates its arguments, allocates
 * uninitialised bytes, fills them, and then points the record at them through Bind; copies and
 * moves run Bind too. Row turns a row number into an address using the record's rowbytes, and Get,
 * Set and PaddingBytes build on it. Coordinates are not checked, so callers must stay within the
 * image.
 */
#include "testhost/World.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace testhost {

std::size_t BytesPerPixel(Depth depth)
{
    switch (depth) {
    case Depth::k8: return sizeof(PF_Pixel);
    case Depth::k16: return sizeof(PF_Pixel16);
    case Depth::k32: return sizeof(PF_PixelFloat);
    }
    throw std::invalid_argument("unknown pixel depth");
}

double FullScale(Depth depth)
{
    switch (depth) {
    case Depth::k8: return 255.0;
    case Depth::k16: return 32768.0;
    case Depth::k32: return 1.0;
    }
    throw std::invalid_argument("unknown pixel depth");
}

namespace {

std::size_t ComponentSize(Depth depth) { return BytesPerPixel(depth) / 4; }

// Rounds to nearest and clamps to [0, top]; NaN becomes 0.
double RoundClamped(double v, double top)
{
    const double r = std::floor(v + 0.5);
    // NaN fails this comparison and takes the 0.0 branch; casting it to an integer in Set would be
    // undefined.
    return r >= 0.0 ? std::min(r, top) : 0.0;
}

// Sets every byte of [data, data + size) to `fill`, in up to `threads`
// pieces at once. A small world is not worth a thread, and a thread that
// cannot start leaves its piece to the caller.
void FillBytes(std::uint8_t* data, std::size_t size, std::uint8_t fill, int threads)
{
    constexpr std::size_t kBytesPerThread = std::size_t{1} << 20;
    // A thread count of zero or less counts as one, which also keeps the clamp's lower bound from
    // exceeding its upper one.
    const std::size_t most = static_cast<std::size_t>(std::max(1, threads));
    // One piece per full MiB, within the thread limit: 2.5 MiB with 4 threads makes 2 pieces of
    // 1.25 MiB.
    const std::size_t pieces = std::clamp<std::size_t>(size / kBytesPerThread, 1, most);
    const std::size_t piece = size / pieces;
    std::vector<std::thread> helpers;
    for (std::size_t i = 1; i < pieces; ++i) {
        std::uint8_t* begin = data + i * piece;
        // The last piece takes the remainder of the division: 3 MiB + 2 bytes in 3 pieces gives
        // 1048576, 1048576 and 1048578 bytes.
        const std::size_t length = i + 1 == pieces ? size - i * piece : piece;
        try {
            helpers.emplace_back([=] { std::memset(begin, fill, length); });
        } catch (const std::system_error&) {
            std::memset(begin, fill, length);
        }
    }
    // The calling thread fills the first piece itself, so at most pieces - 1 helpers are started.
    std::memset(data, fill, pieces == 1 ? size : piece);
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

}  // namespace

World::World() { Bind(); }

World::World(int width, int height, Depth depth, int rowPadding, std::uint8_t fill, int fillThreads)
    : depth_(depth), rowPadding_(rowPadding)
{
    if (width < 0 || height < 0 || rowPadding < 0) {
        throw std::invalid_argument("world size and padding must not be negative");
    }
    // A depth outside the three enumerators already throws here, before anything is allocated.
    // With 16-bit components a padding of 6 passes and 5 is refused.
    if (static_cast<std::size_t>(rowPadding) % ComponentSize(depth) != 0) {
        throw std::invalid_argument("row padding of " + std::to_string(rowPadding) +
                                    " bytes would misalign the pixels of the next row");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(width) * BytesPerPixel(depth) + rowPadding;
    // The sum is formed in size_t and tested before the narrowing cast below, so rowbytes cannot
    // turn negative.
    if (rowBytes > 0x7fffffff) {
        throw std::invalid_argument("world rows too long for the host's rowbytes");
    }
    def_.width = width;
    def_.height = height;
    def_.extent_hint = {0, 0, width, height};
    def_.pix_aspect_ratio = {1, 1};
    def_.rowbytes = static_cast<A_long>(rowBytes);
    // At least one byte, so that even an empty world has a data pointer.
    storage_.resize(std::max<std::size_t>(1, rowBytes * static_cast<std::size_t>(height)));
    FillBytes(storage_.data(), storage_.size(), fill, fillThreads);
    Bind();
}

World::World(const World& other)
    : def_(other.def_), depth_(other.depth_), rowPadding_(other.rowPadding_), storage_(other.storage_)
{
    // The copied record still holds the other world's data pointer until this call replaces it.
    Bind();
}

World& World::operator=(const World& other)
{
    if (this != &other) {
        def_ = other.def_;
        depth_ = other.depth_;
        rowPadding_ = other.rowPadding_;
        storage_ = other.storage_;
        Bind();
    }
    return *this;
}

World::World(World&& other) noexcept
    : def_(other.def_), depth_(other.depth_), rowPadding_(other.rowPadding_), storage_(std::move(other.storage_))
{
    Bind();
    other = World();
}

World& World::operator=(World&& other) noexcept
{
    // On self-assignment, the reset of `other` below would wipe this world's own pixels.
    if (this != &other) {
        def_ = other.def_;
        depth_ = other.depth_;
        rowPadding_ = other.rowPadding_;
        storage_ = std::move(other.storage_);
        Bind();
        // The source becomes an empty 8-bit world, so its record no longer describes the buffer
        // that moved away.
        other.def_ = PF_EffectWorld{};
        other.depth_ = Depth::k8;
        other.rowPadding_ = 0;
        other.storage_.assign(1, 0);
        other.Bind();
    }
    return *this;
}

void World::Bind()
{
    // An empty vector may return a null data pointer; one byte gives even a 0 x 0 world a real
    // address.
    if (storage_.empty()) {
        storage_.assign(1, 0);
    }
    def_.data = reinterpret_cast<decltype(def_.data)>(storage_.data());
}

std::uint8_t* World::Row(int y) { return storage_.data() + static_cast<std::size_t>(y) * def_.rowbytes; }

const std::uint8_t* World::Row(int y) const
{
    return storage_.data() + static_cast<std::size_t>(y) * def_.rowbytes;
}

void World::CheckPixelType(std::size_t pixelSize) const
{
    // Only the sizes are compared, so a different type of the same size passes.
    if (pixelSize != BytesPerPixel(depth_)) {
        throw std::logic_error("pixel type does not match the world's depth of " +
                               std::to_string(static_cast<int>(depth_)) + " bits");
    }
}

double World::Get(int x, int y, int c) const
{
    const std::uint8_t* at = Row(y) + static_cast<std::size_t>(x) * BytesPerPixel(depth_) +
                             static_cast<std::size_t>(c) * ComponentSize(depth_);
    switch (depth_) {
    case Depth::k8: return *at;
    case Depth::k16: {
        // Copying the bytes reads the component without relying on the alignment or type of the
        // storage.
        std::uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    case Depth::k32: {
        float v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    }
    return 0.0;
}

void World::Set(int x, int y, int c, double v)
{
    std::uint8_t* at = Row(y) + static_cast<std::size_t>(x) * BytesPerPixel(depth_) +
                       static_cast<std::size_t>(c) * ComponentSize(depth_);
    switch (depth_) {
    case Depth::k8:
        *at = static_cast<std::uint8_t>(RoundClamped(v, 255.0));
        break;
    case Depth::k16: {
        // The limit is the component's maximum, not full scale: 40000 is kept, while 70000 becomes
        // 65535.
        const auto s = static_cast<std::uint16_t>(RoundClamped(v, 65535.0));
        std::memcpy(at, &s, sizeof s);
        break;
    }
    case Depth::k32: {
        // Floats are neither rounded nor clamped, so negative values and values above 1.0 are
        // kept.
        const auto f = static_cast<float>(v);
        std::memcpy(at, &f, sizeof f);
        break;
    }
    }
}

std::vector<std::uint8_t> World::PaddingBytes() const
{
    std::vector<std::uint8_t> bytes;
    const std::size_t pixelBytes = static_cast<std::size_t>(def_.width) * BytesPerPixel(depth_);
    for (int y = 0; y < def_.height; ++y) {
        // Three 8-bit pixels take 12 bytes, so with a padding of 4 this appends bytes 12 to 15 of
        // each row.
        bytes.insert(bytes.end(), Row(y) + pixelBytes, Row(y) + pixelBytes + rowPadding_);
    }
    return bytes;
}

}  // namespace testhost
