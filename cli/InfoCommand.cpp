/*
 * Builds one plain-text report on a loaded effect module and prints it to standard output. RunInfo
 * loads the module and InfoText fills a single string in order: registration, about text, global
 * setup, then one row per added parameter. Registration data arrives through a callback, so
 * ReadRegistration hands the module a struct for Register to fill. The remaining helpers turn raw
 * host values (fixed-point numbers, packed versions, flag words, popup lists) into text. Nothing
 * is printed until the whole string exists, so an exception on the way leaves no partial report.
 */
#include "cli/InfoCommand.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "cli/Effect.h"
#include "cli/TextValues.h"

namespace velbrin::cli {
namespace {

// A null pointer becomes visible text, because building a std::string from null is undefined; an
// empty string stays empty and so remains distinguishable.
std::string Text(const A_u_char* text) { return text ? reinterpret_cast<const char*>(text) : "(null)"; }

PF_Err Register(PF_PluginDataPtr context, const A_u_char* name, const A_u_char* matchName, const A_u_char* category,
                const A_u_char* entryPoint, A_long kind, A_long apiMajor, A_long apiMinor, A_long reserved,
                const A_u_char* supportUrl)
{
    // The context must be the Registration pointer that ReadRegistration passes in, since the cast
    // is unchecked.
    auto& registration = *static_cast<Registration*>(context);
    // The values are matched by position to the members of Registration, so reordering those
    // members means reordering this list. The strings are copied, so the module's pointers need
    // not outlive the call.
    registration = {Text(name), Text(matchName), Text(category), Text(entryPoint), Text(supportUrl),
                    kind,       apiMajor,        apiMinor,       reserved,      PF_Err_NONE};
    return PF_Err_NONE;
}

// The values go through C varargs, so pass only what printf accepts, such as c_str() rather than a
// std::string.
std::string Format(const char* format, auto... values)
{
    // Longer output is cut at 511 characters plus the terminator.
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// " (Name)" for the 1-based entry `number` of "A|B|C", or nothing.
std::string PopupEntry(const std::string& entries, int number)
{
    // For "A|B|C" and number 2, the one pass finds the bar at 1 and moves start to 2; the next bar
    // is at 3, so the entry is the one character "B".
    std::size_t start = 0;
    for (int i = 1; i < number && start != std::string::npos; ++i) {
        start = entries.find('|', start);
        // npos is kept as it is, because npos + 1 wraps to 0 and would select the first entry.
        start = start == std::string::npos ? start : start + 1;
    }
    if (number < 1 || start == std::string::npos) {
        return {};
    }
    // For the last entry find returns npos; the huge count that results makes substr run to the
    // end of the string.
    return " (" + entries.substr(start, entries.find('|', start) - start) + ")";
}

// Angles are 16.16 fixed point: 5898240 / 65536 = 90 degrees.
std::string Degrees(PF_Fixed raw) { return FormatNumber(raw / 65536.0) + " deg"; }

std::string ParameterRow(int index, const PF_ParamDef& def)
{
    // The length is bounded by the array, so a name that fills it without a terminator is not read
    // past its end.
    const std::string name(def.name, strnlen(def.name, sizeof def.name));
    std::string type, details;
    switch (def.param_type) {
    case PF_Param_GROUP_START:
        type = "group start";
        break;
    case PF_Param_GROUP_END:
        type = "group end";
        break;
    case PF_Param_POINT:
        type = "point";
        details = "default " + FormatNumber(def.u.td.x_dephault / 65536.0) + "%, " +
                  FormatNumber(def.u.td.y_dephault / 65536.0) + "% of the layer" +
                  (def.u.td.restrict_bounds ? ", kept inside the layer" : "");
        break;
    case PF_Param_FLOAT_SLIDER: {
        const PF_FloatSliderDef& fs = def.u.fs_d;
        const char* unit = (fs.display_flags & PF_ValueDisplayFlag_PERCENT) ? "%" : "";
        type = "float slider";
        details = "default " + FormatNumber(fs.dephault) + unit + ", valid " + FormatNumber(fs.valid_min) + " to " +
                  FormatNumber(fs.valid_max) + ", slider " + FormatNumber(fs.slider_min) + " to " +
                  FormatNumber(fs.slider_max) + Format(", %d decimal(s)", fs.precision);
        break;
    }
    case PF_Param_ANGLE:
        type = "angle";
        details = "default " + Degrees(def.u.ad.dephault);
        break;
    case PF_Param_POPUP: {
        type = "popup";
        const std::string entries = def.u.pd.u.namesptr ? def.u.pd.u.namesptr : "";
        // The default is 1-based, as PopupEntry expects; a value outside the list prints as a bare
        // number.
        details = Format("default %d", def.u.pd.dephault) + PopupEntry(entries, def.u.pd.dephault) +
                  Format(", %d entries: ", def.u.pd.num_choices) + entries;
        break;
    }
    // Types without a case still get a row, identified by their number.
    default:
        type = Format("type %d", def.param_type);
        break;
    }
    if (def.flags & PF_ParamFlag_START_COLLAPSED) {
        details += details.empty() ? "starts collapsed" : ", starts collapsed";
    }
    return Format("  %2d  %-14s %-12s id %-3d %s\n", index, name.c_str(), type.c_str(), def.uu.id, details.c_str());
}

}  // namespace

Registration ReadRegistration(Effect& effect)
{
    Registration registration;
    const PF_Err error = effect.Module().PluginDataEntry()(&registration, &Register, nullptr, "velbrin", "1.0");
    // Stored after the call because Register overwrites the whole struct, error included. If the
    // module never calls back, the other fields keep their defaults.
    registration.error = error;
    return registration;
}

std::string FourCharacters(A_long code)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        // The highest byte comes first, so 0x41424344 gives "ABCD". Bytes from 0x80 up become '?'
        // whether char is signed or not.
        const char c = static_cast<char>((static_cast<std::uint32_t>(code) >> shift) & 0xFF);
        text += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return text;
}

const FlagNames& OutFlagNames()
{
    static const FlagNames names{{PF_OutFlag_DEEP_COLOR_AWARE, "DEEP_COLOR_AWARE"}};
    return names;
}

const FlagNames& OutFlag2Names()
{
    static const FlagNames names{
        {PF_OutFlag2_PARAM_GROUP_START_COLLAPSED_FLAG, "PARAM_GROUP_START_COLLAPSED_FLAG"},
        {PF_OutFlag2_SUPPORTS_SMART_RENDER, "SUPPORTS_SMART_RENDER"},
        {PF_OutFlag2_FLOAT_COLOR_AWARE, "FLOAT_COLOR_AWARE"},
        {PF_OutFlag2_SUPPORTS_THREADED_RENDERING, "SUPPORTS_THREADED_RENDERING"}};
    return names;
}

namespace {

// The names of the set bits, and the set bits without a name.
struct NamedFlags {
    std::vector<std::string> names;
    A_long unnamed = 0;
};

NamedFlags NameFlags(A_long flags, const FlagNames& names)
{
    // Every set bit starts as unnamed and is cleared once the table names it. Table entries must
    // be single bits, as a partial overlap would count as a match.
    NamedFlags named{{}, flags};
    for (const auto& [bit, name] : names) {
        if (flags & bit) {
            named.names.emplace_back(name);
            named.unnamed &= ~bit;
        }
    }
    return named;
}

std::string FlagsText(A_long flags, const FlagNames& names)
{
    const NamedFlags named = NameFlags(flags, names);
    std::string text = Format("0x%08X", static_cast<unsigned>(flags));
    for (std::size_t i = 0; i < named.names.size(); ++i) {
        text += (i == 0 ? ": " : ", ") + named.names[i];
    }
    // With no names found, the full hexadecimal word already shows every bit, so the remainder is
    // left out.
    if (named.unnamed != 0 && !named.names.empty()) {
        text += Format(", other bits 0x%08X", static_cast<unsigned>(named.unnamed));
    }
    return text;
}

}  // namespace

std::vector<std::string> FlagNameList(A_long flags, const FlagNames& names)
{
    NamedFlags named = NameFlags(flags, names);
    for (int shift = 0; shift < 32; ++shift) {
        // The shift is unsigned so that bit 31 is handled like the others.
        const auto bit = static_cast<std::uint32_t>(1) << shift;
        if (static_cast<std::uint32_t>(named.unnamed) & bit) {
            named.names.push_back(Format("0x%08X", static_cast<unsigned>(bit)));
        }
    }
    return named.names;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    // The <= lets an empty text yield one empty line, and a trailing break yield a final empty
    // one. "a\r\nb" gives "a", "" and "b".
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = text.find_first_of("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return lines;
}

// The host's packing: build bits 0-8, stage 9-10, bug-fix 11-14, sub-version 15-18, version 19 up.
std::string VersionText(A_u_long packed)
{
    static const char* const kStages[] = {"development", "alpha", "beta", "release"};
    // For 0x00080601 the version is 1, both middle fields are 0, bits 9-10 hold 3 (release) and
    // the build is 1. The two-bit mask keeps the stage index inside the table.
    return Format("%u.%u.%u %s build %u (0x%08X)", packed >> 19, (packed >> 15) & 0xF, (packed >> 11) & 0xF,
                  kStages[(packed >> 9) & 0x3], packed & 0x1FF, packed);
}

std::string InfoText(Effect& effect)
{
    const Registration registration = ReadRegistration(effect);
    const PF_Err registrationError = registration.error;

    std::string text = "Module: " + effect.Module().Path().string() + "\n\nRegistration";
    if (registrationError != PF_Err_NONE) {
        text += Format(" (returned error %d)", registrationError);
    }
    text += "\n";
    text += "  display name   " + registration.name + "\n";
    text += "  match name     " + registration.matchName + "\n";
    text += "  category       " + registration.category + "\n";
    text += "  entry point    " + registration.entryPoint + "\n";
    text += "  kind           " + FourCharacters(registration.kind) + Format(" (0x%08X)\n", registration.kind);
    text += Format("  API version    %d.%d\n", registration.apiMajor, registration.apiMinor);
    text += Format("  reserved info  %d\n", registration.reserved);
    text += "  support URL    " + (registration.supportUrl.empty() ? "(none)" : registration.supportUrl) + "\n";

    const testhost::CommandResult about = effect.Host().About();
    text += "\nAbout\n";
    const std::string message = about.error == PF_Err_NONE ? about.Message() : Format("(error %d)", about.error);
    // Splitting first gives every line of the message the same indent.
    for (const std::string& line : Lines(message)) {
        text += "  " + line + "\n";
    }

    const PF_OutData& global = effect.GlobalSetupData();
    text += "\nGlobal setup\n";
    text += "  version        " + VersionText(global.my_version) + "\n";
    text += "  out_flags      " + FlagsText(global.out_flags, OutFlagNames()) + "\n";
    text += "  out_flags2     " + FlagsText(global.out_flags2, OutFlag2Names()) + "\n";

    const std::vector<PF_ParamDef> added = effect.Host().AddedParams();
    text += Format("\nParameters (%zu, after the input layer 0)\n", added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        // Numbering starts at 1 because index 0 is the input layer.
        text += ParameterRow(static_cast<int>(i) + 1, added[i]);
    }
    return text;
}

void RunInfo(const std::filesystem::path& modulePath)
{
    Effect effect(ModulePathOr(modulePath));
    // fputs prints the text literally, so percent signs in it are not taken as format directives.
    std::fputs(InfoText(effect).c_str(), stdout);
}

}  // namespace velbrin::cli
