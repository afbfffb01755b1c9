/*
 * Loads a plug-in module as a shared library and finds its two entry points, or wraps functions
 * already linked in. Open, Find, Close and LastError hide the platform's loader from the Module
 * class. The loading constructor ends with both entry points set or throws, and the destructor
 * unloads the library if one was opened.
 */
#include "testhost/Module.h"

#include <stdexcept>
#include <string>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace testhost {

namespace {

#ifdef _WIN32
std::string LastError()
{
    return "Windows error " + std::to_string(GetLastError());
}

void* Open(const std::filesystem::path& path) { return LoadLibraryW(path.wstring().c_str()); }

// The host finds the entry points by ordinal, not by name.
void* Find(void* handle, int ordinal, const char*)
{
    return reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(handle), MAKEINTRESOURCEA(static_cast<WORD>(ordinal))));
}

void Close(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
// dlerror hands out its message once and then clears it, so a second call in a row falls back to
// the fixed text.
std::string LastError()
{
    const char* message = dlerror();
    return message ? message : "unknown error";
}

// RTLD_NOW makes an unresolved function fail here rather than at its first call; RTLD_LOCAL keeps
// the module's symbols from serving libraries loaded later.
void* Open(const std::filesystem::path& path) { return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* Find(void* handle, int, const char* name) { return dlsym(handle, name); }

void Close(void* handle) { dlclose(handle); }
#endif

template <class Func>
Func Resolve(void* handle, int ordinal, const char* name, const std::filesystem::path& path)
{
    void* symbol = Find(handle, ordinal, name);
    if (!symbol) {
        // Read before Close, which can replace the pending error. Close is needed here because the
        // throw leaves the Module constructor, and the destructor does not run for a half-built
        // object.
        const std::string reason = LastError();
        Close(handle);
        throw std::runtime_error("module " + path.string() + " has no entry point " + name + " (ordinal " +
                                 std::to_string(ordinal) + "): " + reason);
    }
    return reinterpret_cast<Func>(symbol);
}

}  // namespace

Module::Module(const std::filesystem::path& path) : path_(path)
{
    handle_ = Open(path);
    if (!handle_) {
        throw std::runtime_error("cannot load module " + path.string() + ": " + LastError());
    }
    effectMain_ = Resolve<EffectMainFunc>(handle_, 1, "EffectMain", path);
    pluginDataEntry_ = Resolve<PluginDataEntryFunction2Func>(handle_, 2, "PluginDataEntryFunction2", path);
}

Module::Module(std::filesystem::path name, EffectMainFunc effectMain, PluginDataEntryFunction2Func pluginDataEntry)
    : path_(std::move(name)), effectMain_(effectMain), pluginDataEntry_(pluginDataEntry)
{
}

Module::~Module()
{
    if (handle_) {
        Close(handle_);
    }
}

const char* ModuleFileName()
{
#ifdef _WIN32
    return "RQ_Velbrin.aex";
#else
    return "RQ_Velbrin.so";
#endif
}

std::filesystem::path ExecutableDirectory()
{
#ifdef _WIN32
    std::wstring buffer(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // Zero means failure. A length equal to the buffer size means the path was cut off, so it is
    // refused as well.
    if (length == 0 || length >= buffer.size()) {
        throw std::runtime_error("cannot find the running executable: " + LastError());
    }
    // Drops the unused zeros, which would otherwise become part of the path.
    buffer.resize(length);
    return std::filesystem::path(buffer).parent_path();
#else
    // /proc/self/exe links to the running program. Resolving it gives the real directory even when
    // the program was started through a symbolic link.
    return std::filesystem::canonical("/proc/self/exe").parent_path();
#endif
}

std::filesystem::path ModuleBesideExecutable() { return ExecutableDirectory() / ModuleFileName(); }

}  // namespace testhost
