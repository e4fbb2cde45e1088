#pragma once
// Block helpers of the multiband mix: stereo panning of a band, gain ramps while copying, scaled
// accumulation. All run on the audio thread: no allocation, no lock, nothing thrown.

#include <cstdint>

// The stereo pan law of the bands, with gain g and pan p in -1..1: p < 0 moves the right channel into
// the left one (left = g l - g p r, right = (1 + p) g r); p >= 0 the left into the right (left =
// (1 - p) g l, right = g p l + g r). A pan that is not a number gives NaN coefficients. The outputs
// may be the inputs.
void ApplyStereoPan(float* leftOut, float* rightOut, const float* leftIn, const float* rightIn, int32_t count,
                    float gain, float pan);

// dst[i] = (g0 + i step) src[i]: a step below 1e-20 in size is a constant gain, a constant gain within
// 1e-20 of 1 a plain copy. dst may be src.
void CopyWithGainRamp(float* dst, const float* src, int32_t count, float g0, float step);
// The same from doubles.
void CopyWithGainRamp(float* dst, const double* src, int32_t count, float g0, float step);

// dst[i] += g src[i].
void AddScaledBlock(float* dst, const float* src, int32_t count, float g);

// Sorts count values ascending (the library's quicksort: median of three, selection sort for short
// ranges); values within 1e-50 of each other count as equal and keep no particular order.
void SortDoubles(double* values, int32_t count);
