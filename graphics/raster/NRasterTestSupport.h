#pragma once
// A reference rasteriser for the raster kernels' tests, written pixel by pixel from the arithmetic the
// kernels promise and sharing no code with them: its own colour arithmetic (the sixteen operations, the
// HSV conversion of the Color operation, the bilinear sampler), its own figures as ordered lists of pixel
// visits in 64-bit coordinates, and the clip test applied per visited pixel. Images are plain arrays of
// 0xAARRGGBB words with a clip rectangle, so a kernel's result and the reference compare word by word,
// guard pixels outside the clip rectangle included.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace NRasterTestSupport {

struct RefRect {
    int64_t left, top, right, bottom;
};

struct RefImage {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    RefRect clip{0, 0, -1, -1};
    uint32_t& At(int64_t x, int64_t y) { return pixels[static_cast<size_t>(x + y * width)]; }
    uint32_t At(int64_t x, int64_t y) const { return pixels[static_cast<size_t>(x + y * width)]; }
    bool InClip(int64_t x, int64_t y) const {
        return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
    }
};

// A small deterministic generator for test pictures.
struct RefRandom {
    uint64_t state;
    uint32_t Next() {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<uint32_t>((z ^ (z >> 31)) >> 16);
    }
};

// A picture of random pixels; about one in eight has alpha 0 and one in eight alpha 255, so Overlay meets
// both of its cases.
inline std::vector<uint32_t> RandomPixels(size_t count, uint64_t seed) {
    RefRandom rnd{seed};
    std::vector<uint32_t> px(count);
    for (uint32_t& p : px) {
        p = rnd.Next() ^ (rnd.Next() << 16);
        const uint32_t pick = rnd.Next() & 7;
        if (pick == 0) p &= 0x00FFFFFFu;
        if (pick == 1) p |= 0xFF000000u;
    }
    return px;
}

// The test canvas: 48 x 40 random pixels with the clip rectangle (6, 5)-(41, 33), leaving guard pixels on
// every side.
inline RefImage Canvas(uint64_t seed = 1) {
    RefImage img;
    img.width = 48, img.height = 40;
    img.pixels = RandomPixels(48 * 40, seed);
    img.clip = {6, 5, 41, 33};
    return img;
}

// A black, fully transparent picture whose clip rectangle is the whole picture.
inline RefImage Blank(int32_t width, int32_t height) {
    RefImage img;
    img.width = width, img.height = height;
    img.pixels.assign(static_cast<size_t>(width) * height, 0u);
    img.clip = {0, 0, width - 1, height - 1};
    return img;
}

inline int Ch(uint32_t p, int i) { return static_cast<int>((p >> (8 * i)) & 255u); }
inline uint32_t Pack(int b, int g, int r, int a) {
    return static_cast<uint32_t>(b) | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(r) << 16 |
           static_cast<uint32_t>(a) << 24;
}

// Hue, saturation and value to blue, green, red, as the colour type converts them.
inline void RefFromHSV(int h, int s, int v, int& b, int& g, int& r) {
    if (s == 0) {
        b = g = r = v;
        return;
    }
    const int q = h * 6, sector = q >> 8, f = q & 255, w = v + 1;
    const int p = ((255 - s) * w) >> 8;
    const int qq = ((255 - (((s + 1) * f) >> 8)) * w) >> 8;
    const int tt = ((255 - (((255 - f) * (s + 1)) >> 8)) * w) >> 8;
    switch (sector) {
    case 0: r = v, g = tt, b = p; break;
    case 1: r = qq, g = v, b = p; break;
    case 2: r = p, g = v, b = tt; break;
    case 3: r = p, g = qq, b = v; break;
    case 4: r = tt, g = p, b = v; break;
    default: r = v, g = p, b = qq; break;
    }
}

