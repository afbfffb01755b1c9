#include "python/binding/EffectInfo.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include <pybind11/stl.h>

#include "cli/InfoCommand.h"

namespace velbrin::python {
namespace {

namespace py = pybind11;

py::list PopupEntries(const char* names)
{
    py::list entries;
    const std::string_view all = names ? names : "";
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find('|', start), all.size());
        entries.append(std::string(all.substr(start, end - start)));
        start = end + 1;
    }
    return entries;
}

py::dict Parameter(int index, const PF_ParamDef& def)
{
    py::dict row;
    row["index"] = index;
    row["name"] = std::string(def.name, strnlen(def.name, sizeof def.name));
    row["id"] = def.uu.id;
    switch (def.param_type) {
    case PF_Param_GROUP_START:
        row["type"] = "group start";
        break;
    case PF_Param_GROUP_END:
        row["type"] = "group end";
        break;
    case PF_Param_POINT:
        // Percent of the layer's width and height.
        row["type"] = "point";
        row["default"] = py::make_tuple(def.u.td.x_dephault / 65536.0, def.u.td.y_dephault / 65536.0);
        row["kept_inside_layer"] = def.u.td.restrict_bounds != 0;
        break;
    case PF_Param_FLOAT_SLIDER: {
        const PF_FloatSliderDef& fs = def.u.fs_d;
        row["type"] = "float slider";
        row["default"] = fs.dephault;
        row["valid"] = py::make_tuple(fs.valid_min, fs.valid_max);
        row["slider"] = py::make_tuple(fs.slider_min, fs.slider_max);
        row["decimals"] = fs.precision;
        row["percent"] = (fs.display_flags & PF_ValueDisplayFlag_PERCENT) != 0;
        break;
    }
    case PF_Param_ANGLE:
        row["type"] = "angle";
        row["default"] = def.u.ad.dephault / 65536.0;  // degrees
        break;
    case PF_Param_POPUP: {
        row["type"] = "popup";
        const py::list entries = PopupEntries(def.u.pd.u.namesptr);
        const int number = def.u.pd.dephault;  // the host counts entries from 1
        py::object name = py::none();
        if (number >= 1 && number <= static_cast<int>(entries.size())) {
            name = entries[static_cast<std::size_t>(number - 1)];
        }
        row["default"] = name;
        row["default_1_based"] = number;
        row["entries"] = entries;
        break;
    }
    default:
        row["type"] = "type " + std::to_string(def.param_type);
        break;
    }
    // Any parameter may start collapsed, as `velbrin info` shows.
    row["collapsed"] = (def.flags & PF_ParamFlag_START_COLLAPSED) != 0;
    return row;
}

// The names of the set bits; a bit without a name as its hexadecimal value.
std::vector<std::string> FlagNameList(A_long flags, const cli::FlagNames& names)
{
    std::vector<std::string> list;
    A_long unnamed = flags;
    for (const auto& [bit, name] : names) {
        if (flags & bit) {
            list.emplace_back(name);
            unnamed &= ~bit;
        }
    }
    for (int shift = 0; shift < 32; ++shift) {
        const auto bit = static_cast<std::uint32_t>(1) << shift;
        if (static_cast<std::uint32_t>(unnamed) & bit) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(bit));
            list.emplace_back(text);
        }
    }
    return list;
}

}  // namespace

std::string VersionOf(cli::Effect& effect)
{
    const A_u_long packed = effect.GlobalSetupData().my_version;
    return std::to_string(packed >> 19) + "." + std::to_string((packed >> 15) & 0xF) + "." +
           std::to_string((packed >> 11) & 0xF);
}

py::dict EffectInfo(cli::Effect& effect)
{
    const cli::Registration registration = cli::ReadRegistration(effect);
    if (registration.error != PF_Err_NONE) {
        throw std::runtime_error("the module's registration entry point failed with error " +
                                 std::to_string(registration.error));
    }
    py::dict info;
    info["name"] = registration.name;
    info["match_name"] = registration.matchName;
    info["category"] = registration.category;
    info["entry_point"] = registration.entryPoint;
    info["kind"] = cli::FourCharacters(registration.kind);
    info["api_version"] = py::make_tuple(registration.apiMajor, registration.apiMinor);
    info["support_url"] = registration.supportUrl;

    const testhost::CommandResult about = effect.Host().About();
    // The module ends lines with carriage returns, which a terminal would
    // print over each other.
    const std::vector<std::string> aboutLines =
        about.error == PF_Err_NONE ? cli::Lines(about.Message()) : std::vector<std::string>();
    std::string aboutText;
    for (std::size_t i = 0; i < aboutLines.size(); ++i) {
        aboutText += (i == 0 ? "" : "\n") + aboutLines[i];
    }
    info["about"] = aboutText;
    info["about_lines"] = aboutLines;

    const PF_OutData& global = effect.GlobalSetupData();
    info["version"] = VersionOf(effect);
    info["version_text"] = cli::VersionText(global.my_version);
    info["out_flags"] = global.out_flags;
    info["out_flags2"] = global.out_flags2;
    info["out_flag_names"] = FlagNameList(global.out_flags, cli::OutFlagNames());
    info["out_flag2_names"] = FlagNameList(global.out_flags2, cli::OutFlag2Names());

    py::list parameters;
    const std::vector<PF_ParamDef> added = effect.Host().AddedParams();
    for (std::size_t i = 0; i < added.size(); ++i) {
        // Parameter 0 is the host's input layer; the added ones follow it.
        parameters.append(Parameter(static_cast<int>(i) + 1, added[i]));
    }
    info["parameters"] = parameters;
    return info;
}

}  // namespace velbrin::python
