#pragma once
// Rounding of the library's texts, pixels and counts: the nearest whole number, halves upward
// (floor(x) + 1 when the rest is 0.5 or more), so -2.5 gives -2 and 2.5 gives 3.

#include <cmath>
#include <cstdint>
#include <limits>

inline double RoundHalfUp(double x) noexcept {
    const double f = std::floor(x);
    return x - f >= 0.5 ? f + 1.0 : f;
}

// The same as a 32-bit integer: NaN gives 0 and values beyond the range saturate, so no
// conversion is undefined.
inline int32_t RoundHalfUpToInt32(double x) noexcept {
    if (!(x == x)) return 0;
    const double r = RoundHalfUp(x);
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

// x truncated toward zero as a 32-bit integer: NaN gives 0 and values beyond the range saturate, so no
// conversion is undefined (pixels computed from zoomed or loaded values).
inline int32_t TruncToInt32(double x) noexcept {
    if (!(x == x)) return 0;
    if (x >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (x <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}
