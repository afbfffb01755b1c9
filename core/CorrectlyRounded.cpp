#include "core/CorrectlyRounded.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/DoubleDouble.h"
#include "core/WideFixed.h"

namespace velbrin {
namespace {

using dd::DoubleDouble;
using wide::Wide;

// 2/pi, 1536 bits after the binary point: enough to reduce any double.
constexpr std::uint32_t kTwoOverPiBits[48] = {
    0xa2f9836e, 0x4e441529, 0xfc2757d1, 0xf534ddc0, 0xdb629599, 0x3c439041, 0xfe5163ab, 0xdebbc561,
    0xb7246e3a, 0x424dd2e0, 0x06492eea, 0x09d1921c, 0xfe1deb1c, 0xb129a73e, 0xe88235f5, 0x2ebb4484,
    0xe99c7026, 0xb45f7e41, 0x3991d639, 0x835339f4, 0x9c845f8b, 0xbdf9283b, 0x1ff897ff, 0xde05980f,
    0xef2f118b, 0x5a0a6d1f, 0x6d367ecf, 0x27cb09b7, 0x4f463f66, 0x9e5fea2d, 0x7527bac7, 0xebe5f17b,
    0x3d0739f7, 0x8a5292ea, 0x6bfb5fb1, 0x1f8d5d08, 0x56033046, 0xfc7b6bab, 0xf0cfbc20, 0x9af4361d,
    0xa9e39161, 0x5ee61b08, 0x6599855f, 0x14a06840, 0x8dffd880, 0x4d732731, 0x06061556, 0xca73a8c9,
};
const Wide kHalfPi = wide::FromConstant(1, {0x921fb544, 0x42d18469, 0x898cc517, 0x01b839a2, 0x52049c11, 0x14cf98e8,
                                             0x04177d4c, 0x76273644, 0xa29410f3, 0x1c6809bb, 0xdf2a3367, 0x9a748636});
const Wide kLn2 = wide::FromConstant(0, {0xb17217f7, 0xd1cf79ab, 0xc9e3b398, 0x03f2f6af, 0x40f34326, 0x7298b62d,
                                          0x8a0d175b, 0x8baafa2b, 0xe7b87620, 0x6debac98, 0x559552fb, 0x4afa1b10});
const Wide kInverseLn2 = wide::FromConstant(1, {0x71547652, 0xb82fe177, 0x7d0ffda0, 0xd23a7d11, 0xd6aef551,
                                                 0xbad2b4b1, 0x164a2cd9, 0xa342648f, 0xbc3887ee, 0xaa2ed9ac,
                                                 0x49b25eeb, 0x82d7c167});

// Below this, sin(x) rounds to x and cos(x) to 1: the next term is under a
// quarter of an ulp.
constexpr double kTinyAngle = 0x1p-27;
// The fast reduction below is exact for |x| up to here.
constexpr double kFastAngleLimit = 0x1p20;

// pi/2 = kHalfPi1 + kHalfPi2 + kHalfPi3 (+ 2^-122): the first two have 33
// bits, so their products with a quadrant count below 2^20 are exact.
constexpr double kHalfPi1 = 0x1.921fb544p+0;
constexpr double kHalfPi2 = 0x1.0b4611a6p-34;
constexpr double kHalfPi3 = 0x1.3198a2e037073p-69;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// 1/n!, n = 0..31, as hi + lo.
constexpr DoubleDouble kInverseFactorial[32] = {
    {0x1p+0, 0x0p+0},
    {0x1p+0, 0x0p+0},
    {0x1p-1, 0x0p+0},
    {0x1.5555555555555p-3, 0x1.5555555555555p-57},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {0x1.6c16c16c16c17p-10, -0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-73},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6cp-73},
    {0x1.27e4fb7789f5cp-22, 0x1.cbbc05b4fa99ap-76},
    {0x1.ae64567f544e4p-26, -0x1.c062e06d1f209p-80},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {0x1.93974a8c07c9dp-37, 0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-41, 0x1.1d8656b0ee8cbp-97},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {0x1.6827863b97d97p-53, 0x1.eec01221a8b0bp-107},
    {0x1.2f49b46814157p-57, 0x1.2650f61dbdcb4p-112},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {0x1.0ce396db7f853p-70, -0x1.aebcdbd20331cp-124},
    {0x1.761b41316381ap-75, -0x1.3423c7d91404fp-130},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {0x1.88e85fc6a4e5ap-89, -0x1.71c37ebd1654p-143},
    {0x1.d1ab1c2dccea3p-94, 0x1.054d0c78aea14p-149},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
    {0x1.3932c5047d60ep-108, 0x1.832b7b530a627p-162},
    {0x1.434d2e783f5bcp-113, 0x1.0b87b91be9affp-167},
};

// Which function of the reduced angle r, and its sign, gives sin or cos of
// x = r + quadrant * pi/2.
struct QuadrantRule {
    bool useSine;
    bool negate;
};
QuadrantRule RuleFor(bool sine, std::uint64_t quadrant) {
    const unsigned q = static_cast<unsigned>((quadrant + (sine ? 0u : 1u)) & 3u);
    return {q == 0 || q == 2, q >= 2};
}

// sum over k of (-1)^k z^k / (2k + first)!, for first 0 (cos) or 1 (sin/r),
// z below 0.62. The terms from 1/16! on stay below 2^-60 of the sum, so plain
// doubles carry them; the rest take double-double.
DoubleDouble AlternatingSeries(DoubleDouble z, int first) {
    const auto signedTerm = [](int n) {
        const DoubleDouble c = kInverseFactorial[n];
        return (n / 2) % 2 == 1 ? DoubleDouble{-c.hi, -c.lo} : c;
    };
    double tail = 0.0;
    for (int n = 30 + first; n >= 16 + first; n -= 2) tail = tail * z.hi + signedTerm(n).hi;
    DoubleDouble sum{tail, 0.0};
    for (int n = 14 + first; n >= first; n -= 2) sum = dd::Add(dd::Multiply(sum, z), signedTerm(n));
    return sum;
}

// sin or cos of x with |x| < 2^20 in double-double, rounded once, or NaN
// where the error bound leaves the rounding in doubt.
double FastSinCos(double x, bool sine) {
    const double k = std::floor(x * kTwoOverPi + 0.5);
    // x - k*pi/2: the first two steps are exact (Sterbenz, 33-bit parts).
    const DoubleDouble head = dd::TwoSum(x - k * kHalfPi1, -(k * kHalfPi2));
    const DoubleDouble tail = dd::TwoProduct(k, kHalfPi3);
    const DoubleDouble r = dd::Add(head, {-tail.hi, -tail.lo});
    const DoubleDouble z = dd::Multiply(r, r);

    const std::int64_t quadrant = static_cast<std::int64_t>(k);
    const QuadrantRule rule = RuleFor(sine, static_cast<std::uint64_t>(quadrant));
    DoubleDouble value = rule.useSine ? dd::Multiply(r, AlternatingSeries(z, 1)) : AlternatingSeries(z, 0);
    value = dd::FastTwoSum(value.hi, value.lo);

    // About 2^-100 relative from the series and products, and |k| * 2^-122
    // from the split of pi/2: bounded generously.
    const double bound = 0x1p-95 * std::fabs(value.hi) + 0x1p-98;
    const double up = value.hi + (value.lo + bound);
    const double down = value.hi + (value.lo - bound);
    if (up != down) return std::numeric_limits<double>::quiet_NaN();
    return rule.negate ? -up : up;
}

bool TwoOverPiBit(int index) {  // index 1 is the first bit after the point
    if (index < 1 || index > 48 * 32) return false;
    return (kTwoOverPiBits[(index - 1) / 32] >> (31 - (index - 1) % 32)) & 1u;
}

// sin or cos of any finite x with |x| >= 2^-27, in 384-bit fixed point:
// x * 2/pi modulo 4 from the bits of 2/pi that matter (Payne and Hanek),
// then Taylor series of the reduced angle in [0, pi/2).
double WideSinCos(double x, bool sine) {
    int exponent;
    const double mantissa = std::frexp(std::fabs(x), &exponent);
    const auto digits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    const int scale = exponent - 53;  // |x| = digits * 2^scale

    // The bits of (2/pi) * 2^scale below weight 4: higher ones only add
    // whole turns once multiplied by the integer digits.
    Wide twoOverPi;
    for (int weight = std::min(1, scale - 1); weight >= -wide::kFractionBits; --weight) {
        if (TwoOverPiBit(scale - weight)) wide::SetBit(twoOverPi, weight);
    }
    const Wide turns = wide::Multiply(twoOverPi, wide::FromInteger(digits));
    const Wide r = wide::Multiply(wide::FractionPart(turns), kHalfPi);

    Wide term = r;
    Wide sinSum = r;
    Wide cosSum = wide::FromInteger(1);
    for (std::uint32_t n = 2; !wide::IsZero(term); ++n) {
        term = wide::DivideSmall(wide::Multiply(term, r), n);
        Wide& sum = (n % 2 == 0) ? cosSum : sinSum;
        sum = (n % 4 >= 2) ? wide::Subtract(sum, term) : wide::Add(sum, term);
    }

    const QuadrantRule rule = RuleFor(sine, wide::IntegerPart(turns));
    Wide value = rule.useSine ? sinSum : cosSum;
    if (rule.negate != (sine && x < 0)) value = wide::Negated(value);
    return wide::RoundToDouble(value, 0, 320);
}

// A render builds its maps on every call, and hosts that render a frame in
// tiles or strips make one call per tile with the same settings: each thread
// keeps its last few wide results, so only a changed setting pays for the
// wide evaluation (some 10 to 100 microseconds each).
std::uint64_t BitsOf(double value) {  // std::bit_cast is missing from some builds' C++ libraries
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The last results of `evaluate` on this thread, keyed by the bits of its
// two arguments. No key is all zero bits: sin and cos key the angle with a
// nonzero tag, and pow never gets here with x = +0.
template <double (*evaluate)(double, double)>
double Remembered(double x, double y) {
    struct Entry {
        std::uint64_t x, y;
        double value;
    };
    thread_local std::array<Entry, 8> entries{};
    thread_local unsigned next = 0;
    const std::uint64_t xBits = BitsOf(x);
    const std::uint64_t yBits = BitsOf(y);
    for (const Entry& entry : entries) {
        if (entry.x == xBits && entry.y == yBits) return entry.value;
    }
    const double value = evaluate(x, y);
    entries[next++ % entries.size()] = {xBits, yBits, value};
    return value;
}

// y is 1 for sine and 2 for cosine.
double WideSinCosOf(double x, double which) { return WideSinCos(x, which == 1.0); }

double RememberedWideSinCos(double x, bool sine) { return Remembered<WideSinCosOf>(x, sine ? 1.0 : 2.0); }

double SinCos(double x, bool sine) {
    if (std::isnan(x)) return x + x;
    if (std::isinf(x)) return std::numeric_limits<double>::quiet_NaN();
    if (std::fabs(x) < kTinyAngle) return sine ? x : 1.0;
    if (std::fabs(x) < kFastAngleLimit) {
        const double fast = FastSinCos(x, sine);
        if (!std::isnan(fast)) return fast;
    }
    return RememberedWideSinCos(x, sine);
}

// ln x for finite x > 0: (e - 1) ln 2 + 2 atanh((m - 1)/(m + 1)), m in [1, 2).
Wide WideLog(double x) {
    int exponent;
    const double mantissa = std::frexp(x, &exponent);
    const auto digits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));  // m = digits / 2^52
    const Wide z = wide::DivideInteger(wide::FromInteger(digits - (1ull << 52)), digits + (1ull << 52));
    const Wide z2 = wide::Multiply(z, z);
    Wide power = z;
    Wide sum = z;
    for (std::uint32_t n = 3; !wide::IsZero(power); n += 2) {
        power = wide::Multiply(power, z2);
        sum = wide::Add(sum, wide::DivideSmall(power, n));
    }
    Wide log = wide::MultiplySmall(sum, 2);
    const Wide whole = wide::MultiplySmall(kLn2, static_cast<std::uint32_t>(std::abs(exponent - 1)));
    return exponent - 1 >= 0 ? wide::Add(log, whole) : wide::Subtract(log, whole);
}

