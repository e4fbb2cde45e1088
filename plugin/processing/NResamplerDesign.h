#pragma once
// Building blocks of the per-channel resampler that runs the plug-in at a
// multiple of the host rate: zero-stuffing and the windowed-sinc low-pass
// that removes the images it leaves.

#include <cstdint>

struct NSignalWindow;

// Zero-stuffing by factor k: every input sample x becomes the frame
// (x + 1e-15) * k followed by k - 1 values of 1e-15 (not 0, so that the
// filters after it never see denormals). out holds n * k samples. A factor
// below 1 (from a damaged setting) is taken as 1. Audio thread; no allocation.
void UpsampleZeroStuffed(const float* in, float* out, int32_t n, int32_t k) noexcept;

// Designs a linear-phase low-pass of requested | 1 taps (at most capacity,
// itself made odd downwards) for cutoff and rate in Hz: centre 2 cutoff / rate,
// tap(centre +- j) = sin(j 2 pi cutoff / rate) / (j pi), then multiplied by the
// Kaiser window of that length (attenuation window.parameter dB), which is
// recomputed only when its length changes. Returns the tap count.
int32_t DesignLowPassFir(float* taps, int32_t requested, int32_t capacity, double cutoff, double rate,
                         NSignalWindow& window);

// The delay the resampler's two FIR filterings add, at the host rate: one
// primed block plus the group delay, in each direction (1536 samples at the
// internal rate for the short filter, 6144 for the long one), divided by the
// factor. 0 for factors below 2.
int32_t ResamplerLatency(int32_t factor, bool longFilter) noexcept;
