#include "vector/basic/VecBasic.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "vector/VecEntry.h"
#include "vector/VecTestSupport.h"
#include "vector/basic/VecBasicKernels.h"

namespace {

using vectest::Bits;
using vectest::FromBits;

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Inf = std::numeric_limits<float>::infinity();

// Random floats of every size, with the special values mixed in.
std::vector<float> MixedFloats(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> mantissa(-2.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-30, 30), pick(0, 19);
    const float specials[] = {0.0f, -0.0f, Inf, -Inf, NaN, FLT_MAX, -FLT_MAX, FLT_MIN, 1e-40f, -3e-42f, 1.0f};
    std::vector<float> v(n);
    for (auto& x : v) {
        const int p = pick(rng);
        x = p < 11 && p % 3 == 0 ? specials[p] : std::ldexp(mantissa(rng), exponent(rng));
    }
    return v;
}

// Equal bit patterns, or both NaN (which NaN an operation of two NaNs keeps is not specified).
::testing::AssertionResult SameFloat(float expected, float actual) {
    if (Bits(expected) == Bits(actual) || (std::isnan(expected) && std::isnan(actual))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected " << expected << " (0x" << std::hex << Bits(expected) << "), got "
                                         << actual << " (0x" << Bits(actual) << ")";
}

float Round(double x) { return static_cast<float>(x); }

// ---------------------------------------------------------------------------------------------------
// Argument checks

// Calls one operation with the given pointers (in argument order) and length.
struct EntryCase {
    const char* name;
    int pointers;
    std::function<VecStatus(void* const* p, int32_t len)> call;
};

std::vector<EntryCase> EntryCases() {
    auto f = [](void* p) { return static_cast<float*>(p); };
    auto d = [](void* p) { return static_cast<double*>(p); };
    auto s16 = [](void* p) { return static_cast<int16_t*>(p); };
    auto u8 = [](void* p) { return static_cast<uint8_t*>(p); };
    return {
        {"VecCopyF32", 2, [=](void* const* p, int32_t n) { return VecCopyF32(f(p[0]), f(p[1]), n); }},
        {"VecCopyF64", 2, [=](void* const* p, int32_t n) { return VecCopyF64(d(p[0]), d(p[1]), n); }},
        {"VecMoveF32", 2, [=](void* const* p, int32_t n) { return VecMoveF32(f(p[0]), f(p[1]), n); }},
        {"VecZeroF32", 1, [=](void* const* p, int32_t n) { return VecZeroF32(f(p[0]), n); }},
        {"VecZeroF64", 1, [=](void* const* p, int32_t n) { return VecZeroF64(d(p[0]), n); }},
        {"VecSetF32", 1, [=](void* const* p, int32_t n) { return VecSetF32(2.0f, f(p[0]), n); }},
        {"VecSetF64", 1, [=](void* const* p, int32_t n) { return VecSetF64(2.0, d(p[0]), n); }},
        {"VecAddF32", 3, [=](void* const* p, int32_t n) { return VecAddF32(f(p[0]), f(p[1]), f(p[2]), n); }},
        {"VecSubF32", 3, [=](void* const* p, int32_t n) { return VecSubF32(f(p[0]), f(p[1]), f(p[2]), n); }},
        {"VecAddInPlaceF32", 2, [=](void* const* p, int32_t n) { return VecAddInPlaceF32(f(p[0]), f(p[1]), n); }},
        {"VecAddConstF32", 2, [=](void* const* p, int32_t n) { return VecAddConstF32(f(p[0]), 1.0f, f(p[1]), n); }},
        {"VecAddConstInPlaceF32", 1,
         [=](void* const* p, int32_t n) { return VecAddConstInPlaceF32(1.0f, f(p[0]), n); }},
        {"VecAddConstInPlaceF32 zero", 1,
         [=](void* const* p, int32_t n) { return VecAddConstInPlaceF32(0.0f, f(p[0]), n); }},
        {"VecAddConstInPlaceF64", 1, [=](void* const* p, int32_t n) { return VecAddConstInPlaceF64(1.0, d(p[0]), n); }},
        {"VecMulConstF32", 2, [=](void* const* p, int32_t n) { return VecMulConstF32(f(p[0]), 3.0f, f(p[1]), n); }},
        {"VecMulConstF64", 2, [=](void* const* p, int32_t n) { return VecMulConstF64(d(p[0]), 3.0, d(p[1]), n); }},
        {"VecMulConstInPlaceF32", 1,
         [=](void* const* p, int32_t n) { return VecMulConstInPlaceF32(3.0f, f(p[0]), n); }},
        {"VecMulConstInPlaceF32 one", 1,
         [=](void* const* p, int32_t n) { return VecMulConstInPlaceF32(1.0f, f(p[0]), n); }},
        {"VecMulConstInPlaceF32 zero", 1,
         [=](void* const* p, int32_t n) { return VecMulConstInPlaceF32(0.0f, f(p[0]), n); }},
        {"VecAddProductF32", 3,
         [=](void* const* p, int32_t n) { return VecAddProductF32(f(p[0]), f(p[1]), f(p[2]), n); }},
        {"VecMulComplexCF32", 3,
         [=](void* const* p, int32_t n) { return VecMulComplexCF32(f(p[0]), f(p[1]), f(p[2]), n); }},
        {"VecSqrF32", 2, [=](void* const* p, int32_t n) { return VecSqrF32(f(p[0]), f(p[1]), n); }},
        {"VecSqrInPlaceF32", 1, [=](void* const* p, int32_t n) { return VecSqrInPlaceF32(f(p[0]), n); }},
        {"VecAbsF32", 2, [=](void* const* p, int32_t n) { return VecAbsF32(f(p[0]), f(p[1]), n); }},
        {"VecAbsInPlaceF32", 1, [=](void* const* p, int32_t n) { return VecAbsInPlaceF32(f(p[0]), n); }},
        {"VecConvertS16ToF32", 2,
         [=](void* const* p, int32_t n) { return VecConvertS16ToF32(static_cast<int16_t*>(p[0]), f(p[1]), n); }},
        {"VecConvertS32ToF32", 2,
         [=](void* const* p, int32_t n) { return VecConvertS32ToF32(static_cast<int32_t*>(p[0]), f(p[1]), n); }},
        {"VecConvertF32ToF64", 2, [=](void* const* p, int32_t n) { return VecConvertF32ToF64(f(p[0]), d(p[1]), n); }},
        {"VecConvertF64ToF32", 2, [=](void* const* p, int32_t n) { return VecConvertF64ToF32(d(p[0]), f(p[1]), n); }},
        {"VecMaxF32", 2, [=](void* const* p, int32_t n) { return VecMaxF32(f(p[0]), n, f(p[1])); }},
        {"VecMaxIndexF32", 2,
         [=](void* const* p, int32_t n) {
             return VecMaxIndexF32(f(p[0]), n, f(p[1]), static_cast<int32_t*>(nullptr));
         }},
        {"VecMinMaxF32", 3, [=](void* const* p, int32_t n) { return VecMinMaxF32(f(p[0]), n, f(p[1]), f(p[2])); }},
        {"VecDotProductF32", 3,
         [=](void* const* p, int32_t n) { return VecDotProductF32(f(p[0]), f(p[1]), n, f(p[2])); }},
        {"VecMagnitudeCF32", 2, [=](void* const* p, int32_t n) { return VecMagnitudeCF32(f(p[0]), f(p[1]), n); }},
        {"VecPhaseCF32", 2, [=](void* const* p, int32_t n) { return VecPhaseCF32(f(p[0]), f(p[1]), n); }},
        {"VecReverseF32", 2, [=](void* const* p, int32_t n) { return VecReverseF32(f(p[0]), f(p[1]), n); }},
        {"VecReverseInPlaceF32", 1, [=](void* const* p, int32_t n) { return VecReverseInPlaceF32(f(p[0]), n); }},
        {"VecMagnitudeSplitF32", 3,
         [=](void* const* p, int32_t n) { return VecMagnitudeSplitF32(f(p[0]), f(p[1]), f(p[2]), n); }},
        {"VecMagnitudeCF64", 2, [=](void* const* p, int32_t n) { return VecMagnitudeCF64(d(p[0]), d(p[1]), n); }},
        {"VecMagnitudeSplitF64", 3,
         [=](void* const* p, int32_t n) { return VecMagnitudeSplitF64(d(p[0]), d(p[1]), d(p[2]), n); }},
        {"VecMagnitudeCS16ToF32", 2,
         [=](void* const* p, int32_t n) { return VecMagnitudeCS16ToF32(s16(p[0]), f(p[1]), n); }},
        {"VecMagnitudeScaledCS16", 2,
         [=](void* const* p, int32_t n) { return VecMagnitudeScaledCS16(s16(p[0]), s16(p[1]), n, 3); }},
        {"VecMagnitudeSplitScaledS16", 3,
         [=](void* const* p, int32_t n) { return VecMagnitudeSplitScaledS16(s16(p[0]), s16(p[1]), s16(p[2]), n, -2); }},
        {"VecMagnitudeScaledCS32", 2,
         [=](void* const* p, int32_t n) {
             return VecMagnitudeScaledCS32(static_cast<int32_t*>(p[0]), static_cast<int32_t*>(p[1]), n, 1);
         }},
        {"VecPhaseSplitF32", 3,
         [=](void* const* p, int32_t n) { return VecPhaseSplitF32(f(p[0]), f(p[1]), f(p[2]), n); }},
        {"VecReverseS16", 2, [=](void* const* p, int32_t n) { return VecReverseS16(s16(p[0]), s16(p[1]), n); }},
        {"VecReverseInPlaceS16", 1, [=](void* const* p, int32_t n) { return VecReverseInPlaceS16(s16(p[0]), n); }},
        {"VecReverseU8", 2, [=](void* const* p, int32_t n) { return VecReverseU8(u8(p[0]), u8(p[1]), n); }},
        {"VecReverseInPlaceU8", 1, [=](void* const* p, int32_t n) { return VecReverseInPlaceU8(u8(p[0]), n); }},
    };
}

class VecEntryStatusTest : public vectest::PathTest {};

TEST_P(VecEntryStatusTest, NullPointersThenBadLengthsAndNothingWritten) {
    constexpr size_t Bytes = 256;
    for (const EntryCase& c : EntryCases()) {
        std::vector<std::vector<uint8_t>> buffers(3, std::vector<uint8_t>(Bytes, 0x3F));  // 0x3F3F3F3F ≈ 0.747f
        void* valid[3] = {buffers[0].data(), buffers[1].data(), buffers[2].data()};
        // A null pointer in any position wins over any length, even one that is also bad.
        for (int which = 0; which < c.pointers; ++which) {
            void* p[3] = {valid[0], valid[1], valid[2]};
            p[which] = nullptr;
            for (int32_t len : {0, -1, 4}) {
                EXPECT_EQ(c.call(p, len), VecErrNullPointer) << c.name << " null #" << which << " len " << len;
            }
        }
        for (int32_t len : {0, -1, -1000, INT32_MIN}) {
            EXPECT_EQ(c.call(valid, len), VecErrBadLength) << c.name << " len " << len;
        }
        for (const auto& b : buffers) {
            for (uint8_t byte : b) ASSERT_EQ(byte, 0x3F) << c.name << " wrote although it failed";
        }
        EXPECT_EQ(c.call(valid, 4), VecOk) << c.name;
    }
}

TEST_P(VecEntryStatusTest, StateObjectsAreCheckedAfterPointersAndLengths) {
    struct State {
        uint32_t tag;
    };
    const State right{0x49493134u}, wrong{0x49493032u};
    float data[4] = {};
    const struct {
        const State* state;
        const float* src;
        int32_t len;
        VecStatus expected;
    } Cases[] = {
        {nullptr, data, 4, VecErrNullPointer},
        {&wrong, nullptr, 0, VecErrNullPointer},
        {&wrong, data, 0, VecErrBadLength},
        {&wrong, data, 4, VecErrWrongObject},
        {&right, data, 4, VecOk},
        {&right, data, -3, VecErrBadLength},
    };
    for (const auto& c : Cases) {
        EXPECT_EQ(VecCheckStateArgs(c.state, 0x49493134u, c.len, c.src), c.expected);
    }
}

VEC_INSTANTIATE_PATHS(VecEntryStatusTest);

// ---------------------------------------------------------------------------------------------------
// Elementwise operations: bit-exact against a double-precision reference on every path

struct ElementwiseCase {
    const char* name;
    // a and b are sources; d holds c on entry for the in-place forms and receives the result.
    std::function<VecStatus(const float* a, const float* b, float* d, int32_t n)> run;
    std::function<float(float a, float b, float c)> reference;
};

std::vector<ElementwiseCase> ElementwiseCases() {
    auto dbl = [](float x) { return static_cast<double>(x); };
    return {
        {"Add", [](const float* a, const float* b, float* d, int32_t n) { return VecAddF32(a, b, d, n); },
         [=](float a, float b, float) { return Round(dbl(a) + dbl(b)); }},
        {"Sub (second minus first)",
         [](const float* a, const float* b, float* d, int32_t n) { return VecSubF32(a, b, d, n); },
         [=](float a, float b, float) { return Round(dbl(b) - dbl(a)); }},
        {"AddInPlace", [](const float* a, const float*, float* d, int32_t n) { return VecAddInPlaceF32(a, d, n); },
         [=](float a, float, float c) { return Round(dbl(c) + dbl(a)); }},
        {"AddConst", [](const float* a, const float*, float* d, int32_t n) { return VecAddConstF32(a, 0.375f, d, n); },
         [=](float a, float, float) { return Round(dbl(a) + 0.375); }},
        {"AddConstInPlace",
         [](const float*, const float*, float* d, int32_t n) { return VecAddConstInPlaceF32(-1.5f, d, n); },
         [=](float, float, float c) { return Round(dbl(c) - 1.5); }},
        {"AddConstInPlace of 0 changes nothing",
         [](const float*, const float*, float* d, int32_t n) { return VecAddConstInPlaceF32(0.0f, d, n); },
         [](float, float, float c) { return c; }},
        {"MulConst", [](const float* a, const float*, float* d, int32_t n) { return VecMulConstF32(a, 3.25f, d, n); },
         [=](float a, float, float) { return Round(dbl(a) * 3.25); }},
        {"MulConstInPlace",
         [](const float*, const float*, float* d, int32_t n) { return VecMulConstInPlaceF32(-0.1f, d, n); },
         [=](float, float, float c) { return Round(dbl(c) * dbl(-0.1f)); }},
        {"MulConstInPlace by 1 changes nothing",
         [](const float*, const float*, float* d, int32_t n) { return VecMulConstInPlaceF32(1.0f, d, n); },
         [](float, float, float c) { return c; }},
        {"MulConstInPlace by 0 zeroes, NaN included",
         [](const float*, const float*, float* d, int32_t n) { return VecMulConstInPlaceF32(-0.0f, d, n); },
         [](float, float, float) { return 0.0f; }},
        {"AddProduct", [](const float* a, const float* b, float* d, int32_t n) { return VecAddProductF32(a, b, d, n); },
         [=](float a, float b, float c) { return Round(dbl(c) + dbl(Round(dbl(a) * dbl(b)))); }},
        {"Sqr", [](const float* a, const float*, float* d, int32_t n) { return VecSqrF32(a, d, n); },
         [=](float a, float, float) { return Round(dbl(a) * dbl(a)); }},
        {"SqrInPlace", [](const float*, const float*, float* d, int32_t n) { return VecSqrInPlaceF32(d, n); },
         [=](float, float, float c) { return Round(dbl(c) * dbl(c)); }},
        {"Abs", [](const float* a, const float*, float* d, int32_t n) { return VecAbsF32(a, d, n); },
         [](float a, float, float) { return FromBits(Bits(a) & 0x7FFFFFFFu); }},
        {"AbsInPlace", [](const float*, const float*, float* d, int32_t n) { return VecAbsInPlaceF32(d, n); },
         [](float, float, float c) { return FromBits(Bits(c) & 0x7FFFFFFFu); }},
    };
}

class VecElementwiseTest : public vectest::PathTest {};

TEST_P(VecElementwiseTest, EveryLengthAndOffsetMatchesTheReference) {
    const std::vector<float> a = MixedFloats(1200, 1), b = MixedFloats(1200, 2), c = MixedFloats(1200, 3);
    for (const ElementwiseCase& t : ElementwiseCases()) {
        for (int32_t n : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 31, 33, 63, 64, 65, 1000}) {
            for (int offset = 0; offset < 4; ++offset) {
                std::vector<float> d(c.begin(), c.begin() + n + offset + 1);
                const float after = d[n + offset];
                ASSERT_EQ(t.run(a.data() + offset, b.data() + offset, d.data() + offset, n), VecOk);
                for (int32_t i = 0; i < n; ++i) {
                    ASSERT_TRUE(SameFloat(t.reference(a[offset + i], b[offset + i], c[offset + i]), d[offset + i]))
                        << t.name << " n " << n << " offset " << offset << " element " << i << " of " << a[offset + i]
                        << ", " << b[offset + i] << ", " << c[offset + i];
                }
                ASSERT_EQ(Bits(d[n + offset]), Bits(after)) << t.name << ": wrote past the end";
            }
        }
    }
}

TEST_P(VecElementwiseTest, ComplexProductMatchesTheFloatFormula) {
    const std::vector<float> a = MixedFloats(200, 4), b = MixedFloats(200, 5);
    for (int32_t n : {1, 2, 3, 5, 8, 99}) {
        std::vector<float> d(2 * n + 1, 7.0f);
        ASSERT_EQ(VecMulComplexCF32(a.data(), b.data(), d.data(), n), VecOk);
        for (int32_t i = 0; i < n; ++i) {
            const double ar = a[2 * i], ai = a[2 * i + 1], br = b[2 * i], bi = b[2 * i + 1];
            const float re = Round(double(Round(ar * br)) - double(Round(ai * bi)));
            const float im = Round(double(Round(ar * bi)) + double(Round(ai * br)));
            ASSERT_TRUE(SameFloat(re, d[2 * i])) << i;
            ASSERT_TRUE(SameFloat(im, d[2 * i + 1])) << i;
        }
        EXPECT_EQ(d[2 * n], 7.0f);
    }
    // In place, as the callers use it.
    std::vector<float> x = {1, 2, 3, -4, 0.5f, 0.25f}, y = {3, -1, 2, 2, -8, 4};
    ASSERT_EQ(VecMulComplexCF32(x.data(), y.data(), x.data(), 3), VecOk);
    EXPECT_EQ(x, (std::vector<float>{5, 5, 14, -2, -5, 0}));
}

TEST_P(VecElementwiseTest, DoubleOperations) {
    std::vector<double> src(102), dst(102, 9.0);
    for (size_t i = 0; i < src.size(); ++i)
        src[i] = std::ldexp(static_cast<double>(i) - 50.3, static_cast<int>(i % 40) - 20);
    for (int32_t n : {1, 2, 3, 100, 101}) {
        std::fill(dst.begin(), dst.end(), 9.0);
        ASSERT_EQ(VecMulConstF64(src.data(), -2.75, dst.data(), n), VecOk);
        for (int32_t i = 0; i < n; ++i) ASSERT_EQ(dst[i], src[i] * -2.75);
        EXPECT_EQ(dst[n], 9.0);
        std::vector<double> in(src.begin(), src.begin() + n + 1);
        ASSERT_EQ(VecAddConstInPlaceF64(1e-3, in.data(), n), VecOk);
        for (int32_t i = 0; i < n; ++i) ASSERT_EQ(in[i], src[i] + 1e-3);
        EXPECT_EQ(in[n], src[n]);
    }
}

TEST_P(VecElementwiseTest, Conversions) {
    std::vector<int16_t> s16 = {0, 1, -1, 32767, -32768, 12345, -2222, 7, 8, 9, 10, -11, 12, 13, 14, 15, 16, 17, 18};
    std::vector<int32_t> s32 = {0, 1, -1, INT32_MAX, INT32_MIN, 16777217, -16777219, 123456789, 5, 6, 7, 8, 33554435};
    const std::vector<float> f = MixedFloats(37, 6);
    std::vector<double> d(37);
    for (size_t i = 0; i < d.size(); ++i)
        d[i] = std::ldexp(1.0 + static_cast<double>(i) / 7.0, static_cast<int>(i) * 9 - 160);
    d[3] = std::numeric_limits<double>::quiet_NaN();
    d[4] = 1e300;
    d[5] = -1e-300;
    for (int32_t n = 1; n <= 13; ++n) {
        std::vector<float> out(n + 1, -9.0f);
        ASSERT_EQ(VecConvertS16ToF32(s16.data(), out.data(), n), VecOk);
        for (int32_t i = 0; i < n; ++i) ASSERT_EQ(out[i], static_cast<float>(s16[i]));
        ASSERT_EQ(VecConvertS32ToF32(s32.data(), out.data(), n), VecOk);
        for (int32_t i = 0; i < n; ++i) ASSERT_EQ(out[i], Round(static_cast<double>(s32[i]))) << s32[i];
        EXPECT_EQ(out[n], -9.0f);
    }
    for (int32_t n : {1, 3, 4, 5, 19, 37}) {
        std::vector<double> wide(n + 1, -9.0);
        ASSERT_EQ(VecConvertF32ToF64(f.data(), wide.data(), n), VecOk);
        for (int32_t i = 0; i < n; ++i) {
            ASSERT_TRUE(std::isnan(f[i]) ? std::isnan(wide[i]) : Bits(wide[i]) == Bits(static_cast<double>(f[i])));
        }
        EXPECT_EQ(wide[n], -9.0);
        std::vector<float> narrow(n + 1, -9.0f);
        ASSERT_EQ(VecConvertF64ToF32(d.data(), narrow.data(), n), VecOk);
        for (int32_t i = 0; i < n; ++i) ASSERT_TRUE(SameFloat(static_cast<float>(d[i]), narrow[i])) << d[i];
        EXPECT_EQ(narrow[n], -9.0f);
    }
}

VEC_INSTANTIATE_PATHS(VecElementwiseTest);

// ---------------------------------------------------------------------------------------------------
// Reductions

class VecReduceTest : public vectest::PathTest {};

TEST_P(VecReduceTest, ExtremesAndTheFirstIndexOfTheMaximum) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> small(-20, 20);
    for (int32_t n : {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 100, 1001}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<float> v(n);
            for (auto& x : v) x = static_cast<float>(small(rng)) + 0.5f;  // many ties, no zeros
            float lo = v[0], hi = v[0];
            int32_t first = 0;
            for (int32_t i = 0; i < n; ++i) {
                lo = std::min(lo, v[i]);
                if (v[i] > hi) hi = v[i], first = i;
            }
            float mn = 0, mx = 0, m2 = 0;
            int32_t at = -1;
            ASSERT_EQ(VecMinMaxF32(v.data(), n, &mn, &mx), VecOk);
            ASSERT_EQ(VecMaxF32(v.data(), n, &m2), VecOk);
            ASSERT_EQ(VecMaxIndexF32(v.data(), n, &m2, &at), VecOk);
            EXPECT_EQ(mn, lo);
            EXPECT_EQ(mx, hi);
            EXPECT_EQ(m2, hi);
            EXPECT_EQ(at, first) << "n " << n;
        }
    }
}

