/*
 * Turns the bytes of a PE32+ file into a PeImage. ReadPeImage walks the headers and gives the
 * sections to a Reader before it follows a data directory, because table addresses become file
 * offsets through those sections. Exports, ordinary and delay-load imports, and resources are then
 * appended to one shared image. Reads that run past the file throw inside Reader, so the table
 * walkers carry no truncation checks of their own.
 */
#include "tests/host/PeImage.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>

namespace {

constexpr std::uint16_t kPe32PlusMagic = 0x20b;
// Positions in the optional header's directory table, fixed by the PE format.
constexpr std::uint32_t kExportDirectory = 0;
constexpr std::uint32_t kImportDirectory = 1;
constexpr std::uint32_t kResourceDirectory = 2;
constexpr std::uint32_t kDelayImportDirectory = 13;
// In a resource entry this bit has two uses: on an identifier it marks a named entry, on an offset
// it marks a subdirectory rather than a leaf.
constexpr std::uint32_t kHighBit = 0x80000000u;

// The virtual pair says where a section lies once loaded, the raw pair where its bytes lie in the
// file.
struct Section {
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawOffset;
    std::uint32_t rawSize;
};

// Bounds-checked little-endian reads over the file and its mapped sections.
class Reader {
public:
    // Only a reference is kept, so the byte vector must outlive the Reader.
    explicit Reader(const std::vector<std::uint8_t>& file) : file_(file) {}

    std::uint32_t Read(std::uint64_t offset, int bytes) const
    {
        // The sum is made in 64 bits, so an offset near the top of the 32-bit range cannot wrap
        // round and pass.
        if (offset + static_cast<std::uint64_t>(bytes) > file_.size()) {
            throw std::runtime_error("PE file truncated");
        }
        std::uint32_t value = 0;
        // Starts at the last byte, the most significant one: the bytes 64 86 give 0x86 first, then
        // 0x8664.
        for (int i = bytes - 1; i >= 0; --i) {
            value = (value << 8) | file_[offset + static_cast<std::uint64_t>(i)];
        }
        return value;
    }
    std::uint16_t U16(std::uint64_t offset) const { return static_cast<std::uint16_t>(Read(offset, 2)); }
    std::uint32_t U32(std::uint64_t offset) const { return Read(offset, 4); }

    void AddSection(const Section& section) { sections_.push_back(section); }

    // File offset of a relative virtual address.
    std::uint64_t Offset(std::uint32_t rva) const
    {
        for (const Section& s : sections_) {
            // Either size can be the larger: raw data is padded to the file alignment, while a
            // zero-filled tail exists only in memory. With address 0x1000, virtual size 0x300, raw
            // size 0x200 and raw offset 0x400, RVA 0x1010 maps to 0x410, but 0x1250 throws because
            // the file holds no byte for it.
            const std::uint32_t extent = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
            if (rva >= s.virtualAddress && rva - s.virtualAddress < extent) {
                if (rva - s.virtualAddress >= s.rawSize) {
                    throw std::runtime_error("RVA points into uninitialised data");
                }
                return static_cast<std::uint64_t>(s.rawOffset) + (rva - s.virtualAddress);
            }
        }
        throw std::runtime_error("RVA outside every section");
    }

    std::string String(std::uint32_t rva) const
    {
        std::string text;
        // The address is mapped once and the text is then read straight on through the file;
        // without a zero byte the read at the end of the file throws.
        for (std::uint64_t at = Offset(rva);; ++at) {
            const auto c = static_cast<char>(Read(at, 1));
            if (c == '\0') {
                return text;
            }
            text.push_back(c);
        }
    }

