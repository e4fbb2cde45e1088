// Fills: VecSetF32 and VecSetF64 on every path, and the 16-, 32-, 64- and 128-bit fill kernels of the
// SIMD paths, at every address and length, with guard bytes around the vector.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/basic/VecBasic.h"
#include "vector/basic/VecBasicKernels.h"

namespace {

using vectest::FakeCpu;
using vectest::GuardedBuffer;

// True when the n elements of width bytes from p all hold the pattern.
bool Holds(const uint8_t* p, int64_t n, const uint8_t* pattern, size_t width) {
    for (int64_t i = 0; i < n; ++i) {
        if (std::memcmp(p + i * static_cast<int64_t>(width), pattern, width) != 0) return false;
    }
    return true;
}

// Replaces the fill kernels' processor for a scope.
class ScopedKernelCpu {
public:
    explicit ScopedKernelCpu(const VecCpuProbe* probe) : old_(VecTestSetKernelCpuProbe(probe)) {}
    ~ScopedKernelCpu() { VecTestSetKernelCpuProbe(old_); }

private:
    const VecCpuProbe* old_;
};

class VecSetTest : public vectest::PathTest {};

TEST_P(VecSetTest, EveryValueBitForBitAtEveryAddressAndLength) {
    const float floats[] = {1.5f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            vectest::FromBits(0x7FA12345u),
                            vectest::FromBits(0xFFC00001u),
                            -std::numeric_limits<float>::infinity()};
    const double doubles[] = {-2.25, -0.0, 4.9e-324, std::numeric_limits<double>::quiet_NaN()};
    for (size_t offset = 0; offset < 24; ++offset) {
        for (int32_t n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 31, 32, 33, 100}) {
            for (float v : floats) {
                GuardedBuffer buffer(4 * static_cast<size_t>(n), offset);
                ASSERT_EQ(VecSetF32(v, buffer.as<float>(), n), VecOk);
                ASSERT_TRUE(Holds(buffer.data(), n, reinterpret_cast<const uint8_t*>(&v), 4)) << n << " at " << offset;
                ASSERT_TRUE(buffer.GuardsIntact()) << n << " at " << offset;
            }
            for (double v : doubles) {
                GuardedBuffer buffer(8 * static_cast<size_t>(n), offset);
                ASSERT_EQ(VecSetF64(v, buffer.as<double>(), n), VecOk);
                ASSERT_TRUE(Holds(buffer.data(), n, reinterpret_cast<const uint8_t*>(&v), 8)) << n << " at " << offset;
                ASSERT_TRUE(buffer.GuardsIntact()) << n << " at " << offset;
            }
        }
    }
}

VEC_INSTANTIATE_PATHS(VecSetTest);

// The fill kernels of one width, called through the path's row.
struct Width {
    int bytes;
    void* (*VecFillKernels::*kernel)(const void*, void*, int32_t);
    int32_t threshold;  // the last element count of an ordinary fill
};
const Width Widths[] = {
    {2, &VecFillKernels::fill16, 524288},
    {4, &VecFillKernels::fill32, 262144},
    {8, &VecFillKernels::fill64, 131072},
    {16, &VecFillKernels::fill128, 65536},
};

class VecFillKernelTest : public vectest::SimdPathTest {
protected:
    void* Fill(const Width& w, const void* value, void* dst, int32_t count) {
        return (VecFillKernelTable[Path()]->*w.kernel)(value, dst, count);
    }
};

TEST_P(VecFillKernelTest, EveryWidthAtEveryAddress) {
    const uint8_t pattern[16] = {0x01, 0x82, 0x03, 0x84, 0x05, 0x86, 0x07, 0x88,
                                 0x09, 0x8A, 0x0B, 0x8C, 0x0D, 0x8E, 0x0F, 0x90};
    for (const Width& w : Widths) {
        for (size_t offset = 0; offset < 33; ++offset) {
            for (int32_t n : {1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 40}) {
                GuardedBuffer buffer(static_cast<size_t>(w.bytes) * static_cast<size_t>(n), offset);
                EXPECT_EQ(Fill(w, pattern, buffer.data(), n), buffer.data());
                ASSERT_TRUE(Holds(buffer.data(), n, pattern, static_cast<size_t>(w.bytes)))
                    << w.bytes * 8 << "-bit, " << n << " at " << offset;
                ASSERT_TRUE(buffer.GuardsIntact()) << w.bytes * 8 << "-bit, " << n << " at " << offset;
            }
        }
    }
}

