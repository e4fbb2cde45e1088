#pragma once
// The copy of the host's input that the plug-in's processing works on. Whatever a host hands in must
// leave the processing sound: a single NaN or infinite sample would otherwise stay in every recursive
// filter's and crossover's state, and the output would stay non-finite until the processing is reset.

#include <cstdint>

// The largest input magnitude passed on: about 180 dB above full scale, far beyond any signal, and far
// enough below the float range that no gain, filter, sum or square on the way can overflow.
inline constexpr float InputLimit = 1.0e9f;

// copy[i] = source[i] + guard, where NaN and infinite samples count as silence and magnitudes above
// InputLimit as InputLimit. Every other sample gets exactly the addition VecAddConstF32 makes. The two
// vectors may be the same but must not overlap otherwise. Allocates nothing, takes no lock.
void GuardInputSamples(const float* source, float guard, float* copy, int32_t count) noexcept;
