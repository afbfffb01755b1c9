// `velbrin info`: what the host learns from the module and would show a user,
// read from the module itself: the registration call, the about text, global
// setup and parameter setup.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/HostApi.h"

namespace velbrin::cli {

class Effect;

// What the module's registration entry point reports.
struct Registration {
    std::string name, matchName, category, entryPoint, supportUrl;
    A_long kind = 0, apiMajor = 0, apiMinor = 0, reserved = 0;
    PF_Err error = PF_Err_NONE;  // what the entry point returned
};
Registration ReadRegistration(Effect& effect);

// A four-character code such as the kind 'eFKT', unprintable bytes as '?'.
std::string FourCharacters(A_long code);

// The flag bits of global setup that `velbrin info` names, by flag word.
using FlagNames = std::vector<std::pair<A_long, const char*>>;
const FlagNames& OutFlagNames();
const FlagNames& OutFlag2Names();

// The names of the bits set in `flags`, a set bit without a name as its
// hexadecimal value ("0x00000400"), lowest first after the named ones.
std::vector<std::string> FlagNameList(A_long flags, const FlagNames& names);

// The lines of a text, split at each carriage return or line feed.
std::vector<std::string> Lines(const std::string& text);

// "1.0.0 release build 1 (0x00080601)" for a version word in the host's packing.
std::string VersionText(A_u_long packed);

std::string InfoText(Effect& effect);

void RunInfo(const std::filesystem::path& modulePath);

}  // namespace velbrin::cli
