// Complex magnitudes on every path against a double-precision reference.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/basic/VecBasic.h"
#include "vector/basic/VecBasicKernels.h"

namespace {

using vectest::Bits;
using vectest::GuardedBuffer;

const double EstimateError = std::ldexp(1.0, -21);  // relative, after one Newton step

double TrueMagnitude(double re, double im) { return std::sqrt(re * re + im * im); }
float GenericMagnitude(float re, float im) { return static_cast<float>(TrueMagnitude(re, im)); }
// The exact route of the SIMD paths: the square root of the single-precision sum of squares.
float FloatRoute(float re, float im) { return std::sqrt(re * re + im * im); }

::testing::AssertionResult Near(double expected, float actual, double relative) {
    if (std::isnan(expected) ? std::isnan(actual) : std::fabs(actual - expected) <= relative * std::fabs(expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "expected " << expected << ", got " << actual << " (relative error "
                                         << std::fabs(actual - expected) / std::fabs(expected) << ")";
}

std::vector<float> RandomPairs(int32_t n, uint32_t seed, int minExp = -20, int maxExp = 20) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> m(-1.0f, 1.0f);
    std::uniform_int_distribution<int> e(minExp, maxExp);
    std::vector<float> v(2 * static_cast<size_t>(n));
    for (auto& x : v) x = std::ldexp(m(rng), e(rng));
    return v;
}

class VecMagnitudeTest : public vectest::PathTest {};

TEST_P(VecMagnitudeTest, RandomVectorsAtEveryDestinationAlignment) {
    const bool generic = Path() == VecPathGeneric;
    for (int32_t n : {1, 2, 3, 4, 7, 8, 9, 15, 16, 17, 100, 1001}) {
        const std::vector<float> src = RandomPairs(n, static_cast<uint32_t>(n));
        for (size_t offset : {0, 4, 8, 12}) {
            GuardedBuffer dst(4 * static_cast<size_t>(n), offset);
            ASSERT_EQ(VecMagnitudeCF32(src.data(), dst.as<float>(), n), VecOk);
            for (int32_t i = 0; i < n; ++i) {
                float got;
                std::memcpy(&got, dst.data() + 4 * i, 4);
                if (generic) {
                    ASSERT_EQ(Bits(got), Bits(GenericMagnitude(src[2 * i], src[2 * i + 1]))) << i;
                } else {
                    ASSERT_TRUE(Near(TrueMagnitude(src[2 * i], src[2 * i + 1]), got, EstimateError))
                        << "n " << n << " at " << i;
                }
            }
            ASSERT_TRUE(dst.GuardsIntact()) << n << " at " << offset;
        }
    }
}

TEST_P(VecMagnitudeTest, SpecialElements) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float re, im;
        float simd;  // the SIMD paths' result
        bool exact;  // bit for bit, else within the estimate's error
    } Cases[] = {
        {0.0f, 0.0f, 0.0f, true},
        {-0.0f, 0.0f, 0.0f, true},
        {3.0f, 4.0f, 5.0f, false},
        // Squared magnitudes beyond the float range: the magnitude itself, as on the Generic path.
        {1e20f, 1e20f, GenericMagnitude(1e20f, 1e20f), true},
        {-3e38f, 2e19f, GenericMagnitude(-3e38f, 2e19f), true},
        {2e19f, -1e-30f, 2e19f, true},
        {3e38f, 3e38f, inf, true},
        {inf, 1.0f, inf, true},
        {-inf, nan, nan, true},
        {2.0f, nan, nan, true},
    };
    for (const auto& c : Cases) {
        // Alone (a tail of one), and inside a block of eight ordinary elements.
        for (int32_t position : {0, 3, 13}) {
            std::vector<float> src = RandomPairs(16, 5, -3, 3);
            src[2 * position] = c.re;
            src[2 * position + 1] = c.im;
            alignas(16) float dst[16];
            ASSERT_EQ(VecMagnitudeCF32(src.data(), dst, position == 0 ? 1 : 16), VecOk);
            const float got = dst[position];
            const bool generic = Path() == VecPathGeneric;
            const float expected = generic ? GenericMagnitude(c.re, c.im) : c.simd;
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(got)) << c.re << ", " << c.im;
            } else if (generic || c.exact) {
                EXPECT_EQ(Bits(got), Bits(expected)) << c.re << ", " << c.im << " at " << position;
            } else {
                EXPECT_TRUE(Near(expected, got, EstimateError)) << c.re << ", " << c.im << " at " << position;
            }
        }
    }
}