inline int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// One colour operation (1..16) on destination d with operand c at effective alpha a. For Copy and
// Overlay the written alpha is a.
inline uint32_t RefApply(int op, uint32_t d, uint32_t c, int a) {
    int x[3] = {Ch(d, 0), Ch(d, 1), Ch(d, 2)};
    const int s[3] = {Ch(c, 0), Ch(c, 1), Ch(c, 2)};
    int da = Ch(d, 3);
    auto blend = [&](int t, int old) { return (t * a + old * (255 - a)) >> 8; };
    int n[3] = {x[0], x[1], x[2]};
    switch (op) {
    case 1:
        for (int i = 0; i < 3; ++i) n[i] = blend(s[i], x[i]);
        break;
    case 2:
        for (int i = 0; i < 3; ++i) n[i] = blend(((x[i] + 1) * s[i]) >> 8, x[i]);
        break;
    case 3: return Pack(s[0], s[1], s[2], a);
    case 4:
        if (da == 0) return Pack(s[0], s[1], s[2], a);
        for (int i = 0; i < 3; ++i) n[i] = blend(s[i], x[i]);
        da = std::min(255, da + a);
        break;
    case 5: {
        const int vmax = std::max({x[0], x[1], x[2]}), vmin = std::min({x[0], x[1], x[2]});
        const int sat = vmax == vmin ? 0 : ((vmax - vmin) * 255) / vmax;
        const int smax = std::max({s[0], s[1], s[2]}), smin = std::min({s[0], s[1], s[2]});
        const int d6 = 6 * (smax - smin);
        int h = 0;
        if (smax != smin) {
            if (s[2] == smax)
                h = ((s[1] - s[0]) * 255) / d6;
            else if (s[1] == smax)
                h = ((s[0] - s[2]) * 255) / d6 + 85;
            else
                h = ((s[2] - s[1]) * 255) / d6 + 170;
        }
        int nb, ng, nr;
        RefFromHSV(h & 255, sat, vmax, nb, ng, nr);
        n[0] = blend(nb, x[0]), n[1] = blend(ng, x[1]), n[2] = blend(nr, x[2]);
        break;
    }
    case 6:
        for (int i = 0; i < 3; ++i) n[i] = blend(255 - x[i], x[i]);
        break;
    case 7:
        for (int i = 0; i < 3; ++i) n[i] = std::min(255, x[i] + ((a * (s[i] + 1)) >> 8));
        break;
    case 8:
        for (int i = 0; i < 3; ++i) n[i] = std::max(0, x[i] - ((a * (s[i] + 1)) >> 8));
        break;
    case 9:
    case 10: {
        const int v = std::max({x[0], x[1], x[2]}), m = std::max({s[0], s[1], s[2]});
        const int w = op == 9 ? std::min(255, v + ((a * (m + 1)) >> 8)) : std::max(0, v - ((a * (256 - m)) >> 8));
        for (int i = 0; i < 3; ++i) n[i] = v > 0 ? x[i] * w / v : w;
        break;
    }
    case 11:
        for (int i = 0; i < 3; ++i) n[i] = blend(s[i] > x[i] ? s[i] - x[i] : 0, x[i]);
        break;
    case 12:
        for (int i = 0; i < 3; ++i) n[i] = blend(Clamp255(((4335 - 16 * s[i]) * (x[i] - 127)) / 255 + 127), x[i]);
        break;
    case 13:
        for (int i = 0; i < 3; ++i) n[i] = blend(Clamp255(((x[i] - 127) * s[i]) / 255 + 127), x[i]);
        break;
    case 14:
        for (int i = 0; i < 3; ++i) {
            const int t = (a * (s[i] + 1)) >> 8;
            n[i] = t == 255 ? 255 : std::min(255, x[i] * 255 / (255 - t));
        }
        break;
    case 15:
        for (int i = 0; i < 3; ++i) {
            const int t = (a * (256 - s[i])) >> 8;
            n[i] = t == 255 ? 0 : Clamp255(((x[i] - t) * 255) / (255 - t));
        }
        break;
    case 16:
        for (int i = 0; i < 3; ++i) n[i] = (x[i] + s[i]) & 255;
        break;
    default: return d;
    }
    return Pack(n[0], n[1], n[2], da);
}

// Plot form: a solid colour with coverage k.
inline uint32_t RefPlotPixel(int op, uint32_t d, uint32_t colour, int k) {
    return RefApply(op, d, colour, ((Ch(colour, 3) + 1) * k) >> 8);
}
// Blit form: a source pixel with opacity g.
inline uint32_t RefBlitPixel(int op, uint32_t d, uint32_t source, int g) {
    return RefApply(op, d, source, ((Ch(source, 3) + 1) * g) >> 8);
}

// A plot visit: stepped only when inside the clip rectangle.
inline void RefPlot(RefImage& img, int op, int64_t x, int64_t y, uint32_t colour, int k) {
    if (img.InClip(x, y)) img.At(x, y) = RefPlotPixel(op, img.At(x, y), colour, k);
}

// ---- Blits ------------------------------------------------------------------------------------------

// Destination pixel (x, y) of the rectangle takes source pixel (sx + x - left, sy + y - top) when that
// lies in the source and (x, y) in the clip rectangle.
inline void RefBitBlt(RefImage& img, int op, RefRect r, const RefImage& src, int64_t sx, int64_t sy, int g) {
    for (int64_t y = std::max(r.top, img.clip.top); y <= std::min(r.bottom, img.clip.bottom); ++y)
        for (int64_t x = std::max(r.left, img.clip.left); x <= std::min(r.right, img.clip.right); ++x) {
            const int64_t u = sx + x - r.left, v = sy + y - r.top;
            if (u < 0 || v < 0 || u >= src.width || v >= src.height) continue;
            img.At(x, y) = RefBlitPixel(op, img.At(x, y), src.At(u, v), g);
        }
}

inline int64_t FloorMod(int64_t a, int64_t m) { return ((a % m) + m) % m; }

inline void RefPatBlt(RefImage& img, int op, RefRect r, const RefImage& src, RefRect pat, int g, int64_t ox,
                      int64_t oy) {
    const int64_t pw = pat.right - pat.left + 1, ph = pat.bottom - pat.top + 1;
    if (pw <= 0 || ph <= 0) return;
    for (int64_t y = std::max(r.top, img.clip.top); y <= std::min(r.bottom, img.clip.bottom); ++y)
        for (int64_t x = std::max(r.left, img.clip.left); x <= std::min(r.right, img.clip.right); ++x)
            img.At(x, y) = RefBlitPixel(op, img.At(x, y),
                                        src.At(pat.left + FloorMod(x - ox, pw), pat.top + FloorMod(y - oy, ph)), g);
}

