#include "graphics/raster/lines/NPolyLineKernels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A 10 x 10 black bitmap.
void Clear(NBitmap& b) {
    b.Resize(NVector2DT<int>{10, 10}, false);
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 10; ++x) b.PixelAt(x, y) = NColor{0, 0, 0, 255};
}

// Each pixel's blue value in tens ('.' for 0): how often Add of blue 10 reached it.
std::string Counts(const NBitmap& b) {
    std::string s;
    for (int32_t y = 0; y < 10; ++y) {
        for (int32_t x = 0; x < 10; ++x) {
            const int32_t n = b.PixelAt(x, y).blue / 10;
            s += n == 0 ? '.' : char('0' + n);
        }
        s += '\n';
    }
    return s;
}

std::string PolyBlank() {
    std::string s;
    for (int32_t y = 0; y < 10; ++y) s += "..........\n";
    return s;
}

const NColor ten{10, 0, 0, 255};

NList<NVector2DT<int>> PolyPoints(std::initializer_list<NVector2DT<int>> points) {
    NList<NVector2DT<int>> list;
    for (const auto& p : points) list.Add(p);
    return list;
}

}  // namespace

TEST(NPolyLineKernelsTest, LineToFromThePen) {
    NBitmap b;
    Clear(b);
    b.pen = {2, 2};
    LineToKernel<NColorOp::Add>(b, {2, 2}, ten);  // to the pen itself: not even one pixel
    EXPECT_EQ(Counts(b), PolyBlank());
    LineToKernel<NColorOp::Add>(b, {3, 2}, ten);  // one pixel away: both ends
    EXPECT_EQ(b.PixelAt(2, 2).blue, 10);
    EXPECT_EQ(b.PixelAt(3, 2).blue, 10);
    EXPECT_EQ(b.pen, (NVector2DT<int>{3, 2}));
}

TEST(NPolyLineKernelsTest, PolyLine) {
    NBitmap b;
    Clear(b);
    // Repeated points are skipped; the inner vertex (5, 1) ends two segments and is added to twice.
    PolyLineKernel<NColorOp::Add>(b, PolyPoints({{1, 1}, {1, 1}, {5, 1}, {5, 1}, {5, 5}}), ten);
    EXPECT_EQ(Counts(b),
              "..........\n"
              ".11112....\n"
              ".....1....\n"
              ".....1....\n"
              ".....1....\n"
              ".....1....\n"
              "..........\n"
              "..........\n"
              "..........\n"
              "..........\n");
    EXPECT_EQ(b.pen, (NVector2DT<int>{5, 5}));
    // A LineTo goes on from the polyline's last point.
    LineToKernel<NColorOp::Add>(b, {7, 5}, ten);
    EXPECT_EQ(b.PixelAt(5, 5).blue, 20);
    EXPECT_EQ(b.PixelAt(7, 5).blue, 10);

    // One point moves the pen and draws nothing; an empty list does nothing at all.
    NBitmap c;
    Clear(c);
    c.pen = {0, 0};
    PolyLineKernel<NColorOp::Add>(c, PolyPoints({{4, 4}}), ten);
    EXPECT_EQ(c.pen, (NVector2DT<int>{4, 4}));
    PolyLineKernel<NColorOp::Add>(c, NList<NVector2DT<int>>(), ten);
    EXPECT_EQ(c.pen, (NVector2DT<int>{4, 4}));
    EXPECT_EQ(Counts(c), PolyBlank());

    EXPECT_EQ(LineToKernelFor(NColorOp::None), nullptr);
    EXPECT_EQ(PolyLineKernelFor(NColorOp(17)), nullptr);
    EXPECT_EQ(PolyLineKernelFor(NColorOp::Add), &PolyLineKernel<NColorOp::Add>);
}