    std::vector<std::uint8_t> Bytes(std::uint32_t rva, std::uint32_t size) const
    {
        const std::uint64_t at = Offset(rva);
        // Has to come before the iterators are formed, since moving one past the end of the vector
        // is undefined.
        if (at + size > file_.size()) {
            throw std::runtime_error("resource data truncated");
        }
        return {file_.begin() + static_cast<std::ptrdiff_t>(at),
                file_.begin() + static_cast<std::ptrdiff_t>(at + size)};
    }

private:
    const std::vector<std::uint8_t>& file_;
    std::vector<Section> sections_;
};

struct Directory {
    std::uint32_t rva = 0;
    std::uint32_t size = 0;
};

void ReadExports(const Reader& in, Directory dir, PeImage& image)
{
    const std::uint64_t at = in.Offset(dir.rva);
    image.exportModuleName = in.String(in.U32(at + 12));
    const std::uint32_t base = in.U32(at + 16);
    const std::uint32_t functionCount = in.U32(at + 20);
    const std::uint32_t nameCount = in.U32(at + 24);
    const std::uint32_t functions = in.U32(at + 28);
    const std::uint32_t names = in.U32(at + 32);
    const std::uint32_t nameOrdinals = in.U32(at + 36);

    // Filled by function index first, so that a function without a name keeps an empty string. If
    // several names point to one function, the last one read stays.
    std::vector<std::string> nameOf(functionCount);
    for (std::uint32_t i = 0; i < nameCount; ++i) {
        // The name and ordinal tables run in parallel. The value here is an index into the
        // function table, without the ordinal base added.
        const std::uint16_t index = in.U16(in.Offset(nameOrdinals) + 2ull * i);
        if (index >= functionCount) {
            throw std::runtime_error("export name points past the function table");
        }
        nameOf[index] = in.String(in.U32(in.Offset(names) + 4ull * i));
    }
    for (std::uint32_t index = 0; index < functionCount; ++index) {
        // A zero address is a gap in the numbering. It is skipped but still counted: with base 5
        // and a gap in the middle of three functions, the ordinals reported are 5 and 7.
        if (in.U32(in.Offset(functions) + 4ull * index) != 0) {
            image.exports.push_back({base + index, nameOf[index]});
        }
    }
}

// Import descriptors are 20 bytes with the DLL name at 12; delay-load ones are
// 32 bytes with it at 4. Both tables end with a zero descriptor.
void ReadImports(const Reader& in, Directory dir, std::uint32_t stride, std::uint32_t nameAt, PeImage& image)
{
    for (std::uint64_t at = in.Offset(dir.rva);; at += stride) {
        const std::uint32_t name = in.U32(at + nameAt);
        if (name == 0) {
            return;
        }
        image.importedDlls.push_back(in.String(name));
    }
}

// A plain number such as 16 becomes "#16". With the high bit set, the remaining bits are an offset
// from the start of the resource tree to a counted UTF-16 string.
std::string ResourceId(const Reader& in, std::uint64_t resourceBase, std::uint32_t id)
{
    if ((id & kHighBit) == 0) {
        std::string number = std::to_string(id);
        number.insert(number.begin(), '#');
        return number;
    }
    const std::uint64_t at = resourceBase + (id & ~kHighBit);
    const std::uint16_t length = in.U16(at);
    std::string name;
    for (std::uint16_t i = 0; i < length; ++i) {
        const std::uint16_t c = in.U16(at + 2 + 2ull * i);
        // Units outside ASCII become a question mark each, so different names can come out equal.
        name.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return name;
}

// The three levels of the resource tree: type, name, language.
void ReadResources(const Reader& in, Directory dir, PeImage& image)
{
    // Offsets inside the tree count from this point and are not RVAs.
    const std::uint64_t base = in.Offset(dir.rva);
    auto entries = [&](std::uint32_t directoryOffset) {
        const std::uint64_t at = base + directoryOffset;
        // Named entries and numbered entries are counted separately but stored in one run after
        // the 16-byte header.
        const std::uint32_t count = in.U16(at + 12) + static_cast<std::uint32_t>(in.U16(at + 14));
        std::vector<std::pair<std::uint32_t, std::uint32_t>> list;  // id, offset to data
        for (std::uint32_t i = 0; i < count; ++i) {
            list.emplace_back(in.U32(at + 16 + 8ull * i), in.U32(at + 20 + 8ull * i));
        }
        return list;
    };
    auto subdirectory = [](std::uint32_t offset) {
        if ((offset & kHighBit) == 0) {
            throw std::runtime_error("resource leaf where a directory belongs");
        }
        return offset & ~kHighBit;
    };

    for (const auto& [typeId, typeDir] : entries(0)) {
        for (const auto& [nameId, nameDir] : entries(subdirectory(typeDir))) {
            for (const auto& [language, leaf] : entries(subdirectory(nameDir))) {
                if ((leaf & kHighBit) != 0) {
                    throw std::runtime_error("resource directory where a leaf belongs");
                }
                // The leaf leads to a data entry, whose first field is an ordinary RVA again and
                // therefore goes through the section mapping in Bytes.
                const std::uint64_t entry = base + leaf;
                image.resources.push_back({ResourceId(in, base, typeId), ResourceId(in, base, nameId), language,
                                           in.Bytes(in.U32(entry), in.U32(entry + 4))});
            }
        }
    }
}

}  // namespace

PeImage ReadPeImage(const std::vector<std::uint8_t>& file)
{
    Reader in(file);
    if (in.U16(0) != 0x5A4D) {  // "MZ"
        throw std::runtime_error("no DOS header");
    }
    const std::uint32_t pe = in.U32(0x3C);
    if (in.U32(pe) != 0x00004550) {  // "PE\0\0"
        throw std::runtime_error("no PE signature");
    }
    PeImage image;
    // The 64-bit constant widens every header offset derived from here.
    const std::uint64_t coff = pe + 4ull;
    image.machine = in.U16(coff);
    const std::uint16_t sectionCount = in.U16(coff + 2);
    const std::uint16_t optionalSize = in.U16(coff + 16);
    image.characteristics = in.U16(coff + 18);

    const std::uint64_t optional = coff + 20;
    // Checked before going further because the directory offsets used below hold for the PE32+
    // layout only.
    image.optionalHeaderMagic = in.U16(optional);
    if (image.optionalHeaderMagic != kPe32PlusMagic) {
        return image;  // not PE32+: the caller's checks fail on the magic
    }
    const std::uint32_t directoryCount = in.U32(optional + 108);
    auto directory = [&](std::uint32_t index) {
        // A directory beyond the stated count looks the same as one with a zero address, and both
        // are skipped below.
        if (index >= directoryCount) {
            return Directory{};
        }
        return Directory{in.U32(optional + 112 + 8ull * index), in.U32(optional + 116 + 8ull * index)};
    };

    // The section table follows the optional header, whose size comes from the file because the
    // number of directories can vary.
    const std::uint64_t sections = optional + optionalSize;
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
        const std::uint64_t at = sections + 40ull * i;
        // The header stores each size before its address or offset, so the reads are reordered to
        // suit Section.
        in.AddSection({in.U32(at + 12), in.U32(at + 8), in.U32(at + 20), in.U32(at + 16)});
    }

