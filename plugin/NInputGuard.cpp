#include "plugin/NInputGuard.h"

#include <bit>
#include <cstdint>

void GuardInputSamples(const float* source, float guard, float* copy, int32_t count) noexcept {
    // On the bits, branch-free, so that the compiler takes several samples at a time: below the sign,
    // the magnitudes of floats order as integers do, and every non-finite one is at least the bits of
    // infinity.
    constexpr int32_t infinity = 0x7F800000;
    constexpr int32_t limit = static_cast<int32_t>(std::bit_cast<uint32_t>(InputLimit));
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t bits = std::bit_cast<uint32_t>(source[i]);
        const int32_t magnitude = static_cast<int32_t>(bits & 0x7FFFFFFFu);
        const int32_t limited = magnitude >= infinity ? 0 : magnitude > limit ? limit : magnitude;
        copy[i] = std::bit_cast<float>((bits & 0x80000000u) | static_cast<uint32_t>(limited)) + guard;
    }
}