// |x|^y for finite x != 0, |x| != 1 and finite y != 0, as exp(y ln|x|).
double WidePow(double x, double y) {
    const Wide log = WideLog(std::fabs(x));
    int yExponent;
    const double yMantissa = std::frexp(std::fabs(y), &yExponent);
    // |y ln x| lies in [2^(top + yExponent - 1), 2^(top + yExponent + 1)).
    const int top = wide::HighestBit(log);
    const bool growing = log.negative == (y < 0);
    if (top + yExponent - 1 >= 11) return growing ? HUGE_VAL : 0.0;  // beyond e^2048
    if (top + yExponent + 1 <= -64) return 1.0;                       // within 2^-64 of 1

    const auto digits = static_cast<std::uint64_t>(std::ldexp(yMantissa, 53));
    const int shift = yExponent - 53;
    Wide t = wide::Multiply(log, wide::FromInteger(digits));
    t = shift >= 0 ? wide::ShiftLeft(t, shift) : wide::ShiftRight(t, -shift);
    if (y < 0) t = wide::Negated(t);

    // e^t = 2^k e^(t - k ln 2), k the integer nearest t / ln 2.
    const Wide quotient = wide::Multiply(t, kInverseLn2);
    const bool roundUp = wide::BitAt(quotient, -1);
    const auto k = static_cast<std::uint32_t>(wide::IntegerPart(quotient) + (roundUp ? 1 : 0));
    const Wide whole = wide::MultiplySmall(kLn2, k);
    const Wide r = quotient.negative ? wide::Add(t, whole) : wide::Subtract(t, whole);

    Wide term = wide::FromInteger(1);
    Wide sum = term;
    for (std::uint32_t n = 1; !wide::IsZero(term); ++n) {
        term = wide::DivideSmall(wide::Multiply(term, r), n);
        sum = wide::Add(sum, term);
    }
    const int k2 = quotient.negative ? -static_cast<int>(k) : static_cast<int>(k);
    return wide::RoundToDouble(sum, k2, 300);
}

}  // namespace

