// The scale-by-constant kernels behind the order-0 gain: every route (single elements, aligned
// blocks, streaming blocks for large outputs and for sources off their 16-byte boundary) gives the
// product of each element, rounded once.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/basic/VecBasic.h"

namespace {

class ScalePathTest : public vectest::PathTest {};

TEST_P(ScalePathTest, EveryRouteGivesTheRoundedProducts) {
    struct Case {
        int32_t len;
        size_t srcOffset, dstOffset;  // bytes past a 64-byte boundary
    };
    // Short (element by element), three single elements before one block, aligned and unaligned
    // sources, and 16384 against 16385 blocks of eight with an aligned source.
    const Case cases[] = {{10, 0, 0},     {11, 4, 4},     {11, 0, 4},         {40, 8, 0},
                          {131072, 0, 0}, {131080, 0, 0}, {131080 + 3, 4, 4}, {131080, 4, 0},
                          {1000, 0, 0},   {1000, 0, 8},   {1001, 8, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "length " << c.len << " offsets " << c.srcOffset << "/" << c.dstOffset);
        vectest::GuardedBuffer src(4 * static_cast<size_t>(c.len), c.srcOffset),
            dst(4 * static_cast<size_t>(c.len), c.dstOffset);
        float* s = src.as<float>();
        for (int32_t i = 0; i < c.len; ++i) s[i] = static_cast<float>(i % 977) * 0.37f - 100.0f;
        ASSERT_EQ(VecMulConstF32(s, -1.3f, dst.as<float>(), c.len), VecOk);
        for (int32_t i = 0; i < c.len; ++i) ASSERT_EQ(dst.as<float>()[i], s[i] * -1.3f) << i;
        EXPECT_TRUE(dst.GuardsIntact());

        vectest::GuardedBuffer srcD(8 * static_cast<size_t>(c.len), 2 * c.srcOffset),
            dstD(8 * static_cast<size_t>(c.len), 2 * c.dstOffset);
        double* sd = srcD.as<double>();
        for (int32_t i = 0; i < c.len; ++i) sd[i] = static_cast<double>(i % 977) * 0.37 - 100.0;
        ASSERT_EQ(VecMulConstF64(sd, 2.7, dstD.as<double>(), c.len), VecOk);
        for (int32_t i = 0; i < c.len; ++i) ASSERT_EQ(dstD.as<double>()[i], sd[i] * 2.7) << i;
        EXPECT_TRUE(dstD.GuardsIntact());
    }
    // In place, large enough to stream.
    std::vector<float> v(140000);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i);
    ASSERT_EQ(VecMulConstF32(v.data(), 0.5f, v.data(), static_cast<int32_t>(v.size())), VecOk);
    for (size_t i = 0; i < v.size(); ++i) ASSERT_EQ(v[i], static_cast<float>(i) * 0.5f) << i;
}

// Gains 1 and 0 are the order-0 shortcuts: 1 copies (in place too), 0 of either sign writes +0 even
// for negative, infinite and NaN samples; any other gain multiplies them as they are.
TEST_P(ScalePathTest, GainsOneAndZeroCopyAndClear) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> in = {-3.5f, -0.0f, inf, -inf, nan, 1e-40f, 2.0f, -7.25f, 0.5f, 4.0f, -1.0f, 8.0f, 3.0f};
    const int32_t n = static_cast<int32_t>(in.size());
    const std::vector<double> inD(in.begin(), in.end());
    auto bits = [](auto v) {
        uint64_t b = 0;
        std::memcpy(&b, &v, sizeof v);
        return b;
    };
    struct Case {
        float gain;
        bool copies, clears;
    };
    for (const Case& c :
         {Case{1.0f, true, false}, Case{0.0f, false, true}, Case{-0.0f, false, true}, Case{-1.0f, false, false}}) {
        SCOPED_TRACE(::testing::Message() << "gain " << c.gain);
        std::vector<float> out(in.size(), 9.0f), inPlace = in;
        std::vector<double> outD(in.size(), 9.0), inPlaceD = inD;
        ASSERT_EQ(VecMulConstF32(in.data(), c.gain, out.data(), n), VecOk);
        ASSERT_EQ(VecMulConstF32(inPlace.data(), c.gain, inPlace.data(), n), VecOk);
        ASSERT_EQ(VecMulConstF64(inD.data(), c.gain, outD.data(), n), VecOk);
        ASSERT_EQ(VecMulConstF64(inPlaceD.data(), c.gain, inPlaceD.data(), n), VecOk);
        for (int32_t i = 0; i < n; ++i) {
            const float f = c.copies ? in[i] : c.clears ? 0.0f : in[i] * c.gain;
            const double d = c.copies ? inD[i] : c.clears ? 0.0 : inD[i] * c.gain;
            EXPECT_EQ(bits(out[i]), bits(f)) << i;
            EXPECT_EQ(bits(inPlace[i]), bits(f)) << i;
            EXPECT_EQ(bits(outD[i]), bits(d)) << i;
            EXPECT_EQ(bits(inPlaceD[i]), bits(d)) << i;
        }
    }
    // The checks come first: a null source is refused even where it would not be read.
    EXPECT_EQ(VecMulConstF32(nullptr, 0.0f, std::vector<float>(1).data(), 1), VecErrNullPointer);
    EXPECT_EQ(VecMulConstF64(inD.data(), 1.0, nullptr, 1), VecErrNullPointer);
    EXPECT_EQ(VecMulConstF64(inD.data(), 0.0, std::vector<double>(1).data(), 0), VecErrBadLength);
}

VEC_INSTANTIATE_PATHS(ScalePathTest);

}  // namespace