TEST_P(VecMagnitudeTest, ABlockWithATinyOrZeroElementTakesExactSquareRoots) {
    if (Path() == VecPathGeneric) GTEST_SKIP() << "the Generic path has no blocks";
    const float tinyParts[] = {0.0f, 1e-20f, -3e-23f, std::numeric_limits<float>::quiet_NaN()};
    for (float tiny : tinyParts) {
        for (int32_t k = 0; k < 8; ++k) {
            std::vector<float> src = RandomPairs(24, 9, -5, 5);
            src[2 * (8 + k)] = tiny;
            src[2 * (8 + k) + 1] = 0.0f;
            alignas(16) float dst[24];
            ASSERT_EQ(VecMagnitudeCF32(src.data(), dst, 24), VecOk);
            // The middle block (elements 8 to 15) is all exact; its neighbours are estimates.
            for (int32_t i = 8; i < 16; ++i) {
                const float exact = FloatRoute(src[2 * i], src[2 * i + 1]);
                if (std::isnan(exact)) {
                    EXPECT_TRUE(std::isnan(dst[i]));
                } else {
                    EXPECT_EQ(Bits(dst[i]), Bits(exact)) << "tiny " << tiny << " at " << k << ", element " << i;
                }
            }
            for (int32_t i : {0, 7, 16, 23}) {
                EXPECT_TRUE(Near(TrueMagnitude(src[2 * i], src[2 * i + 1]), dst[i], EstimateError));
            }
        }
    }
    // A part of 1e-20: the SIMD paths give the root of the single-precision (subnormal) sum.
    const float src[2] = {1e-20f, 0.0f};
    float dst = -1;
    ASSERT_EQ(VecMagnitudeCF32(src, &dst, 1), VecOk);
    EXPECT_EQ(dst, FloatRoute(1e-20f, 0.0f));
}

TEST_P(VecMagnitudeTest, HeadAndTailWriteOnlyTheirElements) {
    // Destinations 4, 8 and 12 past a multiple of 16 have three, two and one head elements; counts
    // shorter than the head, and tails of 1 to 7, write exactly len floats and read exactly len pairs.
    for (size_t offset : {4, 8, 12}) {
        for (int32_t n = 1; n <= 20; ++n) {
            const std::vector<float> values = RandomPairs(n, 77);
            std::vector<float> src(values);  // exactly n pairs: a read past the end shows under ASan
            GuardedBuffer dst(4 * static_cast<size_t>(n), offset);
            ASSERT_EQ(VecMagnitudeCF32(src.data(), dst.as<float>(), n), VecOk);
            for (int32_t i = 0; i < n; ++i) {
                float got;
                std::memcpy(&got, dst.data() + 4 * i, 4);
                ASSERT_TRUE(Near(TrueMagnitude(src[2 * i], src[2 * i + 1]), got, Path() ? EstimateError : 1e-7));
            }
            ASSERT_TRUE(dst.GuardsIntact()) << n << " at " << offset;
        }
    }
}