TEST_P(VecReduceTest, NaNCountsOnlyAsTheFirstElement) {
    for (int32_t n : {1, 5, 9, 40}) {
        std::vector<float> v(n);
        for (int32_t i = 0; i < n; ++i) v[i] = static_cast<float>((i * 7) % 11) - 5.0f;
        std::vector<float> later = v;
        later[n / 2] = NaN;
        float mn, mx, m;
        int32_t at;
        ASSERT_EQ(VecMinMaxF32(later.data(), n, &mn, &mx), VecOk);
        if (n > 1) {
            float lo = 1e9f, hi = -1e9f;
            for (int32_t i = 0; i < n; ++i)
                if (i != n / 2) lo = std::min(lo, v[i]), hi = std::max(hi, v[i]);
            EXPECT_EQ(mn, lo);
            EXPECT_EQ(mx, hi);
        }
        std::vector<float> first = v;
        first[0] = NaN;
        ASSERT_EQ(VecMinMaxF32(first.data(), n, &mn, &mx), VecOk);
        EXPECT_TRUE(std::isnan(mn) && std::isnan(mx));
        ASSERT_EQ(VecMaxF32(first.data(), n, &m), VecOk);
        EXPECT_TRUE(std::isnan(m));
        ASSERT_EQ(VecMaxIndexF32(first.data(), n, &m, &at), VecOk);
        EXPECT_TRUE(std::isnan(m));
        EXPECT_EQ(at, 0);
    }
}

