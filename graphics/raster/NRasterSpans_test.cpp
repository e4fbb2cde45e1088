// Every code path of the raster spans against the generic one, bit for bit: each kernel family that runs
// through the spans (blits, fills and filled shapes, masks, stretched copies), every operation, the opacities and colour alphas at the ends of the range and in
// its middle, on rectangles of every width up to two vector blocks and past them, at every alignment,
// crossing each clip edge; blits from a bitmap onto itself a pixel or more ahead of and behind the
// source; masks of uniform and byte tiles, drawn by rows and by runs; the three stretched copies, wide
// and narrow, from separate sources and from the target itself.

#include "graphics/raster/NRasterSpans.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/containers/NList.h"
#include "graphics/raster/blits/NBitBltKernels.h"
#include "graphics/raster/shapes/NCircleKernels.h"
#include "graphics/raster/blits/NMaskBltKernels.h"
#include "graphics/raster/blits/NPatBltKernels.h"
#include "graphics/raster/shapes/NPolygonFill.h"
#include "graphics/raster/NRasterBitmapTestSupport.h"
#include "graphics/raster/shapes/NRectangleKernels.h"
#include "graphics/raster/shapes/NRoundRectangleKernels.h"
#include "graphics/raster/blits/NStretchBltKernels.h"

namespace {

using namespace NRasterBitmapTestSupport;
using NRasterTestSupport::RandomPixels;
using NRasterTestSupport::RefImage;
using NRasterTestSupport::RefMask;

constexpr int opacities[] = {0, 1, 128, 254, 255};

RefImage SpanCanvas() {
    RefImage img;
    img.width = 75;
    img.height = 26;
    img.pixels = RandomPixels(static_cast<size_t>(img.width) * img.height, 11);
    img.clip = {3, 2, 69, 23};
    return img;
}

RefImage SpanPicture(int32_t width, int32_t height, uint64_t seed) {
    RefImage img;
    img.width = width;
    img.height = height;
    img.pixels = RandomPixels(static_cast<size_t>(width) * height, seed);
    img.clip = {0, 0, width - 1, height - 1};
    return img;
}

// Rectangles of widths 1 to 9 and 15, 16, 17, 33 at four alignments, and ones crossing each clip edge.
std::vector<NRect> Rectangles() {
    std::vector<NRect> rects;
    const int widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 33};
    for (int w : widths)
        for (int left = 4; left < 8; ++left) rects.push_back(NRect{left, 3 + (w + left) % 5, left + w - 1, 9 + left});
    rects.push_back(NRect{-3, -2, 10, 5});
    rects.push_back(NRect{60, 20, 90, 40});
    rects.push_back(NRect{-10, 4, 100, 4});
    rects.push_back(NRect{3, 2, 69, 23});
    return rects;
}

// Draws the same figure on the generic path and on every other path the processor runs, into fresh
// copies of the canvas, and compares the two bitmaps word by word.
::testing::AssertionResult SameOnEveryPath(const std::function<void(NBitmap&)>& draw) {
    const RefImage canvas = SpanCanvas();
    NBitmap expected;
    Load(expected, canvas);
    {
        NRasterScopedPath generic(NRasterPath::Generic);
        draw(expected);
    }
    RefImage want = canvas;
    want.pixels = PixelsOf(expected);
    for (int32_t p = 1; p < NRasterPathCount; ++p) {
        NRasterScopedPath path(static_cast<NRasterPath>(p));
        if (!path.Selected()) continue;
        NBitmap got;
        Load(got, canvas);
        draw(got);
        const ::testing::AssertionResult same = Same(got, want);
        if (!same) return ::testing::AssertionFailure() << "path " << p << ": " << same.message();
    }
    return ::testing::AssertionSuccess();
}

bool AnyFastPath() {
    for (int32_t p = 1; p < NRasterPathCount; ++p)
        if (RasterPathSupported(static_cast<NRasterPath>(p))) return true;
    return false;
}

class RasterSpanPaths : public ::testing::Test {
protected:
    void SetUp() override {
        if (!AnyFastPath()) GTEST_SKIP() << "not run: this processor has only the generic path";
        Load(source, SpanPicture(80, 30, 5));
    }
    NBitmap source;
};

TEST(RasterSpanTables, ChosenOnceAndForcible) {
    EXPECT_TRUE(RasterPathSupported(NRasterPath::Generic));
    EXPECT_FALSE(RasterPathSupported(static_cast<NRasterPath>(NRasterPathCount)));
    EXPECT_EQ(RasterSpanTableOf(static_cast<NRasterPath>(-1)), nullptr);
    // The first choice is the highest path the processor runs.
    int32_t best = 0;
    for (int32_t p = 0; p < NRasterPathCount; ++p)
        if (RasterPathSupported(static_cast<NRasterPath>(p))) best = p;
    EXPECT_EQ(static_cast<int32_t>(RasterCurrentPath()), best);
    for (int32_t p = 0; p < NRasterPathCount; ++p) {
        const NRasterScopedPath path(static_cast<NRasterPath>(p));
        EXPECT_EQ(path.Selected(), RasterPathSupported(static_cast<NRasterPath>(p)));
        if (!path.Selected()) continue;
        EXPECT_EQ(&RasterSpans(), RasterSpanTableOf(static_cast<NRasterPath>(p)));
        // Every entry of every table is set, None included.
        for (int32_t op = 0; op < NColorOpCount; ++op) {
            EXPECT_NE(RasterSpans().blit[op], nullptr);
            EXPECT_NE(RasterSpans().plot[op], nullptr);
            EXPECT_NE(RasterSpans().coverage[op], nullptr);
        }
        EXPECT_NE(RasterSpans().sampleRow, nullptr);
    }
    EXPECT_EQ(static_cast<int32_t>(RasterCurrentPath()), best);
}

