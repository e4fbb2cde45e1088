#include "vector/math/VecMath.h"

#include <gtest/gtest.h>

#include <immintrin.h>

#include <cfloat>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/math/VecMathTables.h"

namespace {

#include "vector/math/VecMathReference.inc"

using vectest::Bits;
using vectest::FromBits;
using vectest::PathTest;

const float MathInf = std::numeric_limits<float>::infinity();
const float MathNaN = std::numeric_limits<float>::quiet_NaN();
constexpr uint32_t DefaultNaN = 0xFFC00000u;

// Distance from a float result to the exact value, in units of the float spacing at the exact value.
double UlpError(float got, long double exact) {
    if (std::isnan(got) || std::isinf(got)) return std::isinf(got) && got == exact ? 0.0 : 1e9;
    const long double a = std::fabs(exact);
    int e;
    std::frexp(static_cast<double>(a), &e);
    const long double ulp = std::ldexp(1.0L, (e - 24) < -149 ? -149 : e - 24);
    return static_cast<double>(std::fabs(static_cast<long double>(got) - exact) / ulp);
}

// Floats spread over the exponents from 2^lo to 2^hi (both signs when signed).
std::vector<float> LogSpread(int lo, int hi, size_t n, bool bothSigns, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> e(lo, hi);
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) {
        float x = static_cast<float>(std::exp2(e(rng)));
        v[i] = bothSigns && (rng() & 1) ? -x : x;
    }
    return v;
}

// Restores MXCSR after a test changed it.
class MxcsrRestore {
public:
    MxcsrRestore() : saved_(_mm_getcsr()) {}
    ~MxcsrRestore() { _mm_setcsr(saved_); }

private:
    uint32_t saved_;
};

// ---------------------------------------------------------------------------------------------------
// Argument checks, on every path

class MathEntry : public PathTest {};

TEST_P(MathEntry, NullPointersBeforeLengthAndNothingWritten) {
    float a[4] = {1, 2, 3, 4}, b[4] = {5, 6, 7, 8}, c[4] = {9, 9, 9, 9}, d[4] = {9, 9, 9, 9};
    using Unary = VecStatus (*)(const float*, float*, int32_t);
    using Binary = VecStatus (*)(const float*, const float*, float*, int32_t);
    using SinCos = VecStatus (*)(const float*, float*, float*, int32_t);
    for (Unary f : {&VecLog10HighF32, &VecLog10LowF32, &VecSqrtF32, &VecSqrtLowF32}) {
        EXPECT_EQ(VecErrNullPointer, f(nullptr, c, 4));
        EXPECT_EQ(VecErrNullPointer, f(a, nullptr, 0));
        EXPECT_EQ(VecErrBadLength, f(a, c, 0));
        EXPECT_EQ(VecErrBadLength, f(a, c, -3));
    }
    for (Binary f : {&VecPowHighF32, &VecPowLowF32}) {
        EXPECT_EQ(VecErrNullPointer, f(nullptr, b, c, 4));
        EXPECT_EQ(VecErrNullPointer, f(a, nullptr, c, 4));
        EXPECT_EQ(VecErrNullPointer, f(a, b, nullptr, -1));
        EXPECT_EQ(VecErrBadLength, f(a, b, c, 0));
    }
    for (SinCos f : {&VecSinCosHighF32, &VecSinCosLowF32}) {
        EXPECT_EQ(VecErrNullPointer, f(nullptr, c, d, 4));
        EXPECT_EQ(VecErrNullPointer, f(a, nullptr, d, 4));
        EXPECT_EQ(VecErrNullPointer, f(a, c, nullptr, 0));
        EXPECT_EQ(VecErrBadLength, f(a, c, d, -1));
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(9.0f, c[i]);
        EXPECT_EQ(9.0f, d[i]);
    }
}
VEC_INSTANTIATE_PATHS(MathEntry);

// ---------------------------------------------------------------------------------------------------
// Accuracy against long double references, reported per function and path

struct AccuracyCase {
    const char* name;
    std::function<VecStatus(const std::vector<float>&, std::vector<float>*)> run;  // one result vector
    std::function<long double(float)> exact;
    std::vector<float> args;
    double generic;  // bound in ulps on the Generic path
    double simd;     // bound on the SIMD paths (relative error when negative: -bound)
};

