/*
 * Builds one ordered tree of values from three sources: the registration entry point, the about
 * command and the results of global and parameter setup. EffectInfo gathers the module-wide fields
 * and calls Parameter for each added parameter, and both fill a Record that keeps the order of the
 * Add calls. The Effect passed in has already run its setup, so flags and version come from its
 * stored global output. A failed registration ends the whole call, while a failed about command
 * only leaves the about fields empty.
 */
#include "bindings/EffectInfo.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "cli/InfoCommand.h"

namespace velbrin::bindings {
namespace {

// Flag, Integer, Number and Text fix the variant alternative by their parameter type, so a plain
// int is widened to std::int64_t before it is stored and cannot land as a bool or a double.
InfoValue Flag(bool flag) { return {flag}; }
InfoValue Integer(std::int64_t number) { return {number}; }
InfoValue Number(double number) { return {number}; }
InfoValue Text(std::string text) { return {std::move(text)}; }

// Both items share one type. Callers name it where the arguments are narrower: PairOf<double> for
// the slider bounds, PairOf<std::int64_t> for the API version.
template <class Number>
InfoValue PairOf(Number first, Number second)
{
    return {InfoValue::Pair{{{first}, {second}}}};
}

InfoValue Texts(const std::vector<std::string>& texts)
{
    InfoValue::List list;
    for (const std::string& text : texts) list.items.push_back(Text(text));
    return {std::move(list)};
}

// Fields added in order, the way both front ends show them.
class Record {
public:
    // Appends without looking for an existing key, so adding a key twice would give two fields.
    Record& Add(std::string key, InfoValue value)
    {
        fields_.fields.push_back({std::move(key), std::move(value)});
        return *this;
    }
    // Callable only on an rvalue, because it moves the fields out and leaves the record spent;
    // callers write std::move(row).Value().
    InfoValue Value() && { return {std::move(fields_)}; }

private:
    InfoValue::Fields fields_;
};

// Splits the popup's single string at each '|'. For "A|B" (size 3) the first pass takes 0 to 1,
// the second finds no bar and takes 2 to 3, and start becomes 4, which ends the loop. Because the
// test is <=, "A|" gives "A" and then an empty entry, so positions still match the host's
// numbering.
std::vector<std::string> PopupEntries(const char* names)
{
    std::vector<std::string> entries;
    // A string_view must not be built from a null pointer.
    const std::string_view all = names ? names : "";
    for (std::size_t start = 0; start <= all.size();) {
        const std::size_t end = std::min(all.find('|', start), all.size());
        entries.emplace_back(all.substr(start, end - start));
        start = end + 1;
    }
    return entries;
}

// Group markers and types without a case of their own get just index, name, id, type and
// collapsed; the other cases add fields between type and collapsed.
InfoValue Parameter(int index, const PF_ParamDef& def)
{
    Record row;
    row.Add("index", Integer(index));
    // The name is a fixed-size array that may be filled to its last byte without a terminator, so
    // the length is bounded by the array.
    row.Add("name", Text(std::string(def.name, strnlen(def.name, sizeof def.name))));
    row.Add("id", Integer(def.uu.id));
    switch (def.param_type) {
    case PF_Param_GROUP_START:
        row.Add("type", Text("group start"));
        break;
    case PF_Param_GROUP_END:
        row.Add("type", Text("group end"));
        break;
    case PF_Param_POINT:
        // Percent of the layer's width and height.
        row.Add("type", Text("point"));
        // Fixed point with 16 fraction bits: 3276800 / 65536.0 is 50.0, the middle of the layer.
        row.Add("default", PairOf(def.u.td.x_dephault / 65536.0, def.u.td.y_dephault / 65536.0));
        row.Add("kept_inside_layer", Flag(def.u.td.restrict_bounds != 0));
        break;
    case PF_Param_FLOAT_SLIDER: {
        const PF_FloatSliderDef& fs = def.u.fs_d;
        row.Add("type", Text("float slider"));
        row.Add("default", Number(fs.dephault));
        row.Add("valid", PairOf<double>(fs.valid_min, fs.valid_max));
        row.Add("slider", PairOf<double>(fs.slider_min, fs.slider_max));
        row.Add("decimals", Integer(fs.precision));
        row.Add("percent", Flag((fs.display_flags & PF_ValueDisplayFlag_PERCENT) != 0));
        break;
    }
    case PF_Param_ANGLE:
        row.Add("type", Text("angle"));
        row.Add("default", Number(def.u.ad.dephault / 65536.0));  // degrees
        break;
    case PF_Param_POPUP: {
        row.Add("type", Text("popup"));
        const std::vector<std::string> entries = PopupEntries(def.u.pd.u.namesptr);
        // The host counts entries from 1; the default is given by name so that
        // it cannot be misread as an index into the 0-based entries.
        const int number = def.u.pd.dephault;
        // With three entries, 1 to 3 are named. Any other number leaves "default" as nothing,
        // while "default_1_based" still reports it as the module gave it.
        const bool named = number >= 1 && number <= static_cast<int>(entries.size());
        row.Add("default", named ? Text(entries[static_cast<std::size_t>(number - 1)]) : InfoValue{});
        row.Add("default_1_based", Integer(number));
        row.Add("entries", Texts(entries));
        break;
    }
    default:
        row.Add("type", Text("type " + std::to_string(def.param_type)));
        break;
    }
    // Any parameter may start collapsed, as `velbrin info` shows.
    row.Add("collapsed", Flag((def.flags & PF_ParamFlag_START_COLLAPSED) != 0));
    return std::move(row).Value();
}

}  // namespace

std::string VersionOf(cli::Effect& effect)
{
    // The word packs its parts as bit fields, and the low 11 bits are not shown. For 595968, >> 19
    // gives 1, >> 15 gives 18, masked to 2, and >> 11 gives 291, masked to 3: "1.2.3".
    const A_u_long packed = effect.GlobalSetupData().my_version;
    return std::to_string(packed >> 19) + "." + std::to_string((packed >> 15) & 0xF) + "." +
           std::to_string((packed >> 11) & 0xF);
}

InfoValue EffectInfo(cli::Effect& effect)
{
    const cli::Registration registration = cli::ReadRegistration(effect);
    if (registration.error != PF_Err_NONE) {
        throw std::runtime_error("the module's registration entry point failed with error " +
                                 std::to_string(registration.error));
    }
    Record info;
    info.Add("name", Text(registration.name));
    info.Add("match_name", Text(registration.matchName));
    info.Add("category", Text(registration.category));
    info.Add("entry_point", Text(registration.entryPoint));
    info.Add("kind", Text(cli::FourCharacters(registration.kind)));
    info.Add("api_version", PairOf<std::int64_t>(registration.apiMajor, registration.apiMinor));
    info.Add("support_url", Text(registration.supportUrl));

    const testhost::CommandResult about = effect.Host().About();
    // The module ends lines with carriage returns, which a terminal would
    // print over each other.
    const std::vector<std::string> aboutLines =
        about.error == PF_Err_NONE ? cli::Lines(about.Message()) : std::vector<std::string>();
    // The same lines are given twice, joined here and as a list below, so a front end need not
    // split or join them itself.
    std::string aboutText;
    for (std::size_t i = 0; i < aboutLines.size(); ++i) {
        aboutText += (i == 0 ? "" : "\n") + aboutLines[i];
    }
    info.Add("about", Text(aboutText));
    info.Add("about_lines", Texts(aboutLines));

    const PF_OutData& global = effect.GlobalSetupData();
    info.Add("version", Text(VersionOf(effect)));
    info.Add("version_text", Text(cli::VersionText(global.my_version)));
    info.Add("out_flags", Integer(global.out_flags));
    info.Add("out_flags2", Integer(global.out_flags2));
    // Each flag word has its own name table, since the same bit means different things in the two
    // words.
    info.Add("out_flag_names", Texts(cli::FlagNameList(global.out_flags, cli::OutFlagNames())));
    info.Add("out_flag2_names", Texts(cli::FlagNameList(global.out_flags2, cli::OutFlag2Names())));

    InfoValue::List parameters;
    const std::vector<PF_ParamDef> added = effect.Host().AddedParams();
    for (std::size_t i = 0; i < added.size(); ++i) {
        // Parameter 0 is the host's input layer; the added ones follow it.
        parameters.items.push_back(Parameter(static_cast<int>(i) + 1, added[i]));
    }
    info.Add("parameters", {std::move(parameters)});
    return std::move(info).Value();
}

}  // namespace velbrin::bindings
