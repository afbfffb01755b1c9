// Values that break arithmetic, drawn from the fuzzer's bytes.
//
// Each helper mixes three sources: a table of known troublemakers (NaN, the
// infinities, the ends of the integer range, denormals, the host's special
// fixed-point values), a plausible range, and raw bit patterns. The tables
// make the interesting cases reachable in a few bytes; the raw bits keep
// everything else reachable too.
#pragma once

#include <bit>
#include <cstdint>
#include <limits>

#include <fuzzer/FuzzedDataProvider.h>

namespace fuzz {

inline double WildDouble(FuzzedDataProvider& in, double plausibleMin, double plausibleMax) {
    using limits = std::numeric_limits<double>;
    static constexpr double kSpecial[] = {
        0.0, -0.0, 1.0, -1.0, 100.0, -100.0, 0.01, -0.01, 1e-9, 0.5,
        limits::denorm_min(), -limits::denorm_min(), limits::min(), limits::max(), -limits::max(),
        limits::infinity(), -limits::infinity(), limits::quiet_NaN(), -limits::quiet_NaN(),
        1e300, -1e300, 1e-300, 2147483648.0, -2147483649.0, 30000.0, -30000.0, 1000.0, -1000.0,
    };
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return in.PickValueInArray(kSpecial);
    case 1:
        return in.ConsumeFloatingPointInRange(plausibleMin, plausibleMax);
    default:
        return std::bit_cast<double>(in.ConsumeIntegral<std::uint64_t>());
    }
}

inline std::int32_t WildInt32(FuzzedDataProvider& in, std::int32_t plausibleMin, std::int32_t plausibleMax) {
    using limits = std::numeric_limits<std::int32_t>;
    static constexpr std::int32_t kSpecial[] = {
        0, 1, -1, 2, limits::min(), limits::min() + 1, limits::max(), limits::max() - 1,
        0x10000, -0x10000, 0x7FFF0000, -0x7FFF0000,
        23592960, -23592960, 23592959, 47185920,  // 360, -360, just under 360 and 720 degrees in 16.16
        90 << 16, 120 << 16,
    };
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return in.PickValueInArray(kSpecial);
    case 1:
        return in.ConsumeIntegralInRange(plausibleMin, plausibleMax);
    default:
        return in.ConsumeIntegral<std::int32_t>();
    }
}

inline std::uint32_t WildUint32(FuzzedDataProvider& in, std::uint32_t plausibleMax) {
    static constexpr std::uint32_t kSpecial[] = {0u, 1u, 2u, 3u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    switch (in.ConsumeIntegralInRange(0, 2)) {
    case 0:
        return in.PickValueInArray(kSpecial);
    case 1:
        return in.ConsumeIntegralInRange<std::uint32_t>(0u, plausibleMax);
    default:
        return in.ConsumeIntegral<std::uint32_t>();
    }
}

}  // namespace fuzz