TEST_P(VecReduceTest, DotProductWithinTheRoundingBoundOfADoubleSum) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int32_t n : {1, 2, 3, 4, 5, 15, 16, 17, 64, 1000, 4099}) {
        std::vector<float> a(n), b(n);
        for (int32_t i = 0; i < n; ++i) a[i] = u(rng), b[i] = u(rng) * 100.0f;
        double exact = 0, magnitude = 0;
        for (int32_t i = 0; i < n; ++i) {
            exact += static_cast<double>(a[i]) * b[i];
            magnitude += std::fabs(static_cast<double>(a[i]) * b[i]);
        }
        float result = 0;
        ASSERT_EQ(VecDotProductF32(a.data(), b.data(), n, &result), VecOk);
        EXPECT_NEAR(result, exact, (n + 2) * std::ldexp(magnitude, -24)) << "n " << n;
        // Sum of squares, as the callers use it.
        ASSERT_EQ(VecDotProductF32(a.data(), a.data(), n, &result), VecOk);
        double squares = 0;
        for (float x : a) squares += static_cast<double>(x) * x;
        EXPECT_NEAR(result, squares, (n + 2) * std::ldexp(squares, -24));
    }
}

VEC_INSTANTIATE_PATHS(VecReduceTest);

// ---------------------------------------------------------------------------------------------------
// Copy, move, zero

