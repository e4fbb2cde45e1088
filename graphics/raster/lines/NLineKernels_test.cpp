#include "graphics/raster/lines/NLineKernels.h"

#include <gtest/gtest.h>

#include <climits>

#include "graphics/raster/NRasterBitmapTestSupport.h"

using namespace NRasterTestSupport;
using namespace NRasterBitmapTestSupport;

namespace {
struct Segment {
    int64_t x0, y0, x1, y1;
};

// Clip rectangle (6, 5)-(41, 33).
const Segment lineCases[] = {
    {10, 10, 30, 20},
    {30, 20, 10, 10},
    {10, 10, 20, 30},
    {8, 30, 40, 6},
    {12, 12, 12, 12},
    {6, 5, 41, 33},
    {0, 0, 47, 39},
    {-50, 20, 80, 22},
    {20, -50, 22, 80},
    {10, 10, 30, 10},
    {10, 10, 10, 30},
    {0, 3, 47, 3},
    {20, 20, 44, 45},
    {41, 33, 45, 40},
    {15, 15, 35, 25},
    {INT32_MIN, 10, INT32_MAX, 30},
    {10, INT32_MIN, 30, INT32_MAX},
    {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
};
const uint32_t lineColours[] = {0xFFFFFFFFu, 0x80C86432u};
}  // namespace

TEST(LineKernels, LinesMatchTheReferenceForEveryOperation) {
    for (const Segment& s : lineCases)
        for (int op = 1; op <= 16; ++op)
            for (uint32_t colour : lineColours) {
                RefImage want = Canvas(op + 9);
                NBitmap target;
                Load(target, want);
                LineKernelFor(OpOf(op))(target, {static_cast<int>(s.x0), static_cast<int>(s.y0)},
                                        {static_cast<int>(s.x1), static_cast<int>(s.y1)}, ColorOf(colour));
                RefLine(want, op, s.x0, s.y0, s.x1, s.y1, colour);
                EXPECT_TRUE(Same(target, want))
                    << "(" << s.x0 << ", " << s.y0 << ")-(" << s.x1 << ", " << s.y1 << "), operation " << op;
            }
}

TEST(LineKernels, PatternLinesMatchTheReference) {
    const uint32_t pair[2] = {0xFF1E5AC8u, 0x80FFFFFFu};
    const NColor lineColours[2] = {ColorOf(pair[0]), ColorOf(pair[1])};
    for (const Segment& s : lineCases) {
        RefImage want = Canvas(4);
        NBitmap target;
        Load(target, want);
        PatternLineKernel(target, {static_cast<int>(s.x0), static_cast<int>(s.y0)},
                          {static_cast<int>(s.x1), static_cast<int>(s.y1)}, lineColours);
        RefPatternLine(want, s.x0, s.y0, s.x1, s.y1, pair);
        EXPECT_TRUE(Same(target, want)) << "(" << s.x0 << ", " << s.y0 << ")-(" << s.x1 << ", " << s.y1 << ")";
    }
}

TEST(LineKernels, AxisLinesAndPointsAtFullWeight) {
    NBitmap target;
    Load(target, Blank(12, 3));
    LineKernel<NColorOp::Copy>(target, {0, 0}, {10, 0}, ColorOf(0xFF030201u));
    LineKernel<NColorOp::Copy>(target, {5, 2}, {5, 2}, ColorOf(0xFF030201u));
    const auto cov = CoverageMap(target);
    EXPECT_EQ(cov[0], (std::vector<int>{255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, -1}));
    EXPECT_EQ(cov[1], std::vector<int>(12, -1));
    EXPECT_EQ(cov[2][5], 255);
}

TEST(LineKernels, SideWeightsAddUpAlongAColumn) {
    // (0, 0)-(10, 5): where the ideal line falls between pixels, main and side pixel of a column share 255.
    NBitmap target;
    Load(target, Blank(11, 7));
    LineKernel<NColorOp::Copy>(target, {0, 0}, {10, 5}, ColorOf(0xFF030201u));
    const auto cov = CoverageMap(target);
    for (int x = 0; x <= 10; ++x) {
        int sum = 0;
        for (int y = 0; y < 7; ++y) sum += cov[y][x] > 0 ? cov[y][x] : 0;
        EXPECT_EQ(sum, 255) << x;
    }
}

TEST(LineKernels, PatternLineAlternatesColours) {
    NBitmap target;
    Load(target, Blank(7, 1));
    const NColor lineColours[2] = {ColorOf(0xFF0000FFu), ColorOf(0xFFFF0000u)};
    PatternLineKernel(target, {0, 0}, {5, 0}, lineColours);
    const auto px = PixelsOf(target);
    for (int x = 0; x <= 5; ++x) EXPECT_EQ(px[x], x % 2 == 0 ? 0x000000FEu : 0x00FE0000u) << x;
    EXPECT_EQ(px[6], 0u);
}

TEST(LineKernels, ClipLineToRectOrdersAndCuts) {
    NVector2DT<int> a{-5, 3}, b{-1, 8};
    EXPECT_FALSE(ClipLineToRect(NRect{0, 0, 9, 9}, a, b));
    a = {20, 4}, b = {-5, 4};
    ASSERT_TRUE(ClipLineToRect(NRect{0, 0, 9, 9}, a, b));
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 4);
    EXPECT_EQ(b.x, 9);
    EXPECT_EQ(b.y, 4);
    EXPECT_FALSE(ClipLineToRect(NRect{5, 5, 4, 9}, a, b));
    // Far ends whose products overflow 32 bits: the crossing points are still exact.
    a = {INT32_MIN, INT32_MIN}, b = {INT32_MAX, INT32_MAX};
    ASSERT_TRUE(ClipLineToRect(NRect{0, 0, 9, 9}, a, b));
    EXPECT_EQ(a.x, 0);
    EXPECT_EQ(a.y, 0);
    EXPECT_EQ(b.x, 9);
    EXPECT_EQ(b.y, 9);
}