TEST_P(VecMagnitudeTest, SimdKernelsTakeVectorsOffTheirElementAlignment) {
    // Destinations that are not even 4-byte aligned get head elements stored one by one (bits 2 and 3
    // of the address decide) and unaligned blocks; sources may lie anywhere.
    if (Path() == VecPathGeneric) GTEST_SKIP() << "the Generic path takes float-aligned vectors";
    for (size_t offset : {1, 2, 5, 7, 10, 15}) {
        for (int32_t n : {1, 3, 9, 20}) {
            const std::vector<float> values = RandomPairs(n, 5);
            GuardedBuffer src(8 * static_cast<size_t>(n), (offset * 3) % 16), dst(4 * static_cast<size_t>(n), offset);
            std::memcpy(src.data(), values.data(), 8 * static_cast<size_t>(n));
            ASSERT_EQ(VecMagnitudeCF32(src.as<float>(), dst.as<float>(), n), VecOk);
            for (int32_t i = 0; i < n; ++i) {
                float got;
                std::memcpy(&got, dst.data() + 4 * i, 4);
                ASSERT_TRUE(Near(TrueMagnitude(values[2 * i], values[2 * i + 1]), got, EstimateError))
                    << "n " << n << " at " << offset << ", element " << i;
            }
            ASSERT_TRUE(dst.GuardsIntact()) << n << " at " << offset;
        }
    }
}

VEC_INSTANTIATE_PATHS(VecMagnitudeTest);

// ---------------------------------------------------------------------------------------------------
// The further forms, through their entries on every path

class VecMagnitudeFormsTest : public vectest::PathTest {
protected:
    double Tolerance() const { return Path() == VecPathGeneric ? std::ldexp(1.0, -24) : EstimateError; }
};

TEST_P(VecMagnitudeFormsTest, SplitFloat) {
    for (int32_t n : {1, 2, 3, 4, 5, 9, 64, 67}) {
        std::vector<float> pairs = RandomPairs(n, 3), re(n), im(n), dst(n + 1, -1.0f);
        for (int32_t i = 0; i < n; ++i) re[i] = pairs[2 * i], im[i] = pairs[2 * i + 1];
        if (n > 2) re[1] = 0, im[1] = 0;           // exact 0
        if (n > 3) re[2] = 1e-20f, im[2] = 0;      // subnormal square
        if (n > 4) re[3] = 1e25f, im[3] = -2e25f;  // square beyond the float range
        ASSERT_EQ(VecMagnitudeSplitF32(re.data(), im.data(), dst.data(), n), VecOk);
        for (int32_t i = 0; i < n; ++i) {
            if (i == 2 && n > 3 && Path() != VecPathGeneric) {
                EXPECT_EQ(dst[i], FloatRoute(re[i], im[i]));
            } else {
                EXPECT_TRUE(Near(TrueMagnitude(re[i], im[i]), dst[i], Tolerance())) << "n " << n << " element " << i;
            }
        }
        EXPECT_EQ(dst[n], -1.0f);
    }
}

TEST_P(VecMagnitudeFormsTest, DoubleFormsAreExact) {
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(-1e6, 1e6);
    for (int32_t n : {1, 2, 3, 10, 11}) {
        std::vector<double> pairs(2 * n), re(n), im(n), a(n + 1, -1.0), b(n + 1, -1.0);
        for (auto& x : pairs) x = u(rng);
        for (int32_t i = 0; i < n; ++i) re[i] = pairs[2 * i], im[i] = pairs[2 * i + 1];
        ASSERT_EQ(VecMagnitudeCF64(pairs.data(), a.data(), n), VecOk);
        ASSERT_EQ(VecMagnitudeSplitF64(re.data(), im.data(), b.data(), n), VecOk);
        for (int32_t i = 0; i < n; ++i) {
            const double expected = std::sqrt(re[i] * re[i] + im[i] * im[i]);
            EXPECT_EQ(a[i], expected);
            EXPECT_EQ(b[i], expected);
        }
        EXPECT_EQ(a[n], -1.0);
        EXPECT_EQ(b[n], -1.0);
    }
}

