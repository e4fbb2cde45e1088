#pragma once
// The magnitude peak of a block of samples, as the level meters read it.

#include <cstdint>

// The largest magnitude of n samples, widened to double; 0 for none (n below 1 or a null block).
// Allocates nothing and takes no lock (audio thread). A block holding a NaN may give NaN or the peak of
// part of the block (the SSE maximum keeps the later operand): callers drop a peak that is not finite.
double VecBlockPeakF32(const float* samples, int32_t n) noexcept;
