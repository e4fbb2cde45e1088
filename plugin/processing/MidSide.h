#pragma once
// Mid/side conversion of a stereo pair of float buffers for the block
// processor's mid/side channel modes. Audio thread: touches only the four
// buffers, allocates nothing, never throws. The outputs may be the inputs
// themselves (the block processor converts in place): each element's inputs
// are read before its outputs are written. A count of 0 or less changes
// nothing. A result below the smallest normal float is written as 0, so
// neither routine hands a denormal on to the effect or the host.

#include <cstdint>

// mid = (left + right) x 0.5, side = (left - right) x 0.5, formed so that a
// pair of near-maximum inputs does not overflow.
void EncodeMidSide(float* mid, float* side, const float* left, const float* right, int32_t count) noexcept;
// left = mid + side, right = mid - side (no scaling: the inverse of EncodeMidSide).
void DecodeMidSide(float* left, float* right, const float* mid, const float* side, int32_t count) noexcept;