std::vector<float> Concat(std::vector<float> a, const std::vector<float>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<AccuracyCase> AccuracyCases() {
    const auto sinOf = [](auto op) {
        return [op](const std::vector<float>& x, std::vector<float>* out) {
            std::vector<float> c(x.size());
            return op(x.data(), out->data(), c.data(), static_cast<int32_t>(x.size()));
        };
    };
    const auto cosOf = [](auto op) {
        return [op](const std::vector<float>& x, std::vector<float>* out) {
            std::vector<float> s(x.size());
            return op(x.data(), s.data(), out->data(), static_cast<int32_t>(x.size()));
        };
    };
    const auto unary = [](auto op) {
        return [op](const std::vector<float>& x, std::vector<float>* out) {
            return op(x.data(), out->data(), static_cast<int32_t>(x.size()));
        };
    };
    // Arguments of the block formula and of the kernel (above 10000, up to 2^17, where every long double
    // library still reduces exactly; larger ones have their own reference below).
    const std::vector<float> trig = Concat(LogSpread(-30, 13.2, 20000, true, 1), LogSpread(13.3, 17, 4000, true, 2));
    const std::vector<float> positive = Concat(LogSpread(-149, 128, 20000, false, 3), {1.0f, 10.0f, 2.0f});
    std::vector<AccuracyCase> cases = {
        {"sin high", sinOf(&VecSinCosHighF32), [](float x) { return std::sin(static_cast<long double>(x)); }, trig, 1.0,
         1.0},
        {"cos high", cosOf(&VecSinCosHighF32), [](float x) { return std::cos(static_cast<long double>(x)); }, trig, 1.0,
         1.0},
        {"sqrt", unary(&VecSqrtF32), [](float x) { return std::sqrt(static_cast<long double>(x)); }, positive, 1.0,
         1.0},
        {"log10 high", unary(&VecLog10HighF32), [](float x) { return std::log10(static_cast<long double>(x)); },
         positive, 1.0, 1.0},
    };
    return cases;
}

class MathAccuracy : public PathTest {};

TEST_P(MathAccuracy, WithinOneUlpOfLongDoubleReference) {
    for (const AccuracyCase& c : AccuracyCases()) {
        std::vector<float> out(c.args.size());
        ASSERT_EQ(VecOk, c.run(c.args, &out)) << c.name;
        double worst = 0;
        float worstArg = 0;
        for (size_t i = 0; i < c.args.size(); ++i) {
            const double e = UlpError(out[i], c.exact(c.args[i]));
            if (e > worst) {
                worst = e;
                worstArg = c.args[i];
            }
        }
        std::printf("  %-10s %-7s max %.3f ulp (at %a)\n", c.name, vectest::PathName(Path()), worst, worstArg);
        EXPECT_LT(worst, Path() == VecPathGeneric ? c.generic : c.simd) << c.name << " at " << worstArg;
    }
}

TEST_P(MathAccuracy, LargeSinCosArgumentsReducedWithoutLoss) {
    std::vector<float> x;
    for (const auto& r : LargeSinCos) x.push_back(FromBits(r.bits));
    std::vector<float> s(x.size()), c(x.size());
    ASSERT_EQ(VecOk, VecSinCosHighF32(x.data(), s.data(), c.data(), static_cast<int32_t>(x.size())));
    double worst = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_LT(UlpError(s[i], LargeSinCos[i].sin), 1.0) << "sin " << x[i];
        EXPECT_LT(UlpError(c[i], LargeSinCos[i].cos), 1.0) << "cos " << x[i];
        worst = std::max({worst, UlpError(s[i], LargeSinCos[i].sin), UlpError(c[i], LargeSinCos[i].cos)});
    }
    std::printf("  sincos 2^17..2^128 %-7s max %.3f ulp\n", vectest::PathName(Path()), worst);
    // The low form hands the same arguments to the same kernel.
    std::vector<float> s2(x.size()), c2(x.size());
    ASSERT_EQ(VecOk, VecSinCosLowF32(x.data(), s2.data(), c2.data(), static_cast<int32_t>(x.size())));
    for (size_t i = 0; i < x.size(); ++i) {
        EXPECT_EQ(Bits(s[i]), Bits(s2[i]));
        EXPECT_EQ(Bits(c[i]), Bits(c2[i]));
    }
}

