#include "graphics/raster/blits/NStretchBltKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "graphics/raster/NRasterBitmapTestSupport.h"

using namespace NRasterTestSupport;
using namespace NRasterBitmapTestSupport;

namespace {
RefImage Source(int w, int h, uint64_t seed) {
    RefImage src;
    src.width = w, src.height = h;
    src.pixels = RandomPixels(static_cast<size_t>(w) * h, seed);
    src.clip = {0, 0, w - 1, h - 1};
    return src;
}

struct StretchCase {
    const char* name;
    RefRect rect;
    float l, t, r, b;  // source bounds; integral where a direction repeats
};

// Clip rectangle (6, 5)-(41, 33); the source is 11 x 8.
const StretchCase stretchCases[] = {
    {"enlarged inside", {10, 8, 30, 25}, 0, 0, 10, 7},
    {"reduced", {10, 8, 14, 11}, 0, 0, 10, 7},
    {"1:1", {10, 8, 20, 15}, 0, 0, 10, 7},
    {"part of the source", {8, 6, 38, 31}, 2, 1, 7, 5},
    {"crossing every edge", {-5, -4, 50, 45}, 0, 0, 10, 7},
    {"crossing left and top", {2, 1, 25, 20}, 1, 2, 9, 6},
    {"crossing right and bottom", {20, 20, 47, 39}, 0, 0, 10, 7},
    {"one pixel wide and high", {12, 12, 12, 12}, 3, 3, 8, 6},
    {"one column", {12, 8, 12, 30}, 3, 0, 3, 7},
    {"source starting before the bitmap", {10, 8, 19, 17}, -2, -3, 7, 6},
    {"source ending beyond the bitmap", {10, 8, 29, 27}, 0, 0, 19, 15},
    {"fractional bounds", {10, 8, 30, 25}, 0.5f, 0.25f, 9.75f, 6.5f},
    {"outside the clip rectangle", {0, 0, 5, 4}, 0, 0, 10, 7},
    {"inverted destination", {20, 8, 10, 25}, 0, 0, 10, 7},
    {"inverted source", {10, 8, 20, 25}, 7, 0, 2, 7},
    {"source wholly right of the bitmap", {10, 8, 20, 25}, 20, 0, 30, 7},
    {"source wholly below the bitmap", {10, 8, 20, 25}, 0, 12, 10, 20},
    {"huge destination", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0, 0, 10, 7},
    {"far destination, tiny step", {-2000000000, 10, 30, 20}, -1, 0, 10, 7},
};

void CheckAll(int figure) {
    const RefImage src = Source(11, 8, 3);
    NBitmap source;
    Load(source, src);
    for (const StretchCase& c : stretchCases)
        for (int op = 1; op <= 16; ++op)
            for (int g : {255, 90}) {
                RefImage want = Canvas(op + 7 * figure);
                NBitmap target;
                Load(target, want);
                const NRect d = ToRect(c.rect);
                const NColor o = Opacity(g);
                const int32_t il = static_cast<int32_t>(c.l), it = static_cast<int32_t>(c.t);
                const int32_t ir = static_cast<int32_t>(c.r), ib = static_cast<int32_t>(c.b);
                RefAxis ax{true, c.l, c.r}, ay{true, c.t, c.b};
                if (figure == 0) {
                    StretchBltKernelFor(OpOf(op))(target, d, source, c.l, c.t, c.r, c.b, o);
                } else if (figure == 1) {
                    StretchBltHKernelFor(OpOf(op))(target, d, source, c.l, it, c.r, ib, o);
                    ay = {false, static_cast<float>(it), static_cast<float>(ib)};
                } else {
                    StretchBltVKernelFor(OpOf(op))(target, d, source, il, c.t, ir, c.b, o);
                    ax = {false, static_cast<float>(il), static_cast<float>(ir)};
                }
                RefStretch(want, op, c.rect, src, ax, ay, g);
                EXPECT_TRUE(Same(target, want))
                    << "figure " << figure << ", " << c.name << ", operation " << op << ", opacity " << g;
            }
}
}  // namespace

TEST(StretchBltKernels, ScaledBothWaysMatchesTheReference) { CheckAll(0); }
TEST(StretchBltKernels, RepeatedRowsMatchTheReference) { CheckAll(1); }
TEST(StretchBltKernels, RepeatedColumnsMatchTheReference) { CheckAll(2); }

TEST(StretchBltKernels, SamplerAttenuatesUniformSources) {
    // 255 comes out as 253 and 100 as 98, at any scale and at 1:1.
    for (uint32_t v : {0xFFFFFFFFu, 0x64646464u}) {
        RefImage src = Blank(3, 3);
        for (uint32_t& p : src.pixels) p = v;
        NBitmap source, target;
        Load(source, src);
        for (int size : {3, 7}) {
            Load(target, Blank(size, size));
            StretchBltKernel<NColorOp::Copy>(target, NRect{0, 0, size - 1, size - 1}, source, 0, 0, 2, 2, Opacity(255));
            const uint32_t want = v == 0xFFFFFFFFu ? 0xFDFDFDFDu : 0x62626262u;
            for (uint32_t p : PixelsOf(target)) EXPECT_EQ(p, want) << size;
        }
    }
}