struct RefMask {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> bytes;
    bool runs = false;  // drawn through a run list: zero bytes are not visited
    int At(int64_t x, int64_t y) const { return bytes[static_cast<size_t>(x + y * width)]; }
};

inline void RefMaskBlt(RefImage& img, int op, RefRect r, const RefMask& m, int64_t sx, int64_t sy, uint32_t colour) {
    for (int64_t y = std::max(r.top, img.clip.top); y <= std::min(r.bottom, img.clip.bottom); ++y)
        for (int64_t x = std::max(r.left, img.clip.left); x <= std::min(r.right, img.clip.right); ++x) {
            const int64_t u = sx + x - r.left, v = sy + y - r.top;
            if (u < 0 || v < 0 || u >= m.width || v >= m.height) continue;
            const int k = m.At(u, v);
            if (m.runs && k == 0) continue;
            img.At(x, y) = RefPlotPixel(op, img.At(x, y), colour, k);
        }
}

// ---- Single-precision steps, worked out exactly ------------------------------------------------------
// The stretched copies define their mapping as single-precision operations, each rounded to nearest with
// ties to even, and their sample weights as truncations. The reference works every such operation out
// exactly on integer significands and rounds once, by its own rule, so that neither the kernels' code nor
// the floating-point unit's arithmetic stands behind what it expects. Infinities and NaNs are outside its
// range (the tests never produce them).
namespace RefSingle {

// (-1)^negative × m × 2^e; m has 24 significant bits for any non-zero float.
struct Num {
    bool negative;
    uint64_t m;
    int e;
};

inline Num Split(float f) {
    int e = 0;
    const double fraction = std::frexp(std::fabs(static_cast<double>(f)), &e);  // exact: |f| = fraction × 2^e
    return {std::signbit(f), static_cast<uint64_t>(std::ldexp(fraction, 24)), e - 24};
}

inline int BitLength(uint64_t v) {
    int n = 0;
    for (; v != 0; v >>= 1) ++n;
    return n;
}

// The float nearest to (m + f) × 2^e, where f is 0, or a fraction strictly between 0 and 1 when sticky.
inline float Round(bool negative, uint64_t m, int e, bool sticky) {
    if (m == 0) return 0.0f;
    // Exponent of the result's last significand bit: 24 significant bits, fewer below the normal range.
    const int last = std::max(e + BitLength(m) - 24, -149);
    uint64_t kept = m;
    if (last > e) {
        const int shift = last - e;
        if (shift >= 64) return 0.0f;  // below half the smallest subnormal: m < 2^63
        const uint64_t rest = m & ((uint64_t{1} << shift) - 1), half = uint64_t{1} << (shift - 1);
        kept = m >> shift;
        if (rest > half || (rest == half && (sticky || (kept & 1) != 0))) ++kept;
    } else {
        kept = m << (e - last);
    }
    const float magnitude = static_cast<float>(std::ldexp(static_cast<double>(kept), last));
    return negative ? -magnitude : magnitude;
}

inline float FromInt(int64_t v) {
    return Round(v < 0, v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v), 0, false);
}

inline float Add(float a, float b) {
    if (a == 0.0f) return b;
    if (b == 0.0f) return a;
    Num x = Split(a), y = Split(b);
    if (x.e < y.e) std::swap(x, y);
    // Align on the smaller exponent; a gap too wide for 64 bits keeps 38 guard bits below x and only
    // whether y's dropped bits were non-zero.
    const int gap = x.e - y.e;
    uint64_t big = x.m, small = y.m;
    int e = y.e;
    bool sticky = false;
    if (gap <= 38) {
        big <<= gap;
    } else {
        big <<= 38;
        const int shift = gap - 38;
        sticky = shift >= 64 ? true : (small & ((uint64_t{1} << shift) - 1)) != 0;
        small = shift >= 64 ? 0 : small >> shift;
        e = x.e - 38;
    }
    if (x.negative == y.negative) return Round(x.negative, big + small, e, sticky);
    if (big >= small) return Round(x.negative, big - small - (sticky ? 1 : 0), e, sticky);
    return Round(y.negative, small - big, e, false);  // only with gap <= 38, so nothing was dropped
}

inline float Sub(float a, float b) { return Add(a, -b); }

inline float Mul(float a, float b) {
    if (a == 0.0f || b == 0.0f) return 0.0f;
    const Num x = Split(a), y = Split(b);
    return Round(x.negative != y.negative, x.m * y.m, x.e + y.e, false);
}

inline float Div(float a, float b) {
    if (a == 0.0f) return 0.0f;
    const Num x = Split(a), y = Split(b);
    const uint64_t n = x.m << 39;  // a quotient of at least 38 bits
    return Round(x.negative != y.negative, n / y.m, x.e - y.e - 39, n % y.m != 0);
}

