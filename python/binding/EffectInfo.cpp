/*
 * Turns a nested description value into Python objects by visiting its variant and recursing into
 * containers, so the result mirrors the nesting of the input.
 */
#include "python/binding/EffectInfo.h"

#include <type_traits>

namespace velbrin::python {

namespace py = pybind11;

py::object ToPython(const bindings::InfoValue& value)
{
    return std::visit(
        [](const auto& held) -> py::object {
            using Held = std::decay_t<decltype(held)>;
            // The branches must be resolved at compile time, as each alternative has different
            // members; the explicit return type unites their differing Python types.
            if constexpr (std::is_same_v<Held, std::monostate>) {
                return py::none();
            } else if constexpr (std::is_same_v<Held, bindings::InfoValue::List>) {
                py::list list;
                for (const auto& item : held.items) list.append(ToPython(item));
                return list;
            } else if constexpr (std::is_same_v<Held, bindings::InfoValue::Pair>) {
                // Sized up front because a Python tuple cannot grow; each slot is filled once.
                py::tuple tuple(held.items.size());
                for (std::size_t i = 0; i < held.items.size(); ++i) tuple[i] = ToPython(held.items[i]);
                return tuple;
            } else if constexpr (std::is_same_v<Held, bindings::InfoValue::Fields>) {
                py::dict dict;
                // Insertion keeps the fields' order; a repeated key would keep only its last
                // value.
                for (const auto& field : held.fields) dict[py::str(field.key)] = ToPython(field.value);
                return dict;
            } else {
                return py::cast(held);
            }
        },
        value.value);
}

}  // namespace velbrin::python
