#include "vector/sse/VecSseRoutines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/cpu/VecCpu.h"

namespace {

using vectest::Bits;

const float SseNaN = std::numeric_limits<float>::quiet_NaN();

// A float vector placed at a chosen offset in floats from a 16-byte boundary.
class Placed {
public:
    Placed(size_t n, size_t offset) : storage_(n + 8) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(storage_.data());
        start_ = storage_.data() + ((16 - base % 16) % 16) / 4 + offset;
    }
    float* data() { return start_; }
    float& operator[](size_t i) { return start_[i]; }

private:
    std::vector<float> storage_;
    float* start_;
};

std::vector<float> Random(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-4.0f, 4.0f);
    std::vector<float> v(n);
    for (float& x : v) x = u(rng);
    return v;
}

TEST(CpuFlags, FollowTheirLeafOneBits) {
    VecCpuidRecord r;
    VecCpuid(&r, 1, 0);
    EXPECT_EQ(r.ecx, GetCpuidLeaf1Ecx());
    EXPECT_EQ(r.edx, GetCpuidLeaf1Edx());
    EXPECT_EQ((r.edx >> 25) & 1u, CpuHasSse);
    EXPECT_EQ(1u, CpuHasSse2);  // every x86-64
    const uint8_t saved[6] = {CpuHasSse, CpuHasSse2, CpuHasSse3, CpuHasSsse3, CpuHasSse41, CpuHasSse42};
    SetCpuFeatureFlags((1u << 0) | (1u << 19), 1u << 26);
    EXPECT_EQ((std::vector<int>{0, 1, 1, 0, 1, 0}),
              (std::vector<int>{CpuHasSse, CpuHasSse2, CpuHasSse3, CpuHasSsse3, CpuHasSse41, CpuHasSse42}));
    SetCpuFeatureFlags(0xFFFFFFFFu, 0xFFFFFFFFu);
    EXPECT_EQ(1, CpuHasSse42 + CpuHasSsse3 - CpuHasSse);
    CpuHasSse = saved[0], CpuHasSse2 = saved[1], CpuHasSse3 = saved[2];
    CpuHasSsse3 = saved[3], CpuHasSse41 = saved[4], CpuHasSse42 = saved[5];
}