TEST_P(MathAccuracy, LowFormsWithinTheirBounds) {
    const std::vector<float> trig = LogSpread(-20, 13.28, 20000, true, 5);
    std::vector<float> s(trig.size()), c(trig.size());
    ASSERT_EQ(VecOk, VecSinCosLowF32(trig.data(), s.data(), c.data(), static_cast<int32_t>(trig.size())));
    double worstTrig = 0;
    for (size_t i = 0; i < trig.size(); ++i) {
        const long double x = trig[i];
        worstTrig = std::max(worstTrig, static_cast<double>(std::fabs(s[i] - std::sin(x))));
        worstTrig = std::max(worstTrig, static_cast<double>(std::fabs(c[i] - std::cos(x))));
    }
    const std::vector<float> positive = LogSpread(-149, 128, 20000, false, 6);
    std::vector<float> root(positive.size()), lg(positive.size());
    ASSERT_EQ(VecOk, VecSqrtLowF32(positive.data(), root.data(), static_cast<int32_t>(positive.size())));
    ASSERT_EQ(VecOk, VecLog10LowF32(positive.data(), lg.data(), static_cast<int32_t>(positive.size())));
    double worstRoot = 0, worstLog = 0;
    for (size_t i = 0; i < positive.size(); ++i) {
        const long double x = positive[i];
        const long double r = std::sqrt(x), l = std::log10(x);
        worstRoot = std::max(worstRoot, static_cast<double>(std::fabs((root[i] - r) / r)));
        // Relative error, or absolute error near 1 where the logarithm goes through 0.
        const double err = static_cast<double>(std::fabs(lg[i] - l));
        worstLog = std::max(worstLog, std::min(err / static_cast<double>(std::fabs(l)), err / 1.3e-5 * 5.8e-5));
    }
    std::printf("  low forms  %-7s sincos abs %.3g, sqrt rel %.3g, log10 rel %.3g\n", vectest::PathName(Path()),
                worstTrig, worstRoot, worstLog);
    if (Path() == VecPathGeneric) {
        EXPECT_LT(worstTrig, 1.2e-7);
        EXPECT_LT(worstRoot, 1.2e-7);
        EXPECT_LT(worstLog, 1.2e-7);
    } else {
        EXPECT_LT(worstTrig, 1.4e-5);
        EXPECT_LT(worstRoot, 1.5 * std::ldexp(1.0, -12) + 1.2e-7);
        EXPECT_LT(worstLog, 5.9e-5);
    }
}

TEST_P(MathAccuracy, PowWithinAnUlpOnTheFastFormulaAndTheKernel) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> base(0.01f, 100.0f), expo(-18.0f, 18.0f);
    std::vector<float> x(8000), y(8000);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = base(rng);
        y[i] = expo(rng);
    }
    // Every 97th element is a negative base with an integer exponent: its block goes to the kernel.
    for (size_t i = 0; i < x.size(); i += 97) {
        x[i] = -x[i];
        y[i] = std::round(y[i]);
    }
    std::vector<float> out(x.size());
    ASSERT_EQ(VecOk, VecPowHighF32(x.data(), y.data(), out.data(), static_cast<int32_t>(x.size())));
    double worst = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        worst =
            std::max(worst, UlpError(out[i], std::pow(static_cast<long double>(x[i]), static_cast<long double>(y[i]))));
    }
    std::printf("  pow        %-7s max %.3f ulp\n", vectest::PathName(Path()), worst);
    EXPECT_LT(worst, 1.0);
}
VEC_INSTANTIATE_PATHS(MathAccuracy);

// ---------------------------------------------------------------------------------------------------
// Special values, on every path

struct Special {
    float x;
    uint32_t expected;  // bit pattern; SameNaNQuieted for a NaN that must come back quieted
    VecStatus status;
};
constexpr uint32_t SameNaNQuieted = 1;

class MathSpecials : public PathTest {
protected:
    // Runs each case alone and inside a block of ordinary values (at every position of a block of 8).
    void CheckUnary(const char* name, VecStatus (*op)(const float*, float*, int32_t), const std::vector<Special>& cases,
                    float filler) {
        for (const Special& c : cases) {
            for (int pos : {-1, 0, 3, 7, 12}) {
                std::vector<float> x(pos < 0 ? 1 : 16, filler);
                const size_t at = pos < 0 ? 0 : static_cast<size_t>(pos);
                x[at] = c.x;
                std::vector<float> out(x.size(), 7.0f);
                EXPECT_EQ(c.status, op(x.data(), out.data(), static_cast<int32_t>(x.size())))
                    << name << "(" << c.x << ") at " << pos;
                const uint32_t want = c.expected == SameNaNQuieted ? (Bits(c.x) | 0x00400000u) : c.expected;
                EXPECT_EQ(want, Bits(out[at])) << name << "(0x" << std::hex << Bits(c.x) << ")";
            }
        }
    }
};

