#include "web/wasm/WasmInfo.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Effect.h"
#include "cli/InfoCommand.h"
#include "bindings/LinkedModule.h"

namespace velbrin::wasm {
namespace {

using emscripten::val;

val Pair(double first, double second)
{
    val pair = val::array();
    pair.call<void>("push", first, second);
    return pair;
}

val PopupEntries(const char* names)
{
    val entries = val::array();
    const std::string_view all = names ? names : "";
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find('|', start), all.size());
        entries.call<void>("push", std::string(all.substr(start, end - start)));
        start = end + 1;
    }
    return entries;
}

val Parameter(int index, const PF_ParamDef& def)
{
    val row = val::object();
    row.set("index", index);
    row.set("name", std::string(def.name, strnlen(def.name, sizeof def.name)));
    row.set("id", def.uu.id);
    switch (def.param_type) {
    case PF_Param_GROUP_START:
        row.set("type", "group start");
        row.set("collapsed", (def.flags & PF_ParamFlag_START_COLLAPSED) != 0);
        break;
    case PF_Param_GROUP_END:
        row.set("type", "group end");
        break;
    case PF_Param_POINT:
        // Percent of the layer's width and height.
        row.set("type", "point");
        row.set("default", Pair(def.u.td.x_dephault / 65536.0, def.u.td.y_dephault / 65536.0));
        row.set("kept_inside_layer", def.u.td.restrict_bounds != 0);
        break;
    case PF_Param_FLOAT_SLIDER: {
        const PF_FloatSliderDef& fs = def.u.fs_d;
        row.set("type", "float slider");
        row.set("default", fs.dephault);
        row.set("valid", Pair(fs.valid_min, fs.valid_max));
        row.set("slider", Pair(fs.slider_min, fs.slider_max));
        row.set("decimals", fs.precision);
        row.set("percent", (fs.display_flags & PF_ValueDisplayFlag_PERCENT) != 0);
        break;
    }
    case PF_Param_ANGLE:
        row.set("type", "angle");
        row.set("default", def.u.ad.dephault / 65536.0);  // degrees
        break;
    case PF_Param_POPUP:
        row.set("type", "popup");
        row.set("default", def.u.pd.dephault);  // 1-based
        row.set("entries", PopupEntries(def.u.pd.u.namesptr));
        break;
    default:
        row.set("type", "type " + std::to_string(def.param_type));
        break;
    }
    return row;
}

std::string VersionOf(const PF_OutData& global)
{
    const A_u_long packed = global.my_version;
    return std::to_string(packed >> 19) + "." + std::to_string((packed >> 15) & 0xF) + "." +
           std::to_string((packed >> 11) & 0xF);
}

}  // namespace

val Info()
{
    cli::Effect effect(bindings::LinkedModule());
    const cli::Registration registration = cli::ReadRegistration(effect);
    val info = val::object();
    info.set("name", registration.name);
    info.set("match_name", registration.matchName);
    info.set("category", registration.category);
    info.set("entry_point", registration.entryPoint);
    info.set("kind", cli::FourCharacters(registration.kind));
    info.set("api_version", Pair(registration.apiMajor, registration.apiMinor));
    info.set("support_url", registration.supportUrl);

    const testhost::CommandResult about = effect.Host().About();
    info.set("about", about.error == PF_Err_NONE ? about.Message() : std::string());

    const PF_OutData& global = effect.GlobalSetupData();
    info.set("version", VersionOf(global));
    info.set("version_text", cli::VersionText(global.my_version));
    info.set("out_flags", global.out_flags);
    info.set("out_flags2", global.out_flags2);

    val parameters = val::array();
    const std::vector<PF_ParamDef> added = effect.Host().AddedParams();
    for (std::size_t i = 0; i < added.size(); ++i) {
        // Parameter 0 is the host's input layer; the added ones follow it.
        parameters.call<void>("push", Parameter(static_cast<int>(i) + 1, added[i]));
    }
    info.set("parameters", parameters);
    return info;
}

}  // namespace velbrin::wasm
