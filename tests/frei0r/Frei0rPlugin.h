// The built rq_velbrin.so as a frei0r host meets it: loaded with dlopen, its
// entry points looked up by name, and frames passed as arrays of 32-bit words.
#pragma once

extern "C" {
#include <frei0r.h>
}

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/Raster.h"

namespace velbrin::frei0r::test {

class Frei0rPlugin {
public:
    // Loads the library at `path` with its own symbols; throws std::runtime_error
    // when it cannot be loaded or lacks an entry point.
    explicit Frei0rPlugin(const std::string& path);
    ~Frei0rPlugin();
    Frei0rPlugin(const Frei0rPlugin&) = delete;
    Frei0rPlugin& operator=(const Frei0rPlugin&) = delete;

    decltype(&f0r_init) init;
    decltype(&f0r_deinit) deinit;
    decltype(&f0r_get_plugin_info) getPluginInfo;
    decltype(&f0r_get_param_info) getParamInfo;
    decltype(&f0r_construct) construct;
    decltype(&f0r_destruct) destruct;
    decltype(&f0r_set_param_value) setParamValue;
    decltype(&f0r_get_param_value) getParamValue;
    decltype(&f0r_update) update;
    decltype(&f0r_update2) update2;

    double Get(f0r_instance_t instance, int index) const;
    void Set(f0r_instance_t instance, int index, double value) const;

    // A fresh instance for `image`, given the twelve values (none: the
    // defaults), updated once; the instance is destroyed afterwards.
    cli::Raster<std::uint8_t> Render(const cli::Raster<std::uint8_t>& image,
                                     const std::vector<double>& values = {}) const;

private:
    void* handle_;
};

// The path of the plug-in under test.
std::string PluginPath();

// Words as the host hands them: the raster's bytes R, G, B, A in memory order.
std::vector<std::uint32_t> ToWords(const cli::Raster<std::uint8_t>& image);
cli::Raster<std::uint8_t> FromWords(const std::vector<std::uint32_t>& words, std::int32_t width,
                                    std::int32_t height);

}  // namespace velbrin::frei0r::test
