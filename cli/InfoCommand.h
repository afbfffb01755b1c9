// `velbrin info`: what the host learns from the module and would show a user,
// read from the module itself: the registration call, the about text, global
// setup and parameter setup.
#pragma once

#include <filesystem>
#include <string>

namespace velbrin::cli {

class Effect;

std::string InfoText(Effect& effect);

void RunInfo(const std::filesystem::path& modulePath);

}  // namespace velbrin::cli
