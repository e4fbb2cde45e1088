#include "graphics/raster/shapes/NRectangleKernels.h"

#include <gtest/gtest.h>

#include <climits>

#include "graphics/raster/NRasterBitmapTestSupport.h"

using namespace NRasterTestSupport;
using namespace NRasterBitmapTestSupport;

namespace {
// Clip rectangle (6, 5)-(41, 33).
const RefRect rectCases[] = {
    {10, 8, 20, 15},  // inside
    {2, 8, 20, 15},
    {10, 1, 20, 15},  // crossing left, top
    {10, 8, 45, 15},
    {10, 8, 20, 38},   // crossing right, bottom
    {-4, -4, 50, 50},  // crossing every edge
    {6, 5, 41, 33},    // exactly the clip rectangle
    {10, 8, 10, 20},
    {10, 8, 25, 8},  // one pixel wide, one pixel high
    {12, 9, 12, 9},
    {12, 9, 13, 10},  // one pixel, two by two
    {12, 9, 40, 10},  // two rows high
    {20, 15, 10, 8},
    {10, 15, 20, 8},  // inverted both ways, vertically
    {0, 10, 5, 12},
    {42, 10, 47, 12},  // left of, right of the clip rectangle
    {10, 0, 12, 4},
    {10, 34, 12, 39},  // above, below
    {8, 3, 30, 36},    // top and bottom rows outside, sides cut
    {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
    {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN},
    {INT32_MIN, 12, INT32_MAX, 12},
};
const uint32_t rectangleColours[] = {0xFFFFFFFFu, 0x80C86432u, 0x00FF8040u, 0xFF1E5AC8u};
}  // namespace

TEST(RectangleKernels, FillsAndFramesMatchTheReferenceForEveryOperation) {
    for (const RefRect& r : rectCases)
        for (int op = 1; op <= 16; ++op)
            for (uint32_t c : rectangleColours) {
                RefImage fill = Canvas(op), frame = Canvas(op + 50);
                NBitmap a, b;
                Load(a, fill);
                Load(b, frame);
                FillRectangleKernelFor(OpOf(op))(a, ToRect(r), ColorOf(c));
                RectangleKernelFor(OpOf(op))(b, ToRect(r), ColorOf(c));
                RefFillRect(fill, op, r, c);
                RefFrame(frame, op, r, c);
                const auto where = ::testing::Message() << "rect (" << r.left << ", " << r.top << ", " << r.right
                                                        << ", " << r.bottom << "), operation " << op;
                EXPECT_TRUE(Same(a, fill)) << "fill, " << where;
                EXPECT_TRUE(Same(b, frame)) << "frame, " << where;
            }
}

TEST(RectangleKernels, SpansTakeEitherOrderAndStayInTheClipRectangle) {
    struct Span {
        int64_t a, at, b;
    };
    const Span spans[] = {{3, 10, 45}, {45, 10, 3}, {20, 4, 30}, {20, 34, 30}, {6, 5, 6}, {INT32_MIN, 20, INT32_MAX}};
    for (const Span& s : spans)
        for (int op : {1, 4, 7, 16}) {
            RefImage h = Canvas(op), v = Canvas(op + 1);
            NBitmap hb, vb;
            Load(hb, h);
            Load(vb, v);
            HorizontalSpanKernelFor(OpOf(op))(hb, static_cast<int32_t>(s.a), static_cast<int32_t>(s.at),
                                              static_cast<int32_t>(s.b), ColorOf(rectangleColours[1]));
            VerticalSpanKernelFor(OpOf(op))(vb, static_cast<int32_t>(s.at), static_cast<int32_t>(s.a),
                                            static_cast<int32_t>(s.b), ColorOf(rectangleColours[1]));
            // The canvas lies within -10..60: the rest of a long span is outside anyway.
            for (int64_t i = std::max<int64_t>(std::min(s.a, s.b), -10); i <= std::min<int64_t>(std::max(s.a, s.b), 60);
                 ++i) {
                RefPlot(h, op, i, s.at, rectangleColours[1], 255);
                RefPlot(v, op, s.at, i, rectangleColours[1], 255);
            }
            EXPECT_TRUE(Same(hb, h)) << s.a << ", " << s.at << ", " << s.b;
            EXPECT_TRUE(Same(vb, v)) << s.a << ", " << s.at << ", " << s.b;
        }
}

TEST(RectangleKernels, FrameStepsEachPixelOnceOrAsOftenAsItsEdgesCoincide) {
    // Visit counts through AddAndOverflow of blue 1 on a black picture with the whole bitmap as clip.
    struct Frame {
        NRect rect;
        std::vector<std::string> rows;  // '.' untouched, digits: visits
    };
    const Frame frames[] = {
        {{2, 3, 5, 7}, {"......", "......", "......", "..1111", "..1..1", "..1..1", "..1..1", "..1111"}},
        {{1, 1, 4, 2}, {"......", ".1111.", ".1111.", "......"}},
        {{1, 1, 4, 1}, {"......", ".2222.", "......"}},
        {{2, 0, 2, 4}, {"..1..", "..2..", "..2..", "..2..", "..1.."}},
        {{2, 1, 2, 1}, {".....", "..2..", "....."}},
    };
    for (const Frame& f : frames) {
        const int w = static_cast<int>(f.rows[0].size()), h = static_cast<int>(f.rows.size());
        NBitmap target;
        Load(target, Blank(w, h));
        RectangleKernel<NColorOp::AddAndOverflow>(target, f.rect, ColorOf(0x00000001u));
        EXPECT_EQ(VisitMap(target), f.rows) << f.rect.left << ", " << f.rect.top;
    }
}

TEST(RectangleKernels, TranslucentAlphablendFillBlendsOnceAndKeepsAlpha) {
    // White at alpha 254 over black: (255 × 254 + 0) >> 8 = 253, and the pixels' alpha bytes stay.
    RefImage black = Blank(6, 4);
    for (uint32_t& p : black.pixels) p = 0x7F000000u;
    NBitmap target;
    Load(target, black);
    FillRectangleKernel<NColorOp::Alphablend>(target, NRect{-10, -10, 100, 100}, ColorOf(0xFEFFFFFFu));
    for (uint32_t p : PixelsOf(target)) EXPECT_EQ(p, 0x7FFDFDFDu);
}
