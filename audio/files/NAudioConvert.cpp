#include "audio/files/NAudioConvert.h"

#include <cmath>
#include <limits>

#include "vector/basic/VecBasic.h"

double DecodeExtendedFloat80(const uint8_t* b) noexcept {
    const bool negative = (b[0] & 0x80) != 0;
    const int32_t e = ((b[0] & 0x7F) << 8) | b[1];
    const uint32_t hi = (static_cast<uint32_t>(b[2]) << 24) | (static_cast<uint32_t>(b[3]) << 16) |
                        (static_cast<uint32_t>(b[4]) << 8) | b[5];
    const uint32_t lo = (static_cast<uint32_t>(b[6]) << 24) | (static_cast<uint32_t>(b[7]) << 16) |
                        (static_cast<uint32_t>(b[8]) << 8) | b[9];
    double value;
    if (e == 0 && hi == 0 && lo == 0) {
        value = 0.0;
    } else if (e == 0x7FFF) {
        value = std::numeric_limits<double>::infinity();
    } else {
        value = std::ldexp(static_cast<double>(hi), e - 16414) + std::ldexp(static_cast<double>(lo), e - 16446);
    }
    return negative ? -value : value;
}

bool RoundSampleRate(double value, int32_t& rate) noexcept {
    if (!(value == value)) return false;
    double whole = std::floor(value);
    if (value - whole >= 0.5) whole += 1.0;
    if (whole < -2147483648.0 || whole > 2147483647.0) return false;
    rate = static_cast<int32_t>(whole);
    return true;
}