TEST(StretchBltKernels, SamplerReadsOnlyTheBitmapsOwnPixels) {
    // Each byte of a pixel equal, so that one number describes it.
    auto uniform = [](uint32_t v) { return v * 0x01010101u; };
    struct Case {
        const char* name;
        int width, height;
        std::vector<uint32_t> bytes;  // one value per pixel, rows top first
        float x, y;
        uint32_t want;
    } cases[] = {
        {"at an integer pixel", 2, 2, {255, 255, 255, 255}, 0, 0, 253},
        {"at the last column and row", 2, 2, {255, 255, 255, 255}, 1, 1, 253},
        {"half way across one row", 2, 1, {0, 255}, 0.5f, 0, 125},
        // One column: the last row is the cell of rows 8 and 9 at weight 255, whatever x says.
        {"last row of one column", 1, 10, {5, 15, 25, 35, 45, 55, 65, 75, 85, 95}, 0, 9, 94},
        {"past the side of one column", 1, 10, {5, 15, 25, 35, 45, 55, 65, 75, 85, 95}, 3, 9, 94},
    };
    for (const Case& c : cases) {
        RefImage img = Blank(c.width, c.height);
        for (size_t i = 0; i < c.bytes.size(); ++i) img.pixels[i] = uniform(c.bytes[i]);
        NBitmap bitmap;
        Load(bitmap, img);
        EXPECT_EQ(NBitmap::SampleBilinear(bitmap, c.x, c.y).Word(), uniform(c.want)) << c.name;
    }
}

TEST(StretchBltKernels, TwoColumnsDrawnFiveWide) {
    // Blue 0 in the first column and 255 in the second: weights 0, 63, 127, 191, 255.
    RefImage src = Blank(2, 2);
    src.pixels = {0xFF000000u, 0xFF0000FFu, 0xFF000000u, 0xFF0000FFu};
    NBitmap source, target;
    Load(source, src);
    Load(target, Blank(5, 1));
    StretchBltKernel<NColorOp::Copy>(target, NRect{0, 0, 4, 0}, source, 0, 0, 1, 0, Opacity(255));
    std::vector<int> blue;
    for (uint32_t p : PixelsOf(target)) blue.push_back(static_cast<int>(p & 255));
    EXPECT_EQ(blue, (std::vector<int>{0, 61, 125, 189, 253}));
}

TEST(StretchBltKernels, SourceBeyondTheBitmapMovesOrCutsTheDestination) {
    RefImage src = Source(10, 2, 8);
    for (uint32_t& p : src.pixels) p |= 0xFF000000u;
    NBitmap source;
    Load(source, src);
    // Bounds -2..7 into columns 0..9: columns 0 and 1 untouched, column 2 samples source column 0.
    NBitmap a;
    Load(a, Blank(10, 1));
    StretchBltKernel<NColorOp::Copy>(a, NRect{0, 0, 9, 0}, source, -2, 0, 7, 0, Opacity(255));
    const auto pa = PixelsOf(a);
    EXPECT_EQ(pa[0], 0u);
    EXPECT_EQ(pa[1], 0u);
    EXPECT_EQ(pa[2], RefSample(src, 0, 0));
    // Bounds 0..19 of a 10-wide source into columns 0..19: cut after column 9.
    NBitmap b;
    Load(b, Blank(20, 1));
    StretchBltKernel<NColorOp::Copy>(b, NRect{0, 0, 19, 0}, source, 0, 0, 19, 0, Opacity(255));
    const auto pb = PixelsOf(b);
    EXPECT_NE(pb[9], 0u);
    for (int x = 10; x < 20; ++x) EXPECT_EQ(pb[x], 0u) << x;
}

TEST(StretchBltKernels, RepeatedRowsStayAnchoredToTheUnclippedRectangle) {
    // Source rows 2..4 into rows 10..17: rows 10, 13, 16 show row 2; 11, 14, 17 row 3; 12, 15 row 4; also
    // with the clip rectangle's top at 12.
    RefImage src = Blank(2, 6);
    for (int y = 0; y < 6; ++y) src.At(0, y) = src.At(1, y) = 0xFF000000u | static_cast<uint32_t>(10 * y);
    NBitmap source;
    Load(source, src);
    for (int clipTop : {0, 12}) {
        RefImage img = Blank(1, 20);
        img.clip.top = clipTop;
        NBitmap target;
        Load(target, img);
        StretchBltHKernel<NColorOp::Copy>(target, NRect{0, 10, 0, 17}, source, 0, 2, 0, 4, Opacity(255));
        const auto px = PixelsOf(target);
        const int rows[8] = {2, 3, 4, 2, 3, 4, 2, 3};
        for (int y = std::max(10, clipTop); y <= 17; ++y)
            EXPECT_EQ(px[y], RefSample(src, 0, static_cast<float>(rows[y - 10]))) << y;
        if (clipTop == 12) {
            EXPECT_EQ(px[10], 0u);
        }
    }
}

