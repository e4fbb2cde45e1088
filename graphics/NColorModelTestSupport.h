#pragma once
// An independent model of the 8-bit hue, saturation and value conversions, written channel by channel
// from their rules, for the tests of the colour operations and the bitmap colour transforms.

#include <algorithm>
#include <array>

namespace NColorModel {

// A pixel as blue, green, red, alpha.
using Px = std::array<int, 4>;

inline void RefFromHSV(int h, int s, int v, int& r, int& g, int& b) {
    if (s == 0) {
        r = g = b = v;
        return;
    }
    const int w = 6 * h, sector = w >> 8, f = w & 255, m = v + 1;
    const int p = ((255 - s) * m) >> 8;
    const int q = ((255 - (((s + 1) * f) >> 8)) * m) >> 8;
    const int t = ((255 - (((s + 1) * (255 - f)) >> 8)) * m) >> 8;
    const int table[6][3] = {{v, t, p}, {q, v, p}, {p, v, t}, {p, q, v}, {t, p, v}, {v, p, q}};
    r = table[sector][0];
    g = table[sector][1];
    b = table[sector][2];
}

inline int RefHue(const Px& c) {
    const int sb = c[0], sg = c[1], sr = c[2];
    const int hi = std::max({sb, sg, sr}), lo = std::min({sb, sg, sr}), sc = hi - lo;
    if (sc == 0) return 0;
    int h;
    if (sr == hi) {
        h = (sg - sb) * 255 / (6 * sc);
    } else if (sg == hi) {
        h = (sb - sr) * 255 / (6 * sc) + 85;
    } else {
        h = (sr - sg) * 255 / (6 * sc) - 86;
    }
    return h & 255;
}

inline int RefValue(const Px& c) { return std::max({c[0], c[1], c[2]}); }

inline int RefSaturation(const Px& c) {
    const int hi = RefValue(c), lo = std::min({c[0], c[1], c[2]});
    return hi == lo ? 0 : (hi - lo) * 255 / hi;
}

}  // namespace NColorModel
