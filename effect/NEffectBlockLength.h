#pragma once
// The effect engine's block lengths: the whole steps of a − trunc(a × f) samples that n samples hold,
// times d, rounded to the nearest whole number with halves upward.

#include <cstdint>

#include "core/NRounding.h"

// A step of 0 samples would divide by zero (a × f reaching a): such a length is 0. The quotient is
// taken in 64 bits and the result saturates, so no argument makes the arithmetic undefined.
inline int32_t RoundedBlockLength(int32_t a, int32_t n, double f, double d) noexcept {
    const int64_t step = static_cast<int64_t>(a) - TruncToInt32(static_cast<double>(a) * f);
    if (step == 0) return 0;
    const int64_t q = static_cast<int64_t>(n) / step;
    return RoundHalfUpToInt32(static_cast<double>(q) * d);
}
