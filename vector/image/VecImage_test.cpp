#include "vector/image/VecImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "vector/VecTestSupport.h"

namespace {

using vectest::GuardedBuffer;
using vectest::PathTest;

const uint8_t Value[4] = {0x11, 0x22, 0x33, 0x44};

// Fills a buffer with a recognisable pattern (never the guard byte alone).
std::vector<uint8_t> Noise(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) b = static_cast<uint8_t>(rng());
    return v;
}

class Image : public PathTest {};

TEST_P(Image, ArgumentChecksWriteNothing) {
    uint8_t buf[64];
    std::memset(buf, 0xEE, sizeof buf);
    const uint8_t src[64] = {};
    EXPECT_EQ(VecErrBadLength, VecImageSet32(Value, buf, 16, VecSize{0, 5}));
    EXPECT_EQ(VecErrBadLength, VecImageSet32(Value, buf, 16, VecSize{5, 0}));
    EXPECT_EQ(VecErrBadLength, VecImageCopy32(src, 16, buf, 16, VecSize{-1, 2}));
    EXPECT_EQ(VecErrNullPointer, VecImageSet32(Value, nullptr, 16, VecSize{0, 5}));
    EXPECT_EQ(VecErrNullPointer, VecImageSet32(nullptr, buf, 16, VecSize{1, 1}));
    EXPECT_EQ(VecErrNullPointer, VecImageCopy32(nullptr, 16, buf, 16, VecSize{1, 1}));
    EXPECT_EQ(VecErrNullPointer, VecImageCopy32(src, 16, nullptr, 16, VecSize{0, 0}));
    for (uint8_t b : buf) ASSERT_EQ(0xEE, b);
}

TEST_P(Image, SinglePixelAndOddStartFills) {
    for (size_t offset = 0; offset < 16; ++offset) {
        GuardedBuffer one(4, offset);
        ASSERT_EQ(VecOk, VecImageSet32(Value, one.data(), 4, VecSize{1, 1}));
        EXPECT_EQ(0, std::memcmp(one.data(), Value, 4));
        EXPECT_TRUE(one.GuardsIntact()) << offset;
    }
    GuardedBuffer run(68, 1);
    ASSERT_EQ(VecOk, VecImageSet32(Value, run.data(), 68, VecSize{17, 1}));
    for (int i = 0; i < 68; i += 4) EXPECT_EQ(0, std::memcmp(run.data() + i, Value, 4)) << i;
    EXPECT_TRUE(run.GuardsIntact());
}

// Every byte of a buffer holding the rectangle (and the gaps between its rows) against a plain loop,
// for widths around the 16- and 64-byte blocks, steps with gaps (odd ones too) and every start offset.
TEST_P(Image, FillAndCopyExactBytesWithGuardsAroundEveryRow) {
    const int32_t widths[] = {1, 2, 3, 4, 5, 7, 15, 16, 17, 31, 63, 64, 65, 100};
    for (int32_t w : widths) {
        for (int32_t h : {1, 3}) {
            for (int32_t gap : {0, 3, 4, 12, 37}) {
                const int32_t step = w * 4 + gap;
                const size_t bytes = static_cast<size_t>(step) * (h - 1) + static_cast<size_t>(w) * 4;
                for (size_t offset : {size_t{0}, size_t{1}, size_t{6}, size_t{13}}) {
                    // Fill.
                    const std::vector<uint8_t> before = Noise(bytes, static_cast<uint32_t>(w * 131 + gap));
                    GuardedBuffer fill(bytes, offset);
                    std::memcpy(fill.data(), before.data(), bytes);
                    std::vector<uint8_t> want = before;
                    for (int32_t r = 0; r < h; ++r)
                        for (int32_t x = 0; x < w; ++x)
                            std::memcpy(&want[static_cast<size_t>(r * step + 4 * x)], Value, 4);
                    ASSERT_EQ(VecOk, VecImageSet32(Value, fill.data(), step, VecSize{w, h}));
                    ASSERT_EQ(0, std::memcmp(want.data(), fill.data(), bytes))
                        << "fill w=" << w << " h=" << h << " gap=" << gap;
                    ASSERT_TRUE(fill.GuardsIntact());
                    // Copy, from a source with another step and alignment.
                    const int32_t srcStep = w * 4 + (gap + 8) % 13;
                    const size_t srcBytes = static_cast<size_t>(srcStep) * (h - 1) + static_cast<size_t>(w) * 4;
                    const std::vector<uint8_t> source = Noise(srcBytes, static_cast<uint32_t>(w + 7 * h));
                    GuardedBuffer src(srcBytes, (offset + 5) % 16), dst(bytes, offset);
                    std::memcpy(src.data(), source.data(), srcBytes);
                    std::memcpy(dst.data(), before.data(), bytes);
                    want = before;
                    for (int32_t r = 0; r < h; ++r)
                        std::memcpy(&want[static_cast<size_t>(r * step)], &source[static_cast<size_t>(r * srcStep)],
                                    static_cast<size_t>(w) * 4);
                    ASSERT_EQ(VecOk, VecImageCopy32(src.data(), srcStep, dst.data(), step, VecSize{w, h}));
                    ASSERT_EQ(0, std::memcmp(want.data(), dst.data(), bytes))
                        << "copy w=" << w << " h=" << h << " gap=" << gap;
                    ASSERT_TRUE(dst.GuardsIntact());
                    ASSERT_TRUE(src.GuardsIntact());
                }
            }
        }
    }
}

