#include "graphics/raster/lines/NAntiAliasedLineKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "graphics/raster/NRasterBitmapTestSupport.h"

using namespace NRasterTestSupport;
using namespace NRasterBitmapTestSupport;

namespace {
// Clip rectangle (6, 5)-(41, 33).
const RefPointF segments[][2] = {
    {{10, 10}, {30, 20}},
    {{30.25, 20.5}, {10.75, 9.125}},
    {{8, 6}, {40, 32}},
    {{20, 30}, {21, 6}},
    {{15.5, 8}, {15.502, 30}},
    {{0, 0}, {47, 39}},
    {{-20, 15}, {60, 18}},
    {{20, -10}, {25, 50}},
    {{2.5, 12}, {6.5, 12}},
    {{41, 20}, {50, 20}},
    {{10, 33}, {30, 33}},
    {{12, 12}, {12, 12}},
    {{0, 0}, {4, 4}},
    {{44, 2}, {46, 38}},
    {{6, 5}, {41, 33}},
    {{1e9, -1e9}, {-1e9, 1e9}},
    {{10.999, 7.001}, {35.5, 7.5}},
};
const uint32_t colours[] = {0xFFFFFFFFu, 0x80C86432u, 0x00FF8040u};
}  // namespace

TEST(AntiAliasedLineKernels, SegmentsMatchTheReferenceForEveryOperation) {
    for (const auto& s : segments)
        for (int op = 1; op <= 16; ++op)
            for (uint32_t colour : colours) {
                RefImage want = Canvas(op + 3);
                NBitmap target;
                Load(target, want);
                AntiAliasedSegmentKernelFor(OpOf(op))(target, {s[0].x, s[0].y}, {s[1].x, s[1].y}, ColorOf(colour));
                RefAASegment(want, op, s[0], s[1], colour);
                EXPECT_TRUE(Same(target, want))
                    << "(" << s[0].x << ", " << s[0].y << ")-(" << s[1].x << ", " << s[1].y << "), operation " << op;
            }
}

namespace {
std::vector<std::vector<int>> Weights(int w, int h, RefPointF a, RefPointF b) {
    NBitmap target;
    Load(target, Blank(w, h));
    AntiAliasedSegmentKernel<NColorOp::Copy>(target, {a.x, a.y}, {b.x, b.y}, ColorOf(0xFF030201u));
    return CoverageMap(target);
}
}  // namespace

TEST(AntiAliasedLineKernels, FootprintWeights) {
    // (2.5, 5)-(6.5, 5): fx = 127 throughout; Copy keeps the last weight written to each pixel.
    const auto row = Weights(10, 7, {2.5, 5}, {6.5, 5})[5];
    EXPECT_EQ(row, (std::vector<int>{-1, -1, 128, 128, 128, 128, 128, 127, -1, -1}));
    // Visits: pixels 3..6 twice, 2 and 7 once, row 6 untouched.
    NBitmap target;
    Load(target, Blank(10, 7));
    AntiAliasedSegmentKernel<NColorOp::AddAndOverflow>(target, {2.5, 5}, {6.5, 5}, ColorOf(0x00000001u));
    EXPECT_EQ(VisitMap(target)[5], "..122221..");
    EXPECT_EQ(VisitMap(target)[6], "..........");
    // Near-vertical from (5, 10) to (5.004, 1): walked upward from (5, 1); weight 1 lands on (6, 10), none on (6, 1).
    const auto v = Weights(8, 12, {5, 10}, {5.004, 1});
    EXPECT_EQ(v[10][6], 1);
    EXPECT_EQ(v[1][6], -1);
    // (-1, 1)-(1, -1) clipped to the corner point (0, 0): one footprint of weight 255.
    const auto corner = Weights(4, 4, {-1, 1}, {1, -1});
    EXPECT_EQ(corner[0][0], 255);
    EXPECT_EQ(corner[0][1] + corner[1][0] + corner[1][1], -3);
}

TEST(AntiAliasedLineKernels, DiagonalDepositsFifteenFootprints) {
    NBitmap target;
    Load(target, Blank(11, 11));
    AntiAliasedSegmentKernel<NColorOp::AddAndOverflow>(target, {0, 0}, {10, 10}, ColorOf(0x00000001u));
    int steps = 0;
    for (uint32_t p : PixelsOf(target)) steps += static_cast<int>(p & 255);
    EXPECT_EQ(steps, 56);
}

TEST(AntiAliasedLineKernels, NothingForThinClipRectangles) {
    for (RefRect clip : {RefRect{5, 0, 5, 9}, RefRect{0, 5, 9, 5}, RefRect{3, 3, 2, 9}}) {
        RefImage img = Blank(10, 10);
        img.clip = clip;
        NBitmap target;
        Load(target, img);
        AntiAliasedSegmentKernel<NColorOp::AddAndOverflow>(target, {0, 0}, {9, 9}, ColorOf(0x00000001u));
        AntiAliasedSegmentKernel<NColorOp::AddAndOverflow>(target, {5, 0}, {5, 9}, ColorOf(0x00000001u));
        EXPECT_TRUE(Same(target, img));
    }
}

TEST(AntiAliasedLineKernels, NonFiniteEndsDrawAtMostTheFirstFootprint) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    NBitmap a, b;
    Load(a, Blank(10, 10));
    AntiAliasedSegmentKernel<NColorOp::AddAndOverflow>(a, {1, 1}, {7, nan}, ColorOf(0x00000001u));
    std::vector<std::string> one(10, "..........");
    one[1] = ".1........";
    EXPECT_EQ(VisitMap(a), one);
    Load(b, Blank(10, 10));
    AntiAliasedSegmentKernel<NColorOp::AddAndOverflow>(b, {1, 1}, {nan, 7}, ColorOf(0x00000001u));
    EXPECT_EQ(VisitMap(b), std::vector<std::string>(10, ".........."));
}

TEST(AntiAliasedLineKernels, LineKernelMovesThePen) {
    NBitmap target;
    Load(target, Blank(12, 8));
    RasterPenOf(target) = {2, 5};
    // Horizontal (2, 5)-(8, 5) with an opaque colour: pixels 2..8 of row 5, once each.
    AntiAliasedLineKernel<NColorOp::AddAndOverflow>(target, {8, 5}, ColorOf(0xFF000001u));
    EXPECT_EQ(VisitMap(target)[5], "..1111111...");
    EXPECT_EQ(RasterPenOf(target).x, 8);
    EXPECT_EQ(RasterPenOf(target).y, 5);
    // A zero-length line draws nothing and keeps the pen; a line outside the clip rectangle moves it.
    AntiAliasedLineKernel<NColorOp::AddAndOverflow>(target, {8, 5}, ColorOf(0xFF000001u));
    EXPECT_EQ(VisitMap(target)[5], "..1111111...");
    AntiAliasedLineKernel<NColorOp::AddAndOverflow>(target, {-30, -40}, ColorOf(0xFF000001u));
    EXPECT_EQ(RasterPenOf(target).x, -30);
    EXPECT_EQ(RasterPenOf(target).y, -40);
}
