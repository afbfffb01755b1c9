/*
 * Works on sign and magnitude: helpers add, subtract and compare bare limb arrays, and the public
 * operations choose the helper and the sign. Operations that could leave a negative zero end in
 * Normalised. Bits carried past the top limb are dropped without notice, so callers must keep
 * values below 2^96. Bits below 2^-384 are cut off, which moves a value towards zero.
 * RoundToDouble makes the one rounding to nearest, using the caller's bound on the error gathered
 * before it.
 */
#include "core/WideFixed.h"

#include <algorithm>
#include <cmath>

namespace velbrin::wide {
namespace {

using Limbs = std::array<std::uint32_t, kLimbs>;

int CompareMagnitude(const Limbs& a, const Limbs& b) {
    for (int i = kLimbs - 1; i >= 0; --i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

Limbs AddMagnitude(const Limbs& a, const Limbs& b) {
    Limbs sum{};
    std::uint64_t carry = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const std::uint64_t t = static_cast<std::uint64_t>(a[i]) + b[i] + carry;
        sum[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    return sum;
}

// a - b for a >= b.
Limbs SubtractMagnitude(const Limbs& a, const Limbs& b) {
    Limbs difference{};
    std::uint32_t borrow = 0;
    for (int i = 0; i < kLimbs; ++i) {
        // Needs 64 bits, since b[i] + borrow can reach 2^32: with b[i] = 0xFFFFFFFF and a borrow,
        // the limb keeps a[i] and borrows again.
        const std::uint64_t subtrahend = static_cast<std::uint64_t>(b[i]) + borrow;
        borrow = a[i] < subtrahend ? 1 : 0;
        difference[i] = static_cast<std::uint32_t>(a[i] - subtrahend);
    }
    return difference;
}

// Zero has no sign, so equal values compare equal whatever path made them.
Wide Normalised(Wide a) {
    if (IsZero(a)) a.negative = false;
    return a;
}

}  // namespace

Wide FromInteger(std::uint64_t value) {
    Wide a;
    a.limbs[kFractionLimbs] = static_cast<std::uint32_t>(value);
    a.limbs[kFractionLimbs + 1] = static_cast<std::uint32_t>(value >> 32);
    return a;
}

// Reverses the order, as limbs are stored least significant first: fraction[0] lands just below
// the binary point, so 0x80000000 there adds 0.5.
Wide FromConstant(std::uint32_t integer, const std::array<std::uint32_t, kFractionLimbs>& fraction) {
    Wide a;
    a.limbs[kFractionLimbs] = integer;
    for (int i = 0; i < kFractionLimbs; ++i) a.limbs[kFractionLimbs - 1 - i] = fraction[i];
    return a;
}

bool IsZero(const Wide& a) {
    return std::all_of(a.limbs.begin(), a.limbs.end(), [](std::uint32_t limb) { return limb == 0; });
}

Wide Negated(Wide a) {
    a.negative = !a.negative;
    return Normalised(a);
}

Wide Add(const Wide& a, const Wide& b) {
    Wide sum;
    // Like signs add magnitudes. Unlike signs subtract the smaller from the larger, as
    // SubtractMagnitude requires, and take the larger one's sign.
    if (a.negative == b.negative) {
        sum.limbs = AddMagnitude(a.limbs, b.limbs);
        sum.negative = a.negative;
    } else if (CompareMagnitude(a.limbs, b.limbs) >= 0) {
        sum.limbs = SubtractMagnitude(a.limbs, b.limbs);
        sum.negative = a.negative;
    } else {
        sum.limbs = SubtractMagnitude(b.limbs, a.limbs);
        sum.negative = b.negative;
    }
    return Normalised(sum);
}

Wide Subtract(const Wide& a, Wide b) { return Add(a, Negated(b)); }

Wide Multiply(const Wide& a, const Wide& b) {
    std::array<std::uint32_t, 2 * kLimbs> product{};
    for (int i = 0; i < kLimbs; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < kLimbs; ++j) {
            // Cannot overflow: (2^32 - 1)^2 plus two terms of at most 2^32 - 1 is exactly 2^64 -
            // 1.
            const std::uint64_t t =
                product[i + j] + static_cast<std::uint64_t>(a.limbs[i]) * b.limbs[j] + carry;
            product[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        product[i + kLimbs] = static_cast<std::uint32_t>(carry);
    }
    Wide result;
    // The full product has 768 fraction bits, so skipping the lowest 12 limbs brings it back to
    // 384. The top 3 limbs are dropped too.
    for (int i = 0; i < kLimbs; ++i) result.limbs[i] = product[i + kFractionLimbs];
    result.negative = a.negative != b.negative;
    return Normalised(result);
}

Wide MultiplySmall(Wide a, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : a.limbs) {
        const std::uint64_t t = static_cast<std::uint64_t>(limb) * factor + carry;
        limb = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    return Normalised(a);
}

Wide DivideSmall(Wide a, std::uint32_t divisor) {
    std::uint64_t remainder = 0;
    for (int i = kLimbs - 1; i >= 0; --i) {
        // The remainder is below the divisor, so current / divisor fits in one limb. The divisor
        // must not be 0.
        const std::uint64_t current = (remainder << 32) | a.limbs[i];
        a.limbs[i] = static_cast<std::uint32_t>(current / divisor);
        remainder = current % divisor;
    }
    return Normalised(a);
}

Wide DivideInteger(Wide a, std::uint64_t divisor) {
    // Bit by bit, so no 128-bit type is needed: the remainder stays below
    // the divisor, and twice it fits in 64 bits.
    Wide quotient;
    quotient.negative = a.negative;
    std::uint64_t remainder = 0;
    // Each quotient bit has the weight of the bit just brought down, and the loop runs on past the
    // binary point: 7 / 2 sets the weights 2, 1 and 1/2, giving 3.5.
    for (int bit = 32 * kLimbs - 1; bit >= 0; --bit) {
        remainder = (remainder << 1) | ((a.limbs[bit / 32] >> (bit % 32)) & 1u);
        if (remainder >= divisor) {
            remainder -= divisor;
            quotient.limbs[bit / 32] |= 1u << (bit % 32);
        }
    }
    return Normalised(quotient);
}

Wide ShiftRight(Wide a, int bits) {
    Wide shifted;
    shifted.negative = a.negative;
    const int limbShift = bits / 32;
    const int bitShift = bits % 32;
    for (int i = 0; i + limbShift < kLimbs; ++i) {
        // Each result limb is the low half of a limb paired with its upper neighbour. Shifting by
        // 35 moves one whole limb and 3 bits; shifting by 480 or more leaves zero.
        std::uint64_t pair = a.limbs[i + limbShift];
        if (i + limbShift + 1 < kLimbs) pair |= static_cast<std::uint64_t>(a.limbs[i + limbShift + 1]) << 32;
        shifted.limbs[i] = static_cast<std::uint32_t>(pair >> bitShift);
    }
    return Normalised(shifted);
}

Wide ShiftLeft(Wide a, int bits) {
    Wide shifted;
    shifted.negative = a.negative;
    const int limbShift = bits / 32;
    const int bitShift = bits % 32;
    for (int i = kLimbs - 1; i - limbShift >= 0; --i) {
        // The mirror of ShiftRight: the result is the high half of the pair. Working in 64 bits
        // also avoids a shift by 32 when bitShift is 0.
        std::uint64_t pair = static_cast<std::uint64_t>(a.limbs[i - limbShift]) << 32;
        if (i - limbShift - 1 >= 0) pair |= a.limbs[i - limbShift - 1];
        shifted.limbs[i] = static_cast<std::uint32_t>((pair << bitShift) >> 32);
    }
    return Normalised(shifted);
}

int HighestBit(const Wide& a) {
    for (int i = kLimbs - 1; i >= 0; --i) {
        for (int b = 31; b >= 0; --b) {
            // Limb 12 starts at weight 2^0, so 1.0 gives 0 and 0.5, the top bit of limb 11, gives
            // -1.
            if ((a.limbs[i] >> b) & 1u) return 32 * (i - kFractionLimbs) + b;
        }
    }
    return -kFractionBits - 1;
}

bool BitAt(const Wide& a, int p) {
    const int index = p + kFractionBits;
    // Positions outside the number read as 0. RoundToDouble relies on this when a small value has
    // fewer bits left than a double keeps.
    if (index < 0 || index >= 32 * kLimbs) return false;
    return (a.limbs[index / 32] >> (index % 32)) & 1u;
}

void SetBit(Wide& a, int p) {
    const int index = p + kFractionBits;
    if (index < 0 || index >= 32 * kLimbs) return;
    a.limbs[index / 32] |= 1u << (index % 32);
}

std::uint64_t IntegerPart(const Wide& a) {
    return a.limbs[kFractionLimbs] | (static_cast<std::uint64_t>(a.limbs[kFractionLimbs + 1]) << 32);
}

// Keeps the sign: -2.25 becomes -0.25, while -2.0 becomes plain zero.
Wide FractionPart(Wide a) {
    for (int i = kFractionLimbs; i < kLimbs; ++i) a.limbs[i] = 0;
    return Normalised(a);
}

double RoundToDouble(const Wide& a, int exponent, int errorBits) {
    const double sign = a.negative ? -1.0 : 1.0;
    if (IsZero(a)) return sign * 0.0;
    const int top = HighestBit(a);
    const int valueExponent = top + exponent;
    if (valueExponent > 1023) return sign * HUGE_VAL;
    // The last bit a double keeps here, in the value's terms and in a's.
    const int lastKept = std::max(valueExponent - 52, -1074);
    // For a = 1.0 and exponent 0, top is 0 and lowest is -52, so 53 bits are kept. Near the
    // subnormal range the floor of -1074 raises lowest and fewer bits remain.
    const int lowest = lastKept - exponent;
    if (lowest > top + 1) return sign * 0.0;  // below half the smallest subnormal

    std::uint64_t kept = 0;
    // When lowest is top + 1 no bit is kept, and the rounding below decides between zero and the
    // smallest subnormal.
    for (int p = top; p >= lowest; --p) kept = (kept << 1) | (BitAt(a, p) ? 1u : 0u);

    Wide magnitude = a;
    magnitude.negative = false;
    Wide keptPart = FromInteger(kept);
    // Puts the kept bits back at their own weight, so that subtracting them leaves just the
    // discarded tail.
    keptPart = lowest >= 0 ? ShiftLeft(keptPart, lowest) : ShiftRight(keptPart, -lowest);
    Wide half;
    SetBit(half, lowest - 1);
    const Wide aboveHalf = Subtract(Subtract(magnitude, keptPart), half);
    Wide tolerance;
    SetBit(tolerance, -errorBits);

    Wide distance = aboveHalf;
    distance.negative = false;
    // Positive only when the tail is further from half a unit than the tolerance. Then the side of
    // the midpoint decides: above it rounds up, below it the truncated bits stand.
    const Wide excess = Subtract(distance, tolerance);
    if (!excess.negative && !IsZero(excess)) {
        if (!aboveHalf.negative) ++kept;
    } else if (kept & 1u) {
        ++kept;  // a midpoint: to even
    }
    // A round-up may carry kept to 2^53, which a double still holds exactly. At the top of the
    // range ldexp then gives infinity.
    return sign * std::ldexp(static_cast<double>(kept), lastKept);
}

}  // namespace velbrin::wide