// Truncation toward zero, saturated at ±2^62: far beyond every coordinate, never overflowing a sum.
inline int64_t Trunc(float f) {
    if (f == 0.0f) return 0;
    const Num x = Split(f);
    constexpr int64_t limit = int64_t{1} << 62;
    int64_t magnitude;
    if (x.e >= 0)
        magnitude = BitLength(x.m) + x.e > 62 ? limit : static_cast<int64_t>(x.m << x.e);
    else
        magnitude = -x.e >= 64 ? 0 : static_cast<int64_t>(x.m >> -x.e);
    return x.negative ? -magnitude : magnitude;
}

// Low byte of trunc(f × 255): the product of a 24-bit significand and 255 is exact in 64 bits.
inline int WeightOf(float f) {
    if (f == 0.0f) return 0;
    const Num x = Split(f);
    const uint64_t p = x.m * 255u;
    const uint64_t magnitude = x.e >= 0 ? (x.e >= 64 ? 0 : p << x.e) : (-x.e >= 64 ? 0 : p >> -x.e);  // mod 2^64
    return static_cast<int>((x.negative ? uint64_t{0} - magnitude : magnitude) & 255u);
}
}  // namespace RefSingle

// Bilinear sampling, steps (3) to (5): the 2 x 2 cell at column x0 and row y0 with 8-bit weights. A single
// column is taken as it is, and a single row's lower value is its raw pixel.
inline uint32_t RefBlend(const RefImage& src, int64_t x0, int wx, int64_t y0, int wy) {
    const int64_t x1 = src.width >= 2 ? x0 + 1 : x0;
    int out[4];
    for (int c = 0; c < 4; ++c) {
        auto across = [&](int64_t y) {
            if (src.width < 2) return Ch(src.At(x0, y), c);
            return (Ch(src.At(x0, y), c) * (255 - wx) + Ch(src.At(x1, y), c) * wx) >> 8;
        };
        const int top = across(y0);
        const int bot = src.height < 2 ? Ch(src.At(x0, y0), c) : across(y0 + 1);
        out[c] = (top * (255 - wy) + bot * wy) >> 8;
    }
    return Pack(out[0], out[1], out[2], out[3]);
}

// Steps (1) and (2) for one coordinate p in a line of size pixels: the cell is p truncated, clamped to
// 0 .. size - 2 (0 for a single pixel); the weight is the low byte of trunc((p - cell) × 255), the
// difference taken in single precision.
inline void RefCell(float p, int64_t size, int64_t& cell, int& weight) {
    cell = std::clamp<int64_t>(RefSingle::Trunc(p), 0, size >= 2 ? size - 2 : 0);
    weight = RefSingle::WeightOf(RefSingle::Sub(p, RefSingle::FromInt(cell)));
}

// Bilinear sample of a source at (u, v).
inline uint32_t RefSample(const RefImage& src, float u, float v) {
    int64_t x0, y0;
    int wx, wy;
    RefCell(u, src.width, x0, wx);
    RefCell(v, src.height, y0, wy);
    return RefBlend(src, x0, wx, y0, wy);
}

// Stretched copies. A scaled direction maps the unclipped destination's first pixel onto the start bound
// and its last onto the end bound, in single-precision steps: step and reciprocal from the unclipped
// rectangles, then the start clipped, a start before the source moving the destination inward, the end
// clipped, and an end at or beyond the source's size cutting the destination. A repeated direction takes
// source line s0 + (d - d0) mod (s1 - s0 + 1), its bounds clamped into the source and d0 the unclipped start.
struct RefAxis {
    bool scaled;
    float s0, s1;  // source bounds (integral for a repeated direction)
};

// Cell and weight of every destination line that the direction draws, from first to first + size - 1.
struct RefLines {
    int64_t first = 0;
    std::vector<int64_t> cell;
    std::vector<int> weight;
};

inline RefLines RefAxisLines(const RefAxis& a, int64_t d0, int64_t d1, int64_t c0, int64_t c1, int64_t size) {
    using namespace RefSingle;
    RefLines out;
    int64_t from = std::max(d0, c0), to = std::min(d1, c1);
    if (!a.scaled) {
        const int64_t b0 = std::max<int64_t>(static_cast<int64_t>(a.s0), 0);
        const int64_t b1 = std::min<int64_t>(static_cast<int64_t>(a.s1), size - 1);
        if (b1 < b0) return out;  // the part lies wholly outside the source: nothing drawn
        out.first = from;
        for (int64_t d = from; d <= to; ++d) {
            const int64_t line = b0 + (d - d0) % (b1 - b0 + 1);
            out.cell.push_back(std::min(line, size >= 2 ? size - 2 : 0));
            out.weight.push_back(size >= 2 && line == size - 1 ? 255 : 0);
        }
        return out;
    }
    const float step = d1 != d0 ? Div(Sub(a.s1, a.s0), FromInt(d1 - d0)) : 0.0f;
    const float inv = step != 0.0f ? Div(1.0f, step) : 0.0f;
    float start = a.s0, end = a.s1;
    if (d0 < c0) start = Add(start, Mul(FromInt(c0 - d0), step));
    if (start < 0.0f) from = std::max(d0, c0) - Trunc(Mul(inv, start)), start = 0.0f;
    if (d1 > c1) end = Sub(end, Mul(FromInt(d1 - c1), step));
    if (end >= FromInt(size)) to = std::min(to, Trunc(Mul(Sub(FromInt(size - 1), start), inv)) + from);
    out.first = from;
    for (int64_t d = from; d <= to; ++d) {
        int64_t cell;
        int weight;
        RefCell(Add(Mul(FromInt(d - from), step), start), size, cell, weight);
        out.cell.push_back(cell);
        out.weight.push_back(weight);
    }
    return out;
}