TEST_P(Image, RegionOfAWideBitmapIntoANarrowerOne) {
    const std::vector<uint8_t> big = Noise(640 * 4 * 120, 1);
    std::vector<uint8_t> small(200 * 4 * 100, 0x5A);
    ASSERT_EQ(VecOk, VecImageCopy32(big.data() + 640 * 4 * 10 + 4 * 20, 2560, small.data(), 800, VecSize{100, 100}));
    for (int r = 0; r < 100; ++r) {
        ASSERT_EQ(
            0, std::memcmp(&small[static_cast<size_t>(r) * 800], &big[static_cast<size_t>(r + 10) * 2560 + 80], 400));
        for (int i = 400; i < 800; ++i) ASSERT_EQ(0x5A, small[static_cast<size_t>(r) * 800 + i]);
    }
}

TEST_P(Image, NegativeStepsAndOverlappingRows) {
    // Bottom-up: the first row is the last in memory.
    const std::vector<uint8_t> src = Noise(4 * 9 * 5, 2);
    std::vector<uint8_t> dst(4 * 9 * 5, 0);
    ASSERT_EQ(VecOk, VecImageCopy32(src.data() + 4 * 9 * 4, -36, dst.data(), 36, VecSize{9, 5}));
    for (int r = 0; r < 5; ++r)
        ASSERT_EQ(0, std::memcmp(&dst[static_cast<size_t>(r) * 36], &src[static_cast<size_t>(4 - r) * 36], 36));
    // A destination step smaller than the row: later rows overwrite earlier ones.
    const std::vector<uint8_t> wide = Noise(3 * 96 + 80, 5);
    std::vector<uint8_t> rows(4 * 20 + 8 * 3, 0), want(rows.size(), 0);
    for (int r = 0; r < 4; ++r) std::memcpy(&want[static_cast<size_t>(r) * 8], &wide[static_cast<size_t>(r) * 96], 80);
    ASSERT_EQ(VecOk, VecImageCopy32(wide.data(), 96, rows.data(), 8, VecSize{20, 4}));
    EXPECT_EQ(want, rows);
    // Fills with a negative step.
    std::vector<uint8_t> up(4 * 3 * 4, 0);
    ASSERT_EQ(VecOk, VecImageSet32(Value, up.data() + 24, -12, VecSize{2, 3}));
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(0, std::memcmp(&up[static_cast<size_t>(r) * 12], Value, 4));
        EXPECT_EQ(0, up[static_cast<size_t>(r) * 12 + 8]);
    }
}

TEST_P(Image, OverlappingRectanglesMoveAsThroughATemporary) {
    // Scrolling within one image: by rows down and up, and by pixels within the rows.
    const int32_t w = 50, h = 30, step = 4 * 64;
    const std::vector<uint8_t> image = Noise(static_cast<size_t>(step) * h, 3);
    struct Move {
        int dx, dy, sx, sy;
    };
    for (const Move m : {Move{0, 3, 0, 0}, Move{0, 0, 0, 3}, Move{5, 0, 0, 0}, Move{0, 0, 7, 0}, Move{2, 1, 0, 0}}) {
        std::vector<uint8_t> got = image, want = image;
        const int32_t rows = h - 3, cols = w;
        const size_t so = static_cast<size_t>(m.sy * step + 4 * m.sx), d = static_cast<size_t>(m.dy * step + 4 * m.dx);
        std::vector<uint8_t> temp(static_cast<size_t>(step) * rows);
        for (int r = 0; r < rows; ++r)
            std::memcpy(&temp[static_cast<size_t>(r * step)], &image[so + static_cast<size_t>(r * step)], 4 * cols);
        for (int r = 0; r < rows; ++r)
            std::memcpy(&want[d + static_cast<size_t>(r * step)], &temp[static_cast<size_t>(r * step)], 4 * cols);
        ASSERT_EQ(VecOk, VecImageCopy32(got.data() + so, step, got.data() + d, step, VecSize{cols, rows}));
        EXPECT_EQ(want, got) << m.dx << "," << m.dy << " from " << m.sx << "," << m.sy;
    }
}

