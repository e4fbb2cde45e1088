#include "graphics/raster/blits/NPatBltKernels.h"

#include <gtest/gtest.h>

#include <climits>

#include "graphics/raster/NRasterBitmapTestSupport.h"

using namespace NRasterTestSupport;
using namespace NRasterBitmapTestSupport;

namespace {
struct PatCase {
    const char* name;
    RefRect rect;
    RefRect pattern;
    int64_t ox, oy;  // the unclipped corner unless a case says otherwise
};

// Clip rectangle (6, 5)-(41, 33); the source is 9 x 7.
const PatCase patCases[] = {
    {"inside, 3 x 2 pattern", {10, 8, 25, 20}, {2, 1, 4, 2}, 10, 8},
    {"crossing every edge", {-5, -4, 50, 45}, {0, 0, 8, 6}, -5, -4},
    {"crossing left and top, odd pattern", {3, 2, 17, 13}, {1, 2, 5, 6}, 3, 2},
    {"crossing right and bottom", {30, 25, 47, 39}, {3, 3, 7, 4}, 30, 25},
    {"one-pixel pattern", {8, 6, 20, 12}, {4, 4, 4, 4}, 8, 6},
    {"narrower than the pattern", {12, 12, 13, 13}, {0, 0, 8, 6}, 12, 12},
    {"outside the clip rectangle", {0, 0, 5, 4}, {0, 0, 2, 2}, 0, 0},
    {"inverted destination", {20, 10, 10, 14}, {0, 0, 2, 2}, 20, 10},
    // Origins far from the destination: past 1024 tiles the phase must still fall inside the pattern.
    {"origin 5000 tiles right and below", {10, 10, 20, 20}, {0, 0, 2, 2}, 10 + 3 * 5000, 10 + 3 * 5000},
    {"origin far left and above", {10, 10, 20, 20}, {1, 1, 3, 2}, -2000000000, -2000000001},
    {"whole coordinate range", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {0, 0, 4, 3}, INT32_MIN, INT32_MIN},
};
}  // namespace

TEST(PatBltKernels, EveryOperationMatchesTheReferenceOnEveryFigure) {
    RefImage src;
    src.width = 9, src.height = 7;
    src.pixels = RandomPixels(9 * 7, 5);
    src.clip = {0, 0, 8, 6};
    NBitmap source;
    Load(source, src);
    for (const PatCase& c : patCases)
        for (int op = 1; op <= 16; ++op)
            for (int g : {255, 100}) {
                RefImage want = Canvas(op + 100);
                NBitmap target;
                Load(target, want);
                PatBltKernelFor(OpOf(op))(target, ToRect(c.rect), source, ToRect(c.pattern), Opacity(g),
                                          static_cast<int32_t>(c.ox), static_cast<int32_t>(c.oy));
                RefPatBlt(want, op, c.rect, src, c.pattern, g, c.ox, c.oy);
                EXPECT_TRUE(Same(target, want)) << c.name << ", operation " << op << ", opacity " << g;
            }
}

TEST(PatBltKernels, TwoByTwoPatternTilesFiveByThree) {
    RefImage src;
    src.width = 2, src.height = 2;
    src.pixels = {0xFF000001u, 0xFF000002u, 0xFF000003u, 0xFF000004u};  // P(0,0) P(1,0) / P(0,1) P(1,1)
    src.clip = {0, 0, 1, 1};
    NBitmap source, target;
    Load(source, src);
    RefImage canvas = Canvas();
    Load(target, canvas);
    PatBltKernel<NColorOp::Copy>(target, NRect{10, 10, 14, 12}, source, NRect{0, 0, 1, 1}, Opacity(255), 10, 10);
    const std::vector<uint32_t> px = PixelsOf(target);
    const uint32_t expected[3][5] = {{1, 2, 1, 2, 1}, {3, 4, 3, 4, 3}, {1, 2, 1, 2, 1}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(px[(10 + x) + (10 + y) * 48], 0xFF000000u | expected[y][x]);
}

TEST(PatBltKernels, PatternsThatAreNotInsideTheSourceDrawNothing) {
    RefImage src;
    src.width = 4, src.height = 4;
    src.pixels = RandomPixels(16, 9);
    src.clip = {0, 0, 3, 3};
    NBitmap source, target;
    Load(source, src);
    RefImage canvas = Canvas();
    Load(target, canvas);
    const NRect patterns[] = {{0, 0, -1, 3}, {0, 0, 3, -1}, {2, 0, 0, 3}, {0, 0, 4, 3}, {-1, 0, 2, 2}, {0, 1, 3, 4}};
    for (const NRect& p : patterns)
        for (int op = 1; op <= 16; ++op)
            PatBltKernelFor(OpOf(op))(target, NRect{8, 8, 30, 30}, source, p, Opacity(255), 8, 8);
    EXPECT_TRUE(Same(target, canvas));
}