TEST_P(MathSpecials, SquareRoots) {
    const std::vector<Special> cases = {
        {0.0f, Bits(0.0f), VecOk},
        {-0.0f, Bits(-0.0f), VecOk},
        {MathInf, Bits(MathInf), VecOk},
        {-MathInf, DefaultNaN, VecWarnDomain},
        {-1.0f, DefaultNaN, VecWarnDomain},
        {FromBits(0x80000001u), DefaultNaN, VecWarnDomain},
        {FromBits(0x7FA00001u), SameNaNQuieted, VecOk},  // signalling NaN comes back quiet
        {FromBits(0xFFC12345u), SameNaNQuieted, VecOk},
        {4.0f, Bits(2.0f), VecOk},
        {9.0f, Bits(3.0f), VecOk},
    };
    CheckUnary("sqrt", &VecSqrtF32, cases, 2.0f);
    // 2.0 gives 0x3FB504F3 (the float nearest sqrt 2) on every path.
    float two[9] = {2, 2, 2, 2, 2, 2, 2, 2, 2}, r[9];
    ASSERT_EQ(VecOk, VecSqrtF32(two, r, 9));
    for (float v : r) EXPECT_EQ(0x3FB504F3u, Bits(v));
    // Positive denormals give normal roots.
    const float tiny[3] = {1.0e-40f, FromBits(1), FLT_MIN};
    float tr[3];
    ASSERT_EQ(VecOk, VecSqrtF32(tiny, tr, 3));
    for (int i = 0; i < 3; ++i) EXPECT_LT(UlpError(tr[i], std::sqrt(static_cast<long double>(tiny[i]))), 1.0);

    std::vector<Special> low = cases;
    low.pop_back();
    low.pop_back();
    CheckUnary("sqrt low", &VecSqrtLowF32, low, 2.0f);
    // (-1, 4, -0, +inf) gives (NaN, 2, -0, +inf) and 19; 2 within the estimate's error.
    const float mixed[4] = {-1.0f, 4.0f, -0.0f, MathInf};
    float out[4];
    EXPECT_EQ(VecWarnDomain, VecSqrtLowF32(mixed, out, 4));
    EXPECT_EQ(DefaultNaN, Bits(out[0]));
    EXPECT_NEAR(2.0f, out[1], 2.0f * 1.5f * std::ldexp(1.0f, -12));
    EXPECT_EQ(Bits(-0.0f), Bits(out[2]));
    EXPECT_EQ(Bits(MathInf), Bits(out[3]));
}

TEST_P(MathSpecials, CommonLogarithms) {
    const std::vector<Special> both = {
        {0.0f, 0xFF800000u, VecWarnSingularity},
        {-0.0f, 0xFF800000u, VecWarnSingularity},
        {-1.0f, DefaultNaN, VecWarnDomain},
        {-MathInf, DefaultNaN, VecWarnDomain},
        {MathInf, Bits(MathInf), VecOk},
        {1.0f, Bits(0.0f), VecOk},
        {FromBits(0xFFC12345u), SameNaNQuieted, VecOk},
    };
    CheckUnary("log10 high", &VecLog10HighF32, both, 3.0f);
    CheckUnary("log10 low", &VecLog10LowF32, both, 3.0f);
    // Powers of ten give exact results in the high form; 2 gives log10 2 rounded to float.
    std::vector<float> x, got(21);
    for (int n = -10; n <= 10; ++n) x.push_back(static_cast<float>(std::pow(10.0, n)));
    ASSERT_EQ(VecOk, VecLog10HighF32(x.data(), got.data(), 21));
    for (int n = -10; n <= 10; ++n) EXPECT_EQ(static_cast<float>(n), got[n + 10]) << n;
    const float args[4] = {2.0f, 0.5f, FromBits(1), FLT_MAX};
    float hi[4], lo[4];
    ASSERT_EQ(VecOk, VecLog10HighF32(args, hi, 4));
    ASSERT_EQ(VecOk, VecLog10LowF32(args, lo, 4));
    EXPECT_EQ(0x3E9A209Bu, Bits(hi[0]));
    EXPECT_EQ(Bits(-hi[0]), Bits(hi[1]));
    for (float* r : {hi, lo}) {
        EXPECT_NEAR(-44.8534698, r[2], 1e-5);
        EXPECT_NEAR(38.5318413, r[3], 1e-5);
    }
    // A signalling NaN keeps its bits in the high form.
    const float snan = FromBits(0x7FA00001u);
    float r;
    ASSERT_EQ(VecOk, VecLog10HighF32(&snan, &r, 1));
    EXPECT_EQ(0x7FA00001u, Bits(r));
    // The low form of 10 on the vector paths.
    const float ten[8] = {10, 10, 10, 10, 10, 10, 10, 10};
    float t[8];
    ASSERT_EQ(VecOk, VecLog10LowF32(ten, t, 8));
    EXPECT_EQ(Path() == VecPathGeneric ? Bits(1.0f) : 0x3F80000Eu, Bits(t[0]));
}