// Every elementwise routine against its scalar formula, for every count 0..40 and every alignment of
// the destination and the sources.
TEST(SseElementwise, MatchTheirFormulasAtEveryAlignment) {
    const float k = 0.75f, a = -1.25f, b = 0.5f, lo = -1.0f, hi = 1.5f;
    struct Case {
        const char* name;
        std::function<void(float* d1, float* d2, const float* s1, const float* s2, int32_t n)> run;
        std::function<void(float& d1, float& d2, float s1, float s2)> formula;
        bool dual;
    };
    const Case cases[] = {
        {"AddConstInPlace",
         [&](float* d, float*, const float*, const float*, int32_t n) { SseAddConstInPlaceF32(d, n, k); },
         [&](float& d, float&, float, float) { d = d + k; }, false},
        {"AddInPlace", [](float* d, float*, const float* s, const float*, int32_t n) { SseAddInPlaceF32(d, s, n); },
         [](float& d, float&, float s, float) { d = s + d; }, false},
        {"SubInPlace", [](float* d, float*, const float* s, const float*, int32_t n) { SseSubInPlaceF32(d, s, n); },
         [](float& d, float&, float s, float) { d = d - s; }, false},
        {"ClipInPlace",
         [&](float* d, float*, const float*, const float*, int32_t n) { SseClipInPlaceF32(d, n, lo, hi); },
         [&](float& d, float&, float, float) { d = std::fmin(std::fmax(d, lo), hi); }, false},
        {"MulConstInPlace",
         [&](float* d, float*, const float*, const float*, int32_t n) { SseMulConstInPlaceF32(d, n, k); },
         [&](float& d, float&, float, float) { d = d * k; }, false},
        {"MulConst", [&](float* d, float*, const float* s, const float*, int32_t n) { SseMulConstF32(d, s, n, k); },
         [&](float& d, float&, float s, float) { d = s * k; }, false},
        {"MulConstDual",
         [&](float* d, float* e, const float* s, const float*, int32_t n) { SseMulConstDualF32(d, e, s, n, k); },
         [&](float& d, float& e, float s, float) { d = e = s * k; }, true},
        {"AddScaled", [&](float* d, float*, const float* s, const float*, int32_t n) { SseAddScaledF32(d, s, n, k); },
         [&](float& d, float&, float s, float) { d = s * k + d; }, false},
        {"AddScaledDual",
         [&](float* d, float* e, const float* s, const float*, int32_t n) { SseAddScaledDualF32(d, e, s, n, k); },
         [&](float& d, float& e, float s, float) {
             d = s * k + d;
             e = s * k + e;
         },
         true},
        {"Mul", [](float* d, float*, const float* s, const float* t, int32_t n) { SseMulF32(d, s, t, n); },
         [](float& d, float&, float s, float t) { d = s * t; }, false},
        {"MulScaled",
         [&](float* d, float*, const float* s, const float* t, int32_t n) { SseMulScaledF32(d, s, t, n, k); },
         [&](float& d, float&, float s, float t) { d = (s * t) * k; }, false},
        {"MulScaledDual",
         [&](float* d, float* e, const float* s, const float* t, int32_t n) { SseMulScaledDualF32(d, e, s, t, n, k); },
         [&](float& d, float& e, float s, float t) { d = e = (s * t) * k; }, true},
        {"WeightedSum",
         [&](float* d, float*, const float* s, const float* t, int32_t n) { SseWeightedSumF32(d, s, a, t, b, n); },
         [&](float& d, float&, float s, float t) { d = s * a + t * b; }, false},
        {"AddProduct",
         [](float* d, float*, const float* s, const float* t, int32_t n) { SseAddProductF32(d, s, t, n); },
         [](float& d, float&, float s, float t) { d = s * t + d; }, false},
        {"AddScaledProduct",
         [&](float* d, float*, const float* s, const float* t, int32_t n) { SseAddScaledProductF32(d, s, t, n, k); },
         [&](float& d, float&, float s, float t) { d = (s * t) * k + d; }, false},
        {"AddScaledProductDual",
         [&](float* d, float* e, const float* s, const float* t, int32_t n) {
             SseAddScaledProductDualF32(d, e, s, t, n, k);
         },
         [&](float& d, float& e, float s, float t) {
             d = (s * t) * k + d;
             e = (s * t) * k + e;
         },
         true},
        {"DecayMax", [&](float* d, float*, const float* s, const float*, int32_t n) { SseDecayMaxF32(d, s, n, a, b); },
         [&](float& d, float&, float s, float) {
             const float p = d * a + b;
             d = p > s ? p : s;
         },
         false},
    };
    const std::vector<float> s1 = Random(48, 1), s2 = Random(48, 2), d1 = Random(48, 3), d2 = Random(48, 4);
    for (const Case& c : cases) {
        for (int32_t n = 0; n <= 40; ++n) {
            for (size_t offset = 0; offset < 4; ++offset) {
                Placed x(48, offset), y(48, 3 - offset), p(48, (offset + 1) % 4), q(48, offset);
                for (size_t i = 0; i < 48; ++i) {
                    x[i] = s1[i], y[i] = s2[i], p[i] = d1[i], q[i] = d2[i];
                }
                c.run(p.data(), q.data(), x.data(), y.data(), n);
                for (size_t i = 0; i < 48; ++i) {
                    float e1 = d1[i], e2 = d2[i];
                    if (static_cast<int32_t>(i) < n) c.formula(e1, e2, s1[i], s2[i]);
                    ASSERT_EQ(Bits(e1), Bits(p[i])) << c.name << " n=" << n << " i=" << i << " offset " << offset;
                    if (c.dual) {
                        ASSERT_EQ(Bits(e2), Bits(q[i])) << c.name << " second destination";
                    }
                }
            }
        }
    }
}