// img and src may be one image: every pixel is sampled just before it is written, rows top to bottom and
// each row left to right, so later samples read earlier writes.
inline void RefStretch(RefImage& img, int op, RefRect r, const RefImage& src, RefAxis ax, RefAxis ay, int g) {
    if (r.left > r.right || r.top > r.bottom || ax.s0 > ax.s1 || ay.s0 > ay.s1) return;
    const RefLines h = RefAxisLines(ax, r.left, r.right, img.clip.left, img.clip.right, src.width);
    const RefLines v = RefAxisLines(ay, r.top, r.bottom, img.clip.top, img.clip.bottom, src.height);
    for (size_t j = 0; j < v.cell.size(); ++j)
        for (size_t i = 0; i < h.cell.size(); ++i) {
            const int64_t x = h.first + static_cast<int64_t>(i), y = v.first + static_cast<int64_t>(j);
            img.At(x, y) =
                RefBlitPixel(op, img.At(x, y), RefBlend(src, h.cell[i], h.weight[i], v.cell[j], v.weight[j]), g);
        }
}

// ---- Rectangles ------------------------------------------------------------------------------------

// Loop bounds for figures of any size: pixels beyond the image lie outside every clip rectangle, so a
// loop may start and stop one pixel beyond the image without changing what is drawn.
inline int64_t FromX(const RefImage&, int64_t v) { return std::max<int64_t>(v, -1); }
inline int64_t ToX(const RefImage& img, int64_t v) { return std::min<int64_t>(v, img.width); }
inline int64_t FromY(const RefImage&, int64_t v) { return std::max<int64_t>(v, -1); }
inline int64_t ToY(const RefImage& img, int64_t v) { return std::min<int64_t>(v, img.height); }

inline void RefFillRect(RefImage& img, int op, RefRect r, uint32_t colour) {
    for (int64_t y = FromY(img, r.top); y <= ToY(img, r.bottom); ++y)
        for (int64_t x = FromX(img, r.left); x <= ToX(img, r.right); ++x) RefPlot(img, op, x, y, colour, 255);
}

// Frame: the two rows over the full width (either order of the ends), then the two columns over the rows
// strictly between them.
inline void RefFrame(RefImage& img, int op, RefRect r, uint32_t colour) {
    const int64_t x0 = std::min(r.left, r.right), x1 = std::max(r.left, r.right);
    const int64_t y0 = std::min(r.top, r.bottom), y1 = std::max(r.top, r.bottom);
    for (int64_t x = FromX(img, x0); x <= ToX(img, x1); ++x) RefPlot(img, op, x, r.top, colour, 255);
    for (int64_t x = FromX(img, x0); x <= ToX(img, x1); ++x) RefPlot(img, op, x, r.bottom, colour, 255);
    for (int64_t y = FromY(img, y0 + 1); y <= ToY(img, y1 - 1); ++y) RefPlot(img, op, r.left, y, colour, 255);
    for (int64_t y = FromY(img, y0 + 1); y <= ToY(img, y1 - 1); ++y) RefPlot(img, op, r.right, y, colour, 255);
}

// ---- Circles and rounded corners --------------------------------------------------------------------

// The coverage walk of an outline of radius r: for t = 1, 2, ... the height K = sqrt(r*r - t*t), the
// outer height o = trunc(K + 1) and the coverage k of the outer pixel. Each call of visit gets the
// offsets (u, v) of the first quadrant (u, v >= 1) and a coverage, in drawing order.
template <class Visit>
void RefArcWalk(int64_t r, Visit visit) {
    auto values = [r](int64_t t, int64_t& o, int& k) {
        const float kk = std::sqrt(static_cast<float>(r * r - t * t));
        o = static_cast<int64_t>(kk + 1.0f);
        const float l = std::fabs(static_cast<float>(o) - kk);
        const float h = 255.0f - 255.0f * l;
        k = static_cast<int>(h);
        if (k < 0) k = 0;
    };
    int64_t t = 1, o;
    int k;
    values(t, o, k);
    while (o > t + 1) {
        visit(t, o, k, 0), visit(o, t, k, 1);
        visit(t, o - 1, 255 - k, 2), visit(o - 1, t, 255 - k, 3);
        ++t;
        values(t, o, k);
    }
    if (o - 1 < t) {
        visit(t, o, k, 0);
    } else {
        visit(t, o, k, 0), visit(o, t, k, 1);
        visit(t, o - 1, 255 - k, 2);
    }
}