TEST_P(VecMagnitudeFormsTest, SimdDoubleFormsTakeVectorsOffTheirElementAlignment) {
    if (Path() == VecPathGeneric) GTEST_SKIP() << "the Generic path takes double-aligned vectors";
    const double pairs[6] = {3, 4, -5, 12, 1e-3, 7e5}, re[3] = {3, -5, 1e-3}, im[3] = {4, 12, 7e5};
    for (size_t offset : {4, 12}) {
        GuardedBuffer src(sizeof pairs, offset), srcRe(sizeof re, offset), srcIm(sizeof im, 0), a(24, offset),
            b(24, offset);
        std::memcpy(src.data(), pairs, sizeof pairs);
        std::memcpy(srcRe.data(), re, sizeof re);
        std::memcpy(srcIm.data(), im, sizeof im);
        ASSERT_EQ(VecMagnitudeCF64(src.as<double>(), a.as<double>(), 3), VecOk);
        ASSERT_EQ(VecMagnitudeSplitF64(srcRe.as<double>(), srcIm.as<double>(), b.as<double>(), 3), VecOk);
        for (int i = 0; i < 3; ++i) {
            double x, y;
            std::memcpy(&x, a.data() + 8 * i, 8);
            std::memcpy(&y, b.data() + 8 * i, 8);
            EXPECT_EQ(x, std::sqrt(re[i] * re[i] + im[i] * im[i])) << offset << " " << i;
            EXPECT_EQ(y, x) << offset << " " << i;
        }
        EXPECT_TRUE(a.GuardsIntact());
        EXPECT_TRUE(b.GuardsIntact());
    }
}

TEST_P(VecMagnitudeFormsTest, Int16PairsToFloat) {
    std::vector<int16_t> src = {3, 4, 0, 0, -32768, -32768, 32767, -32768, 1, 0, -7, 24, 100, -100, 12345, 6789, 5, 5};
    const int32_t n = static_cast<int32_t>(src.size() / 2);
    for (int32_t len = 1; len <= n; ++len) {
        std::vector<float> dst(len + 1, -1.0f);
        ASSERT_EQ(VecMagnitudeCS16ToF32(src.data(), dst.data(), len), VecOk);
        for (int32_t i = 0; i < len; ++i) {
            // The sum of squares becomes a float before the root: up to 2^-24 more relative error.
            EXPECT_TRUE(Near(TrueMagnitude(src[2 * i], src[2 * i + 1]), dst[i], Tolerance() + std::ldexp(1.0, -24)))
                << i;
        }
        EXPECT_EQ(dst[len], -1.0f);
    }
}

// The nearest integer to |z|·2^-s from doubles, when the true value is not within 1e-6 of a tie.
bool ReferenceScaled(int32_t re, int32_t im, int32_t s, int64_t* result) {
    const double v = std::sqrt(static_cast<double>(re) * re + static_cast<double>(im) * im) * std::ldexp(1.0, -s);
    const double frac = v - std::floor(v);
    if (std::fabs(frac - 0.5) < 1e-6) return false;
    *result = static_cast<int64_t>(std::floor(v + 0.5));
    return true;
}