TEST_P(MathSpecials, SinesAndCosines) {
    struct Case {
        float x;
        uint32_t sin, cos;
        VecStatus status;
    };
    const Case cases[] = {
        {0.0f, Bits(0.0f), Bits(1.0f), VecOk},
        {-0.0f, Bits(-0.0f), Bits(1.0f), VecOk},
        {MathInf, DefaultNaN, DefaultNaN, VecWarnDomain},
        {-MathInf, DefaultNaN, DefaultNaN, VecWarnDomain},
        {FromBits(0x7FA00001u), 0x7FE00001u, 0x7FE00001u, VecOk},
        {FromBits(0xFFC00123u), 0xFFC00123u, 0xFFC00123u, VecOk},
        {FromBits(1), 1u, Bits(1.0f), VecOk},
    };
    for (auto op : {&VecSinCosHighF32, &VecSinCosLowF32}) {
        for (const Case& c : cases) {
            for (int pos : {-1, 5, 13}) {
                std::vector<float> x(pos < 0 ? 1 : 16, 0.5f);
                const size_t at = pos < 0 ? 0 : static_cast<size_t>(pos);
                x[at] = c.x;
                std::vector<float> s(x.size()), co(x.size());
                EXPECT_EQ(c.status, op(x.data(), s.data(), co.data(), static_cast<int32_t>(x.size()))) << c.x;
                EXPECT_EQ(c.sin, Bits(s[at])) << c.x;
                EXPECT_EQ(c.cos, Bits(co[at])) << c.x;
            }
        }
    }
}

TEST_P(MathSpecials, SinCosBlockFallbackAndInPlace) {
    // An infinity in element 5 sends its block to the kernel: on the SIMD paths the low form then gives
    // the high form's values for elements 0 to 7 (4 to 7 on the Generic path).
    std::vector<float> x(16);
    for (int i = 0; i < 16; ++i) x[i] = 0.3f + 0.77f * static_cast<float>(i);
    x[5] = MathInf;
    std::vector<float> sl(16), cl(16), sh(16), ch(16);
    EXPECT_EQ(VecWarnDomain, VecSinCosLowF32(x.data(), sl.data(), cl.data(), 16));
    for (int i = 0; i < 16; ++i) {
        if (i == 5) continue;
        // The kernel's values: the double results rounded once to float.
        const float s = static_cast<float>(std::sin(static_cast<double>(x[i])));
        const bool kernel = Path() == VecPathGeneric ? (i >= 4 && i < 8) : i < 8;
        if (kernel) {
            EXPECT_EQ(Bits(s), Bits(sl[i])) << i;
        }
    }
    // 10000 takes the block formula, the next float the kernel; both within an ulp.
    const float edge[2] = {10000.0f, 10000.0009765625f};
    float es[2], ec[2];
    ASSERT_EQ(VecOk, VecSinCosHighF32(edge, es, ec, 2));
    for (int i = 0; i < 2; ++i) EXPECT_LT(UlpError(es[i], std::sin(static_cast<long double>(edge[i]))), 1.0);
    // In place: the sine overwrites the source.
    std::vector<float> y = x;
    y[5] = 1.0f;
    std::vector<float> ref(16), refc(16), cos(16);
    ASSERT_EQ(VecOk, VecSinCosHighF32(y.data(), ref.data(), refc.data(), 16));
    ASSERT_EQ(VecOk, VecSinCosHighF32(y.data(), y.data(), cos.data(), 16));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Bits(ref[i]), Bits(y[i]));
        EXPECT_EQ(Bits(refc[i]), Bits(cos[i]));
    }
}

TEST_P(MathSpecials, LastSpecialElementDecidesTheStatus) {
    const float a[3] = {0.0f, -1.0f, 2.0f}, b[3] = {-1.0f, 0.0f, 2.0f};
    float r[3];
    EXPECT_EQ(VecWarnDomain, VecLog10HighF32(a, r, 3));
    EXPECT_EQ(VecWarnSingularity, VecLog10HighF32(b, r, 3));
    EXPECT_EQ(VecWarnDomain, VecLog10LowF32(a, r, 3));
    EXPECT_EQ(VecWarnSingularity, VecLog10LowF32(b, r, 3));
    // Special elements in several blocks and the tail.
    std::vector<float> x(21, 5.0f);
    x[2] = 0.0f;
    x[19] = -3.0f;
    std::vector<float> out(21);
    EXPECT_EQ(VecWarnDomain, VecLog10HighF32(x.data(), out.data(), 21));
    x[19] = 5.0f;
    x[20] = -0.0f;
    x[3] = -1.0f;
    EXPECT_EQ(VecWarnSingularity, VecLog10LowF32(x.data(), out.data(), 21));
    // Results of the ordinary elements do not depend on the special ones beside them.
    std::vector<float> plain(21, 5.0f), po(21);
    ASSERT_EQ(VecOk, VecLog10LowF32(plain.data(), po.data(), 21));
    EXPECT_EQ(Bits(po[0]), Bits(out[0]));
    EXPECT_EQ(Bits(po[4]), Bits(out[4]));
}

