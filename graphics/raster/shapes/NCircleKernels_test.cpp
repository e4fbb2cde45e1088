#include "graphics/raster/shapes/NCircleKernels.h"

#include <gtest/gtest.h>

#include <climits>

#include "graphics/raster/NRasterBitmapTestSupport.h"

using namespace NRasterTestSupport;
using namespace NRasterBitmapTestSupport;

namespace {
struct CircleCase {
    int64_t x, y, r;
};

// Clip rectangle (6, 5)-(41, 33).
const CircleCase circleCases[] = {
    {20, 18, 0},
    {20, 18, 1},
    {20, 18, 2},
    {21, 17, 3},
    {20, 18, 5},
    {23, 19, 8},
    {24, 19, 13},
    {6, 5, 4},
    {41, 33, 4},
    {4, 18, 6},
    {44, 18, 6},
    {20, 3, 6},
    {20, 36, 6},
    {24, 19, 30},
    {0, 0, 4},
    {47, 39, 3},
    {20, 18, -3},
    {45, 18, 3},
    {2, 18, 3},
    {20, 37, 3},
    {20, 1, 3},
    {20, 18, 9},
    {24, 34, 1},
    {24, 4, 1},
    // First visible row below the centre row, whose inner pixels beyond the radius keep 255.
    {24, -2, 8},
    {24, -3, 12},
    {24, 40, 8},
    // Far centres and radii whose square and reach overflow 32 bits; only the visible arc is drawn.
    {24, 19 + 100000, 100002},
    {24 - 70000, 19, 70010},
    {INT32_MAX, 19, 0},
};
const uint32_t circleColours[] = {0xFFFFFFFFu, 0x80C86432u, 0xFF1E5AC8u};
}  // namespace

TEST(CircleKernels, OutlinesAndDiscsMatchTheReferenceForEveryOperation) {
    for (const CircleCase& c : circleCases)
        for (int op = 1; op <= 16; ++op)
            for (uint32_t colour : circleColours) {
                RefImage outline = Canvas(op), disc = Canvas(op + 40);
                NBitmap a, b;
                Load(a, outline);
                Load(b, disc);
                const NVector2DT<int> centre{static_cast<int>(c.x), static_cast<int>(c.y)};
                CircleKernelFor(OpOf(op))(a, centre, static_cast<int32_t>(c.r), ColorOf(colour));
                FillCircleKernelFor(OpOf(op))(b, centre, static_cast<int32_t>(c.r), ColorOf(colour));
                RefCircle(outline, op, c.x, c.y, c.r, colour);
                RefFillCircle(disc, op, c.x, c.y, c.r, colour);
                EXPECT_TRUE(Same(a, outline)) << "outline " << c.x << ", " << c.y << ", r " << c.r << ", op " << op;
                EXPECT_TRUE(Same(b, disc)) << "disc " << c.x << ", " << c.y << ", r " << c.r << ", op " << op;
            }
}

namespace {
// Coverage of every pixel of a figure drawn with Copy and an opaque colour into a black, transparent
// picture: the written alpha is the coverage; "-1" marks untouched pixels.
template <class Draw>
std::vector<std::vector<int>> Coverage(int size, Draw draw) {
    NBitmap target;
    Load(target, Blank(size, size));
    draw(target);
    return CoverageMap(target);
}
}  // namespace

TEST(CircleKernels, SmallOutlinesHaveTheirCoverages) {
    // First-octant pixels (offsets from the centre) and their coverage; each stands for its mirror images.
    struct Entry {
        int u, v, k;
    };
    const std::vector<Entry> table[] = {
        {},
        {{0, 1, 255}, {1, 1, 0}},
        {{0, 2, 255}, {1, 2, 186}, {1, 1, 69}},
        {{0, 3, 255}, {1, 3, 211}, {1, 2, 44}, {2, 3, 60}, {2, 2, 195}},
        {{0, 4, 255}, {1, 4, 222}, {1, 3, 33}, {2, 4, 118}, {2, 3, 137}, {3, 3, 164}},
        {{0, 5, 255}, {1, 5, 229}, {1, 4, 26}, {2, 5, 148}, {2, 4, 107}, {3, 5, 0}, {3, 4, 255}, {4, 4, 0}},
    };
    for (int r = 1; r <= 5; ++r) {
        std::vector<std::vector<int>> want(13, std::vector<int>(13, -1));
        for (const Entry& e : table[r])
            for (int sx : {-1, 1})
                for (int sy : {-1, 1}) {
                    want[6 + sy * e.v][6 + sx * e.u] = e.k;
                    want[6 + sx * e.u][6 + sy * e.v] = e.k;
                }
        EXPECT_EQ(Coverage(13,
                           [&](NBitmap& t) {
                               CircleKernel<NColorOp::Copy>(t, {6, 6}, r, ColorOf(0xFF030201u));
                           }),
                  want)
            << "radius " << r;
    }
}

