// A plug-in module loaded from a file, as the host loads it.
//
// On Linux the two entry points are found by name (dlopen/dlsym); on Windows
// by export ordinal, the way the host finds them in an .aex: ordinal 1 is
// EffectMain, ordinal 2 is PluginDataEntryFunction2.
#pragma once

#include "host/HostApi.h"

#include <filesystem>

namespace testhost {

class Module {
public:
    // The entry point types EffectMainFunc and PluginDataEntryFunction2Func
    // come from host/HostApi.h.

    // Loads the module and resolves both entry points; throws std::runtime_error
    // naming the file and the reason when either fails.
    explicit Module(const std::filesystem::path& path);
    // A module whose code is linked into this program (the Python extension
    // carries its own): nothing to load, nothing to unload. `name` stands in
    // for the path in messages.
    Module(std::filesystem::path name, EffectMainFunc effectMain, PluginDataEntryFunction2Func pluginDataEntry);
    ~Module();
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;

    EffectMainFunc EffectMain() const { return effectMain_; }
    PluginDataEntryFunction2Func PluginDataEntry() const { return pluginDataEntry_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    void* handle_ = nullptr;
    EffectMainFunc effectMain_ = nullptr;
    PluginDataEntryFunction2Func pluginDataEntry_ = nullptr;
};

// File name of the module this platform builds: RQ_Velbrin.so or RQ_Velbrin.aex.
const char* ModuleFileName();

// Directory of the running executable.
std::filesystem::path ExecutableDirectory();

// The module of this platform in the running executable's directory, where the
// build puts it beside the command-line renderer.
std::filesystem::path ModuleBesideExecutable();

}  // namespace testhost