class VecMoveTest : public vectest::PathTest {};

TEST_P(VecMoveTest, CopyAndZeroWriteExactlyTheirBytesAtEveryOffset) {
    std::vector<float> src(300);
    for (size_t i = 0; i < src.size(); ++i) src[i] = FromBits(0x80000001u + static_cast<uint32_t>(i) * 0x01010101u);
    for (size_t offset = 0; offset < 64; offset += 4) {
        for (int32_t n : {1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 31, 64, 65, 257}) {
            vectest::GuardedBuffer buffer(4 * static_cast<size_t>(n), offset);
            ASSERT_EQ(VecCopyF32(src.data() + 1, buffer.as<float>(), n), VecOk);
            ASSERT_EQ(std::memcmp(buffer.data(), src.data() + 1, 4 * static_cast<size_t>(n)), 0)
                << n << " at " << offset;
            ASSERT_TRUE(buffer.GuardsIntact()) << n << " at " << offset;
            ASSERT_EQ(VecZeroF32(buffer.as<float>(), n), VecOk);
            for (int32_t i = 0; i < 4 * n; ++i) ASSERT_EQ(buffer.data()[i], 0) << n << " at " << offset;
            ASSERT_TRUE(buffer.GuardsIntact());
        }
    }
    for (size_t offset : {0, 4, 8, 12}) {
        for (int32_t n : {1, 2, 3, 33}) {
            vectest::GuardedBuffer buffer(8 * static_cast<size_t>(n), offset);
            ASSERT_EQ(VecCopyF64(reinterpret_cast<const double*>(src.data() + 2), buffer.as<double>(), n), VecOk);
            ASSERT_EQ(std::memcmp(buffer.data(), src.data() + 2, 8 * static_cast<size_t>(n)), 0);
            ASSERT_EQ(VecZeroF64(buffer.as<double>(), n), VecOk);
            for (int32_t i = 0; i < 8 * n; ++i) ASSERT_EQ(buffer.data()[i], 0);
            ASSERT_TRUE(buffer.GuardsIntact());
        }
    }
}