double CorrectlyRoundedSin(double x) { return SinCos(x, true); }

double CorrectlyRoundedCos(double x) { return SinCos(x, false); }

double CorrectlyRoundedPow(double x, double y) {
    if (y == 0.0 || x == 1.0) return 1.0;
    if (std::isnan(x) || std::isnan(y)) return x + y;
    const double ax = std::fabs(x);
    if (std::isinf(y)) {
        if (ax == 1.0) return 1.0;
        return (y > 0) == (ax > 1.0) ? HUGE_VAL : 0.0;
    }
    const bool yInteger = std::trunc(y) == y;
    const bool yOdd = yInteger && std::fabs(y) < 0x1p53 && (static_cast<std::int64_t>(y) & 1) != 0;
    const bool negative = std::signbit(x) && yOdd;
    if (x == 0.0 || std::isinf(x)) {
        // 0^y and inf^y: 0 or infinity, signed for an odd integer y.
        const bool infinite = (x == 0.0) == (y < 0);
        const double magnitude = infinite ? HUGE_VAL : 0.0;
        return negative ? -magnitude : magnitude;
    }
    if (x < 0 && !yInteger) return std::numeric_limits<double>::quiet_NaN();
    if (ax == 1.0) return negative ? -1.0 : 1.0;
    const double magnitude = Remembered<WidePow>(ax, y);
    return negative ? -magnitude : magnitude;
}

}  // namespace velbrin
