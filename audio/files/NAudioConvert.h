#pragma once
// Block conversions the audio-file readers share.

#include <cstdint>

#include "vector/basic/VecBasic.h"

// destination[i] = (float) source[i] x scale in single precision, for count values (nothing for a
// count below 1): the vector library's ScaleIntegersToFloats in this order of arguments.
inline void ConvertS32ToF32Scaled(float* destination, const int32_t* source, int32_t count, float scale) noexcept {
    ScaleIntegersToFloats(source, destination, count, scale);
}

// The value of an 80-bit IEEE 754 extended float stored big-endian (sign, 15-bit exponent, 64-bit
// mantissa with its explicit integer bit), in double precision: 0 for exponent and mantissa 0,
// +infinity for the exponent 0x7FFF (with the sign applied), hi x 2^(e - 16414) + lo x 2^(e - 16446)
// otherwise.
double DecodeExtendedFloat80(const uint8_t* bytes) noexcept;

// A sample rate from such a value: floor(value), plus 1 when the fraction is at least 0.5. False
// (rate untouched) when the result is not a number or lies outside the int32 range.
bool RoundSampleRate(double value, int32_t& rate) noexcept;
