// `velbrin demo [OUTDIR]`: the built-in test chart through the module in a
// handful of looks, laid out as one labelled contact sheet,
// OUTDIR/contact-sheet.png.
#pragma once

#include <filesystem>

namespace velbrin::cli {

// Returns the path of the sheet it wrote.
std::filesystem::path RunDemo(const std::filesystem::path& outputDirectory, const std::filesystem::path& modulePath);

}  // namespace velbrin::cli
