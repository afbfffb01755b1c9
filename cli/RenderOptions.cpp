/*
 * Declares the options of the render command with CLI11 and converts each value from text to its
 * typed field. Most options go through AddValueOption, whose callback parses the text and stores
 * the result in the caller's RenderOptions during the parse. The helpers above it check syntax,
 * finiteness and simple limits, and throw UsageError with the option's name in front. Rules that
 * span two options wait for CheckRenderOptions, which needs the finished values.
 */
#include "cli/RenderOptions.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/TextValues.h"

namespace velbrin::cli {
namespace {

// Two separate failures: text that is no number, such as "12px", and text that parses to infinity
// or NaN. An overflowing "1e999" lands in the second group, since ParseReal returns an infinity
// for it.
double FiniteNumber(const std::string& option, std::string_view text)
{
    const auto value = ParseReal(text);
    if (!value) {
        throw UsageError(option + ": '" + std::string(text) + "' is not a number");
    }
    if (!std::isfinite(*value)) {
        throw UsageError(option + ": '" + std::string(text) + "' is not a finite number");
    }
    return *value;
}

// Count is the exact number of items, so too few and too many both fail on the shape. SplitList
// keeps empty items: "1,,2" passes the count for three and is then refused by FiniteNumber at its
// empty middle item.
template <std::size_t Count>
std::array<double, Count> FiniteNumbers(const std::string& option, const std::string& text, const char* shape)
{
    const auto items = SplitList(text);
    if (items.size() != Count) {
        throw UsageError(option + ": '" + text + "' is not of the form " + shape);
    }
    std::array<double, Count> values{};
    for (std::size_t i = 0; i < Count; ++i) {
        values[i] = FiniteNumber(option, items[i]);
    }
    return values;
}

// ParseInt32 gives the same empty result for malformed text and for overflow, so one message
// covers both by stating the range: "1.5" and "2147483648" fail alike.
std::int32_t WholeNumber(const std::string& option, std::string_view text)
{
    const auto value = ParseInt32(text);
    if (!value) {
        throw UsageError(option + ": '" + std::string(text) +
                         "' is not a whole number between -2147483648 and 2147483647");
    }
    return *value;
}

Downsample ParseDownsample(const std::string& text)
{
    const auto slash = text.find('/');
    if (slash == std::string::npos) {
        throw UsageError("--downsample: '" + text + "' is not of the form N/D");
    }
    // The split is at the first slash and each side must parse as a whole, so "1/2/3" fails on its
    // second part, "2/3".
    const auto num = ParseInt32(std::string_view(text).substr(0, slash));
    const auto den = ParseInt32(std::string_view(text).substr(slash + 1));
    if (!num || !den) {
        throw UsageError("--downsample: '" + text + "' is not of the form N/D with whole numbers N and D");
    }
    // The host renders at full resolution or below, never above.
    if (*num < 1 || *den < *num) {
        throw UsageError("--downsample: '" + text + "' must satisfy 1 <= N <= D");
    }
    return {*num, *den};
}

// Checks the form alone. Negative edges and reversed or empty rectangles pass here and are judged
// by OutputRequest, which knows the layer size.
LayerRect ParseRegion(const std::string& text)
{
    const auto items = SplitList(text);
    if (items.size() != 4) {
        throw UsageError("--region: '" + text + "' is not of the form L,T,R,B");
    }
    return {WholeNumber("--region", items[0]), WholeNumber("--region", items[1]), WholeNumber("--region", items[2]),
            WholeNumber("--region", items[3])};
}

// Adds `--name VALUE`, handing the text to `convert` as CLI11 parses it.
template <class Convert>
CLI::Option* AddValueOption(CLI::App& command, const std::string& name, const std::string& help,
                            const std::string& type, Convert convert)
{
    // The value is taken as one string, so comma lists reach `convert` unsplit. A UsageError
    // thrown there is not a CLI11 error and passes out of the parse unchanged. The option is
    // returned so that callers can chain default_str.
    return command.add_option_function<std::string>(name, std::move(convert), help)->type_name(type);
}

}  // namespace

// The callbacks hold references into `options`, so it must outlive the parse of `command`.
// default_str only sets the text shown in the help; the value used when an option is left out is
// the member initializer in RenderOptions, and the two must be changed together.
void AddRenderOptions(CLI::App& command, RenderOptions& options)
{
    command.add_option("INPUT", options.input, "image file to render (PNG, TIFF, EXR, JPEG, ...)")->required();
    command.add_option("OUTPUT", options.output, "image file to write; its extension picks the format")->required();

    AddValueOption(command, "--anchor", "anchor in full-resolution layer pixels (default: the layer centre)", "X,Y",
                   [&](const std::string& text) { options.anchor = FiniteNumbers<2>("--anchor", text, "X,Y"); });
    AddValueOption(command, "--distance", "distance in full-resolution pixels", "D",
                   [&](const std::string& text) { options.distance = FiniteNumber("--distance", text); })
        ->default_str("100");
    AddValueOption(command, "--direction", "direction in degrees (0 up, 90 right)", "DEG",
                   [&](const std::string& text) { options.direction = FiniteNumber("--direction", text); })
        ->default_str("90");
    AddValueOption(command, "--scale", "scale in percent", "PCT",
                   [&](const std::string& text) { options.scale = FiniteNumber("--scale", text); })
        ->default_str("100");
    AddValueOption(command, "--rotation", "rotation in degrees", "DEG",
                   [&](const std::string& text) { options.rotation = FiniteNumber("--rotation", text); })
        ->default_str("0");
    // Three items in the order red, green, blue; a single number is refused and not spread over
    // the channels.
    AddValueOption(command, "--weights", "red, green and blue weights in percent", "R,G,B",
                   [&](const std::string& text) { options.weights = FiniteNumbers<3>("--weights", text, "R,G,B"); })
        ->default_str("100,0,-100");
    AddValueOption(command, "--hue", "hue shift in degrees", "DEG",
                   [&](const std::string& text) { options.hue = FiniteNumber("--hue", text); })
        ->default_str("0");
    AddValueOption(command, "--blend", "blend method", "add|negative-add",
                   [&](const std::string& text) {
                       // The value type is spelled out because the compiler cannot deduce it from
                       // a braced list. Matching is exact, so "Add" is refused.
                       options.blend = Choice<std::int32_t>(
                           "--blend", text, {{"add", kBlendAdd}, {"negative-add", kBlendNegativeAdd}});
                   })
        ->default_str("add");
    AddValueOption(command, "--tiling", "what fills positions outside the layer", "off|repeat|mirror|slide",
                   [&](const std::string& text) {
                       options.tiling = Choice<std::int32_t>("--tiling", text,
                                                             {{"off", kTilingOff},
                                                              {"repeat", kTilingRepeat},
                                                              {"mirror", kTilingMirror},
                                                              {"slide", kTilingSlide}});
                   })
        ->default_str("mirror");
    AddValueOption(command, "--downsample", "render at N/D resolution on both axes", "N/D",
                   [&](const std::string& text) { options.downsample = ParseDownsample(text); })
        ->default_str("1/1");
    AddValueOption(command, "--region",
                   "output request in render-resolution layer pixels, right and bottom exclusive "
                   "(smart render only; default: the whole layer)",
                   "L,T,R,B", [&](const std::string& text) { options.region = ParseRegion(text); });
    AddValueOption(command, "--render", "host protocol: pre-render then render, or the single-call render",
                   "smart|legacy",
                   [&](const std::string& text) {
                       options.protocol =
                           Choice<Protocol>("--render", text, {{"smart", Protocol::Smart}, {"legacy", Protocol::Legacy}});
                   })
        ->default_str("smart");
    // No default_str here or at --bits: the optional stays empty when the option is absent, which
    // marks the depth as one to take from the input file.
    AddValueOption(command, "--depth",
                   "bits per channel of the host's worlds (default: from the input file). The host's 16 bits have "
                   "full scale 32768, so a 16-bit file rendered at 16 comes back on that 15-bit scale (40000 "
                   "becomes 39999 even at --distance 0); --depth 32 keeps every 16-bit value",
                   "8|16|32",
                   [&](const std::string& text) {
                       options.depth = Choice<int>("--depth", text, {{"8", 8}, {"16", 16}, {"32", 32}});
                   });
    AddValueOption(command, "--bits", "bits per channel of an integer output file (default: from the input file)",
                   "8|16",
                   [&](const std::string& text) { options.bits = Choice<int>("--bits", text, {{"8", 8}, {"16", 16}}); });
    AddValueOption(command, "--threads", "render threads (default: all cores)", "N", [&](const std::string& text) {
        const std::int32_t threads = WholeNumber("--threads", text);
        // 0 is refused although RenderOptions uses it for all cores; that setting is reached by
        // leaving the option out.
        if (threads < 1 || threads > 1024) {
            throw UsageError("--threads: " + text + " is outside the range 1 to 1024");
        }
        options.threads = threads;
    });
}

void CheckRenderOptions(const RenderOptions& options)
{
    // Has to run after the parse, because the two options may come in either order and the
    // protocol holds its default, Smart, until --render is handled. A region without --render
    // therefore passes.
    if (options.region && options.protocol == Protocol::Legacy) {
        throw UsageError("--region needs the smart render: the single-call render always renders the whole layer");
    }
}

}  // namespace velbrin::cli