TEST(SseElementwise, DocumentedValues) {
    float clip[3] = {2.0f, -5.0f, SseNaN};
    SseClipInPlaceF32(clip, 3, -1.0f, 1.0f);
    EXPECT_EQ((std::vector<float>{1.0f, -1.0f, -1.0f}), std::vector<float>(clip, clip + 3));
    float d[2] = {4.0f, 4.0f};
    const float s[2] = {1.0f, 3.0f};
    SseDecayMaxF32(d, s, 2, 0.5f, 0.0f);
    EXPECT_EQ(2.0f, d[0]);
    EXPECT_EQ(3.0f, d[1]);
}

TEST(SseReductions, PartialSumOrderAndExtremes) {
    // The sums follow their four partial sums exactly, for any start alignment.
    const std::vector<float> v = Random(64, 5);
    for (int32_t n = 0; n <= 40; ++n) {
        for (size_t offset = 0; offset < 4; ++offset) {
            Placed x(64, offset), y(64, (offset + 2) % 4);
            for (size_t i = 0; i < 64; ++i) x[i] = v[i], y[i] = v[63 - i];
            const auto order = [&](const float* at, int32_t group, auto term) {
                float p[4] = {0, 0, 0, 0};
                int32_t i = 0;
                const int32_t head =
                    std::min<int32_t>(n, static_cast<int32_t>((16 - reinterpret_cast<uintptr_t>(at) % 16) % 16 / 4));
                for (; i < head; ++i) p[0] += term(i);
                for (; i + group <= n; i += group)
                    for (int32_t j = 0; j < group; ++j) p[j % 4] += term(i + j);
                for (; i < n; ++i) p[0] += term(i);
                return (p[0] + p[2]) + (p[1] + p[3]);
            };
            float r;
            SseSumF32(x.data(), n, &r);
            EXPECT_EQ(Bits(order(x.data(), 4, [&](int32_t i) { return x[i]; })), Bits(r)) << n;
            SseAbsSumF32(x.data(), n, &r);
            EXPECT_EQ(Bits(order(x.data(), 4, [&](int32_t i) { return std::fabs(x[i]); })), Bits(r));
            SseSumSquaresF32(x.data(), n, &r);
            EXPECT_EQ(Bits(order(x.data(), 4, [&](int32_t i) { return x[i] * x[i]; })), Bits(r));
            SseDotProductF32(x.data(), y.data(), n, &r);
            EXPECT_EQ(Bits(order(y.data(), 16, [&](int32_t i) { return x[i] * y[i]; })), Bits(r)) << "dot " << n;
            if (n >= 4) {
                float mx, mn, amax, mn2, mx2;
                SseMaxF32(x.data(), n, &mx);
                SseMinF32(x.data(), n, &mn);
                SseAbsMaxF32(x.data(), n, &amax);
                SseMinMaxF32(x.data(), n, &mn2, &mx2);
                EXPECT_EQ(*std::max_element(x.data(), x.data() + n), mx);
                EXPECT_EQ(*std::min_element(x.data(), x.data() + n), mn);
                EXPECT_EQ(mn, mn2);
                EXPECT_EQ(mx, mx2);
                float am = 0;
                for (int32_t i = 0; i < n; ++i) am = std::max(am, std::fabs(x[i]));
                EXPECT_EQ(am, amax);
            }
        }
    }
    const float four[4] = {-3, 1, 2, 0};
    float r;
    SseAbsMaxF32(four, 4, &r);
    EXPECT_EQ(3.0f, r);
    SseMinF32(four, 4, &r);
    EXPECT_EQ(-3.0f, r);
    SseMaxF32(four, 4, &r);
    EXPECT_EQ(2.0f, r);
    SseSumF32(four, 0, &r);
    EXPECT_EQ(Bits(0.0f), Bits(r));
    // A NaN replaces the running value it meets (here m0), and the final maximum of m0 and m2 then
    // drops it again; a NaN that ends in m3 wins.
    const float withNaN[5] = {1, 2, 3, 4, SseNaN};
    SseMaxF32(withNaN, 5, &r);
    EXPECT_EQ(4.0f, r);
    alignas(16) const float lastLane[8] = {1, 2, 3, 4, 5, 6, 7, SseNaN};
    SseMaxF32(lastLane, 8, &r);
    EXPECT_TRUE(std::isnan(r));
}