inline void RefCircle(RefImage& img, int op, int64_t x, int64_t y, int64_t r, uint32_t colour) {
    if (r < 0) return;
    if (x - r > img.clip.right || x + r < img.clip.left || y - r > img.clip.bottom || y + r < img.clip.top) return;
    RefPlot(img, op, x, y + r, colour, 255);
    RefPlot(img, op, x, y - r, colour, 255);
    RefPlot(img, op, x + r, y, colour, 255);
    RefPlot(img, op, x - r, y, colour, 255);
    if (r <= 0) return;
    // No pixel of a radius from 1 up is visited twice, so the order of the mirror images is free.
    RefArcWalk(r, [&](int64_t u, int64_t v, int k, int) {
        RefPlot(img, op, x + u, y + v, colour, k);
        RefPlot(img, op, x + u, y - v, colour, k);
        RefPlot(img, op, x - u, y + v, colour, k);
        RefPlot(img, op, x - u, y - v, colour, k);
    });
}

inline int RefDiscCoverage(int64_t r, int64_t dx, int64_t dy) {
    float c = static_cast<float>(r) - std::sqrt(static_cast<float>(dx * dx + dy * dy)) + 1.0f;
    c = c > 1.0f ? 1.0f : (c < 0.0f ? 0.0f : c);
    return static_cast<int>(c * 255.0f);
}

inline void RefFillCircle(RefImage& img, int op, int64_t x, int64_t y, int64_t r, uint32_t colour) {
    const RefRect& c = img.clip;
    if (x - r > c.right || x + r < c.left || y - r > c.bottom || y + r < c.top) return;
    const int64_t i0 = std::max(c.top - y, -r), i1 = std::min(r, c.bottom - y);
    for (int64_t i = i0; i <= i1; ++i) {
        const double d = static_cast<double>(static_cast<float>(i < 0 ? -i : i)) - 0.5;
        const float arg = static_cast<float>(static_cast<double>(r * r) - d * d);
        if (arg < 0) continue;
        const int64_t h = static_cast<int64_t>(std::sqrt(arg) + 0.5f);
        const int64_t j0 = std::max(c.left - x, -h), j1 = std::min(h, c.right - x);
        const bool edgeRow = (i == i0 && i0 < 0) || i == i1;
        for (int64_t j = j0; j <= j1; ++j) {
            const int k = (edgeRow || j == j0 || j == j1) ? RefDiscCoverage(r, j, i) : 255;
            RefPlot(img, op, x + j, y + i, colour, k);
        }
    }
}