TEST_F(RasterSpanPaths, BlitsMatchTheGenericPath) {
    // Each rectangle drawn over the ones before it, so that every block and tail meets pixels of all kinds.
    const std::vector<NRect> rects = Rectangles();
    for (int op = 1; op < NColorOpCount; ++op)
        for (int g : opacities) {
            EXPECT_TRUE(SameOnEveryPath([&](NBitmap& t) {
                for (const NRect& r : rects) BitBltKernelFor(OpOf(op))(t, r, source, 5 + r.left % 3, 1, Opacity(g));
            })) << "bit blt, op "
                << op << ", opacity " << g;
            EXPECT_TRUE(SameOnEveryPath([&](NBitmap& t) {
                for (const NRect& r : rects) {
                    PatBltKernelFor(OpOf(op))(t, r, source, NRect{2, 1, 6, 3}, Opacity(g), 1, -2);
                    PatBltKernelFor(OpOf(op))(t, r, source, NRect{0, 4, 21, 8}, Opacity(g), 3, 0);
                }
            })) << "pattern blt, op "
                << op << ", opacity " << g;
        }
}

TEST_F(RasterSpanPaths, BlitsOntoThemselvesMatchTheGenericPath) {
    // The target from one pixel up to past a vector of either path ahead of or behind the source in a row.
    for (int op = 1; op < NColorOpCount; ++op)
        for (int g : {0, 128, 255})
            for (int shift = -9; shift <= 9; ++shift)
                EXPECT_TRUE(SameOnEveryPath([&](NBitmap& t) {
                    BitBltKernelFor(OpOf(op))(t, NRect{10 + shift, 3, 50 + shift, 8}, t, 10, 3, Opacity(g));
                    PatBltKernelFor(OpOf(op))(t, NRect{20, 9, 60, 12}, t, NRect{20 - shift, 9, 40, 9}, Opacity(g), 20,
                                              9);
                })) << "op "
                    << op << ", opacity " << g << ", shift " << shift;
}

TEST_F(RasterSpanPaths, FillsMatchTheGenericPath) {
    const std::vector<NRect> rects = Rectangles();
    const uint32_t colours[] = {0x00C86432u, 0x01FF00FFu, 0x8080FF20u, 0xFE0010F0u, 0xFFFFFFFFu, 0xFF000000u};
    for (int op = 1; op < NColorOpCount; ++op)
        for (uint32_t c : colours)
            EXPECT_TRUE(SameOnEveryPath([&](NBitmap& t) {
                for (const NRect& r : rects) {
                    FillRectangleKernelFor(OpOf(op))(t, r, ColorOf(c));
                    RectangleKernelFor(OpOf(op))(t, NRect{r.left - 1, r.top - 1, r.right + 2, r.bottom + 2},
                                                 ColorOf(c));
                    HorizontalSpanKernelFor(OpOf(op))(t, r.right, r.bottom + 3, r.left, ColorOf(c));
                }
            })) << "op "
                << op << ", colour 0x" << std::hex << c;
}

TEST_F(RasterSpanPaths, ShapeFillsMatchTheGenericPath) {
    // Interiors of every width from 0 up, at every alignment, some cut by the clip rectangle.
    NList<NVector2DT<int>> polygon;
    for (NVector2DT<int> p : {NVector2DT<int>{-4, 3}, {40, -2}, {77, 14}, {30, 25}, {12, 10}}) polygon.Add(p);
    const uint32_t colours[] = {0x00C86432u, 0x01FF00FFu, 0x8080FF20u, 0xFFFFFFFFu};
    for (int op = 1; op < NColorOpCount; ++op)
        for (uint32_t c : colours)
            for (int r = 0; r < 13; r += 3)
                EXPECT_TRUE(SameOnEveryPath([&](NBitmap& t) {
                    FillCircleKernelFor(OpOf(op))(t, {20 + r, 12}, r, ColorOf(c));
                    FillCircleKernelFor(OpOf(op))(t, {66, 4 + r}, r + 1, ColorOf(c));
                    FillRoundRectangleKernelFor(OpOf(op))(t, NRect{2 + r, 1, 40 + 2 * r, 13 + r}, r / 2, ColorOf(c));
                    PolygonFillKernelFor(OpOf(op))(t, polygon, ColorOf(c ^ 0x00FFFFFFu));
                })) << "op "
                    << op << ", colour 0x" << std::hex << c << std::dec << ", radius " << r;
}