TEST_P(VecMagnitudeFormsTest, ScaledInt16RoundsToNearestAndSaturates) {
    // The examples: (3, 4) at 1 -> 2 (2.5, to even); 7 at 1 -> 4 (3.5); (-32768, -32768) at 0 -> 32767;
    // (1, 1) at -1 -> 3.
    const struct {
        int16_t re, im;
        int32_t s;
        int16_t expected;
    } Examples[] = {{3, 4, 1, 2},
                    {7, 0, 1, 4},
                    {-32768, -32768, 0, 32767},
                    {1, 1, -1, 3},
                    {0, 0, -15, 0},
                    {1, 0, -16, 32767},
                    {0, 0, -20, 0},
                    {-32768, -32768, 16, 1},
                    {-32768, 0, 16, 0},
                    {-32768, 0, 15, 1},
                    {-32768, -32768, 17, 0},
                    {5, 0, 1, 2},
                    {15, 0, 2, 4},
                    {9, 0, 1, 4}};
    for (const auto& e : Examples) {
        const int16_t pair[2] = {e.re, e.im};
        int16_t out[2] = {-1, -1};
        ASSERT_EQ(VecMagnitudeScaledCS16(pair, out, 1, e.s), VecOk);
        EXPECT_EQ(out[0], e.expected) << e.re << ", " << e.im << " scale " << e.s;
        EXPECT_EQ(out[1], -1);
        const int16_t re[1] = {e.re}, im[1] = {e.im};
        out[0] = -1;
        ASSERT_EQ(VecMagnitudeSplitScaledS16(re, im, out, 1, e.s), VecOk);
        EXPECT_EQ(out[0], e.expected) << "split " << e.re << ", " << e.im << " scale " << e.s;
    }

    std::mt19937 rng(12);
    std::uniform_int_distribution<int> any(-32768, 32767), small(-300, 300);
    const int32_t n = 203;
    std::vector<int16_t> pairs(2 * n), re(n), im(n);
    for (int round = 0; round < 8; ++round) {
        for (int32_t i = 0; i < n; ++i) {
            re[i] = static_cast<int16_t>(round % 2 ? small(rng) : any(rng));
            im[i] = static_cast<int16_t>(round % 4 < 2 ? small(rng) : any(rng));
            pairs[2 * i] = re[i];
            pairs[2 * i + 1] = im[i];
        }
        for (int32_t s = -17; s <= 18; ++s) {
            std::vector<int16_t> a(n + 1, -1), b(n + 1, -1), generic(n);
            ASSERT_EQ(VecMagnitudeScaledCS16(pairs.data(), a.data(), n, s), VecOk);
            ASSERT_EQ(VecMagnitudeSplitScaledS16(re.data(), im.data(), b.data(), n, s), VecOk);
            VecMagnitudeKernelTable[VecPathGeneric]->scaledCS16(pairs.data(), generic.data(), n, s);
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_EQ(a[i], generic[i]) << re[i] << ", " << im[i] << " scale " << s;
                ASSERT_EQ(b[i], generic[i]) << re[i] << ", " << im[i] << " scale " << s;
                int64_t expected;
                if (ReferenceScaled(re[i], im[i], s, &expected)) {
                    ASSERT_EQ(generic[i], expected > 32767 ? 32767 : expected)
                        << re[i] << ", " << im[i] << " scale " << s;
                }
            }
            ASSERT_EQ(a[n], -1);
            ASSERT_EQ(b[n], -1);
        }
    }
}

TEST_P(VecMagnitudeFormsTest, ScaledInt16ExactTiesGoToEven) {
    // v = m + 1/2 exactly when x = (2m + 1)²·4^(s-1): for s = 1, x = (2m + 1)².
    for (int32_t m = 0; m < 200; ++m) {
        const int16_t pair[2] = {static_cast<int16_t>(2 * m + 1), 0};
        int16_t out = -1;
        ASSERT_EQ(VecMagnitudeScaledCS16(pair, &out, 1, 1), VecOk);
        EXPECT_EQ(out, (m % 2 == 0) ? m : m + 1) << "tie at " << m << ".5";
    }
}