namespace {
// The kernel of one figure and operation, with the repeated bounds passed as integers.
void Kernel(int figure, NColorOp op, NBitmap& t, NRect d, const NBitmap& s, float l, float tp, float r, float b,
            const NColor& o) {
    const auto i = [](float v) { return static_cast<int32_t>(v); };
    if (figure == 0) StretchBltKernelFor(op)(t, d, s, l, tp, r, b, o);
    if (figure == 1) StretchBltHKernelFor(op)(t, d, s, l, i(tp), r, i(b), o);
    if (figure == 2) StretchBltVKernelFor(op)(t, d, s, i(l), tp, i(r), b, o);
}

int Between(RefRandom& rnd, int lo, int hi) {
    return lo + static_cast<int>(rnd.Next() % static_cast<uint32_t>(hi - lo + 1));
}
float Bound(RefRandom& rnd, int size) {
    // Mostly inside the source, sometimes before or beyond it; a quarter are integral.
    const float v = static_cast<float>(Between(rnd, -size / 2 - 1, size + size / 2) * 64 + Between(rnd, 0, 63)) / 64.0f;
    return (rnd.Next() & 3) == 0 ? std::floor(v) : v;
}
}  // namespace

TEST(StretchBltKernels, MatchTheReferenceOverRandomCases) {
    // Random sources (one pixel wide or high among them), targets wider than one run of columns, clip
    // rectangles, destinations crossing them, bounds before and beyond the source, every operation and
    // opacity; now and then the source is the target itself, whose reads then see the kernel's own writes.
    RefRandom rnd{2024};
    for (int n = 0; n < 600; ++n) {
        const int sw = (rnd.Next() & 7) == 0 ? 1 : Between(rnd, 2, 40);
        const int sh = (rnd.Next() & 7) == 0 ? 1 : Between(rnd, 2, 40);
        const int tw = (n % 25 == 0) ? Between(rnd, 1030, 2300) : Between(rnd, 1, 90);
        const int th = Between(rnd, 1, 40);
        const bool self = (rnd.Next() & 15) == 0;
        RefImage tgt;
        tgt.width = tw, tgt.height = th;
        tgt.pixels = RandomPixels(static_cast<size_t>(tw) * th, rnd.Next());
        tgt.clip = {Between(rnd, 0, tw / 3), Between(rnd, 0, th / 3), Between(rnd, tw / 2, tw - 1),
                    Between(rnd, th / 2, th - 1)};
        const RefImage src = self ? tgt : Source(sw, sh, rnd.Next());
        const int bw = self ? tw : sw, bh = self ? th : sh;
        const int32_t x0 = Between(rnd, -tw / 4 - 2, tw), y0 = Between(rnd, -th / 4 - 2, th);
        const NRect d{x0, y0, x0 + Between(rnd, -1, tw + 4), y0 + Between(rnd, -1, th + 4)};
        float l = Bound(rnd, bw), r = Bound(rnd, bw), t = Bound(rnd, bh), b = Bound(rnd, bh);
        if (l > r && (rnd.Next() & 7) != 0) std::swap(l, r);
        if (t > b && (rnd.Next() & 7) != 0) std::swap(t, b);
        const NColor o = Opacity((rnd.Next() & 1) != 0 ? 255 : Between(rnd, 0, 255));
        const int figure = n % 3;
        const int op = n % 16 + 1;
        NBitmap got, gotSource;
        Load(got, tgt);
        Load(gotSource, src);
        Kernel(figure, OpOf(op), got, d, self ? got : gotSource, l, t, r, b, o);
        const auto whole = [](float v) { return static_cast<float>(static_cast<int32_t>(v)); };
        const RefAxis ax = figure == 2 ? RefAxis{false, whole(l), whole(r)} : RefAxis{true, l, r};
        const RefAxis ay = figure == 1 ? RefAxis{false, whole(t), whole(b)} : RefAxis{true, t, b};
        RefImage want = tgt;
        RefStretch(want, op, {d.left, d.top, d.right, d.bottom}, self ? want : src, ax, ay, o.alpha);
        ASSERT_EQ(PixelsOf(got), want.pixels)
            << "case " << n << ", figure " << figure << ", operation " << op << ", source " << bw << " x " << bh
            << (self ? " (the target)" : "") << ", destination " << d.left << "," << d.top << "-" << d.right << ","
            << d.bottom << ", bounds " << l << "," << t << "-" << r << "," << b;
    }
}
