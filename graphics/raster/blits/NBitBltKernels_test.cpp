#include "graphics/raster/blits/NBitBltKernels.h"

#include <gtest/gtest.h>

#include <climits>

#include "graphics/raster/NRasterBitmapTestSupport.h"

using namespace NRasterTestSupport;
using namespace NRasterBitmapTestSupport;

namespace {
struct BlitCase {
    const char* name;
    RefRect rect;
    int64_t sx, sy;
};

// The canvas's clip rectangle is (6, 5)-(41, 33); the source is 9 x 7.
const BlitCase blitCases[] = {
    {"inside", {10, 8, 16, 12}, 1, 2},
    {"crossing left", {2, 8, 12, 12}, 0, 0},
    {"crossing top", {10, 1, 14, 9}, 2, 0},
    {"crossing right", {38, 10, 45, 14}, 0, 1},
    {"crossing bottom", {20, 30, 24, 38}, 0, 0},
    {"crossing every edge", {-3, -2, 50, 45}, 0, 0},
    {"larger than the source", {8, 6, 30, 30}, 0, 0},
    {"negative source position", {10, 10, 30, 20}, -5, -2},
    {"source position on the last column", {10, 10, 20, 20}, 8, 6},
    {"source position past the source", {10, 10, 20, 20}, 9, 0},
    {"one pixel, odd place", {41, 33, 41, 33}, 3, 3},
    {"left of the clip rectangle", {0, 10, 5, 14}, 0, 0},
    {"above the clip rectangle", {10, 0, 14, 4}, 0, 0},
    {"right of the clip rectangle", {42, 10, 47, 14}, 0, 0},
    {"below the clip rectangle", {10, 34, 14, 39}, 0, 0},
    {"inverted horizontally", {20, 10, 10, 14}, 0, 0},
    {"inverted vertically", {10, 20, 14, 10}, 0, 0},
    {"empty source part far right", {10, 10, 14, 14}, 1000000, 0},
    // Coordinates at the ends of the 32-bit range: the distances to the clip rectangle overflow 32 bits.
    {"whole coordinate range", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, 0, 0},
    {"far left with a far source", {INT32_MIN, 10, 20, 14}, INT32_MAX, 0},
    {"far right, negative source", {20, 10, INT32_MAX, 14}, INT32_MIN, 0},
};
}  // namespace

TEST(BitBltKernels, EveryOperationMatchesTheReferenceOnEveryFigure) {
    RefImage src;
    src.width = 9, src.height = 7;
    src.pixels = RandomPixels(9 * 7, 77);
    src.clip = {0, 0, 8, 6};
    NBitmap source;
    Load(source, src);
    for (const BlitCase& c : blitCases)
        for (int op = 1; op <= 16; ++op)
            for (int g : {255, 128, 0}) {
                RefImage want = Canvas(op);
                NBitmap target;
                Load(target, want);
                BitBltKernelFor(OpOf(op))(target, ToRect(c.rect), source, static_cast<int32_t>(c.sx),
                                          static_cast<int32_t>(c.sy), Opacity(g));
                RefBitBlt(want, op, c.rect, src, c.sx, c.sy, g);
                EXPECT_TRUE(Same(target, want)) << c.name << ", operation " << op << ", opacity " << g;
            }
}

TEST(BitBltKernels, NegativeSourcePositionMovesTheDestinationEdgeInward) {
    RefImage src;
    src.width = 4, src.height = 1;
    src.pixels = {0x80102030u, 0x01020304u, 0xFFFFFFFFu, 0x00000000u};
    src.clip = {0, 0, 3, 0};
    NBitmap source, target;
    Load(source, src);
    RefImage canvas = Canvas();
    Load(target, canvas);
    BitBltKernel<NColorOp::Copy>(target, NRect{10, 7, 30, 7}, source, -5, 0, Opacity(255));
    const std::vector<uint32_t> px = PixelsOf(target);
    for (int x = 10; x <= 14; ++x) EXPECT_EQ(px[x + 7 * 48], canvas.At(x, 7)) << x;
    // Copy at opacity 255 writes the source pixels exactly, alpha included; the row ends with the source.
    for (int x = 15; x <= 18; ++x) EXPECT_EQ(px[x + 7 * 48], src.pixels[x - 15]) << x;
    EXPECT_EQ(px[19 + 7 * 48], canvas.At(19, 7));
}

TEST(BitBltKernels, EmptySourceDrawsNothing) {
    NBitmap source, target;
    RefImage canvas = Canvas();
    Load(target, canvas);
    for (int op = 1; op <= 16; ++op) BitBltKernelFor(OpOf(op))(target, NRect{8, 8, 20, 20}, source, 0, 0, Opacity(255));
    EXPECT_TRUE(Same(target, canvas));
}

TEST(BitBltKernels, NoInstanceForNoneOrValuesAbove16) {
    EXPECT_EQ(BitBltKernelFor(static_cast<NColorOp>(0)), nullptr);
    EXPECT_EQ(BitBltKernelFor(static_cast<NColorOp>(17)), nullptr);
    EXPECT_NE(BitBltKernelFor(static_cast<NColorOp>(16)), nullptr);
}