TEST_P(VecMoveTest, ZeroKernelAtOddAddressesAndLengths) {
    for (size_t offset = 0; offset < 17; ++offset) {
        for (int64_t n : {1, 2, 3, 5, 8, 15, 16, 17, 63, 64, 65, 200}) {
            vectest::GuardedBuffer buffer(static_cast<size_t>(n), offset);
            std::memset(buffer.data(), 0x77, static_cast<size_t>(n));
            EXPECT_EQ(VecMoveKernelTable[Path()]->zero(buffer.data(), n), buffer.data());
            for (int64_t i = 0; i < n; ++i) ASSERT_EQ(buffer.data()[i], 0) << n << " at " << offset;
            ASSERT_TRUE(buffer.GuardsIntact()) << n << " at " << offset;
            std::vector<uint8_t> from(static_cast<size_t>(n));
            for (int64_t i = 0; i < n; ++i) from[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 13 + 1);
            VecMoveKernelTable[Path()]->copy(from.data(), buffer.data(), n);
            ASSERT_EQ(std::memcmp(buffer.data(), from.data(), static_cast<size_t>(n)), 0);
            ASSERT_TRUE(buffer.GuardsIntact());
        }
    }
}

TEST_P(VecMoveTest, CopiesAboveOneMiBAskForTheCacheAndStreamBeyondIt) {
    // A processor with a 1 MiB cache: copies up to 1 MiB never ask; larger ones stream.
    vectest::FakeCpu cpu;
    cpu.Vendor("GenuineIntel", 4).Cache(0, 1, 1, 8, 1, 64, 64).Cache(1, 3, 2, 16, 1, 64, 1024);
    const VecCpuProbe* old = VecTestSetKernelCpuProbe(&cpu.probe);
    for (int32_t n : {262144 - 4, 262144 + 1000, 300001}) {
        std::vector<float> src(n), dst(n + 2, -1.0f);
        for (int32_t i = 0; i < n; ++i) src[i] = static_cast<float>(i);
        cpu.cpuidCalls = 0;
        ASSERT_EQ(VecCopyF32(src.data(), dst.data() + 1, n), VecOk);
        EXPECT_EQ(std::memcmp(src.data(), dst.data() + 1, 4 * static_cast<size_t>(n)), 0);
        EXPECT_EQ(dst[0], -1.0f);
        EXPECT_EQ(dst[n + 1], -1.0f);
        if (Path() != VecPathGeneric) {
            EXPECT_EQ(cpu.cpuidCalls > 0, n > 262144) << n;
        }
    }
    VecTestSetKernelCpuProbe(old);
}

TEST_P(VecMoveTest, MoveHandlesOverlapInBothDirections) {
    for (int32_t n : {1, 2, 3, 4, 5, 8, 9, 31, 100}) {
        for (int32_t shift : {-9, -5, -4, -3, -1, 1, 2, 3, 4, 7, 13}) {
            std::vector<float> v(n + 40), expected;
            for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i);
            expected = v;
            const int32_t from = 20, to = 20 + shift;
            std::memmove(expected.data() + to, expected.data() + from, 4 * static_cast<size_t>(n));
            ASSERT_EQ(VecMoveF32(v.data() + from, v.data() + to, n), VecOk);
            ASSERT_EQ(v, expected) << "n " << n << " shift " << shift;
        }
    }
}

VEC_INSTANTIATE_PATHS(VecMoveTest);

}  // namespace
