#include "graphics/raster/shapes/NRoundRectangleKernels.h"

#include <gtest/gtest.h>

#include <climits>

#include "graphics/raster/NRasterBitmapTestSupport.h"

using namespace NRasterTestSupport;
using namespace NRasterBitmapTestSupport;

namespace {
struct RoundCase {
    RefRect rect;
    int64_t radius;
};

// Clip rectangle (6, 5)-(41, 33).
const RoundCase roundCases[] = {
    {{10, 8, 30, 25}, 0},
    {{10, 8, 30, 25}, 1},
    {{10, 8, 30, 25}, 2},
    {{10, 8, 30, 25}, 3},
    {{10, 8, 30, 25}, 6},
    {{10, 8, 30, 25}, 99},
    {{10, 8, 20, 18}, 99},
    {{11, 9, 20, 14}, 4},
    {{2, 1, 45, 38}, 7},
    {{3, 8, 20, 25}, 5},
    {{30, 8, 46, 25}, 5},
    {{10, 2, 30, 15}, 5},
    {{10, 25, 30, 39}, 5},
    {{10, 8, 30, 8}, 3},
    {{10, 8, 10, 25}, 3},
    {{12, 12, 12, 12}, 2},
    {{12, 12, 13, 13}, 1},
    {{2, 3, 40, 38}, -3},
    {{30, 25, 10, 8}, 2},
    {{10, 25, 30, 8}, 2},
    {{0, 0, 5, 4}, 2},
    {{42, 10, 47, 20}, 2},
    {{10, 34, 20, 39}, 2},
    {{5, 4, 42, 34}, 12},
    // Coordinates and radii beyond 32-bit sums and squares: corners far away, sides through the picture.
    {{-100000, 12, 100050, 200000}, 99999},
    {{INT32_MIN, 10, INT32_MAX, 20}, 3},
    {{20, 10, 30, INT32_MAX}, 4},
    {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0},
};
const uint32_t roundRectColours[] = {0xFFFFFFFFu, 0x80C86432u, 0xFF1E5AC8u};
}  // namespace

TEST(RoundRectangleKernels, FramesAndFillsMatchTheReferenceForEveryOperation) {
    for (const RoundCase& c : roundCases)
        for (int op = 1; op <= 16; ++op)
            for (uint32_t colour : roundRectColours) {
                RefImage frame = Canvas(op), fill = Canvas(op + 30);
                NBitmap a, b;
                Load(a, frame);
                Load(b, fill);
                RoundRectangleKernelFor(OpOf(op))(a, ToRect(c.rect), static_cast<int32_t>(c.radius), ColorOf(colour));
                FillRoundRectangleKernelFor(OpOf(op))(b, ToRect(c.rect), static_cast<int32_t>(c.radius),
                                                      ColorOf(colour));
                RefRoundFrame(frame, op, c.rect, c.radius, colour);
                RefFillRoundRect(fill, op, c.rect, c.radius, colour);
                const auto where = ::testing::Message()
                                   << "rect (" << c.rect.left << ", " << c.rect.top << ", " << c.rect.right << ", "
                                   << c.rect.bottom << "), radius " << c.radius << ", operation " << op;
                EXPECT_TRUE(Same(a, frame)) << "frame, " << where;
                EXPECT_TRUE(Same(b, fill)) << "fill, " << where;
            }
}

namespace {
template <class Draw>
std::vector<std::vector<int>> Coverage(int w, int h, Draw draw) {
    NBitmap target;
    Load(target, Blank(w, h));
    draw(target);
    return CoverageMap(target);
}
const NColor opaque = ColorOf(0xFF030201u);
}  // namespace

