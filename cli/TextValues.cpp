#include "cli/TextValues.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace velbrin::cli {
namespace {

std::string_view Trim(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// from_chars accepts no '+'; the command line may carry one.
std::string_view WithoutPlus(std::string_view text)
{
    text = Trim(text);
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    return text;
}

template <class Number>
std::optional<Number> ParseWhole(std::string_view text)
{
    text = WithoutPlus(text);
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<Number>) {
        // Too large or too small for a double: what strtod makes of it, an
        // infinity or a (sub)normal near 0, so callers can say which.
        if (error == std::errc::result_out_of_range) {
            return std::strtod(std::string(text).c_str(), nullptr);
        }
    }
    if (error != std::errc{}) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<double> ParseReal(std::string_view text) { return ParseWhole<double>(text); }

std::optional<std::int32_t> ParseInt32(std::string_view text) { return ParseWhole<std::int32_t>(text); }

std::vector<std::string_view> SplitList(std::string_view text)
{
    std::vector<std::string_view> items;
    for (;;) {
        const auto comma = text.find(',');
        items.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos) {
            return items;
        }
        text.remove_prefix(comma + 1);
    }
}

}  // namespace velbrin::cli
