// A reader for the parts of a PE32+ file the module's file checks look at: the
// file header, the export and import tables and the resource tree. It reads the
// file as bytes, with no help from a Windows loader, and throws
// std::runtime_error on anything malformed or out of bounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PeExport {
    std::uint32_t ordinal;
    std::string name;  // empty for an export by ordinal only
};

// A resource leaf. Numeric identifiers are written "#<number>" (RT_VERSION is
// type "#16"); named ones as their name.
struct PeResource {
    std::string type;
    std::string name;
    std::uint32_t language;
    std::vector<std::uint8_t> data;
};

struct PeImage {
    std::uint16_t machine = 0;
    std::uint16_t characteristics = 0;
    std::uint16_t optionalHeaderMagic = 0;
    std::string exportModuleName;
    std::vector<PeExport> exports;
    std::vector<std::string> importedDlls;  // ordinary and delay-loaded
    std::vector<PeResource> resources;
};

PeImage ReadPeImage(const std::vector<std::uint8_t>& file);

// The whole file, or an empty vector when it cannot be read.
std::vector<std::uint8_t> ReadFileBytes(const std::string& path);

// Whether a DLL is one every Windows installation has. The MinGW runtime
// (libstdc++-6.dll, libgcc_s_seh-1.dll, libwinpthread-1.dll) is not among them.
bool IsWindowsSystemDll(const std::string& dll);
