#pragma once
// The four bytes of a pixel word in the four 16-bit lanes of a 64-bit word, so that one multiply weighs
// every channel at once: a lane's a × (255 - w) + b × w stays below 2^16 and never carries into the next.
// The plain-integer form of the bilinear blend, shared by the stretch kernels and the generic sampler.

#include <cstdint>

#include "graphics/NColor.h"

namespace NRasterLanes {
constexpr uint64_t laneMask = 0x00FF00FF00FF00FFull;

inline uint64_t Spread(const NColor& c) {
    uint64_t v = c.Word();
    v = (v | v << 16) & 0x0000FFFF0000FFFFull;
    return (v | v << 8) & laneMask;
}

inline NColor Pack(uint64_t v) {
    v = (v | v >> 8) & 0x0000FFFF0000FFFFull;
    return NColor::FromWord(static_cast<uint32_t>(v | v >> 16));
}

// Each lane: (near × (255 - w) + far × w) >> 8.
inline uint64_t Lerp(uint64_t near, uint64_t far, uint32_t w) {
    return ((near * (255u - w) + far * w) >> 8) & laneMask;
}

// The bilinear sample of the 2 x 2 cell at u[0], u[1], l[0], l[1]: across by wx, then down by wy.
inline NColor Bilinear(const NColor* u, const NColor* l, uint32_t wx, uint32_t wy) {
    const uint64_t upper = Lerp(Spread(u[0]), Spread(u[1]), wx);
    const uint64_t lower = Lerp(Spread(l[0]), Spread(l[1]), wx);
    return Pack(Lerp(upper, lower, wy));
}
}  // namespace NRasterLanes