TEST_P(VecMagnitudeFormsTest, ScaledInt32UsesRoundToNearestWhateverTheCallersMode) {
    const int32_t src[] = {3, 4, 5,           0,          7, 0, INT32_MIN, INT32_MIN,
                           1, 1, -2000000000, 1500000000, 0, 0, 123456,    -654321};
    const int32_t n = 8;
    const uint32_t saved = VecGetMxcsr();
    for (uint32_t rounding : {0x0000u, 0x2000u, 0x4000u, 0x6000u}) {
        for (int32_t s : {-40, -2, 0, 1, 2, 3, 31, 40, 2000}) {
            VecSetMxcsr((saved & ~0x6000u) | rounding);
            int32_t dst[n + 1];
            dst[n] = -1;
            ASSERT_EQ(VecMagnitudeScaledCS32(src, dst, n, s), VecOk);
            EXPECT_EQ(VecGetMxcsr() & 0x6000u, rounding) << "the caller's rounding field comes back";
            VecSetMxcsr(saved);
            for (int32_t i = 0; i < n; ++i) {
                const double v = std::sqrt(static_cast<double>(src[2 * i]) * src[2 * i] +
                                           static_cast<double>(src[2 * i + 1]) * src[2 * i + 1]) *
                                 std::ldexp(1.0, -s);
                const double clamped = v > 2147483647.0 ? 2147483647.0 : v;
                EXPECT_EQ(dst[i], static_cast<int32_t>(std::nearbyint(clamped))) << i << " scale " << s;
            }
            EXPECT_EQ(dst[n], -1);
        }
    }
    VecSetMxcsr(saved);
}