TEST(RoundRectangleKernels, FrameCornersHaveTheirCoverages) {
    const int n = -1;
    // Radius 3, top-left corner of a roomy frame.
    auto c3 = Coverage(20, 20, [](NBitmap& t) {
        RoundRectangleKernel<NColorOp::Copy>(t, NRect{0, 0, 19, 19}, 3, opaque);
    });
    EXPECT_EQ(std::vector<int>(c3[0].begin(), c3[0].begin() + 5), (std::vector<int>{n, 60, 211, 255, 255}));
    EXPECT_EQ(std::vector<int>(c3[1].begin(), c3[1].begin() + 4), (std::vector<int>{60, 195, 44, n}));
    EXPECT_EQ(std::vector<int>(c3[2].begin(), c3[2].begin() + 4), (std::vector<int>{211, 44, n, n}));
    EXPECT_EQ(c3[3][0], 255);
    // Radius 2 and 1.
    auto c2 = Coverage(10, 10, [](NBitmap& t) {
        RoundRectangleKernel<NColorOp::Copy>(t, NRect{0, 0, 9, 9}, 2, opaque);
    });
    EXPECT_EQ(std::vector<int>(c2[0].begin(), c2[0].begin() + 3), (std::vector<int>{n, 186, 255}));
    EXPECT_EQ(std::vector<int>(c2[1].begin(), c2[1].begin() + 3), (std::vector<int>{186, 69, n}));
    auto c1 = Coverage(10, 10, [](NBitmap& t) {
        RoundRectangleKernel<NColorOp::Copy>(t, NRect{0, 0, 9, 9}, 1, opaque);
    });
    EXPECT_EQ(c1[0][0], 0);
    EXPECT_EQ(c1[9][9], 0);
    EXPECT_EQ(c1[0][1], 255);
    // Radius 99 on an 11 x 11 frame is lowered to 5: a circle whose exact points (3, 4) get 255.
    auto c5 = Coverage(11, 11, [](NBitmap& t) {
        RoundRectangleKernel<NColorOp::Copy>(t, NRect{0, 0, 10, 10}, 99, opaque);
    });
    EXPECT_EQ(c5[0][5], 255);
    EXPECT_EQ(c5[5][10], 255);
    EXPECT_EQ(c5[10 - 1][5 + 3], 255);  // offset (3, 4) from the centre (5, 5)
    EXPECT_EQ(c5[10][5 + 3], 0);        // offset (3, 5)
    EXPECT_EQ(c5[9][9], 0);             // the diagonal (4, 4)
}

TEST(RoundRectangleKernels, FrameRepeatsOnlyWhereItsSidesMeet) {
    // Radius 0: the corners twice. One pixel high: the inner pixels twice, the ends three times.
    NBitmap a, b;
    Load(a, Blank(6, 4));
    RoundRectangleKernel<NColorOp::AddAndOverflow>(a, NRect{0, 0, 5, 3}, 0, ColorOf(0x00000001u));
    EXPECT_EQ(VisitMap(a), (std::vector<std::string>{"211112", "1....1", "1....1", "211112"}));
    Load(b, Blank(6, 1));
    RoundRectangleKernel<NColorOp::AddAndOverflow>(b, NRect{0, 0, 5, 0}, 3, ColorOf(0x00000001u));
    EXPECT_EQ(VisitMap(b), (std::vector<std::string>{"322223"}));
}

