#pragma once

// Signed fixed-point numbers far wider than a double, in 32-bit integer limbs.
// Integer arithmetic gives the same bits on every compiler and CPU, so the
// correctly rounded functions use it wherever double-double is not enough.

#include <array>
#include <cstdint>

namespace velbrin::wide {

inline constexpr int kFractionLimbs = 12;  // 384 fraction bits
inline constexpr int kIntegerLimbs = 3;    // 96 integer bits
inline constexpr int kLimbs = kFractionLimbs + kIntegerLimbs;
inline constexpr int kFractionBits = 32 * kFractionLimbs;

// magnitude = sum of limbs[i] * 2^(32 * (i - kFractionLimbs)); least significant limb first.
struct Wide {
    std::array<std::uint32_t, kLimbs> limbs{};
    bool negative = false;
};

Wide FromInteger(std::uint64_t value);
// The constant whose integer part is `integer` and whose fraction limbs are
// `fraction`, most significant first.
Wide FromConstant(std::uint32_t integer, const std::array<std::uint32_t, kFractionLimbs>& fraction);

bool IsZero(const Wide& a);
Wide Negated(Wide a);
Wide Add(const Wide& a, const Wide& b);
Wide Subtract(const Wide& a, Wide b);
Wide Multiply(const Wide& a, const Wide& b);  // truncated to the fraction bits
Wide MultiplySmall(Wide a, std::uint32_t factor);
Wide DivideSmall(Wide a, std::uint32_t divisor);       // truncated
Wide DivideInteger(Wide a, std::uint64_t divisor);     // truncated, divisor < 2^62
Wide ShiftRight(Wide a, int bits);                     // truncated
Wide ShiftLeft(Wide a, int bits);                      // the value must fit

// The weight 2^p of the highest set bit as p, or a value below
// -kFractionBits for zero.
int HighestBit(const Wide& a);
// The bit of weight 2^p (p within the number), of the magnitude.
bool BitAt(const Wide& a, int p);
void SetBit(Wide& a, int p);
// The integer part of the magnitude, modulo 2^64, and the fraction alone.
std::uint64_t IntegerPart(const Wide& a);
Wide FractionPart(Wide a);

// The double nearest to a * 2^exponent, where `a` is known to within
// 2^-errorBits (absolute): a value within that distance of a midpoint
// between two doubles is taken to be that midpoint and rounds to even.
// Gradual underflow and overflow to infinity as IEEE rounding gives them.
double RoundToDouble(const Wide& a, int exponent, int errorBits);

}  // namespace velbrin::wide