    if (Directory d = directory(kExportDirectory); d.rva != 0) {
        ReadExports(in, d, image);
    }
    if (Directory d = directory(kImportDirectory); d.rva != 0) {
        ReadImports(in, d, 20, 12, image);
    }
    // Adds to the same list as the ordinary imports, so a DLL in both tables appears twice.
    if (Directory d = directory(kDelayImportDirectory); d.rva != 0) {
        ReadImports(in, d, 32, 4, image);
    }
    if (Directory d = directory(kResourceDirectory); d.rva != 0) {
        ReadResources(in, d, image);
    }
    return image;
}

std::vector<std::uint8_t> ReadFileBytes(const std::string& path)
{
    // Binary mode keeps Windows from translating line ends. A file that fails to open yields no
    // bytes, which ReadPeImage rejects as truncated.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool IsWindowsSystemDll(const std::string& dll)
{
    static const std::set<std::string> system{"kernel32.dll", "user32.dll", "gdi32.dll",  "advapi32.dll",
                                              "msvcrt.dll",   "ntdll.dll",  "shell32.dll", "ole32.dll",
                                              "ucrtbase.dll", "ws2_32.dll", "bcrypt.dll"};
    std::string name = dll;
    // Import tables may spell a DLL in any case. The unsigned parameter matters because tolower is
    // undefined for negative characters.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    return system.count(name) != 0 || name.rfind("api-ms-win-crt-", 0) == 0 ||
           name.rfind("api-ms-win-core-", 0) == 0;
}