TEST_P(MathSpecials, Powers) {
    const float inf = MathInf, nan = FromBits(0x7FC01234u), ynan = FromBits(0xFFC05678u);
    struct Case {
        float x, y;
        uint32_t expected;
        VecStatus status;
    };
    const Case cases[] = {
        {nan, 0.0f, Bits(1.0f), VecOk},
        {-5.0f, -0.0f, Bits(1.0f), VecOk},
        {1.0f, ynan, Bits(1.0f), VecOk},
        {-1.0f, inf, Bits(1.0f), VecOk},
        {-1.0f, -inf, Bits(1.0f), VecOk},
        {nan, ynan, Bits(nan), VecOk},
        {nan, 2.0f, Bits(nan), VecOk},
        {3.0f, ynan, Bits(ynan), VecOk},
        {0.0f, -3.0f, Bits(inf), VecWarnDomain},
        {-0.0f, -3.0f, Bits(-inf), VecWarnDomain},
        {-0.0f, -2.0f, Bits(inf), VecWarnDomain},
        {-0.0f, -0.5f, Bits(inf), VecWarnDomain},
        {0.0f, -inf, Bits(inf), VecWarnDomain},
        {-0.0f, -inf, Bits(inf), VecWarnDomain},
        {-0.0f, 3.0f, Bits(-0.0f), VecOk},
        {-0.0f, 2.0f, Bits(0.0f), VecOk},
        {-0.0f, 0.5f, Bits(0.0f), VecOk},
        {0.0f, 2.5f, Bits(0.0f), VecOk},
        {-8.0f, 0.5f, DefaultNaN, VecWarnDomain},
        {-2.0f, 3.0f, Bits(-8.0f), VecOk},
        {-2.0f, 2.0f, Bits(4.0f), VecOk},
        {-2.0f, 16777216.0f, Bits(inf), VecOk},
        {-inf, 3.0f, Bits(-inf), VecOk},
        {-inf, 2.0f, Bits(inf), VecOk},
        {-inf, 0.5f, Bits(inf), VecOk},
        {-inf, -3.0f, Bits(-0.0f), VecOk},
        {-inf, -2.0f, Bits(0.0f), VecOk},
        {inf, 0.5f, Bits(inf), VecOk},
        {inf, -0.5f, Bits(0.0f), VecOk},
        {2.0f, inf, Bits(inf), VecOk},
        {-2.0f, -inf, Bits(0.0f), VecOk},
        {0.5f, inf, Bits(0.0f), VecOk},
        {-0.5f, -inf, Bits(inf), VecOk},
        {2.0f, 128.0f, Bits(inf), VecOk},
        {2.0f, -140.0f, Bits(std::ldexp(1.0f, -140)), VecOk},
        {2.0f, -160.0f, Bits(0.0f), VecOk},
        {std::ldexp(1.0f, -140), 0.5f, Bits(std::ldexp(1.0f, -70)), VecOk},
        {-3.0f, 3.0f, Bits(-27.0f), VecOk},
    };
    for (auto op : {&VecPowHighF32, &VecPowLowF32}) {
        for (const Case& c : cases) {
            for (int pos : {-1, 2, 9, 12}) {  // alone, in a block of 8 (or 4), in the tail of 13
                std::vector<float> x(pos < 0 ? 1 : 13, 1.5f), y(x.size(), 2.5f);
                const size_t at = pos < 0 ? 0 : static_cast<size_t>(pos);
                x[at] = c.x;
                y[at] = c.y;
                std::vector<float> out(x.size());
                EXPECT_EQ(c.status, op(x.data(), y.data(), out.data(), static_cast<int32_t>(x.size())))
                    << c.x << "^" << c.y;
                EXPECT_EQ(c.expected, Bits(out[at])) << c.x << "^" << c.y << " got " << out[at];
                for (size_t i = 0; i < x.size(); ++i) {
                    if (i != at) {
                        EXPECT_LT(UlpError(out[i], std::pow(1.5L, 2.5L)), 1.0);
                    }
                }
            }
        }
    }
}
VEC_INSTANTIATE_PATHS(MathSpecials);

// ---------------------------------------------------------------------------------------------------
// Results that must not depend on the code path