TEST_P(Image, CachedCopiesAtEverySourceAlignmentAndPageOffset) {
    // Rows around the 64- and 80-byte steps, sources at every offset from a 16-byte boundary (the
    // multiples of 4 take the realigning copy), the source ending exactly at its allocation's end.
    for (int32_t w : {16, 17, 19, 20, 21, 24, 31, 32, 49, 100, 257}) {
        const size_t n = static_cast<size_t>(w) * 4;
        for (size_t so : {size_t{0}, size_t{1}, size_t{4}, size_t{6}, size_t{8}, size_t{12}, size_t{13}}) {
            for (size_t doff : {size_t{0}, size_t{4}, size_t{9}}) {
                const std::vector<uint8_t> noise = Noise(n, static_cast<uint32_t>(w + so));
                std::vector<uint8_t> src(so + n);
                std::copy(noise.begin(), noise.end(), src.begin() + static_cast<std::ptrdiff_t>(so));
                GuardedBuffer dst(n, doff);
                ASSERT_EQ(VecOk, VecImageCopy32(src.data() + so, w * 4, dst.data(), w * 4, VecSize{w, 1}));
                ASSERT_EQ(0, std::memcmp(dst.data(), noise.data(), n)) << w << " " << so << " " << doff;
                ASSERT_TRUE(dst.GuardsIntact()) << w << " " << so << " " << doff;
            }
        }
    }
    // Source and destination page offsets inside and just outside the window the rows go backwards in.
    std::vector<uint8_t> buffer(7 * 4096);
    const uintptr_t base = reinterpret_cast<uintptr_t>(buffer.data());
    uint8_t* page = buffer.data() + (4096 - base % 4096) % 4096;
    const std::vector<uint8_t> noise = Noise(4096, 77);
    struct Offsets {
        size_t src, dst;
    };
    for (const Offsets o : {Offsets{0, 16}, Offsets{0, 160}, Offsets{64, 224}, Offsets{0, 161}, Offsets{3936, 0},
                            Offsets{4080, 16}, Offsets{3920, 0}, Offsets{32, 37}}) {
        for (int32_t w : {16, 23, 100, 257}) {
            const size_t n = static_cast<size_t>(w) * 4;
            uint8_t* s = page + o.src;
            uint8_t* d = page + 3 * 4096 + o.dst;
            std::copy(noise.begin(), noise.begin() + static_cast<std::ptrdiff_t>(n), s);
            std::fill(d - 16, d + n + 16, uint8_t{0xA5});
            ASSERT_EQ(VecOk, VecImageCopy32(s, w * 4, d, w * 4, VecSize{w, 1}));
            ASSERT_EQ(0, std::memcmp(d, noise.data(), n)) << o.src << " " << o.dst << " " << w;
            for (int i = 1; i <= 16; ++i) {
                ASSERT_EQ(0xA5, d[-i]);
                ASSERT_EQ(0xA5, d[n + static_cast<size_t>(i) - 1]);
            }
        }
    }
}

TEST_P(Image, LargeRectanglesWithStreamingStores) {
    // A processor with a small cache makes the copies and fills of a few MiB stream.
    vectest::FakeCpu cpu;
    cpu.Vendor("GenuineIntel", 4).Descriptors({0x43}).Cache(0, 3, 2, 8, 1, 64, 512);
    const VecCpuProbe* old = VecTestSetKernelCpuProbe(&cpu.probe);
    const int32_t w = 1031, h = 700;  // 2.75 MiB, rows of 4124 bytes
    const std::vector<uint8_t> src = Noise(static_cast<size_t>(w) * 4 * h + 64, 4);
    std::vector<uint8_t> dst(src.size() + 64, 0);
    for (int32_t step : {w * 4, w * 4 + 4}) {
        const int32_t rows = step == w * 4 ? h : h - 1;
        std::fill(dst.begin(), dst.end(), 0);
        ASSERT_EQ(VecOk, VecImageCopy32(src.data() + 3 * 4, step, dst.data() + 1 * 4, step, VecSize{w, rows}));
        for (int32_t r = 0; r < rows; ++r)
            ASSERT_EQ(0, std::memcmp(&dst[static_cast<size_t>(r) * step + 4], &src[static_cast<size_t>(r) * step + 12],
                                     static_cast<size_t>(w) * 4))
                << r;
        ASSERT_EQ(VecOk, VecImageSet32(Value, dst.data() + 8, step, VecSize{w, rows}));
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t x = 0; x < w; x += 97)
                ASSERT_EQ(0, std::memcmp(&dst[static_cast<size_t>(r) * step + 8 + 4 * x], Value, 4));
        EXPECT_EQ(0, dst[3]);
    }
    VecTestSetKernelCpuProbe(old);
}
VEC_INSTANTIATE_PATHS(Image);

}  // namespace