TEST_P(VecMagnitudeFormsTest, EveryFormGivesTheSameBitsAtEveryAlignment) {
    // Heads, exchanged sources and loop variants only change how the values are moved: each form, with
    // its arrays at any offsets from a 64-byte boundary, stores the bits it stores with all of them
    // aligned, and nothing outside its destination.
    struct Form {
        const char* name;
        size_t srcBytes[2];  // per element; 0 for a second array the form does not have
        size_t dstBytes;
        size_t align;  // the element alignment the Generic path takes
        enum { Floats, Doubles, Integers } data;
        void (*run)(const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n, int32_t s);
    };
    const Form Forms[] = {
        {"split float",
         {4, 4},
         4,
         4,
         Form::Floats,
         [](const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n, int32_t) {
             ASSERT_EQ(VecMagnitudeSplitF32(reinterpret_cast<const float*>(a), reinterpret_cast<const float*>(b),
                                            reinterpret_cast<float*>(d), n),
                       VecOk);
         }},
        {"complex double",
         {16, 0},
         8,
         8,
         Form::Doubles,
         [](const uint8_t* a, const uint8_t*, uint8_t* d, int32_t n, int32_t) {
             ASSERT_EQ(VecMagnitudeCF64(reinterpret_cast<const double*>(a), reinterpret_cast<double*>(d), n), VecOk);
         }},
        {"split double",
         {8, 8},
         8,
         8,
         Form::Doubles,
         [](const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n, int32_t) {
             ASSERT_EQ(VecMagnitudeSplitF64(reinterpret_cast<const double*>(a), reinterpret_cast<const double*>(b),
                                            reinterpret_cast<double*>(d), n),
                       VecOk);
         }},
        {"16-bit pairs to float",
         {4, 0},
         4,
         4,
         Form::Integers,
         [](const uint8_t* a, const uint8_t*, uint8_t* d, int32_t n, int32_t) {
             ASSERT_EQ(VecMagnitudeCS16ToF32(reinterpret_cast<const int16_t*>(a), reinterpret_cast<float*>(d), n),
                       VecOk);
         }},
        {"scaled 16-bit pairs",
         {4, 0},
         2,
         2,
         Form::Integers,
         [](const uint8_t* a, const uint8_t*, uint8_t* d, int32_t n, int32_t s) {
             ASSERT_EQ(VecMagnitudeScaledCS16(reinterpret_cast<const int16_t*>(a), reinterpret_cast<int16_t*>(d), n, s),
                       VecOk);
         }},
        {"scaled split 16-bit",
         {2, 2},
         2,
         2,
         Form::Integers,
         [](const uint8_t* a, const uint8_t* b, uint8_t* d, int32_t n, int32_t s) {
             ASSERT_EQ(
                 VecMagnitudeSplitScaledS16(reinterpret_cast<const int16_t*>(a), reinterpret_cast<const int16_t*>(b),
                                            reinterpret_cast<int16_t*>(d), n, s),
                 VecOk);
         }},
        {"scaled 32-bit pairs",
         {8, 0},
         4,
         4,
         Form::Integers,
         [](const uint8_t* a, const uint8_t*, uint8_t* d, int32_t n, int32_t s) {
             ASSERT_EQ(VecMagnitudeScaledCS32(reinterpret_cast<const int32_t*>(a), reinterpret_cast<int32_t*>(d), n, s),
                       VecOk);
         }},
    };
    // 3 with 2 reaches the split 16-bit form with its first array unaligned and its second aligned.
    const size_t Offsets[] = {0, 1, 2, 3, 4, 6, 8, 12};
    std::mt19937 rng(31);
    for (const Form& form : Forms) {
        for (int32_t n : {1, 2, 3, 5, 7, 8, 13, 16, 23, 40}) {
            // Float parts of moderate size, doubles, and integers over their whole range.
            std::vector<uint8_t> values[2];
            for (int k = 0; k < 2; ++k) {
                values[k].resize(form.srcBytes[k] * static_cast<size_t>(n));
                if (form.data == Form::Floats) {
                    const std::vector<float> f = RandomPairs(n, rng(), -30, 30);
                    std::memcpy(values[k].data(), f.data(), values[k].size());
                } else if (form.data == Form::Doubles) {
                    std::uniform_real_distribution<double> u(-1e6, 1e6);
                    for (size_t i = 0; i < values[k].size(); i += 8) {
                        const double v = u(rng);
                        std::memcpy(values[k].data() + i, &v, 8);
                    }
                } else {
                    for (auto& byte : values[k]) byte = static_cast<uint8_t>(rng());
                }
            }
            // Quiet NaNs with payloads, in one part of an element at a time (which of two payloads an
            // addition passes on is the compiler's choice): they come out the same at every address.
            if (form.data != Form::Integers) {
                const size_t unit = form.data == Form::Floats ? 4 : 8;
                for (int k = 0; k < 2; ++k) {
                    for (size_t i = (3 + 5 * static_cast<size_t>(k)) * unit; i < values[k].size(); i += 10 * unit) {
                        const uint32_t q32 = 0x7FC00001u + static_cast<uint32_t>(i);
                        const uint64_t q64 = 0x7FF8000000000001ull + static_cast<uint64_t>(i);
                        std::memcpy(values[k].data() + i, unit == 4 ? static_cast<const void*>(&q32) : &q64, unit);
                    }
                }
            }
            const int32_t s = n % 3 - 1;
            const size_t dstSize = form.dstBytes * static_cast<size_t>(n);
            auto place = [&](int k, size_t offset) {
                GuardedBuffer b(values[k].size(), offset);
                if (!values[k].empty()) std::memcpy(b.data(), values[k].data(), values[k].size());
                return b;
            };
            GuardedBuffer a0 = place(0, 0), b0 = place(1, 0), want(dstSize, 0);
            form.run(a0.data(), b0.data(), want.data(), n, s);
            for (size_t offA : Offsets) {
                for (size_t offB : Offsets) {
                    for (size_t offD : Offsets) {
                        if (Path() == VecPathGeneric &&
                            (offA % form.align != 0 || offB % form.align != 0 || offD % form.align != 0)) {
                            continue;
                        }
                        if (form.srcBytes[1] == 0 && offB != 0) continue;
                        GuardedBuffer a = place(0, offA), b = place(1, offB), d(dstSize, offD);
                        form.run(a.data(), b.data(), d.data(), n, s);
                        ASSERT_EQ(std::memcmp(d.data(), want.data(), dstSize), 0)
                            << form.name << ", " << n << " elements at " << offA << ", " << offB << ", " << offD;
                        ASSERT_TRUE(d.GuardsIntact()) << form.name << ", " << n << " at " << offD;
                    }
                }
            }
        }
    }
}

VEC_INSTANTIATE_PATHS(VecMagnitudeFormsTest);

}  // namespace