TEST(SseComplex, ProductsAndMagnitudes) {
    const std::vector<float> a = Random(40, 6), b = Random(40, 7), base = Random(40, 8);
    for (int32_t n = 0; n <= 20; ++n) {
        std::vector<float> mul = base, add = base, add3 = base;
        SseMulComplexCF32(mul.data(), a.data(), b.data(), n);
        SseAddProductComplexCF32(add.data(), a.data(), b.data(), n);
        SseAddProductComplexCF32_Sse3(add3.data(), a.data(), b.data(), n);
        for (int32_t i = 0; i < 20; ++i) {
            const float re = a[2 * i] * b[2 * i] - a[2 * i + 1] * b[2 * i + 1];
            const float im = a[2 * i] * b[2 * i + 1] + a[2 * i + 1] * b[2 * i];
            const bool in = i < n;
            EXPECT_EQ(Bits(in ? re : base[2 * i]), Bits(mul[2 * i]));
            EXPECT_EQ(Bits(in ? im : base[2 * i + 1]), Bits(mul[2 * i + 1]));
            EXPECT_EQ(Bits(in ? re + base[2 * i] : base[2 * i]), Bits(add[2 * i]));
            EXPECT_EQ(Bits(in ? im + base[2 * i + 1] : base[2 * i + 1]), Bits(add3[2 * i + 1]));
        }
    }
    std::vector<float> mag(8, -1.0f);
    SseMagnitudeCF32(mag.data(), a.data(), 6);
    for (int i = 0; i < 8; ++i) {
        const float re = a[2 * i], im = a[2 * i + 1];
        EXPECT_EQ(i < 4 ? std::sqrt(im * im + re * re) : -1.0f, mag[i]) << i;
    }
}

