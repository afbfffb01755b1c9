// `velbrin render INPUT OUTPUT [options]`: one image through the effect.
#pragma once

#include <filesystem>

#include "cli/RenderOptions.h"

namespace velbrin::cli {

class Effect;

// Reads the input, checks every value against the layer and the module, renders
// and writes the output; throws UsageError or std::runtime_error with one line.
void RunRender(const RenderOptions& options, const std::filesystem::path& modulePath);
void RunRender(const RenderOptions& options, Effect& effect);

}  // namespace velbrin::cli