TEST(CircleKernels, RadiusZeroStepsTheCentreFourTimes) {
    NBitmap target;
    Load(target, Blank(5, 5));
    CircleKernel<NColorOp::AddAndOverflow>(target, {2, 2}, 0, ColorOf(0x00000001u));
    EXPECT_EQ(VisitMap(target), (std::vector<std::string>{".....", ".....", "..4..", ".....", "....."}));
}

TEST(CircleKernels, OneRadiusClipStepsTheAxisPixelOnce) {
    RefImage img = Blank(20, 20);
    img.clip = {15, 10, 15, 10};  // the single pixel (x + r, y)
    NBitmap target;
    Load(target, img);
    CircleKernel<NColorOp::AddAndOverflow>(target, {10, 10}, 5, ColorOf(0x00000001u));
    EXPECT_EQ(PixelsOf(target)[15 + 10 * 20], 1u);
}

TEST(CircleKernels, SmallDiscsHaveTheirCoverages) {
    const int n = -1;
    EXPECT_EQ(Coverage(3,
                       [](NBitmap& t) {
                           FillCircleKernel<NColorOp::Copy>(t, {1, 1}, 1, ColorOf(0xFF030201u));
                       }),
              (std::vector<std::vector<int>>{{149, 255, 149}, {255, 255, 255}, {149, 255, 149}}));
    EXPECT_EQ(Coverage(5,
                       [](NBitmap& t) {
                           FillCircleKernel<NColorOp::Copy>(t, {2, 2}, 2, ColorOf(0xFF030201u));
                       }),
              (std::vector<std::vector<int>>{{n, 194, 255, 194, n},
                                             {194, 255, 255, 255, 194},
                                             {255, 255, 255, 255, 255},
                                             {194, 255, 255, 255, 194},
                                             {n, 194, 255, 194, n}}));
    const auto r3 = Coverage(7, [](NBitmap& t) {
        FillCircleKernel<NColorOp::Copy>(t, {3, 3}, 3, ColorOf(0xFF030201u));
    });
    EXPECT_EQ(r3[0], (std::vector<int>{n, 100, 213, 255, 213, 100, n}));
    EXPECT_EQ(r3[6], (std::vector<int>{n, 100, 213, 255, 213, 100, n}));
    EXPECT_EQ(r3[1], (std::vector<int>{100, 255, 255, 255, 255, 255, 100}));
    EXPECT_EQ(r3[2], (std::vector<int>{213, 255, 255, 255, 255, 255, 213}));
    EXPECT_EQ(r3[3], (std::vector<int>{255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(Coverage(3,
                       [](NBitmap& t) {
                           FillCircleKernel<NColorOp::Copy>(t, {1, 1}, 0, ColorOf(0xFF030201u));
                       }),
              (std::vector<std::vector<int>>(3, std::vector<int>(3, -1))));
}

TEST(CircleKernels, DiscRowsNearTheRimKeepFullWeight) {
    // For r = 8 the pixels at (±4, ±7) lie beyond the radius but are drawn with 255 (row ends only are weighed).
    const auto cov = Coverage(17, [](NBitmap& t) {
        FillCircleKernel<NColorOp::Copy>(t, {8, 8}, 8, ColorOf(0xFF030201u));
    });
    EXPECT_EQ(cov[8 - 7][8 + 4], 255);
    EXPECT_EQ(cov[8 + 7][8 - 4], 255);
}

TEST(CircleKernels, DiscCutAtTheTopWeighsOnlyRowEndsFromTheCentreDown) {
    RefImage img = Blank(9, 9);
    img.clip = {0, 4, 8, 8};  // top on the centre row
    NBitmap target;
    Load(target, img);
    FillCircleKernel<NColorOp::Copy>(target, {4, 4}, 3, ColorOf(0xFF030201u));
    const auto cov = CoverageMap(target);
    EXPECT_EQ(cov[4], (std::vector<int>{-1, 255, 255, 255, 255, 255, 255, 255, -1}));
    EXPECT_EQ(cov[7], (std::vector<int>{-1, -1, 100, 213, 255, 213, 100, -1, -1}));
}
