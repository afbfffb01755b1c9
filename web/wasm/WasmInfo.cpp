/*
 * Builds a fresh effect on each call, takes its description as a tree of variants and copies that
 * tree recursively into JavaScript values that no longer depend on the effect.
 */
#include "web/wasm/WasmInfo.h"

#include <type_traits>

#include "bindings/EffectInfo.h"
#include "bindings/LinkedModule.h"
#include "cli/Effect.h"

namespace velbrin::wasm {
namespace {

using emscripten::val;

// Lists and pairs both become arrays; integers become numbers (every one the
// description holds is a 32-bit value, exact as a double).
val ToJavaScript(const bindings::InfoValue& value)
{
    return std::visit(
        [](const auto& held) -> val {
            using Held = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<Held, std::monostate>) {
                return val::null();
            } else if constexpr (std::is_same_v<Held, bindings::InfoValue::List> ||
                                 std::is_same_v<Held, bindings::InfoValue::Pair>) {
                val array = val::array();
                for (const auto& item : held.items) array.call<void>("push", ToJavaScript(item));
                return array;
            } else if constexpr (std::is_same_v<Held, bindings::InfoValue::Fields>) {
                val object = val::object();
                // A repeated key would overwrite the earlier field, since a JavaScript object
                // keeps one value per key.
                for (const auto& field : held.fields) object.set(field.key, ToJavaScript(field.value));
                return object;
            } else if constexpr (std::is_same_v<Held, std::int64_t>) {
                // Embind maps a 64-bit integer to BigInt, which JavaScript arithmetic refuses to
                // mix with numbers, hence the cast.
                return val(static_cast<double>(held));
            } else {
                // Alternatives not matched above land here, so a newly added one must be a type
                // embind can convert.
                return val(held);
            }
        },
        value.value);
}

}  // namespace

val Info()
{
    cli::Effect effect(bindings::LinkedModule());
    return ToJavaScript(bindings::EffectInfo(effect));
}

}  // namespace velbrin::wasm
