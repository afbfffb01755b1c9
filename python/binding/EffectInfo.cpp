/*
 * Collects what the effect reports about itself into a Python dict. EffectInfo reads the
 * registration first and gives up if that failed, then asks for the about text, takes version and
 * flags from the global setup data, and turns each added parameter into a dict of its own through
 * Parameter. VersionOf also serves the module's version attribute, so both show the same text.
 * Python objects are built throughout, so the caller must hold the GIL.
 */
#include "python/binding/EffectInfo.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "cli/InfoCommand.h"

namespace velbrin::python {
namespace {

namespace py = pybind11;

// Splits at the bars: "Add|Negative" gives two entries, and a bar at the end gives an empty last
// one. Clamping end to the size is what stops the loop: after the last entry start becomes size +
// 1, whereas npos + 1 would wrap to 0 and begin again.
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
    // The name sits in a fixed array; strnlen keeps the read inside it even if no terminating zero
    // is present.
    row["name"] = std::string(def.name, strnlen(def.name, sizeof def.name));
    row["id"] = def.uu.id;
    switch (def.param_type) {
    case PF_Param_GROUP_START:
        row["type"] = "group start";
        row["collapsed"] = (def.flags & PF_ParamFlag_START_COLLAPSED) != 0;
        break;
    case PF_Param_GROUP_END:
        row["type"] = "group end";
        break;
    case PF_Param_POINT:
        // Percent of the layer's width and height.
        row["type"] = "point";
        // Fixed point with 16 fraction bits: a stored 3276800 gives 50.0, the middle of the layer.
        // The divisor is a double so that fractions survive.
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
    case PF_Param_POPUP:
        row["type"] = "popup";
        row["default"] = def.u.pd.dephault;  // 1-based
        row["entries"] = PopupEntries(def.u.pd.u.namesptr);
        break;
    default:
        // A type without a case above still gets a row, with its number in the text, so the list
        // keeps one row per added parameter.
        row["type"] = "type " + std::to_string(def.param_type);
        break;
    }
    return row;
}

}  // namespace

// Unpacks bit fields: 595968 gives 1 from bit 19 up, 2 from bits 15 to 18 and 3 from bits 11 to
// 14, so "1.2.3". The bits below 11 are left out.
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
        // pybind11 hands this to Python as a RuntimeError.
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
    // A failed about call is not fatal, unlike a failed registration: the text is just left empty.
    info["about"] = about.error == PF_Err_NONE ? about.Message() : std::string();

    const PF_OutData& global = effect.GlobalSetupData();
    info["version"] = VersionOf(effect);
    info["version_text"] = cli::VersionText(global.my_version);
    info["out_flags"] = global.out_flags;
    info["out_flags2"] = global.out_flags2;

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
