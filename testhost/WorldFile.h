// A world as a small raw file, so that images rendered by one build can be
// compared by another (the native references of the Windows tests).
//
// Layout, little-endian: the 8 bytes "VLBWORLD", int32 width, int32 height,
// int32 bits per channel, then the rows without padding.
#pragma once

#include "testhost/World.h"

#include <filesystem>

namespace testhost {

// Both throw std::runtime_error naming the file on any failure.
void WriteWorld(const World& world, const std::filesystem::path& path);
World ReadWorld(const std::filesystem::path& path);

}  // namespace testhost