TEST_P(VecFillKernelTest, ValueInsideTheDestinationIsReadOnce) {
    for (const Width& w : Widths) {
        std::vector<uint8_t> v(static_cast<size_t>(w.bytes) * 50);
        for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i + 1);
        std::vector<uint8_t> value(v.begin() + 7 * w.bytes, v.begin() + 8 * w.bytes);
        Fill(w, v.data() + 7 * w.bytes, v.data(), 50);
        EXPECT_TRUE(Holds(v.data(), 50, value.data(), static_cast<size_t>(w.bytes))) << w.bytes * 8;
    }
    std::vector<uint16_t> s16(600);
    for (size_t i = 0; i < s16.size(); ++i) s16[i] = static_cast<uint16_t>(i * 3 + 1);
    const uint16_t expected = s16[333];
    EXPECT_EQ(VecSetS16Kernel_Sse3(&s16[333], s16.data() + 1, 599), s16.data() + 1);
    for (size_t i = 1; i < s16.size(); ++i) ASSERT_EQ(s16[i], expected) << i;
    EXPECT_EQ(s16[0], 1);
}

TEST_P(VecFillKernelTest, SmallFillsWriteExactlyTheirBytes) {
    // 2 past a multiple of 4, 3 floats at a multiple of 16, 5 floats 4 past a multiple of 16, a double
    // fill 4 past a multiple of 8, two 128-bit elements 8 past a multiple of 16.
    const uint8_t pattern[16] = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x07, 0x18,
                                 0x29, 0x3A, 0x4B, 0x5C, 0x6D, 0x7E, 0x8F, 0x90};
    const struct {
        int width;
        size_t offset;
        int32_t n;
    } Cases[] = {{4, 2, 1}, {4, 0, 3}, {4, 4, 5}, {8, 4, 1}, {8, 4, 2}, {8, 4, 9}, {16, 8, 1}, {16, 8, 2}};
    for (const auto& c : Cases) {
        const Width& w =
            *std::find_if(std::begin(Widths), std::end(Widths), [&](const Width& x) { return x.bytes == c.width; });
        GuardedBuffer buffer(static_cast<size_t>(c.width) * static_cast<size_t>(c.n), c.offset);
        Fill(w, pattern, buffer.data(), c.n);
        EXPECT_TRUE(Holds(buffer.data(), c.n, pattern, static_cast<size_t>(c.width))) << c.width << " " << c.offset;
        EXPECT_TRUE(buffer.GuardsIntact()) << c.width << " " << c.offset;
    }
}

TEST_P(VecFillKernelTest, BigFillsAskForTheCacheAboveTheirThresholdOnly) {
    FakeCpu cpu;
    cpu.Vendor("GenuineIntel", 2).Descriptors({0x2C, 0x44, 0x30});  // 1 MB
    ScopedKernelCpu scoped(&cpu.probe);
    const uint8_t pattern[16] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88,
                                 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF, 0x01};
    for (const Width& w : Widths) {
        // Element-aligned and 16-byte aligned: the threshold decides; above it the 1 MB cache is smaller
        // than the fill, so the rest streams.
        for (int32_t n : {w.threshold, w.threshold + 1, w.threshold + 7}) {
            for (size_t offset : {size_t{0}, static_cast<size_t>(w.bytes)}) {
                if (w.bytes == 16 && offset != 0) continue;
                cpu.cpuidCalls = 0;
                GuardedBuffer buffer(static_cast<size_t>(w.bytes) * static_cast<size_t>(n), offset);
                Fill(w, pattern, buffer.data(), n);
                EXPECT_EQ(cpu.cpuidCalls, n > w.threshold ? 2 : 0) << w.bytes * 8 << "-bit, " << n;
                ASSERT_TRUE(Holds(buffer.data(), n, pattern, static_cast<size_t>(w.bytes))) << w.bytes * 8 << ", " << n;
                ASSERT_TRUE(buffer.GuardsIntact()) << w.bytes * 8 << "-bit, " << n;
            }
        }
    }
}

