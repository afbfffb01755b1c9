/*
 * Opens the plug-in library, resolves ten entry points into function pointers and wraps the calls
 * that tests repeat. Render is the full path: construct an instance, Set each value by its index,
 * pack the raster into words, update once and unpack the result. The pointers and every instance
 * depend on the open handle, so instances have to be destroyed before this object is.
 */
#include "tests/frei0r/Frei0rPlugin.h"

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace velbrin::frei0r::test {
namespace {

template <class Function>
Function Lookup(void* handle, const char* name)
{
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr) throw std::runtime_error(std::string("the plug-in lacks ") + name);
    return reinterpret_cast<Function>(symbol);
}

}  // namespace

// RTLD_NOW binds undefined symbols during loading, so an unresolved function fails here and not at
// its first call.
Frei0rPlugin::Frei0rPlugin(const std::string& path) : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
{
    if (handle_ == nullptr) throw std::runtime_error("cannot load " + path + ": " + dlerror());
    init = Lookup<decltype(init)>(handle_, "f0r_init");
    deinit = Lookup<decltype(deinit)>(handle_, "f0r_deinit");
    getPluginInfo = Lookup<decltype(getPluginInfo)>(handle_, "f0r_get_plugin_info");
    getParamInfo = Lookup<decltype(getParamInfo)>(handle_, "f0r_get_param_info");
    construct = Lookup<decltype(construct)>(handle_, "f0r_construct");
    destruct = Lookup<decltype(destruct)>(handle_, "f0r_destruct");
    setParamValue = Lookup<decltype(setParamValue)>(handle_, "f0r_set_param_value");
    getParamValue = Lookup<decltype(getParamValue)>(handle_, "f0r_get_param_value");
    update = Lookup<decltype(update)>(handle_, "f0r_update");
    update2 = Lookup<decltype(update2)>(handle_, "f0r_update2");
}

Frei0rPlugin::~Frei0rPlugin()
{
    dlclose(handle_);
}

double Frei0rPlugin::Get(f0r_instance_t instance, int index) const
{
    // A marker that survives when the plug-in writes nothing, which tells a refused index from a
    // real value.
    double value = -12345.0;
    getParamValue(instance, &value, index);
    return value;
}

void Frei0rPlugin::Set(f0r_instance_t instance, int index, double value) const
{
    setParamValue(instance, &value, index);
}

cli::Raster<std::uint8_t> Frei0rPlugin::Render(const cli::Raster<std::uint8_t>& image,
                                               const std::vector<double>& values) const
{
    // The deleter destroys the instance on every way out, a throw included, and is skipped for
    // null.
    const std::unique_ptr<void, decltype(destruct)> instance(
        construct(static_cast<unsigned>(image.width), static_cast<unsigned>(image.height)), destruct);
    if (!instance) throw std::runtime_error("f0r_construct failed");
    for (std::size_t i = 0; i < values.size(); ++i) Set(instance.get(), static_cast<int>(i), values[i]);
    const std::vector<std::uint32_t> in = ToWords(image);
    // The nonzero fill keeps a pixel that update leaves unwritten from passing as transparent
    // black.
    std::vector<std::uint32_t> out(in.size(), 0xDEADBEEFu);
    update(instance.get(), 0.0, in.data(), out.data());
    return FromWords(out, image.width, image.height);
}

std::string PluginPath()
{
    return VELBRIN_FREI0R_PATH;
}

std::vector<std::uint32_t> ToWords(const cli::Raster<std::uint8_t>& image)
{
    std::vector<std::uint32_t> words(image.rgba.size() / 4);
    std::memcpy(words.data(), image.rgba.data(), image.rgba.size());
    return words;
}

cli::Raster<std::uint8_t> FromWords(const std::vector<std::uint32_t>& words, std::int32_t width,
                                    std::int32_t height)
{
    auto image = cli::Raster<std::uint8_t>::Make(width, height);
    // The length comes from the new raster, so `words` must hold at least width * height entries.
    std::memcpy(image.rgba.data(), words.data(), image.rgba.size());
    return image;
}

}  // namespace velbrin::frei0r::test
