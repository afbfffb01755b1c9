// info() of the library front ends (the Python module, the npm package): what
// `velbrin info` shows, read from the module itself (registration, about text,
// global setup, parameters), as a small tree of plain values that each front
// end turns into its own data (a dict, a JavaScript object) without naming a
// field of its own, so both give the same fields with the same values.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cli/Effect.h"

namespace velbrin::bindings {

struct InfoField;

// One value: nothing (None, null), a flag, an integer, a number, a text, a
// list (of any length), a pair (a fixed number of items: a Python tuple) or
// fields (a dict, an object) in the order they are added.
struct InfoValue {
    struct List {
        std::vector<InfoValue> items;
    };
    struct Pair {
        std::vector<InfoValue> items;
    };
    struct Fields {
        std::vector<InfoField> fields;
    };
    std::variant<std::monostate, bool, std::int64_t, double, std::string, List, Pair, Fields> value;
};

struct InfoField {
    std::string key;
    InfoValue value;
};

// Throws std::runtime_error when the module's registration entry point fails.
InfoValue EffectInfo(cli::Effect& effect);

// "1.0.0": version, sub-version and bug-fix of the version word the module
// reports in global setup.
std::string VersionOf(cli::Effect& effect);

}  // namespace velbrin::bindings
