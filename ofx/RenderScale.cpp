#include "ofx/RenderScale.h"

#include <cmath>
#include <cstdint>

namespace velbrin::ofx {
namespace {

constexpr std::int64_t kMaxDenominator = std::int64_t{1} << 20;
constexpr std::int64_t kMaxNumerator = INT32_MAX;

}  // namespace

RenderRatio RatioOfScale(double scale)
{
    if (!(scale > 0.0) || !(scale <= static_cast<double>(kMaxNumerator))) return {1, 1};
    // Continued-fraction convergents, until one is exact or the next would
    // leave the integer ranges.
    std::int64_t num0 = 0, num1 = 1, den0 = 1, den1 = 0;
    double rest = scale;
    for (int step = 0; step < 64; ++step) {
        const double whole = std::floor(rest);
        if (whole > static_cast<double>(kMaxNumerator)) break;
        const auto a = static_cast<std::int64_t>(whole);
        const std::int64_t num2 = a * num1 + num0;
        const std::int64_t den2 = a * den1 + den0;
        if (num2 > kMaxNumerator || den2 > kMaxDenominator) break;
        num0 = num1, num1 = num2, den0 = den1, den1 = den2;
        const double fraction = rest - whole;
        if (static_cast<double>(num1) / static_cast<double>(den1) == scale || fraction <= 0.0) break;
        rest = 1.0 / fraction;
    }
    // Smaller than any fraction in range: the smallest one stands in.
    if (den1 == 0 || num1 < 1) return {1, static_cast<std::int32_t>(kMaxDenominator)};
    return {static_cast<std::int32_t>(num1), static_cast<std::int32_t>(den1)};
}

}  // namespace velbrin::ofx
