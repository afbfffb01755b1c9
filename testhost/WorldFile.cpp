/*
 * Saves a world to a raw file and loads it back. WriteWorld emits a signature, three integers and
 * then the pixel bytes of each row; ReadWorld takes them in the same order and checks the header
 * before it allocates the image. Row padding is dropped on writing, so a loaded world has none.
 */
#include "testhost/WorldFile.h"

#include <array>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace testhost {

namespace {

constexpr char kMagic[8] = {'V', 'L', 'B', 'W', 'O', 'R', 'L', 'D'};

void PutInt(std::ofstream& out, std::int32_t v)
{
    // Shifting fixes the byte order whatever the machine's own: 1920 is 0x780 and is written as 80
    // 07 00 00.
    const std::array<char, 4> bytes = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                                       static_cast<char>((v >> 16) & 0xff), static_cast<char>((v >> 24) & 0xff)};
    out.write(bytes.data(), bytes.size());
}

std::int32_t GetInt(std::ifstream& in)
{
    // After a short read the missing bytes stay zero and the stream is left failed, which
    // ReadWorld tests after its three calls.
    std::array<unsigned char, 4> bytes{};
    in.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                     static_cast<std::uint32_t>(bytes[2]) << 16 |
                                     static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace

void WriteWorld(const World& world, const std::filesystem::path& path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(kMagic, sizeof kMagic);
    PutInt(out, world.Width());
    PutInt(out, world.Height());
    PutInt(out, static_cast<std::int32_t>(world.PixelDepth()));
    const std::size_t pixelBytes = static_cast<std::size_t>(world.Width()) * BytesPerPixel(world.PixelDepth());
    for (int y = 0; y < world.Height(); ++y) {
        // Rows are written one at a time because padding may separate them in memory.
        out.write(reinterpret_cast<const char*>(world.Row(y)), static_cast<std::streamsize>(pixelBytes));
    }
    if (!out) {
        throw std::runtime_error("cannot write image file " + path.string());
    }
}

World ReadWorld(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    char magic[sizeof kMagic] = {};
    in.read(magic, sizeof magic);
    if (!in || std::memcmp(magic, kMagic, sizeof kMagic) != 0) {
        throw std::runtime_error("not an image file of ours (or missing): " + path.string());
    }
    const std::int32_t width = GetInt(in);
    const std::int32_t height = GetInt(in);
    const std::int32_t depth = GetInt(in);
    // The bounds come before the allocation, so a bad header cannot request a huge image. Checking
    // the depth here also makes the cast below yield a real enumerator. Zero sizes are accepted.
    if (!in || width < 0 || height < 0 || width > 65536 || height > 65536 ||
        (depth != 8 && depth != 16 && depth != 32)) {
        throw std::runtime_error("damaged header in image file " + path.string());
    }
    World world(width, height, static_cast<Depth>(depth));
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * BytesPerPixel(world.PixelDepth());
    for (int y = 0; y < height; ++y) {
        in.read(reinterpret_cast<char*>(world.Row(y)), static_cast<std::streamsize>(pixelBytes));
    }
    // A failed read leaves the stream failed and later reads do nothing, so one test after the
    // loop covers all rows.
    if (!in) {
        throw std::runtime_error("image file ends early: " + path.string());
    }
    return world;
}

}  // namespace testhost
