// Compile-time spelling of a callback's argument kinds, used by HostApi.h to pin
// every host callback to the kinds of the host's 64-bit Windows interface.
//
// A kind is "p" for any pointer, "i4" for a 32-bit integer (signed or not) and
// "v" for no result; a pointer to a function spells out that function as
// "fn(...)->kind"; a trailing "..." marks variable arguments. So a function
// pointer type PF_Err (*)(void*, A_long, void*) reads "(p,i4,p)->i4".
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

namespace velbrin::abi {

// A fixed buffer that constexpr code can append to and compare.
struct KindText {
    char text[160]{};
    std::size_t length = 0;

    constexpr void Append(std::string_view part)
    {
        for (char c : part) {
            text[length++] = c;
        }
    }
    constexpr void Append(const KindText& part) { Append(part.View()); }
    constexpr std::string_view View() const { return {text, length}; }
};

template <class Fn>
struct Signature;

template <class T>
constexpr KindText KindOf()
{
    KindText kind;
    if constexpr (std::is_void_v<T>) {
        kind.Append("v");
    } else if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>) {
        kind.Append("fn");
        kind.Append(Signature<T>::Text());
    } else if constexpr (std::is_pointer_v<T>) {
        kind.Append("p");
    } else if constexpr ((std::is_integral_v<T> || std::is_enum_v<T>) && sizeof(T) == 4) {
        kind.Append("i4");
    } else {
        kind.Append("?");  // a kind the host interface does not use: never matches
    }
    return kind;
}

template <class R, class... Args>
constexpr KindText SignatureText(bool variadic)
{
    KindText text;
    text.Append("(");
    bool first = true;
    ((text.Append(first ? "" : ","), text.Append(KindOf<Args>()), first = false), ...);
    if (variadic) {
        text.Append(first ? "..." : ",...");
    }
    text.Append(")->");
    text.Append(KindOf<R>());
    return text;
}

template <class R, class... Args>
struct Signature<R (*)(Args...)> {
    static constexpr KindText Text() { return SignatureText<R, Args...>(false); }
};

template <class R, class... Args>
struct Signature<R (*)(Args..., ...)> {
    static constexpr KindText Text() { return SignatureText<R, Args...>(true); }
};

// True when the function pointer type Fn has exactly the given kinds.
template <class Fn>
constexpr bool HasKinds(std::string_view kinds)
{
    return Signature<Fn>::Text().View() == kinds;
}

}  // namespace velbrin::abi