TEST_P(VecFillKernelTest, DestinationsThatNeverAlignAreFilledElementByElement) {
    FakeCpu cpu;
    cpu.Vendor("GenuineIntel", 2).Descriptors({0x44});
    ScopedKernelCpu scoped(&cpu.probe);
    const uint8_t pattern[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // Odd 16-bit, odd 32-bit, 64-bit not on 4 bytes, 128-bit on neither 16 nor 8: never the cache query.
    const struct {
        int width;
        size_t offset;
    } Cases[] = {{2, 1}, {4, 1}, {4, 3}, {8, 2}, {8, 6}, {16, 4}, {16, 12}};
    for (const auto& c : Cases) {
        const Width& w =
            *std::find_if(std::begin(Widths), std::end(Widths), [&](const Width& x) { return x.bytes == c.width; });
        const int32_t n = w.threshold + 100;
        GuardedBuffer buffer(static_cast<size_t>(c.width) * static_cast<size_t>(n), c.offset);
        cpu.cpuidCalls = 0;
        Fill(w, pattern, buffer.data(), n);
        EXPECT_EQ(cpu.cpuidCalls, 0) << c.width << " at " << c.offset;
        ASSERT_TRUE(Holds(buffer.data(), n, pattern, static_cast<size_t>(c.width)));
        ASSERT_TRUE(buffer.GuardsIntact());
    }
    // Half an element off: the first and last element whole, the rest as n - 1 units, so a 128-bit fill
    // of threshold + 1 elements 8 bytes past a boundary is not big.
    const Width& w128 = Widths[3];
    GuardedBuffer buffer(16 * static_cast<size_t>(w128.threshold + 1), 8);
    cpu.cpuidCalls = 0;
    Fill(w128, pattern, buffer.data(), w128.threshold + 1);
    EXPECT_EQ(cpu.cpuidCalls, 0);
    EXPECT_TRUE(Holds(buffer.data(), w128.threshold + 1, pattern, 16));
    EXPECT_TRUE(buffer.GuardsIntact());
}

TEST_P(VecFillKernelTest, BigFillsOnOtherProcessorsAndWithUnknownCaches) {
    const uint32_t value = 0xDEADBEEFu;
    const int32_t n = 3000000;
    for (const char* vendor : {"AuthenticAMD", "GenuineIntel"}) {
        FakeCpu cpu;
        cpu.Vendor(vendor, 2).Descriptors({0xFF});
        ScopedKernelCpu scoped(&cpu.probe);
        GuardedBuffer buffer(4 * static_cast<size_t>(n), 4);
        ASSERT_EQ(VecSetF32(vectest::FromBits(value), buffer.as<float>(), n), VecOk);
        EXPECT_GT(cpu.cpuidCalls, 0) << vendor;
        EXPECT_EQ(VecFillCacheSizeOn(cpu.probe), -1) << vendor;
        ASSERT_TRUE(Holds(buffer.data(), n, reinterpret_cast<const uint8_t*>(&value), 4));
        ASSERT_TRUE(buffer.GuardsIntact());
    }
}

VEC_INSTANTIATE_SIMD_PATHS(VecFillKernelTest);

TEST(VecFillRule, ThresholdsAndStreamingChoice) {
    // Every threshold is 1 MiB of data.
    EXPECT_FALSE(VecFillIsBig(262144, 4));
    EXPECT_TRUE(VecFillIsBig(262145, 4));
    EXPECT_FALSE(VecFillIsBig(524288, 2));
    EXPECT_TRUE(VecFillIsBig(524289, 2));
    EXPECT_FALSE(VecFillIsBig(131072, 8));
    EXPECT_TRUE(VecFillIsBig(65537, 16));
    // An 8 MB cache: 2,000,000 floats stay in ordinary stores, 3,000,000 stream; no size, no streaming.
    EXPECT_FALSE(VecFillStreams(2000000, 4, 8 << 20));
    EXPECT_TRUE(VecFillStreams(3000000, 4, 8 << 20));
    EXPECT_FALSE(VecFillStreams(3000000, 4, -1));
}

TEST(VecSetS16Kernel, LengthsAddressesAndTheLargePath) {
    if (!VecCodePathSupported(VecPathSse3)) GTEST_SKIP();
    const uint16_t value = 0xBEEF;
    for (size_t offset = 0; offset < 20; ++offset) {
        for (uint32_t n : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 33u, 100u}) {
            GuardedBuffer buffer(2 * n, offset);
            EXPECT_EQ(VecSetS16Kernel_Sse3(&value, buffer.as<uint16_t>(), n), buffer.as<uint16_t>());
            ASSERT_TRUE(Holds(buffer.data(), n, reinterpret_cast<const uint8_t*>(&value), 2)) << n << " at " << offset;
            ASSERT_TRUE(buffer.GuardsIntact()) << n << " at " << offset;
        }
    }
    FakeCpu cpu;
    cpu.Vendor("GenuineIntel", 2).Descriptors({0x44});
    ScopedKernelCpu scoped(&cpu.probe);
    for (uint32_t n : {524288u, 524289u}) {
        for (size_t offset : {0, 2, 1}) {
            GuardedBuffer buffer(2 * n, offset);
            cpu.cpuidCalls = 0;
            VecSetS16Kernel_Sse3(&value, buffer.as<uint16_t>(), n);
            EXPECT_EQ(cpu.cpuidCalls, (n > 524288u && offset % 2 == 0) ? 2 : 0) << n << " at " << offset;
            ASSERT_TRUE(Holds(buffer.data(), n, reinterpret_cast<const uint8_t*>(&value), 2));
            ASSERT_TRUE(buffer.GuardsIntact());
        }
    }
}

}  // namespace