TEST_F(RasterSpanPaths, MaskBlitsMatchTheGenericPath) {
    // Tiles 0 and 3 of the first row uniform (0 and 200), tile 2 of the second uniform 255, the rest bytes
    // of every value, zeros among them so that the run list has gaps.
    RefMask m;
    m.width = 61;
    m.height = 20;
    for (int32_t y = 0; y < m.height; ++y)
        for (int32_t x = 0; x < m.width; ++x) {
            int v = (x * 37 + y * 91 + x * y) & 0xFF;
            if (v % 7 == 0) v = 0;
            if (y < 16 && x < 16) v = 0;
            if (y < 16 && x >= 48) v = 200;
            if (y >= 16 && x >= 32 && x < 48) v = 255;
            m.bytes.push_back(static_cast<uint8_t>(v));
        }
    NAlphaMask rows, runs;
    LoadMask(rows, m);
    m.runs = true;
    LoadMask(runs, m);
    const uint32_t colours[] = {0x00C86432u, 0x01FF00FFu, 0x8080FF20u, 0xFE0010F0u, 0xFFFFFFFFu};
    const NRect rects[] = {{3, 2, 69, 23}, {-5, -1, 40, 10}, {7, 4, 7 + 17, 9}, {12, 3, 14, 20}, {30, 5, 80, 30}};
    for (int op = 1; op < NColorOpCount; ++op)
        for (uint32_t c : colours)
            EXPECT_TRUE(SameOnEveryPath([&](NBitmap& t) {
                for (const NRect& r : rects)
                    for (int sx : {0, 1, 3, 13}) {
                        MaskBltKernelFor(OpOf(op))(t, r, rows, {sx, 1}, ColorOf(c));
                        MaskBltKernelFor(OpOf(op))(t, r, runs, {sx + 2, 0}, ColorOf(c ^ 0x00FFFFFFu));
                    }
            })) << "op "
                << op << ", colour 0x" << std::hex << c;
}

TEST_F(RasterSpanPaths, StretchedCopiesMatchTheGenericPath) {
    NBitmap narrow, flat;
    Load(narrow, SpanPicture(2, 9, 6));
    Load(flat, SpanPicture(30, 1, 7));
    struct Case {
        const char* name;
        std::function<void(NBitmap&, NColorOp, const NColor&)> draw;
    } const cases[] = {
        {"up",
         [&](NBitmap& t, NColorOp op, const NColor& c) {
             StretchBltKernelFor(op)(t, NRect{-4, 1, 72, 24}, source, 0.5f, 1.f, 30.f, 20.f, c);
         }},
        {"down, odd width",
         [&](NBitmap& t, NColorOp op, const NColor& c) {
             StretchBltKernelFor(op)(t, NRect{5, 3, 17, 11}, source, 0.f, 0.f, 79.f, 29.f, c);
         }},
        {"source end cut",
         [&](NBitmap& t, NColorOp op, const NColor& c) {
             StretchBltKernelFor(op)(t, NRect{4, 2, 66, 20}, source, -2.f, 3.f, 90.f, 40.f, c);
         }},
        {"one column",
         [&](NBitmap& t, NColorOp op, const NColor& c) {
             StretchBltKernelFor(op)(t, NRect{9, 2, 9, 20}, source, 3.f, 0.f, 3.f, 29.f, c);
         }},
        {"two-pixel-wide source",
         [&](NBitmap& t, NColorOp op, const NColor& c) {
             StretchBltKernelFor(op)(t, NRect{3, 2, 40, 22}, narrow, 0.f, 0.f, 1.f, 8.f, c);
         }},
        {"one-row source",
         [&](NBitmap& t, NColorOp op, const NColor& c) {
             StretchBltKernelFor(op)(t, NRect{3, 2, 40, 22}, flat, 0.f, 0.f, 29.f, 0.f, c);
         }},
        {"across",
         [&](NBitmap& t, NColorOp op, const NColor& c) {
             StretchBltHKernelFor(op)(t, NRect{-1, 0, 70, 25}, source, 1.f, 3, 60.f, 9, c);
         }},
        {"down",
         [&](NBitmap& t, NColorOp op, const NColor& c) {
             StretchBltVKernelFor(op)(t, NRect{6, -3, 68, 24}, source, 2, 0.f, 20, 22.5f, c);
         }},
        {"onto itself",
         [&](NBitmap& t, NColorOp op, const NColor& c) {
             StretchBltKernelFor(op)(t, NRect{8, 3, 60, 20}, t, 10.f, 4.f, 30.f, 12.f, c);
         }},
    };
    for (int op = 1; op < NColorOpCount; ++op)
        for (int g : opacities)
            for (const Case& c : cases)
                EXPECT_TRUE(SameOnEveryPath([&](NBitmap& t) { c.draw(t, OpOf(op), Opacity(g)); }))
                    << c.name << ", op " << op << ", opacity " << g;
}

}  // namespace
