// Numbers and lists as the command line spells them, and the errors a user
// sees. Every error is one line; UsageError marks a fault in the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "effect/UserValues.h"

namespace velbrin::cli {

// A malformed or out-of-range command line (exit status 2; other errors give 1).
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The whole text as one number; a leading '+' is allowed, "inf" and "nan" parse
// (callers reject non-finite values with their own message).
std::optional<double> ParseReal(std::string_view text);
std::optional<std::int32_t> ParseInt32(std::string_view text);

// "a,b,c" split at every comma; empty items are kept, so "1,,2" has three.
std::vector<std::string_view> SplitList(std::string_view text);

// The value `text` names among `choices`; otherwise a UsageError naming
// `option` and every choice.
template <class Value>
Value Choice(const std::string& option, const std::string& text,
             const std::vector<std::pair<std::string, Value>>& choices)
{
    std::string names;
    for (const auto& [name, value] : choices) {
        if (name == text) {
            return value;
        }
        names += names.empty() ? name : "|" + name;
    }
    throw UsageError(option + ": '" + text + "' is not one of " + names);
}

// A double as a user would write it: shortest text that reads back exactly.
using velbrin::FormatNumber;

}  // namespace velbrin::cli
