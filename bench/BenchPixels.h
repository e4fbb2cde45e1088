#pragma once
// Bitmaps for the drawing benchmarks: random pixels, and their premultiplied form for pixman.

#include <cstdint>
#include <vector>

#include "graphics/bitmaps/NBitmap.h"

// Gives bitmap the size and pseudo-random straight pixels (alpha spread over 0..255) from seed.
inline void BenchFillRandom(NBitmap& bitmap, int32_t width, int32_t height, uint32_t seed) {
    bitmap.Resize({width, height}, false);
    for (int64_t i = 0; i < int64_t(width) * height; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bitmap.Pixels()[i] = NColor::FromWord(seed);
    }
}

// The same pixels premultiplied, as pixman's a8r8g8b8 takes them.
inline std::vector<uint32_t> BenchPremultiplied(const NBitmap& bitmap) {
    std::vector<uint32_t> words;
    const int64_t n = int64_t(bitmap.Width()) * bitmap.Height();
    for (int64_t i = 0; i < n; ++i) {
        const NColor c = bitmap.Pixels()[i];
        auto mul = [&](uint32_t v) { return (v * c.alpha + 127) / 255; };
        words.push_back(mul(c.blue) | mul(c.green) << 8 | mul(c.red) << 16 | uint32_t(c.alpha) << 24);
    }
    return words;
}