TEST(SseConversions, ScalingRoundingAndWrapping) {
    int16_t s16[6];
    const float f[6] = {1.0f, 0.5f, -1.0f, 40000.0f / 32768, SseNaN, 1e10f};
    SseConvertScaleF32ToS16(s16, f, 6, 32768.0f);
    EXPECT_EQ((std::vector<int16_t>{-32768, 16384, -32768, -25536, 0, 0}), std::vector<int16_t>(s16, s16 + 6));
    const float halves[4] = {2.5f, 3.5f, -2.5f, -0.5f};
    int32_t s32[4];
    SseConvertScaleF32ToS32(s32, halves, 4, 1.0f);
    EXPECT_EQ((std::vector<int32_t>{2, 4, -2, 0}), std::vector<int32_t>(s32, s32 + 4));
    const float wide[3] = {SseNaN, 3e9f, -3e9f};
    SseConvertScaleF32ToS32(s32, wide, 3, 1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(INT32_MIN, s32[i]);
    const float clipIn[3] = {2.0f, -2.0f, 0.25f};
    SseClipConvertScaleF32ToS16(s16, clipIn, 3, 32767.0f, -1.0f, 1.0f);
    EXPECT_EQ((std::vector<int16_t>{32767, -32767, 8192}), std::vector<int16_t>(s16, s16 + 3));
    SseClipConvertScaleF32ToS32(s32, clipIn, 3, 100.0f, -1.0f, 0.5f);
    EXPECT_EQ((std::vector<int32_t>{50, -100, 25}), std::vector<int32_t>(s32, s32 + 3));
    const int16_t in16[3] = {-32768, 1, 32767};
    const int32_t in32[2] = {16777217, -7};
    float out[3];
    SseConvertScaleS16ToF32(out, in16, 3, 1.0f / 32768);
    EXPECT_EQ(-1.0f, out[0]);
    EXPECT_EQ(32767.0f / 32768, out[2]);
    SseConvertScaleS32ToF32(out, in32, 2, 2.0f);
    EXPECT_EQ(33554432.0f, out[0]);  // 16777217 rounds to 16777216 before the product
    EXPECT_EQ(-14.0f, out[1]);
}

// The conversions against their one-element formulas, for every count 0..40 and every alignment of the
// float array and of the integer array.
TEST(SseConversions, MatchTheirFormulasAtEveryAlignment) {
    const std::vector<float> v = Random(48, 9);
    const float k = 9000.0f, lo = -2.5f, hi = 3.0f;
    const auto round = [](float x) { return static_cast<int32_t>(std::nearbyint(x)); };
    for (int32_t n = 0; n <= 40; ++n) {
        for (size_t offset = 0; offset < 4; ++offset) {
            Placed f(48, offset), g(48, 3 - offset);
            for (size_t i = 0; i < 48; ++i) f[i] = v[i];
            std::vector<int32_t> s32(52, 7), c32(52, 7);
            std::vector<int16_t> s16(56, 7), c16(56, 7), ints16(56);
            int32_t* d32 = s32.data() + (offset + 1) % 4;
            int32_t* e32 = c32.data() + (offset + 1) % 4;
            int16_t* d16 = s16.data() + offset * 3;
            int16_t* e16 = c16.data() + offset * 3;
            SseConvertScaleF32ToS32(d32, f.data(), n, k);
            SseClipConvertScaleF32ToS32(e32, f.data(), n, k, lo, hi);
            SseConvertScaleF32ToS16(d16, f.data(), n, k);
            SseClipConvertScaleF32ToS16(e16, f.data(), n, k, lo, hi);
            for (int32_t i = 0; i < 40; ++i) {
                const bool in = i < n;
                const float x = f[static_cast<size_t>(i)];
                const int32_t plain = round(x * k), clipped = round(std::fmin(std::fmax(x, lo), hi) * k);
                ASSERT_EQ(in ? plain : 7, d32[i]) << n << " " << i << " offset " << offset;
                ASSERT_EQ(in ? clipped : 7, e32[i]);
                ASSERT_EQ(in ? static_cast<int16_t>(plain) : 7, d16[i]);
                ASSERT_EQ(in ? static_cast<int16_t>(clipped) : 7, e16[i]);
            }
            for (size_t i = 0; i < 48; ++i) g[i] = -1.0f;
            int16_t* i16 = ints16.data() + offset;
            for (int32_t i = 0; i < 40; ++i) i16[i] = static_cast<int16_t>(v[static_cast<size_t>(i)] * 8000.0f);
            SseConvertScaleS16ToF32(g.data(), i16, n, 0.125f);
            for (int32_t i = 0; i < 40; ++i) {
                ASSERT_EQ(Bits(i < n ? static_cast<float>(i16[i]) * 0.125f : -1.0f), Bits(g[static_cast<size_t>(i)]));
            }
            SseConvertScaleS32ToF32(g.data(), d32, n, 0.5f);
            for (int32_t i = 0; i < n; ++i) {
                ASSERT_EQ(Bits(static_cast<float>(d32[i]) * 0.5f), Bits(g[static_cast<size_t>(i)]));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Polynomial segments

TEST(SsePolynomials, DocumentedSamplesAndFloatRounding) {
    const double cubic[4] = {1, 0, 0, 0}, quad[3] = {0, 2, 1}, quartic[5] = {1, 0, 0, 0, 0};
    double x0 = 0, dx = 0.5, out[4];
    SseEvalCubicF64(cubic, out, &x0, &dx, 4);
    EXPECT_EQ((std::vector<double>{0, 0.125, 1, 3.375}), std::vector<double>(out, out + 4));
    x0 = -1, dx = 1;
    SseEvalQuadraticF64(quad, out, &x0, &dx, 3);
    EXPECT_EQ((std::vector<double>{-1, 1, 3}), std::vector<double>(out, out + 3));
    x0 = 2;
    SseEvalQuarticF64(quartic, out, &x0, &dx, 1);
    EXPECT_EQ(16.0, out[0]);
    // Bezier with control abscissas 0, 0.25, 1: t = 0 at x = 0, 1 at x = 1, m0 = -0.5 at x = -1.
    const double linearInT[3] = {0, 1, 0}, m[4] = {-0.5, 0.0625, 0.5, 2};
    x0 = -1;
    SseEvalBezierF64(linearInT, m, out, &x0, &dx, 3);
    EXPECT_EQ((std::vector<double>{-0.5, 0, 1}), std::vector<double>(out, out + 3));
    // The F32 forms round the double value once; x advances by repeated addition; dx = 0 repeats.
    const double c[5] = {0.3, -1.7, 0.01, 2.2, 0.1};
    x0 = 0.1, dx = 0.1;
    double d64[20];
    float d32[20];
    for (int form = 0; form < 4; ++form) {
        switch (form) {
        case 0: SseEvalCubicF64(c, d64, &x0, &dx, 20), SseEvalCubicF32(c, d32, &x0, &dx, 20); break;
        case 1: SseEvalQuadraticF64(c, d64, &x0, &dx, 20), SseEvalQuadraticF32(c, d32, &x0, &dx, 20); break;
        case 2: SseEvalQuarticF64(c, d64, &x0, &dx, 20), SseEvalQuarticF32(c, d32, &x0, &dx, 20); break;
        default: SseEvalBezierF64(c, m, d64, &x0, &dx, 20), SseEvalBezierF32(c, m, d32, &x0, &dx, 20); break;
        }
        double x = 0.1;
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(static_cast<float>(d64[i]), d32[i]) << form;
            if (form == 0) {
                EXPECT_EQ(((x * c[2] + c[3]) + x * x * x * c[0]) + x * x * c[1], d64[i]);
            }
            x += 0.1;
        }
    }
    const double constant[3] = {0, 0, 0.1};
    float tenth[3];
    dx = 0;
    SseEvalQuadraticF32(constant, tenth, &x0, &dx, 3);
    for (float t : tenth) EXPECT_EQ(0.1f, t);
}

// ---------------------------------------------------------------------------------------------------
// Interpolation, mixing, second-order sections

TEST(SseInterpolation, HermiteAndLinear) {
    const float line[5] = {0, 1, 2, 3, 4};
    double pos = 1.5, step = 0.5;
    float out[3];
    SseInterpolateHermiteF32(&pos, &step, 3, line, out, 2);
    EXPECT_EQ((std::vector<float>{1.5f, 2.0f, 2.5f}), std::vector<float>(out, out + 3));
    // Past maxIndex the cubic is extrapolated from index maxIndex with f above 1.
    const float curve[5] = {0, 1, 4, 9, 16};
    pos = 3.5;
    SseInterpolateHermiteF32(&pos, &step, 1, curve, out, 2);
    const double q0 = 1, q1 = 4, q2 = 9, q3 = 16, f = 1.5;
    const double c1 = (q2 - q0) * 0.5, d = q1 - q2, w = c1 + d, c3 = ((q3 - q1) * 0.5 + w) + d, e = c3 + w;
    EXPECT_EQ(static_cast<float>(((c3 * f - e) * f + c1) * f + q1), out[0]);
    const int16_t table16[4] = {0, 16384, -32768, 0};
    pos = 0.5;
    SseInterpolateLinearS16(&pos, &step, 1, table16, out, 2);
    EXPECT_EQ(0.25f, out[0]);
    pos = 1.0;
    step = 0.25;
    float h16[3];
    SseInterpolateHermiteS16(&pos, &step, 3, table16, h16, 1);
    const float scaled[4] = {0.0f, 0.5f, -1.0f, 0.0f};
    SseInterpolateHermiteF32(&pos, &step, 3, scaled, out, 1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], h16[i], 1e-7f);
    EXPECT_EQ(1.0, pos);  // the position is only read
}

TEST(SseMixing, MatricesAgainstTheirFormulas) {
    const std::vector<float> s1 = Random(37, 9), s2 = Random(37, 10), g = Random(37, 11), base = Random(37, 12);
    const float a = 0.8f, b = -0.3f, c = 0.25f, d = 1.1f;
    for (int32_t n : {0, 1, 3, 4, 17, 37}) {
        for (size_t offset = 0; offset < 4; ++offset) {
            Placed o1(37, offset), o2(37, 3 - offset);
            for (int form = 0; form < 4; ++form) {
                for (size_t i = 0; i < 37; ++i) o1[i] = base[i], o2[i] = base[36 - i];
                switch (form) {
                case 0: SseMatrix2x2F32(o1.data(), o2.data(), s1.data(), s2.data(), n, a, b, c, d); break;
                case 1: SseMatrix2x2GainF32(o1.data(), o2.data(), s1.data(), s2.data(), g.data(), n, a, b, c, d); break;
                case 2: SseAddMatrix2x2F32(o1.data(), o2.data(), s1.data(), s2.data(), n, a, b, c, d); break;
                default:
                    SseAddMatrix2x2GainF32(o1.data(), o2.data(), s1.data(), s2.data(), g.data(), n, a, b, c, d);
                    break;
                }
                for (int32_t i = 0; i < 37; ++i) {
                    float e1 = base[i], e2 = base[36 - i];
                    if (i < n) {
                        const float u = form % 2 ? s1[i] * g[i] : s1[i], v = form % 2 ? s2[i] * g[i] : s2[i];
                        const float r1 = u * a + v * b, r2 = u * c + v * d;
                        e1 = form >= 2 ? r1 + e1 : r1;
                        e2 = form >= 2 ? r2 + e2 : r2;
                    }
                    ASSERT_EQ(Bits(e1), Bits(o1[i])) << form << " n=" << n << " i=" << i;
                    ASSERT_EQ(Bits(e2), Bits(o2[i])) << form << " n=" << n << " i=" << i;
                }
            }
        }
    }
    float l[3] = {1, 2, 3}, r[3] = {4, 5, 6}, x[3], y[3];
    SseMatrix2x2F32(x, y, l, r, 3, 1, 0, 0, 1);
    EXPECT_EQ(0, std::memcmp(x, l, sizeof l));
    EXPECT_EQ(0, std::memcmp(y, r, sizeof r));
}

TEST(SseBiquad, SectionsAgainstTheDifferenceEquationAndSplitBlocks) {
    const std::vector<float> in = Random(64, 13);
    const double k[5] = {0.2, 0.1, -0.3, 0.15, 0.6};
    const float kf[5] = {0.2f, 0.1f, -0.3f, 0.15f, 0.6f};
    // One call over the whole block equals two calls over its halves.
    float whole[64], halves[64];
    double st1[4] = {0.5, -0.1, 0.2, 0.3}, st2[4] = {0.5, -0.1, 0.2, 0.3};
    SseBiquadF32F64(k, st1, in.data(), whole, 64);
    SseBiquadF32F64(k, st2, in.data(), halves, 29);
    SseBiquadF32F64(k, st2, in.data() + 29, halves + 29, 35);
    EXPECT_EQ(0, std::memcmp(whole, halves, sizeof whole));
    EXPECT_EQ(0, std::memcmp(st1, st2, sizeof st1));
    // The difference equation written out, and the state holding the last inputs and outputs.
    double x2 = 0.5, y2 = -0.1, x1 = 0.2, y1 = 0.3;
    for (int n = 0; n < 64; ++n) {
        const double x = in[static_cast<size_t>(n)];
        const double y = ((k[1] * x2 + k[3] * x1) + (k[2] * y2 + k[4] * y1)) + k[0] * x + 1e-15;
        ASSERT_EQ(static_cast<float>(y), whole[n]) << n;
        x2 = x1, y2 = y1, x1 = x, y1 = y;
    }
    EXPECT_EQ((std::vector<double>{x2, y2, x1, y1}), std::vector<double>(st1, st1 + 4));
    // Float section: identity plus the offset; feedback halving an impulse.
    float fs[4] = {0, 0, 0, 0}, out[4];
    const float ident[5] = {1, 0, 0, 0, 0}, ones[4] = {1, 2, 3, 4};
    SseBiquadF32(ident, fs, ones, out, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ones[i] + 1e-15f, out[i]);
    float fb[4] = {0, 0, 0, 0};
    const float half[5] = {1, 0, 0, 0, 0.5f}, impulse[4] = {1, 0, 0, 0};
    SseBiquadF32(half, fb, impulse, out, 4);
    EXPECT_NEAR(0.5f, out[1], 1e-7f);
    EXPECT_NEAR(0.125f, out[3], 1e-7f);
    // Double section, and a count of 0 or less leaves everything alone.
    double d[3], ds[4] = {1, 2, 3, 4};
    const double din[3] = {1, 1, 1};
    SseBiquadF64(k, ds, din, d, -2);
    EXPECT_EQ((std::vector<double>{1, 2, 3, 4}), std::vector<double>(ds, ds + 4));
    SseBiquadF32(kf, fs, in.data(), out, 0);
}

}  // namespace
