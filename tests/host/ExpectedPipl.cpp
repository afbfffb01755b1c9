#include "tests/host/ExpectedPipl.h"

#include <algorithm>
#include <string_view>

namespace {

using Bytes = std::vector<std::uint8_t>;

void AppendInt16(Bytes& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendInt32(Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void AppendText(Bytes& out, std::string_view text)
{
    out.insert(out.end(), text.begin(), text.end());
}

void PadToFour(Bytes& out)
{
    while (out.size() % 4 != 0) {
        out.push_back(0);
    }
}

// A four-character code as the little-endian number whose top byte is the first
// character: its characters come out reversed.
void AppendCode(Bytes& out, std::string_view code)
{
    out.insert(out.end(), code.rbegin(), code.rend());
}

// One byte of length, the characters, zeros to a multiple of four.
Bytes LengthPrefixed(std::string_view text)
{
    Bytes data((1 + text.size() + 3) / 4 * 4, 0);
    data[0] = static_cast<std::uint8_t>(text.size());
    std::copy(text.begin(), text.end(), data.begin() + 1);
    return data;
}

// The characters, one zero, zeros to a multiple of four.
Bytes Terminated(std::string_view text)
{
    Bytes data;
    AppendText(data, text);
    data.push_back(0);
    PadToFour(data);
    return data;
}

Bytes Int32(std::uint32_t value)
{
    Bytes data;
    AppendInt32(data, value);
    return data;
}

Bytes Int16Pair(std::uint16_t first, std::uint16_t second)
{
    Bytes data;
    AppendInt16(data, first);
    AppendInt16(data, second);
    return data;
}

// Vendor '8BIM', key, id 0, the length (counted as given), the data, zero fill.
void AppendProperty(Bytes& out, std::string_view key, const Bytes& data, std::uint32_t length)
{
    AppendCode(out, "8BIM");
    AppendCode(out, key);
    AppendInt32(out, 0);
    AppendInt32(out, length);
    Bytes filled = data;
    PadToFour(filled);  // relative to the property's start, not the file's
    out.insert(out.end(), filled.begin(), filled.end());
}

void AppendProperty(Bytes& out, std::string_view key, const Bytes& data)
{
    AppendProperty(out, key, data, static_cast<std::uint32_t>(data.size()));
}

}  // namespace

std::vector<std::uint8_t> ExpectedPipl()
{
    Bytes pipl;
    AppendInt16(pipl, 1);   // format word
    AppendInt32(pipl, 0);   // property-list version
    AppendInt32(pipl, 13);  // number of properties

    Bytes kind;
    AppendCode(kind, "eFKT");
    AppendProperty(pipl, "kind", kind);
    AppendProperty(pipl, "name", LengthPrefixed("RQ Velbrin"));
    AppendProperty(pipl, "catg", LengthPrefixed("rqvisual.net"));
    AppendProperty(pipl, "8664", Terminated("EffectMain"));
    AppendProperty(pipl, "ePVR", Int16Pair(2, 0));
    AppendProperty(pipl, "eSVR", Int16Pair(13, 29));
    AppendProperty(pipl, "eVER", Int32(0x00080601));
    AppendProperty(pipl, "eINF", Int16Pair(0, 0), 2);  // the length counts the int16 only
    AppendProperty(pipl, "eGLO", Int32(0x02000000));   // PF_OutFlag_DEEP_COLOR_AWARE
    AppendProperty(pipl, "eGL2", Int32(0x08001408));
    AppendProperty(pipl, "eMNA", LengthPrefixed("RQ_Velbrin"));
    AppendProperty(pipl, "aeFL", Int32(0));
    AppendProperty(pipl, "eURL", LengthPrefixed(""));
    return pipl;
}
