// sin, cos and pow against MPFR's correctly rounded results: every angle the
// host's 16.16 degrees can express within one turn either way, products of
// rotation and weight, the Scale and weight values of the controls, huge
// arguments and the C library's special values.
#include "core/CorrectlyRounded.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <mpfr.h>

namespace velbrin {
namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr std::int32_t kOneTurn = 360 * 65536;

// The core's conversion of 16.16 degrees to radians.
double Radians(std::int32_t raw) { return (static_cast<double>(raw) * 0x1p-16) * kRadiansPerDegree; }

enum class Function { kSin, kCos, kPow };

// MPFR at double precision with the double exponent range: correctly
// rounded, subnormals included.
double Mpfr(Function function, double x, double y = 0.0) {
    static const bool rangeSet = [] {
        mpfr_set_emin(-1073);
        mpfr_set_emax(1024);
        return true;
    }();
    (void)rangeSet;
    mpfr_t a, b, r;
    mpfr_inits2(53, a, b, r, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(a, x, MPFR_RNDN);
    mpfr_set_d(b, y, MPFR_RNDN);
    int ternary = 0;
    switch (function) {
        case Function::kSin: ternary = mpfr_sin(r, a, MPFR_RNDN); break;
        case Function::kCos: ternary = mpfr_cos(r, a, MPFR_RNDN); break;
        case Function::kPow: ternary = mpfr_pow(r, a, b, MPFR_RNDN); break;
    }
    mpfr_subnormalize(r, ternary, MPFR_RNDN);
    const double value = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clears(a, b, r, static_cast<mpfr_ptr>(nullptr));
    return value;
}

// The correctly rounded sin or cos: the long double result where it is
// clearly nearer one double than any other (its error is 2^-10 of the
// margin asked), MPFR where it is not.
double CorrectSinCos(Function function, double x) {
    const long double wide = function == Function::kSin ? sinl(x) : cosl(x);
    const double nearest = static_cast<double>(wide);
    const long double gap = std::fabs(static_cast<long double>(std::nextafter(nearest, 0.0)) - nearest);
    if (std::fabs(wide - nearest) < gap * 0.49L) return nearest;
    return Mpfr(function, x);
}

double Ours(Function function, double x) {
    return function == Function::kSin ? CorrectlyRoundedSin(x) : CorrectlyRoundedCos(x);
}

double Glibc(Function function, double x) { return function == Function::kSin ? std::sin(x) : std::cos(x); }

const char* NameOf(Function function) { return function == Function::kSin ? "sin" : "cos"; }

bool SameBits(double a, double b) {
    if (std::isnan(a) && std::isnan(b)) return true;
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// Sweeps the 16.16 angles -one turn..+one turn with the given stride;
// returns at how many of them glibc's sin or cos rounds otherwise.
long SweepOneTurn(std::int32_t stride) {
    long glibcOff = 0;
    long failures = 0;
    for (std::int32_t raw = -kOneTurn; raw <= kOneTurn; raw += stride) {
        const double x = Radians(raw);
        bool glibcOffHere = false;
        for (Function function : {Function::kSin, Function::kCos}) {
            const double correct = CorrectSinCos(function, x);
            if (!SameBits(Ours(function, x), correct) && ++failures <= 10) {
                ADD_FAILURE() << NameOf(function) << " of raw angle " << raw << " (" << std::hexfloat << x
                              << "): " << Ours(function, x) << ", correctly rounded " << correct;
            }
            glibcOffHere = glibcOffHere || !SameBits(Glibc(function, x), correct);
        }
        glibcOff += glibcOffHere ? 1 : 0;
    }
    EXPECT_EQ(failures, 0);
    return glibcOff;
}

#ifdef VELBRIN_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(CorrectlyRounded, EveryFixedPointAngleWithinOneTurnEitherWay) {
    if (kSanitized) GTEST_SKIP() << "the 47 million angles take minutes instrumented; the sampled sweep runs here";
    const long glibcOff = SweepOneTurn(1);
    const long angles = 2L * kOneTurn + 1;
    std::printf("glibc's sin or cos rounds %ld of %ld angles otherwise (%.3f %%)\n", glibcOff, angles,
                100.0 * static_cast<double>(glibcOff) / static_cast<double>(angles));
}

TEST(CorrectlyRounded, SampledFixedPointAnglesWithinOneTurn) { SweepOneTurn(97); }

// phi = rotation * weight: rotation any 16.16 degrees, weight any percentage
// a host may send, large and odd ones included; beyond 2^20 radians the
// reduction takes the wide path.
TEST(CorrectlyRounded, RotationTimesWeightAndHugeArguments) {
    std::mt19937_64 random(25);
    std::uniform_int_distribution<std::int32_t> rotation(std::numeric_limits<std::int32_t>::min(),
                                                         std::numeric_limits<std::int32_t>::max());
    std::uniform_real_distribution<double> percent(-1000.0, 1000.0);
    std::uniform_int_distribution<int> exponent(-30, 1023);
    const int samples = kSanitized ? 2000 : 100000;
    std::vector<double> arguments = {1e22, 0x1.fffffffffffffp+1023, 6381956970095103.0 * 0x1p+797, 0x1p20,
                                     -0x1p20, 0x1.0000000000001p20, 0x1p-27, -0x1.fffffffffffffp-28, 1e-300};
    for (int i = 0; i < samples; ++i) {
        arguments.push_back(Radians(rotation(random)) * (std::round(percent(random)) / 100.0));
        arguments.push_back(Radians(rotation(random)) * (percent(random) / 100.0));
        if (i % 50 == 0) arguments.push_back(std::ldexp(percent(random) / 1000.0, exponent(random)));
    }
    int failures = 0;
    for (double x : arguments) {
        for (Function function : {Function::kSin, Function::kCos}) {
            const double correct = Mpfr(function, x);
            if (!SameBits(Ours(function, x), correct) && ++failures <= 10) {
                ADD_FAILURE() << NameOf(function) << "(" << std::hexfloat << x << ") = " << Ours(function, x)
                              << ", correctly rounded " << correct;
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Scale (10..1000 %, and the core's floor 0.01) to the power of a weight
// (-1000..1000 %), as the controls give them and as arbitrary doubles, plus
// results that are exact, exact midpoints, subnormal or out of range.
TEST(CorrectlyRounded, PowOfScaleAndWeight) {
    std::mt19937_64 random(22);
    std::uniform_real_distribution<double> scalePercent(10.0, 1000.0);
    std::uniform_real_distribution<double> weightPercent(-1000.0, 1000.0);
    std::vector<std::pair<double, double>> cases = {
        {1.5, 2.0},   {4.0, 1.5},     {3.0, 34.0},    {2.0, -1074.0}, {2.0, -1075.0}, {0.5, 1074.5}, {0.01, 10.0},
        {0.01, -10.0}, {10.0, 10.0},  {10.0, -10.0},  {0x1.0000000000001p0, 0x1p62}, {1e300, 1.5}, {1e-300, 3.1},
        {0x1p-1074, 0.5}, {0x1.fffffffffffffp1023, 1.0}, {7.0, 19.0}, {0.1, 0.1}, {1.1, -0.9}};
    // The grid the cross-build digest records, then arbitrary doubles.
    const int gridStep = kSanitized ? 10 : 1;
    for (int scale = 10; scale <= 1000; scale += 7 * gridStep) {
        for (int weight = -1000; weight <= 1000; weight += 37) cases.emplace_back(scale / 100.0, weight / 100.0);
    }
    const int samples = kSanitized ? 300 : 4000;
    for (int i = 0; i < samples; ++i) {
        cases.emplace_back(std::round(scalePercent(random) * 10.0) / 1000.0, std::round(weightPercent(random)) / 100.0);
        cases.emplace_back(scalePercent(random) / 100.0, weightPercent(random) / 100.0);
    }
    int failures = 0;
    for (const auto& [x, y] : cases) {
        const double correct = Mpfr(Function::kPow, x, y);
        if (!SameBits(CorrectlyRoundedPow(x, y), correct) && ++failures <= 10) {
            ADD_FAILURE() << "pow(" << std::hexfloat << x << ", " << y << ") = " << CorrectlyRoundedPow(x, y)
                          << ", correctly rounded " << correct;
        }
    }
    EXPECT_EQ(failures, 0);
}

// Repeated settings come from the thread's last results: still the right
// ones, for the pair asked and not a neighbour, after others pushed in.
TEST(CorrectlyRounded, PowRepeatedGivesTheSameBits) {
    const std::pair<double, double> pairs[] = {{1.4, 0.6}, {0.6, 1.4}, {1.4, -0.6}, {1.4, 0.6000000000000001}};
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 12; ++i) {
            const auto [x, y] = pairs[(i * (round + 1)) % 4];
            EXPECT_TRUE(SameBits(CorrectlyRoundedPow(x, y), Mpfr(Function::kPow, x, y))) << x << " " << y;
            if (round == 2) CorrectlyRoundedPow(x + i, y);  // pushes older results out
        }
    }
}

// The C library's answers where IEEE and C fix them: signs of zero,
// infinities, NaN, the pow special cases.
TEST(CorrectlyRounded, SpecialValuesAsTheCLibrary) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double denormal = std::numeric_limits<double>::denorm_min();
    for (double x : {0.0, -0.0, inf, -inf, nan, denormal, -denormal, 0x1p-1022}) {
        EXPECT_TRUE(SameBits(CorrectlyRoundedSin(x), std::sin(x))) << "sin " << x;
        EXPECT_TRUE(SameBits(CorrectlyRoundedCos(x), std::cos(x))) << "cos " << x;
    }
    const double values[] = {0.0, -0.0, 0.5, -0.5, 1.0, -1.0, 2.0, -2.0, 3.0, -3.0, 0.25, -2.5, inf, -inf, nan};
    for (double x : values) {
        for (double y : values) {
            EXPECT_TRUE(SameBits(CorrectlyRoundedPow(x, y), std::pow(x, y)))
                << "pow(" << x << ", " << y << ") = " << CorrectlyRoundedPow(x, y) << ", C library " << std::pow(x, y);
        }
    }
}

}  // namespace
}  // namespace velbrin