TEST(MathPaths, SameBitsWhereTheFormulaIsTheSameOnEveryPath) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-9000.0f, 9000.0f), base(0.001f, 1000.0f), expo(-12.0f, 12.0f);
    std::vector<float> x(4096), b(4096), e(4096);
    for (size_t i = 0; i < x.size(); ++i) {
        x[i] = u(rng);
        b[i] = base(rng);
        e[i] = expo(rng);
    }
    std::vector<float> s0(x.size()), c0(x.size()), l0(x.size()), p0(x.size()), q0(x.size());
    {
        VecScopedCodePath generic(VecPathGeneric);
        EXPECT_GE(VecSinCosHighF32(x.data(), s0.data(), c0.data(), 4096), VecOk);
        EXPECT_GE(VecLog10HighF32(b.data(), l0.data(), 4096), VecOk);
        EXPECT_GE(VecPowHighF32(b.data(), e.data(), p0.data(), 4096), VecOk);
        EXPECT_GE(VecLog10LowF32(b.data(), q0.data(), 4096), VecOk);
    }
    const std::vector<float> generic = q0;
    for (int32_t path = VecPathSse3; path < VecPathCount; ++path) {
        VecScopedCodePath scoped(path);
        if (!scoped.Selected()) continue;
        std::vector<float> s(x.size()), c(x.size()), l(x.size()), p(x.size()), q(x.size());
        EXPECT_GE(VecSinCosHighF32(x.data(), s.data(), c.data(), 4096), VecOk);
        EXPECT_GE(VecLog10HighF32(b.data(), l.data(), 4096), VecOk);
        EXPECT_GE(VecPowHighF32(b.data(), e.data(), p.data(), 4096), VecOk);
        EXPECT_GE(VecPowLowF32(b.data(), e.data(), q.data(), 4096), VecOk);
        for (size_t i = 0; i < x.size(); ++i) {
            ASSERT_EQ(Bits(s0[i]), Bits(s[i])) << vectest::PathName(path) << " sin " << x[i];
            ASSERT_EQ(Bits(c0[i]), Bits(c[i])) << vectest::PathName(path) << " cos " << x[i];
            ASSERT_EQ(Bits(l0[i]), Bits(l[i])) << vectest::PathName(path) << " log10 " << b[i];
            ASSERT_EQ(Bits(p0[i]), Bits(p[i])) << vectest::PathName(path) << " pow " << b[i] << "^" << e[i];
            ASSERT_EQ(Bits(p0[i]), Bits(q[i])) << vectest::PathName(path) << " pow low";
        }
    }
    // On the Generic path the low logarithm is the high one.
    for (size_t i = 0; i < x.size(); ++i) ASSERT_EQ(Bits(l0[i]), Bits(generic[i]));
}