TEST(RoundRectangleKernels, FilledCornersHaveTheirCoverages) {
    auto r1 = Coverage(10, 10, [](NBitmap& t) {
        FillRoundRectangleKernel<NColorOp::Copy>(t, NRect{0, 0, 9, 9}, 1, opaque);
    });
    int count = 0;
    for (const auto& row : r1)
        for (int k : row) count += k >= 0;
    EXPECT_EQ(count, 100);
    EXPECT_EQ(r1[0][0], 149);
    EXPECT_EQ(r1[9][9], 149);
    EXPECT_EQ(r1[0][1], 255);

    auto r2 = Coverage(10, 10, [](NBitmap& t) {
        FillRoundRectangleKernel<NColorOp::Copy>(t, NRect{0, 0, 9, 9}, 2, opaque);
    });
    EXPECT_EQ(r2[0][0], 43);
    EXPECT_EQ(r2[0][1], 194);
    EXPECT_EQ(r2[1][0], 194);
    EXPECT_EQ(r2[9][9], 43);

    auto r4 = Coverage(20, 20, [](NBitmap& t) {
        FillRoundRectangleKernel<NColorOp::Copy>(t, NRect{0, 0, 19, 19}, 4, opaque);
    });
    count = 0;
    for (const auto& row : r4)
        for (int k : row) count += k >= 0;
    EXPECT_EQ(count, 392);
    EXPECT_EQ(r4[0][1], -1);
    EXPECT_EQ(r4[0][2], 134);
    EXPECT_EQ(r4[0][3], 223);
    EXPECT_EQ(r4[0][16], 223);
    EXPECT_EQ(r4[0][17], 134);
    EXPECT_EQ(r4[1][0], 0);
    EXPECT_EQ(r4[2][0], 134);
    EXPECT_EQ(r4[3][0], 223);

    auto r6 = Coverage(32, 22, [](NBitmap& t) {
        FillRoundRectangleKernel<NColorOp::Copy>(t, NRect{3, 2, 30, 20}, 6, opaque);
    });
    count = 0;
    for (const auto& row : r6)
        for (int k : row) count += k >= 0;
    EXPECT_EQ(count, 508);
    EXPECT_EQ(std::vector<int>(r6[2].begin() + 5, r6[2].begin() + 10), (std::vector<int>{-1, 74, 172, 233, 255}));
    EXPECT_EQ(std::vector<int>(r6[2].begin() + 24, r6[2].begin() + 29), (std::vector<int>{255, 233, 172, 74, -1}));
}

TEST(RoundRectangleKernels, FilledFigureVisitsEveryPixelOnce) {
    for (int radius : {0, 1, 3, 5, 40}) {
        NBitmap target;
        Load(target, Blank(12, 9));
        FillRoundRectangleKernel<NColorOp::AddAndOverflow>(target, NRect{1, 1, 10, 7}, radius, ColorOf(0x00000001u));
        for (const std::string& row : VisitMap(target))
            EXPECT_EQ(row.find_first_not_of(".1"), std::string::npos) << radius;
    }
    // Square corners fill the whole rectangle, the bottom-right pixel included.
    NBitmap square;
    Load(square, Blank(5, 1));
    FillRoundRectangleKernel<NColorOp::AddAndOverflow>(square, NRect{0, 0, 4, 0}, 3, ColorOf(0x00000001u));
    EXPECT_EQ(VisitMap(square), (std::vector<std::string>{"11111"}));
}

TEST(RoundRectangleKernels, ClippingKeepsTheCoverageOfVisiblePixels) {
    const auto whole = Coverage(20, 20, [](NBitmap& t) {
        FillRoundRectangleKernel<NColorOp::Copy>(t, NRect{0, 0, 19, 19}, 6, opaque);
    });
    RefImage img = Blank(20, 20);
    img.clip = {2, 1, 17, 18};  // through every corner
    NBitmap target;
    Load(target, img);
    FillRoundRectangleKernel<NColorOp::Copy>(target, NRect{0, 0, 19, 19}, 6, opaque);
    const auto cut = CoverageMap(target);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(cut[y][x], img.InClip(x, y) ? whole[y][x] : -1) << x << ", " << y;
}

TEST(RoundRectangleKernels, HugeRadiusArcsMatchTheReference) {
    // A radius past 2^24: single precision can no longer add 1 to the arc height, so outer pixels reach
    // coverage 255 and leave their inner neighbours out. The top arcs pass through the picture.
    const int64_t r = 17000000;
    const RefRect rect{20 - r, 10, 20 + r, 10 + 2 * r};
    for (int op : {7}) {
        RefImage want = Canvas(op);
        NBitmap target;
        Load(target, want);
        RoundRectangleKernelFor(OpOf(op))(target, ToRect(rect), static_cast<int32_t>(r), ColorOf(0x80C86432u));
        RefRoundFrame(want, op, rect, r, 0x80C86432u);
        EXPECT_TRUE(Same(target, want)) << op;
    }
}