inline int64_t RefCornerRadius(RefRect r, int64_t radius) {
    const int64_t m = std::min((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    return radius < m ? radius : m;
}

// Rounded frame: the sides between the corner centres, then the four arcs.
inline void RefRoundFrame(RefImage& img, int op, RefRect rc, int64_t radius, uint32_t colour) {
    const int64_t r = RefCornerRadius(rc, radius);
    const int64_t xl = rc.left + r, xr = rc.right - r, yt = rc.top + r, yb = rc.bottom - r;
    for (int64_t x = FromX(img, xl); x <= ToX(img, xr); ++x) RefPlot(img, op, x, rc.top, colour, 255);
    for (int64_t x = FromX(img, xl); x <= ToX(img, xr); ++x) RefPlot(img, op, x, rc.bottom, colour, 255);
    for (int64_t y = FromY(img, yt); y <= ToY(img, yb); ++y) RefPlot(img, op, rc.left, y, colour, 255);
    for (int64_t y = FromY(img, yt); y <= ToY(img, yb); ++y) RefPlot(img, op, rc.right, y, colour, 255);
    if (r == 0) return;
    RefArcWalk(r < 0 ? -r : r, [&](int64_t u, int64_t v, int k, int kind) {
        if (kind >= 2 && k == 0) return;  // an outer pixel of full coverage has no inner partner
        RefPlot(img, op, xr + u, yb + v, colour, k);
        RefPlot(img, op, xr + u, yt - v, colour, k);
        RefPlot(img, op, xl - u, yb + v, colour, k);
        RefPlot(img, op, xl - u, yt - v, colour, k);
    });
}

// Filled rounded rectangle as a coverage per pixel of the rectangle: every pixel once.
inline void RefFillRoundRect(RefImage& img, int op, RefRect rc, int64_t radius, uint32_t colour) {
    if (rc.right < rc.left || rc.bottom < rc.top) return;
    const int64_t r = RefCornerRadius(rc, radius);
    if (r <= 0) {
        // Square corners (a negative radius widens the middle band beyond the rectangle, clipped).
        const int64_t yt = rc.top + r, yb = rc.bottom - r;
        RefFillRect(img, op, {rc.left + r, rc.top, rc.right - r - 1, yt - 1}, colour);
        RefFillRect(img, op, {rc.left + r, yb, rc.right - r, rc.bottom}, colour);
        RefFillRect(img, op, {rc.left, yt, rc.right, yb - 1}, colour);
        return;
    }
    const int64_t xl = rc.left + r, xr = rc.right - r, yt = rc.top + r, yb = rc.bottom - r;
    auto span = [r](int64_t dy) {
        const float d = static_cast<float>(dy < 0 ? -dy : dy) - 0.5f;
        return static_cast<int64_t>(std::sqrt(static_cast<float>(r * r) - d * d) + 0.99f);
    };
    for (int64_t y = FromY(img, rc.top); y <= ToY(img, rc.bottom); ++y) {
        const bool corner = y < yt || y >= yb;
        const int64_t dy = y < yt ? y - yt : y - yb;
        const int64_t s = corner ? span(dy) : 0;
        const bool outermost = y == rc.top || y == rc.bottom;
        for (int64_t x = FromX(img, rc.left); x <= ToX(img, rc.right); ++x) {
            int k = -1;  // not part of the figure
            if (!corner) {
                k = 255;
            } else if (x >= xl && x < xr) {
                k = 255;
            } else if (x < xl && x >= xl - s) {
                k = (outermost || x == xl - s) ? RefDiscCoverage(r, x - xl, dy) : 255;
            } else if (x >= xr && x <= xr + s) {
                k = (outermost || x == xr + s) ? RefDiscCoverage(r, x - xr, dy) : 255;
            }
            if (k >= 0) RefPlot(img, op, x, y, colour, k);
        }
    }
}

// ---- Lines ------------------------------------------------------------------------------------------

struct RefPointF {
    double x, y;
};

// Segment clip in doubles against the closed rectangle; the points come back ordered by x.
inline bool RefClipF(double l, double t, double r, double b, RefPointF& p, RefPointF& q) {
    if (r <= l + 1e-50 || b <= t + 1e-50) return false;
    if (p.x > q.x) std::swap(p, q);
    auto code = [&](const RefPointF& v) {
        return (v.x < l ? 1 : 0) | (v.x > r ? 2 : 0) | (v.y < t ? 4 : 0) | (v.y > b ? 8 : 0);
    };
    int c0 = code(p), c1 = code(q);
    if (c0 & c1) return false;
    int u = c0 | c1;
    if (u & 1) p.y = (q.y - p.y) * (l - p.x) / (q.x - p.x) + p.y, p.x = l;
    if (u & 2) q.y = q.y - (q.y - p.y) * (q.x - r) / (q.x - p.x), q.x = r;
    c0 = code(p), c1 = code(q);
    if (c0 & c1) return false;
    u = c0 | c1;
    if (u & 4) {
        if (p.y < t)
            p.x = (q.x - p.x) * (t - p.y) / (q.y - p.y) + p.x, p.y = t;
        else
            q.x = (q.x - p.x) * (t - q.y) / (q.y - p.y) + q.x, q.y = t;
    }
    if (u & 8) {
        if (p.y > b)
            p.x = p.x - (q.x - p.x) * (p.y - b) / (q.y - p.y), p.y = b;
        else
            q.x = q.x - (q.x - p.x) * (q.y - b) / (q.y - p.y), q.y = b;
    }
    return true;
}

// Truncation of a walk coordinate; anything outside the 32-bit range (NaN included) lands far outside
// every clip rectangle.
inline int64_t RefTrunc(double v) {
    if (!(v > -2147483648.0 && v < 2147483648.0)) return INT64_MIN / 2;
    return static_cast<int64_t>(v);
}

// Anti-aliased segment: steps of one length unit along the clipped segment, a four-pixel footprint each.
inline void RefAASegment(RefImage& img, int op, RefPointF p, RefPointF q, uint32_t colour) {
    if (!RefClipF(static_cast<double>(img.clip.left), static_cast<double>(img.clip.top),
                  static_cast<double>(img.clip.right), static_cast<double>(img.clip.bottom), p, q))
        return;
    const double dx = q.x - p.x, dy = q.y - p.y, len = std::sqrt(dy * dy + dx * dx);
    double ux = 1, uy = dy, m = 1;
    if (len != 0) {
        const double inv = 1 / len;
        ux = dx * inv, uy = dy * inv, m = std::fabs(ux);
    }
    const double e = static_cast<double>(1.2e-38f);
    auto footprint = [&](double x, double y) {
        const int64_t xi = RefTrunc(x), yi = RefTrunc(y);
        const int fx = xi == INT64_MIN / 2 ? 0 : static_cast<int>(RefTrunc((x - static_cast<double>(xi)) * 255)) & 255;
        const int fy = yi == INT64_MIN / 2 ? 0 : static_cast<int>(RefTrunc((y - static_cast<double>(yi)) * 255)) & 255;
        const int w[4] = {((fx + 1) * fy) >> 8, ((fx + 1) * (255 - fy)) >> 8, (fy * (256 - fx)) >> 8,
                          ((255 - fy) * (256 - fx)) >> 8};
        const int64_t px[4] = {xi + 1, xi + 1, xi, xi}, py[4] = {yi + 1, yi, yi + 1, yi};
        for (int i = 0; i < 4; ++i)
            if (w[i] != 0) RefPlot(img, op, px[i], py[i], colour, w[i]);
    };
    double x = p.x, y = p.y;
    if (m < 0.001) {
        double y1 = q.y;
        if (y > y1) std::swap(y, y1), uy = -uy;
        const double end = y1 + e;
        while (y <= end) footprint(x, y), y += uy, x += ux;
    } else {
        const double end = q.x + e;
        while (x <= end) footprint(x, y), x += ux, y += uy;
    }
}

// p × q / d truncated toward zero through magnitudes: for differences of 32-bit coordinates the product's
// magnitude fits 64 unsigned bits.
inline int64_t RefMulDiv(int64_t p, int64_t q, int64_t d) {
    const uint64_t m = static_cast<uint64_t>(std::llabs(p)) * static_cast<uint64_t>(std::llabs(q)) /
                       static_cast<uint64_t>(std::llabs(d));
    const bool negative = (p < 0) ^ (q < 0) ^ (d < 0);
    return negative ? -static_cast<int64_t>(m) : static_cast<int64_t>(m);
}

// Integer segment clip (32-bit coordinates, exact products).
inline bool RefClip(RefRect rc, int64_t& x0, int64_t& y0, int64_t& x1, int64_t& y1) {
    if (rc.right < rc.left || rc.bottom < rc.top) return false;
    if (x1 < x0) std::swap(x0, x1), std::swap(y0, y1);
    auto code = [&](int64_t x, int64_t y) {
        return (x < rc.left ? 1 : 0) | (x > rc.right ? 2 : 0) | (y < rc.top ? 4 : 0) | (y > rc.bottom ? 8 : 0);
    };
    int c0 = code(x0, y0), c1 = code(x1, y1);
    if (c0 & c1) return false;
    int u = c0 | c1;
    if (u & 1) y0 = y0 + RefMulDiv(y1 - y0, rc.left - x0, x1 - x0), x0 = rc.left;
    if (u & 2) y1 = y1 - RefMulDiv(y1 - y0, x1 - rc.right, x1 - x0), x1 = rc.right;
    c0 = code(x0, y0), c1 = code(x1, y1);
    if (c0 & c1) return false;
    u = c0 | c1;
    if (u & 4) {
        if (y0 < rc.top)
            x0 = x0 + RefMulDiv(rc.top - y0, x1 - x0, y1 - y0), y0 = rc.top;
        else
            x1 = x1 + RefMulDiv(rc.top - y1, x1 - x0, y1 - y0), y1 = rc.top;
    }
    if (u & 8) {
        if (y0 > rc.bottom)
            x0 = x0 - RefMulDiv(x1 - x0, y0 - rc.bottom, y1 - y0), y0 = rc.bottom;
        else
            x1 = x1 - RefMulDiv(x1 - x0, y1 - rc.bottom, y1 - y0), y1 = rc.bottom;
    }
    return true;
}

// Integer anti-aliased line: main pixel and side pixel per major step, the end point at full weight.
// plot(x, y, coverage) receives every pixel the walk selects (before the clip test).
template <class Plot>
void RefLineWalk(RefRect clip, int64_t x0, int64_t y0, int64_t x1, int64_t y1, Plot plot) {
    if (!RefClip(clip, x0, y0, x1, y1)) return;
    const bool xMajor = std::abs(y1 - y0) < std::abs(x1 - x0);
    // Walk in (major, minor) coordinates.
    int64_t a = xMajor ? x0 : y0, b = xMajor ? y0 : x0;
    const int64_t a1 = xMajor ? x1 : y1;
    const int64_t da = std::abs(a1 - a), db = std::abs((xMajor ? y1 : x1) - b);
    const int64_t sa = a1 - a < 0 ? -1 : 1, sb = (xMajor ? y1 : x1) - b < 0 ? -1 : 1;
    auto put = [&](int64_t ma, int64_t mb, int c) { xMajor ? plot(ma, mb, c) : plot(mb, ma, c); };
    int64_t e = -da, acc = 0;
    while (a != a1) {
        const int64_t f = acc / (2 * da);
        const int m = static_cast<int>(f < 0 ? -f : f);
        if (255 - m > 0) put(a, b, 255 - m);
        if (m > 0) put(a, f < 0 ? b - sb : b + sb, m);
        e += 2 * db;
        a += sa;
        bool stepped = false;
        if (e >= 0) b += sb, e -= 2 * da, stepped = true;
        acc += 512 * db;
        if (stepped) acc -= 512 * da;
    }
    put(a, b, 255);
}

inline void RefLine(RefImage& img, int op, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
    RefLineWalk(img.clip, x0, y0, x1, y1, [&](int64_t x, int64_t y, int c) { RefPlot(img, op, x, y, colour, c); });
}

// Two-colour dotted line: the walk's pixels, colour by the parity of x + y, blended by its own alpha.
inline void RefPatternLine(RefImage& img, int64_t x0, int64_t y0, int64_t x1, int64_t y1, const uint32_t colours[2]) {
    RefLineWalk(img.clip, x0, y0, x1, y1, [&](int64_t x, int64_t y, int) {
        if (img.InClip(x, y))
            img.At(x, y) = RefApply(1, img.At(x, y), colours[(x + y) & 1], Ch(colours[(x + y) & 1], 3));
    });
}

}  // namespace NRasterTestSupport