TEST(MathPaths, LowLogarithmKernelGivesTheBlockBits) {
    // Lengths 1 to 7 go through the kernel alone; the same values inside long calls take the blocks.
    for (int32_t path = VecPathSse3; path < VecPathCount; ++path) {
        VecScopedCodePath scoped(path);
        if (!scoped.Selected()) continue;
        const std::vector<float> x = LogSpread(-100, 100, 64, false, 9);
        std::vector<float> whole(64);
        ASSERT_EQ(VecOk, VecLog10LowF32(x.data(), whole.data(), 64));
        for (int32_t len = 1; len < 8; ++len) {
            std::vector<float> part(static_cast<size_t>(len));
            ASSERT_EQ(VecOk, VecLog10LowF32(x.data() + 8, part.data(), len));
            for (int32_t i = 0; i < len; ++i) ASSERT_EQ(Bits(whole[8 + i]), Bits(part[i]));
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// The caller's floating-point state

class MathFloatingPointState : public PathTest {};

TEST_P(MathFloatingPointState, DenormalsExactAndRegisterKeptUnderFlushToZero) {
    MxcsrRestore restore;
    const uint32_t ftzDaz = (_mm_getcsr() & ~0x3Fu) | 0x8040u;
    _mm_setcsr(ftzDaz);
    const float x[4] = {1.0e-40f, FromBits(5), 3.0e-39f, 2.0f};
    float r[4], s[4], c[4], l[4];
    EXPECT_EQ(VecOk, VecSqrtF32(x, r, 4));
    EXPECT_EQ(VecOk, VecSinCosHighF32(x, s, c, 4));
    EXPECT_EQ(VecOk, VecLog10HighF32(x, l, 4));
    const uint32_t after = _mm_getcsr();
    _mm_setcsr(after & ~0x8040u);
    EXPECT_EQ(ftzDaz, after);
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(UlpError(r[i], std::sqrt(static_cast<long double>(x[i]))), 1.0);
        EXPECT_EQ(Bits(x[i]), Bits(s[i]));  // sin x = x for tiny x, kept denormal
        EXPECT_LT(UlpError(l[i], std::log10(static_cast<long double>(x[i]))), 1.0);
    }
    // Rounding toward zero set by the caller changes nothing.
    const float a[8] = {0.1f, 1.7f, 3.3f, 100.0f, 0.7f, 2.9f, 1234.5f, 7.0f};
    float ref[8], refc[8], got[8], gotc[8];
    EXPECT_EQ(VecSinCosHighF32(a, ref, refc, 8), VecOk);
    _mm_setcsr((_mm_getcsr() & ~0x6000u) | 0x6000u);
    EXPECT_EQ(VecSinCosHighF32(a, got, gotc, 8), VecOk);
    _mm_setcsr(_mm_getcsr() & ~0x6000u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Bits(ref[i]), Bits(got[i]));
}

TEST_P(MathFloatingPointState, InvalidFlagLeftSetOnlyWhenTheModeNeededNoChange) {
    MxcsrRestore restore;
    const float x[2] = {MathInf, 1.0f};
    float s[2], c[2];
    _mm_setcsr(0x1F80u);  // the default: all masked, round to nearest, no flags
    EXPECT_EQ(VecWarnDomain, VecSinCosHighF32(x, s, c, 2));
    EXPECT_EQ(0x1F81u, _mm_getcsr() & 0xFFDFu) << "invalid set, mode unchanged (inexact may be set too)";
    _mm_setcsr(0x9F80u);  // flush-to-zero
    EXPECT_EQ(VecWarnDomain, VecSinCosHighF32(x, s, c, 2));
    EXPECT_EQ(0x9F80u, _mm_getcsr() & 0xFFFFu);
    // The logarithm and the square root raise nothing for their special arguments.
    _mm_setcsr(0x1F80u);
    const float neg[2] = {-1.0f, 0.0f};
    float r[2];
    EXPECT_EQ(VecWarnSingularity, VecLog10HighF32(neg, r, 2));
    EXPECT_EQ(VecWarnDomain, VecSqrtF32(neg, r, 2));
    EXPECT_EQ(0x1F80u, _mm_getcsr() & 0xFFFFu);
}

TEST_P(MathFloatingPointState, UnmaskedExceptionsNeverTrap) {
    MxcsrRestore restore;
    // Every exception unmasked: a trapping operation would end the process with SIGFPE.
    _mm_setcsr(0x0000u);
    const float x[3] = {MathInf, -MathInf, 3.0f}, bases[3] = {0.0f, -8.0f, 2.0f}, expos[3] = {-1.0f, 0.5f, 200.0f};
    float s[3], c[3], p[3];
    const VecStatus st = VecSinCosHighF32(x, s, c, 3);
    const VecStatus sp = VecPowHighF32(bases, expos, p, 3);
    const uint32_t after = _mm_getcsr();
    _mm_setcsr(0x1F80u);
    EXPECT_EQ(VecWarnDomain, st);
    EXPECT_EQ(VecWarnDomain, sp);
    EXPECT_EQ(0u, after & 0x1F80u) << "masks restored";
    EXPECT_NE(0u, after & 0x01u) << "invalid operation reported";
    EXPECT_NE(0u, after & 0x08u) << "overflow of 2^200 reported";
    EXPECT_EQ(Bits(MathInf), Bits(p[2]));
}
TEST(MathTables, QuarterTurnRowsOfTheSineTableAreExact) {
    // {Clo, Shi, Slo, Chi} of 0, pi/2, pi and 3 pi/2: nothing but the exact sine and cosine.
    const double rows[4][4] = {{0, 0, 0, 1}, {0, 1, 0, 0}, {0, 0, 0, -1}, {0, -1, 0, 0}};
    for (int q = 0; q < 4; ++q) {
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(vectest::Bits(rows[q][k]), vectest::Bits(VecSinCosTable[16 * q][k])) << q << " " << k;
        }
    }
}

TEST(MathReportError, EachWarningRaisesItsConditionOnEveryCopy) {
    MxcsrRestore restore;
    using Report = void (*)(VecStatus, int32_t, const float*, const float*, float*, float*, const char*);
    const Report copies[] = {&VecMathReportError_Generic, &VecMathReportError_Sse3, &VecMathReportError_Ssse3,
                             &VecMathReportError_Sse41, &VecMathReportError_Avx};
    struct Case {
        VecStatus status;
        uint32_t flags;
    };
    // Invalid 0x01, divide by zero 0x04, overflow 0x08, underflow 0x10, inexact 0x20.
    const Case cases[] = {{VecWarnDomain, 0x01},
                          {VecWarnSingularity, 0x04},
                          {VecWarnOverflow, 0x28},
                          {VecWarnUnderflow, 0x30},
                          {VecOk, 0},
                          {VecErrBadLength, 0},
                          {static_cast<VecStatus>(7), 0}};
    for (int32_t path = 0; path < VecPathCount; ++path) {
        if (!VecCodePathSupported(path)) continue;  // each copy is compiled for its instruction set
        const Report report = copies[path];
        for (const Case& c : cases) {
            for (uint32_t masks : {0x1F80u, 0x0000u}) {  // masked, and every exception unmasked: no trap
                _mm_setcsr(masks);
                report(c.status, 3, nullptr, nullptr, nullptr, nullptr, "");
                const uint32_t after = _mm_getcsr();
                _mm_setcsr(0x1F80u);
                EXPECT_EQ(masks | c.flags, after) << c.status;
            }
        }
    }
}

VEC_INSTANTIATE_PATHS(MathFloatingPointState);

}  // namespace
