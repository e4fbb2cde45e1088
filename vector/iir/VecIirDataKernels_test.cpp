// The IIR kernels for integer and complex data, on every SIMD path, against an independent reference:
// direct form I in long double complex arithmetic on the filter's coefficients, with the outputs
// scaled, rounded in the current mode and saturated as the kernels must. The kernels have no table
// builders of the library's, so the tests lay out every state and table from the coefficients.

#include "vector/iir/VecIirDataKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/cpu/VecFloatState.h"
#include "vector/iir/VecIirTestStates.h"
#include "vector/memory/VecMemory.h"

namespace {

#include "vector/iir/testdata/VecIirDataFixtures.inc"

using C = std::complex<long double>;
using Poly = std::vector<C>;

const double IirDataNaN = std::numeric_limits<double>::quiet_NaN();

// ---------------------------------------------------------------------------------------------------
// Filters and the reference

// b0..bN and a0..aN with a0 = 1; the kernels read normalised taps.
struct Coeffs {
    Poly b, a;
    int Order() const { return static_cast<int>(a.size()) - 1; }
    C A(int k) const { return k <= Order() ? -a[k] : C(0); }  // the negated feedback coefficient
};

// p(z) (1 - r z^-1)
Poly Times(const Poly& p, C r) {
    Poly q(p.size() + 1, C(0));
    for (size_t i = 0; i < p.size(); ++i) {
        q[i] += p[i];
        q[i + 1] -= p[i] * r;
    }
    return q;
}

// A stable filter of the order: real poles and zeros spread over (-0.8, 0.8), or complex ones of radius
// up to 0.85 at scattered angles (complex coefficients).
Coeffs MakeFilter(int order, bool complex) {
    Coeffs c{{complex ? C(0.35L, -0.2L) : C(0.45L)}, {C(1)}};
    for (int k = 0; k < order; ++k) {
        const C pole =
            complex ? std::polar(0.5L + 0.05L * k, 0.9L + 1.3L * k) : C((k % 2 ? -1 : 1) * (0.3L + 0.07L * k));
        const C zero = complex ? std::polar(0.95L, 2.1L - 0.8L * k) : C(-0.6L + 0.15L * k);
        c.a = Times(c.a, pole);
        c.b = Times(c.b, zero);
    }
    return c;
}

// A cascade of second-order sections.
std::vector<Coeffs> MakeCascade(int sections, bool complex) {
    std::vector<Coeffs> all;
    for (int s = 0; s < sections; ++s) {
        Coeffs c{{complex ? C(0.6L, 0.1L * s) : C(0.5L + 0.1L * s)}, {C(1)}};
        for (int k = 0; k < 2; ++k) {
            const C pole = complex ? std::polar(0.55L + 0.07L * s, 0.4L + 2.0L * k + 0.7L * s)
                                   : C((k ? -1 : 1) * (0.35L + 0.05L * s + 0.2L * k));
            const C zero = complex ? std::polar(0.9L, -1.0L + 2.5L * k + 0.3L * s) : C(0.7L - 1.2L * k);
            c.a = Times(c.a, pole);
            c.b = Times(c.b, zero);
        }
        all.push_back(c);
    }
    return all;
}

std::vector<C> Reference(const Coeffs& c, const std::vector<C>& x) {
    std::vector<C> y(x.size());
    for (size_t n = 0; n < x.size(); ++n) {
        C acc = 0;
        for (int k = 0; k <= c.Order() && k <= static_cast<int>(n); ++k) acc += c.b[k] * x[n - k];
        for (int k = 1; k <= c.Order() && k <= static_cast<int>(n); ++k) acc -= c.a[k] * y[n - k];
        y[n] = acc;
    }
    return y;
}
std::vector<C> Reference(const std::vector<Coeffs>& cascade, std::vector<C> x) {
    for (const Coeffs& c : cascade) x = Reference(c, x);
    return x;
}

// Test input: integers in [-amplitude, amplitude] (real parts only unless complex).
std::vector<C> Signal(size_t n, int amplitude, bool complex, uint32_t seed = 1) {
    std::vector<C> x(n);
    uint64_t s = seed * 2654435761u + 12345u;
    auto next = [&] {
        s = s * 6364136223846793005u + 1442695040888963407u;
        return static_cast<int64_t>((s >> 16) % static_cast<uint64_t>(2 * int64_t{amplitude} + 1)) - amplitude;
    };
    for (C& v : x) v = complex ? C(next(), next()) : C(next());
    return x;
}

// An output part as the kernels must store it: scaled, saturated, rounded in the current mode.
long double Quantised(long double v, int32_t scaleFactor, long double lower, long double upper) {
    v = std::ldexp(v, -scaleFactor);
    if (std::isnan(v)) return upper;
    return std::clamp(std::nearbyint(v), lower, upper);
}

// An integer output against the reference value: exact unless the scaled reference lies near a tie,
// or the state is float (tolerance in output steps).
::testing::AssertionResult IntClose(long double got, long double ref, int32_t scaleFactor, long double lower,
                                    long double upper, long double tolerance) {
    const long double expected = Quantised(ref, scaleFactor, lower, upper);
    const long double scaled = std::ldexp(ref, -scaleFactor);
    const bool nearTie = std::fabs(scaled - std::floor(scaled) - 0.5L) < 1e-6L;
    if (std::fabs(got - expected) <= std::max(tolerance, nearTie ? 1.0L : 0.0L)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << static_cast<double>(got) << ", expected "
                                         << static_cast<double>(expected) << " (reference " << static_cast<double>(ref)
                                         << ")";
}

::testing::AssertionResult Near(C got, C ref, long double tolerance) {
    if (std::abs(got - ref) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << static_cast<double>(got.real()) << ", "
                                         << static_cast<double>(got.imag()) << "), expected ("
                                         << static_cast<double>(ref.real()) << ", " << static_cast<double>(ref.imag())
                                         << ")";
}

long double Peak(const std::vector<C>& v) {
    long double p = 1;
    for (const C& c : v) p = std::max(p, std::abs(c));
    return p;
}

// ---------------------------------------------------------------------------------------------------
// Tables of the block method

// G[j][k]: the weight of y[n-1-j] in y[n+k] when the input is zero; h: the recursion's impulse response.
struct Unrolled {
    std::vector<std::array<C, 4>> g;
    C h[4];
};
Unrolled Unroll(const Coeffs& c) {
    const int order = c.Order();
    Unrolled u;
    u.g.resize(order);
    for (int j = 0; j < order; ++j) {
        for (int k = 0; k < 4; ++k) {
            C v = c.A(j + 1 + k);
            for (int m = 1; m <= k; ++m) v += c.A(m) * u.g[j][k - m];
            u.g[j][k] = v;
        }
    }
    u.h[0] = 1;
    for (int k = 1; k < 4; ++k) {
        u.h[k] = 0;
        for (int m = 1; m <= k; ++m) u.h[k] += c.A(m) * u.h[k - m];
    }
    return u;
}

using vectest::Aligned;

// Real double tables: each numerator tap twice; the recursion rows and the tail of twelve.
void RealTables(const Coeffs& c, double* taps, double* table) {
    const int order = c.Order();
    for (int k = 0; k <= order; ++k) taps[2 * k] = taps[2 * k + 1] = static_cast<double>(c.b[k].real());
    const Unrolled u = Unroll(c);
    for (int j = 0; j < order; ++j)
        for (int k = 0; k < 4; ++k) table[4 * j + k] = static_cast<double>(u.g[j][k].real());
    const long double tail[12] = {
        1, u.h[1].real(), u.h[2].real(), u.h[3].real(), 0, 1, u.h[1].real(), u.h[2].real(), 0, 0, 1, u.h[1].real()};
    for (int i = 0; i < 12; ++i) table[4 * order + i] = static_cast<double>(tail[i]);
}
void RealTablesF32(const Coeffs& c, float* rows, float* table) {
    const int order = c.Order();
    std::vector<double> t(2 * order + 2), r(4 * order + 12);
    RealTables(c, t.data(), r.data());
    for (int k = 0; k <= order; ++k)
        for (int i = 0; i < 4; ++i) rows[4 * k + i] = static_cast<float>(t[2 * k]);
    for (size_t i = 0; i < r.size(); ++i) table[i] = static_cast<float>(r[i]);
}

// A complex coefficient for the double-state kernels: re, im, im, re.
void PutCoefficient(double* at, C v) {
    at[0] = at[3] = static_cast<double>(v.real());
    at[1] = at[2] = static_cast<double>(v.imag());
}
// Complex double tables: the numerator taps and the feedback block (ck, dk, then 8 doubles the
// kernels must not read: NaN).
void ComplexTables(const Coeffs& c, double* taps, double* feedback) {
    const int order = c.Order();
    for (int k = 0; k <= order; ++k) PutCoefficient(taps + 4 * k, c.b[k]);
    for (int k = 1; k <= order; ++k) {
        double* e = feedback + 16 * (k - 1);
        PutCoefficient(e, c.A(k));
        PutCoefficient(e + 4, c.A(1) * c.A(k) + c.A(k + 1));
        std::fill(e + 8, e + 16, IirDataNaN);
    }
}

// Complex float tables of the four-float (Sse3..Sse41) or eight-float (Avx) layout.
void ComplexTablesF32(const Coeffs& c, bool avx, float* forward, float* recursive) {
    const int order = c.Order();
    const int w = avx ? 8 : 4;
    for (int k = 0; k <= order; ++k) {
        for (int i = 0; i < w; i += 2) {
            forward[2 * w * k + i] = forward[2 * w * k + i + 1] = static_cast<float>(c.b[k].real());
            forward[2 * w * k + w + i] = static_cast<float>(-c.b[k].imag());
            forward[2 * w * k + w + i + 1] = static_cast<float>(c.b[k].imag());
        }
    }
    const Unrolled u = Unroll(c);
    // The real-part row and the imaginary-part row of coefficients for consecutive outputs.
    auto rows = [](float* at, const C* v, int count) {
        for (int i = 0; i < count; ++i) {
            at[2 * i] = static_cast<float>(v[i].real());
            at[2 * i + 1] = static_cast<float>(v[i].imag());
            at[2 * count + 2 * i] = static_cast<float>(-v[i].imag());
            at[2 * count + 2 * i + 1] = static_cast<float>(v[i].real());
        }
    };
    if (!avx) {
        for (int j = 0; j < order; ++j) {
            rows(recursive + 16 * j, u.g[j].data(), 2);
            rows(recursive + 16 * j + 8, u.g[j].data() + 2, 2);
        }
        rows(recursive + 16 * order, u.h, 2);
        rows(recursive + 16 * order + 8, u.h + 2, 2);
    } else {
        for (int j = 0; j < order; ++j) rows(recursive + 16 * j, u.g[j].data(), 4);
        const C w0[4] = {0, u.h[1], u.h[2], u.h[3]}, w1[4] = {0, 0, u.h[1], u.h[2]}, w2[4] = {0, 0, 0, u.h[1]};
        rows(recursive + 16 * order, w0, 4);
        rows(recursive + 16 * order + 16, w1, 4);
        rows(recursive + 16 * order + 32, w2, 4);
    }
}

class DataKernelTest : public vectest::PathTest {
protected:
    const VecIirDataKernels& k() const { return *VecIirDataKernelTable[Path()]; }
};

// ---------------------------------------------------------------------------------------------------
// States of the one-sample kernels, laid out by the test in one aligned block

// T is the state's scalar (float or double); complex states hold two per value. The delay line has a
// NaN sentinel behind it, so that a write past its end shows.
template <class T>
class SampleState {
public:
    // Direct form: taps b0..bN a1..aN (compact), delay N + 1 values; expandedTaps as the caller fills.
    SampleState(int order, int sections, bool complex, size_t expandedCount)
        : parts_(complex ? 2 : 1),
          delayCount_(sections > 0 ? 2 * sections : order + 1),
          taps_(parts_ * (sections > 0 ? 5 * sections : 2 * order + 1)),
          delay_(parts_ * delayCount_ + 4),
          expanded_(std::max<size_t>(expandedCount, 1)) {
        state_ = {};
        state_.tag = 0;
        state_.taps = taps_.data();
        state_.delayLine = delay_.data();
        state_.delayLength = sections > 0 ? 2 * sections : order;
        state_.sectionCount = sections;
        state_.expandedTaps = expanded_.data();
        for (size_t i = parts_ * delayCount_; i < parts_ * delayCount_ + 4; ++i)
            delay_[i] = std::numeric_limits<T>::quiet_NaN();
    }
    VecIirState* state() { return &state_; }
    T* taps() { return taps_.data(); }
    T* expanded() { return expanded_.data(); }
    T* delay() { return delay_.data(); }
    // The sentinel behind the delay line is intact.
    bool TailIntact() const {
        for (size_t i = parts_ * delayCount_; i < parts_ * delayCount_ + 4; ++i)
            if (!std::isnan(delay_.data()[i])) return false;
        return true;
    }

private:
    size_t parts_, delayCount_;
    Aligned<T> taps_, delay_, expanded_;
    VecIirState state_;
};

template <class T>
void PutCompact(T* at, const Coeffs& c, bool complex) {
    const int order = c.Order();
    auto put = [&](int i, C v) {
        if (complex) {
            at[2 * i] = static_cast<T>(v.real());
            at[2 * i + 1] = static_cast<T>(v.imag());
        } else {
            at[i] = static_cast<T>(v.real());
        }
    };
    for (int k = 0; k <= order; ++k) put(k, c.b[k]);
    for (int k = 1; k <= order; ++k) put(order + k, c.a[k]);
}

// A direct-form state for the real kernels (compact taps) of the coefficients' real parts.
template <class T>
std::unique_ptr<SampleState<T>> RealDirect(const Coeffs& c) {
    auto s = std::make_unique<SampleState<T>>(c.Order(), 0, false, 0);
    PutCompact(s->taps(), c, false);
    return s;
}
// A biquad cascade for the real kernels: the expanded rows of the state's precision (doubles B0 B0
// B1 B2 c1 c2, floats B0 B1 B2 0 c1 c2 0 0).
template <class T>
std::unique_ptr<SampleState<T>> RealBiquad(const std::vector<Coeffs>& cascade) {
    const int n = static_cast<int>(cascade.size());
    const size_t row = sizeof(T) == 8 ? 6 : 8;
    auto s = std::make_unique<SampleState<T>>(2, n, false, row * n);
    for (int i = 0; i < n; ++i) {
        const Coeffs& c = cascade[i];
        T* e = s->expanded() + row * i;
        auto v = [](C x) { return static_cast<T>(x.real()); };
        if (row == 6) {
            const T r[6] = {v(c.b[0]), v(c.b[0]), v(c.b[1]), v(c.b[2]), v(c.A(1)), v(c.A(2))};
            std::copy(r, r + 6, e);
        } else {
            const T r[8] = {v(c.b[0]), v(c.b[1]), v(c.b[2]), 0, v(c.A(1)), v(c.A(2)), 0, 0};
            std::copy(r, r + 8, e);
        }
        PutCompact(s->taps() + 5 * i, c, false);
    }
    return s;
}
// Complex double state: expanded b0, then bk ck per k (direct form), or b0 b1 b2 c1 c2 per section.
std::unique_ptr<SampleState<double>> ComplexDirectF64(const Coeffs& c) {
    const int order = c.Order();
    auto s = std::make_unique<SampleState<double>>(order, 0, true, 4 + 8 * order);
    PutCoefficient(s->expanded(), c.b[0]);
    for (int k = 1; k <= order; ++k) {
        PutCoefficient(s->expanded() + 4 + 8 * (k - 1), c.b[k]);
        PutCoefficient(s->expanded() + 8 + 8 * (k - 1), c.A(k));
    }
    return s;
}
std::unique_ptr<SampleState<double>> ComplexBiquadF64(const std::vector<Coeffs>& cascade) {
    const int n = static_cast<int>(cascade.size());
    auto s = std::make_unique<SampleState<double>>(2, n, true, 20 * n);
    for (int i = 0; i < n; ++i) {
        const C v[5] = {cascade[i].b[0], cascade[i].b[1], cascade[i].b[2], cascade[i].A(1), cascade[i].A(2)};
        for (int j = 0; j < 5; ++j) PutCoefficient(s->expanded() + 20 * i + 4 * j, v[j]);
    }
    return s;
}
// Complex float state: compact taps, and the expanded table of the vector way.
std::unique_ptr<SampleState<float>> ComplexDirectF32(const Coeffs& c) {
    const int order = c.Order();
    auto s = std::make_unique<SampleState<float>>(order, 0, true, 4 + 16 * ((order + 1) / 2));
    PutCompact(s->taps(), c, true);
    float* e = s->expanded();
    auto f = [](long double v) { return static_cast<float>(v); };
    const float b0[4] = {f(c.b[0].real()), f(c.b[0].real()), f(-c.b[0].imag()), f(c.b[0].imag())};
    std::copy(b0, b0 + 4, e);
    std::fill(e + 4, e + 4 + 16 * ((order + 1) / 2), std::numeric_limits<float>::quiet_NaN());  // unread halves
    for (int k = 1; k <= order; ++k) {
        float* g = e + 4 + 16 * ((k - 1) / 2) + ((k - 1) % 2) * 2;
        const C b = c.b[k], a = c.A(k);
        g[0] = g[1] = f(b.real());
        g[4] = f(-b.imag());
        g[5] = f(b.imag());
        g[8] = f(a.real());
        g[9] = f(a.imag());
        g[12] = f(-a.imag());
        g[13] = f(a.real());
    }
    return s;
}
std::unique_ptr<SampleState<float>> ComplexBiquadF32(const std::vector<Coeffs>& cascade) {
    const int n = static_cast<int>(cascade.size());
    auto s = std::make_unique<SampleState<float>>(2, n, true, 20 * n);
    for (int i = 0; i < n; ++i) {
        const Coeffs& c = cascade[i];
        PutCompact(s->taps() + 10 * i, c, true);
        float* e = s->expanded() + 20 * i;
        auto f = [](long double v) { return static_cast<float>(v); };
        const C b0 = c.b[0], b1 = c.b[1], b2 = c.b[2], c1 = c.A(1), c2 = c.A(2);
        const float r[20] = {f(b0.real()),  f(b0.imag()),  f(-b0.imag()), f(b0.real()),  f(b1.real()),
                             f(b1.imag()),  f(b2.real()),  f(b2.imag()),  f(-b1.imag()), f(b1.real()),
                             f(-b2.imag()), f(b2.real()),  f(c1.real()),  f(c1.imag()),  f(c2.real()),
                             f(c2.imag()),  f(-c1.imag()), f(c1.real()),  f(-c2.imag()), f(c2.real())};
        std::copy(r, r + 20, e);
    }
    return s;
}

// ---------------------------------------------------------------------------------------------------
// Integer outputs: one table of outputs y and scale factors through every integer-output kernel

struct Conversion {
    double y;
    int32_t scaleFactor;
    uint32_t rounding;
    int16_t s16;       // double state
    int32_t s32;       // double state
    int16_t s16Float;  // float state
};
const uint32_t Nearest = VecMxcsrRoundNearest, Up = VecMxcsrRoundUp, Down = VecMxcsrRoundDown,
               TowardZero = VecMxcsrRoundTowardZero;
const Conversion Conversions[] = {
    {0.0, 0, Nearest, 0, 0, 0},
    {2.5, 0, Nearest, 2, 2, 2},  // ties to even
    {3.5, 0, Nearest, 4, 4, 4},
    {-2.5, 0, Nearest, -2, -2, -2},
    {100.0, 3, Nearest, 12, 12, 12},  // 12.5
    {1.25, -1, Nearest, 2, 2, 2},     // 2.5
    {-7.0, -1, Nearest, -14, -14, -14},
    {1.0, -20, Nearest, 32767, 1048576, 32767},
    {32767.0, 0, Nearest, 32767, 32767, 32767},
    {32767.5, 0, Nearest, 32767, 32768, 32767},  // rounds to 32768
    {40000.0, 0, Nearest, 32767, 40000, 32767},
    {-32768.0, 0, Nearest, -32768, -32768, -32768},
    {-32768.5, 0, Nearest, -32768, -32768, -32768},
    {-40000.0, 0, Nearest, -32768, -40000, -32768},
    {2147483647.0, 0, Nearest, 32767, 2147483647, 32767},
    {2147483648.0, 0, Nearest, 32767, 2147483647, 32767},
    {-2147483649.0, 0, Nearest, -32768, -2147483647 - 1, -32768},
    {1e12, 0, Nearest, 32767, 2147483647, 32767},  // beyond the 32-bit range
    {-1e12, 0, Nearest, -32768, -2147483647 - 1, -32768},
    {IirDataNaN, 0, Nearest, 32767, 2147483647, -32768},
    {2.5, 0, Up, 3, 3, 3},
    {-2.5, 0, Up, -2, -2, -2},
    {2.5, 0, Down, 2, 2, 2},
    {-2.5, 0, Down, -3, -3, -3},
    {-2.7, 0, TowardZero, -2, -2, -2},
};

// Every kernel's conversion of y: one-sample kernels from an order-0 direct form (b0 = y, x = 1) and a
// one-section biquad of b0 = y; block kernels from work values y with zero feedback, over six outputs
// (a four-output step and two single ones).
TEST_P(DataKernelTest, IntegerOutputsScaleRoundAndSaturate) {
    for (const Conversion& cv : Conversions) {
        SCOPED_TRACE(::testing::Message()
                     << "y " << cv.y << " scale " << cv.scaleFactor << " rounding " << cv.rounding);
        const double y = cv.y;
        const Coeffs gain{{C(y)}, {C(1)}};
        const Coeffs cgain{{C(y, y)}, {C(1)}};  // (y, y) · (1, 0)
        const Coeffs section{{C(y), 0, 0}, {C(1), 0, 0}};
        const Coeffs csection{{C(y, y), 0, 0}, {C(1), 0, 0}};
        const int32_t sf = cv.scaleFactor;
        std::vector<std::string> failures;
        auto check = [&](const char* name, long double got, long double expected) {
            if (got != expected) failures.push_back(std::string(name) + " " + std::to_string(static_cast<double>(got)));
        };
        const int16_t one16 = 1, cone16[2] = {1, 0};
        const int32_t one32 = 1, cone32[2] = {1, 0};
        int16_t o16 = 0, c16[2] = {0, 0};
        int32_t o32 = 0, c32[2] = {0, 0};
        double hd = 0, chd[2] = {0, 0};
        float hf = 0, chf[2] = {0, 0};

        const uint32_t old = VecSetMxcsrRounding(cv.rounding);
        {
            auto d = RealDirect<double>(gain);
            k().sampleDirectS16F64(&one16, &o16, d->state(), sf);
            check("sampleDirectS16F64", o16, cv.s16);
            k().sampleDirectHistoryS16F64(&one16, &o16, &hd, d->state(), sf);
            check("sampleDirectHistoryS16F64", o16, cv.s16);
            k().sampleDirectS32F64(&one32, &o32, d->state(), sf);
            check("sampleDirectS32F64", o32, cv.s32);
            k().sampleDirectHistoryS32F64(&one32, &o32, &hd, d->state(), sf);
            check("sampleDirectHistoryS32F64", o32, cv.s32);
            auto b = RealBiquad<double>({section});
            k().sampleBiquadS16F64(&one16, &o16, b->state(), sf);
            check("sampleBiquadS16F64", o16, cv.s16);
            b = RealBiquad<double>({section});
            k().sampleBiquadS32F64(&one32, &o32, b->state(), sf);
            check("sampleBiquadS32F64", o32, cv.s32);

            auto f = RealDirect<float>(gain);
            k().sampleDirectS16F32(&one16, &o16, f->state(), sf);
            check("sampleDirectS16F32", o16, cv.s16Float);
            k().sampleDirectHistoryS16F32(&one16, &o16, &hf, f->state(), sf);
            check("sampleDirectHistoryS16F32", o16, cv.s16Float);
            auto fb = RealBiquad<float>({section});
            k().sampleBiquadS16F32(&one16, &o16, fb->state(), sf);
            check("sampleBiquadS16F32", o16, cv.s16Float);

            auto cd = ComplexDirectF64(cgain);
            k().sampleDirectCS16CF64(cone16, c16, cd->state(), sf);
            check("sampleDirectCS16CF64 re", c16[0], cv.s16);
            check("sampleDirectCS16CF64 im", c16[1], cv.s16);
            k().sampleDirectHistoryCS16CF64(cone16, c16, chd, cd->state(), sf);
            check("sampleDirectHistoryCS16CF64", c16[1], cv.s16);
            k().sampleDirectCS32CF64(cone32, c32, cd->state(), sf);
            check("sampleDirectCS32CF64 re", c32[0], cv.s32);
            check("sampleDirectCS32CF64 im", c32[1], cv.s32);
            k().sampleDirectHistoryCS32CF64(cone32, c32, chd, cd->state(), sf);
            check("sampleDirectHistoryCS32CF64", c32[0], cv.s32);
            auto cb = ComplexBiquadF64({csection});
            k().sampleBiquadCS16CF64(cone16, c16, cb->state(), sf);
            check("sampleBiquadCS16CF64", c16[1], cv.s16);
            cb = ComplexBiquadF64({csection});
            k().sampleBiquadCS32CF64(cone32, c32, cb->state(), sf);
            check("sampleBiquadCS32CF64", c32[1], cv.s32);

            auto cf = ComplexDirectF32(cgain);
            k().sampleDirectCS16CF32(cone16, c16, cf->state(), sf);
            check("sampleDirectCS16CF32 re", c16[0], cv.s16Float);
            check("sampleDirectCS16CF32 im", c16[1], cv.s16Float);
            k().sampleDirectHistoryCS16CF32(cone16, c16, chf, cf->state(), sf);
            check("sampleDirectHistoryCS16CF32", c16[0], cv.s16Float);
            auto cfb = ComplexBiquadF32({csection});
            k().sampleBiquadCS16CF32(cone16, c16, cfb->state(), sf);
            check("sampleBiquadCS16CF32", c16[1], cv.s16Float);
        }
        {
            // Block kernels: work values y, zero feedback, zero history.
            constexpr int n = 6;
            const Coeffs none1{{C(1), C(0)}, {C(1), C(0)}}, none2{{C(1), C(0), C(0)}, {C(1), C(0), C(0)}};
            Aligned<double> work(2 * n, y), hist(2 * (n + 2)), t1(16), t2(20), cfb(16);
            RealTables(none1, Aligned<double>(4).data(), t1.data());
            RealTables(none2, Aligned<double>(6).data(), t2.data());
            ComplexTables(none1, Aligned<double>(8).data(), cfb.data());
            int16_t d16[2 * (n + 2)];
            int32_t d32[2 * (n + 2)];
            auto run = [&](const char* name, auto call, auto* dst, int first, int count, long double expected) {
                std::fill(hist.data(), hist.data() + 2 * (n + 2), 0.0);
                call();
                for (int i = first; i < first + count; ++i) check(name, dst[i], expected);
            };
            run(
                "blockRecursiveS16F64",
                [&] { k().blockRecursiveS16F64(work.data(), hist.data(), n, t1.data(), 1, d16, sf); }, d16, 1, n,
                cv.s16);
            run(
                "blockRecursiveS32F64",
                [&] { k().blockRecursiveS32F64(work.data(), hist.data(), n, t1.data(), 1, d32, sf); }, d32, 1, n,
                cv.s32);
            run(
                "blockRecursiveOrder2S16F64",
                [&] { k().blockRecursiveOrder2S16F64(work.data(), hist.data(), n, t2.data(), d16, sf); }, d16, 2, n,
                cv.s16);
            run(
                "blockRecursiveOrder2S32F64",
                [&] { k().blockRecursiveOrder2S32F64(work.data(), hist.data(), n, t2.data(), d32, sf); }, d32, 2, n,
                cv.s32);
            run(
                "blockRecursiveCS16CF64",
                [&] { k().blockRecursiveCS16CF64(work.data(), hist.data(), n / 2 + 1, cfb.data(), 1, d16, sf); }, d16,
                2, n, cv.s16);
            run(
                "blockRecursiveCS32CF64",
                [&] { k().blockRecursiveCS32CF64(work.data(), hist.data(), n / 2 + 1, cfb.data(), 1, d32, sf); }, d32,
                2, n, cv.s32);

            Aligned<float> fw(2 * n, static_cast<float>(y)), fh(2 * (n + 2)), ft1(16), ft2(20), rows(12);
            Aligned<float> cfr(64), cff(64);
            RealTablesF32(none1, rows.data(), ft1.data());
            RealTablesF32(none2, rows.data(), ft2.data());
            ComplexTablesF32(none1, Path() == VecPathAvx, cff.data(), cfr.data());
            auto runF = [&](const char* name, auto call, int first, int count) {
                std::fill(fh.data(), fh.data() + 2 * (n + 2), 0.0f);
                call();
                for (int i = first; i < first + count; ++i) check(name, d16[i], cv.s16Float);
            };
            runF(
                "blockRecursiveS16F32",
                [&] { k().blockRecursiveS16F32(fw.data(), fh.data(), n, ft1.data(), 1, d16, sf); }, 1, n);
            runF(
                "blockRecursiveOrder2S16F32",
                [&] { k().blockRecursiveOrder2S16F32(fw.data(), fh.data(), n, ft2.data(), d16, sf); }, 2, n);
            runF(
                "blockRecursiveCS16CF32",
                [&] { k().blockRecursiveCS16CF32(fw.data(), fh.data(), n, cfr.data(), 1, d16, sf); }, 2, 2 * n);
        }
        VecSetMxcsr(old);
        // The History forms keep y itself, unscaled (the float state y rounded to float).
        // (The rounding mode of the row also rounded y to the float state's taps.)
        auto same = [](long double a, long double b, long double tolerance) {
            return std::fabs(a - b) <= tolerance * std::fabs(b) || (std::isnan(a) && std::isnan(b));
        };
        if (!same(hd, y, 0) || !same(chd[0], y, 0) || !same(chd[1], y, 0) || !same(hf, y, 1e-7L) ||
            !same(chf[0], y, 1e-7L) || !same(chf[1], y, 1e-7L)) {
            failures.push_back("history");
        }
        EXPECT_TRUE(failures.empty()) << ::testing::PrintToString(failures);
    }
}

// ---------------------------------------------------------------------------------------------------
// One-sample kernels against the reference, sample after sample

// Integer samples in, with a scale factor of 1 (the outputs halved), for every real one-sample
// kernel; the History forms also hand back y unscaled.
TEST_P(DataKernelTest, OneSampleRealKernelsFollowTheFilter) {
    const int32_t sf = 1;
    for (int size : {0, 1, 2, 3, 5, -1, -3}) {  // direct orders, then (negative) biquad section counts
        const bool biquad = size < 0;
        SCOPED_TRACE(biquad ? "sections " + std::to_string(-size) : "order " + std::to_string(size));
        const Coeffs direct = MakeFilter(std::max(size, 0), false);
        const std::vector<Coeffs> cascade = MakeCascade(std::max(-size, 1), false);
        for (int amplitude : {12000, 300000000}) {
            const bool s32 = amplitude > 32767;
            std::vector<C> x = Signal(200, amplitude, false);
            x[3] = s32 ? -2147483647.0L - 1 : -32768;  // the most negative input converts exactly
            const std::vector<C> ref = biquad ? Reference(cascade, x) : Reference(direct, x);
            const long double peak = Peak(ref);
            auto sd = biquad ? RealBiquad<double>(cascade) : RealDirect<double>(direct);
            auto sf32 = biquad ? RealBiquad<float>(cascade) : RealDirect<float>(direct);
            const long double lower = s32 ? -2147483648.0L : -32768, upper = s32 ? 2147483647.0L : 32767;
            for (size_t i = 0; i < x.size(); ++i) {
                SCOPED_TRACE("sample " + std::to_string(i));
                double history = IirDataNaN;
                float historyF = NAN;
                long double got;
                if (s32) {
                    const int32_t in = static_cast<int32_t>(x[i].real());
                    int32_t out;
                    if (biquad) {
                        k().sampleBiquadS32F64(&in, &out, sd->state(), sf);
                    } else if (i % 2) {
                        k().sampleDirectS32F64(&in, &out, sd->state(), sf);
                    } else {
                        k().sampleDirectHistoryS32F64(&in, &out, &history, sd->state(), sf);
                    }
                    got = out;
                } else {
                    const int16_t in = static_cast<int16_t>(x[i].real());
                    int16_t out, outF;
                    if (biquad) {
                        k().sampleBiquadS16F64(&in, &out, sd->state(), sf);
                        k().sampleBiquadS16F32(&in, &outF, sf32->state(), sf);
                    } else if (i % 2) {
                        k().sampleDirectS16F64(&in, &out, sd->state(), sf);
                        k().sampleDirectS16F32(&in, &outF, sf32->state(), sf);
                    } else {
                        k().sampleDirectHistoryS16F64(&in, &out, &history, sd->state(), sf);
                        k().sampleDirectHistoryS16F32(&in, &outF, &historyF, sf32->state(), sf);
                        EXPECT_TRUE(Near(C(historyF), ref[i], 2e-5L * peak));
                    }
                    got = out;
                    EXPECT_TRUE(IntClose(outF, ref[i].real(), sf, lower, upper, 1));
                }
                EXPECT_TRUE(IntClose(got, ref[i].real(), sf, lower, upper, 0));
                if (!biquad && i % 2 == 0) {
                    EXPECT_TRUE(Near(C(history), ref[i], 1e-12L * peak));
                }
            }
            if (!biquad) {  // the guard element stays 0, nothing written behind it
                EXPECT_EQ(sd->delay()[direct.Order()], 0.0);
                EXPECT_EQ(sf32->delay()[direct.Order()], 0.0f);
            }
            EXPECT_TRUE(sd->TailIntact());
            EXPECT_TRUE(sf32->TailIntact());
        }
    }
}

// Every complex one-sample kernel: double state (CF64, CS16CF64, CS32CF64, CF32CF64) and float state
// (CF32, CS16CF32, whose low orders and short cascades run on the compact taps and the others on the
// expanded table: orders 3 and 4, 4 and 5 sections are the borders).
TEST_P(DataKernelTest, OneSampleComplexKernelsFollowTheFilter) {
    const int32_t sf = 4;
    for (int size : {0, 1, 2, 3, 4, 5, 6, 7, -1, -2, -4, -5, -6}) {
        const bool biquad = size < 0;
        SCOPED_TRACE(biquad ? "sections " + std::to_string(-size) : "order " + std::to_string(size));
        const Coeffs direct = MakeFilter(std::max(size, 0), true);
        const std::vector<Coeffs> cascade = MakeCascade(std::max(-size, 1), true);
        std::vector<C> x = Signal(120, 2000, true, 7);
        x[5] = C(-32768, -32768);
        const std::vector<C> ref = biquad ? Reference(cascade, x) : Reference(direct, x);
        const long double peak = Peak(ref);
        ASSERT_LT(peak, 16 * 32767.0L);  // no saturation with the scale factor
        // One state per kernel, so that each runs the whole signal.
        std::unique_ptr<SampleState<double>> d[4];
        std::unique_ptr<SampleState<float>> f[2];
        for (auto& s : d) s = biquad ? ComplexBiquadF64(cascade) : ComplexDirectF64(direct);
        for (auto& s : f) s = biquad ? ComplexBiquadF32(cascade) : ComplexDirectF32(direct);
        for (size_t i = 0; i < x.size(); ++i) {
            SCOPED_TRACE("sample " + std::to_string(i));
            const double xd[2] = {static_cast<double>(x[i].real()), static_cast<double>(x[i].imag())};
            const float xf[2] = {static_cast<float>(xd[0]), static_cast<float>(xd[1])};
            const int16_t x16[2] = {static_cast<int16_t>(xd[0]), static_cast<int16_t>(xd[1])};
            const int32_t x32[2] = {static_cast<int32_t>(xd[0]), static_cast<int32_t>(xd[1])};
            double yd[2], hd[2] = {IirDataNaN, IirDataNaN}, h2[2] = {IirDataNaN, IirDataNaN},
                          h3[2] = {IirDataNaN, IirDataNaN};
            float yf[2], yff[2], hf[2] = {NAN, NAN};
            int16_t y16[2], y16f[2];
            int32_t y32[2];
            const bool history = !biquad && i % 2 == 0;
            if (biquad) {
                k().sampleBiquadCF64(xd, yd, d[0]->state());
                k().sampleBiquadCS16CF64(x16, y16, d[1]->state(), sf);
                k().sampleBiquadCS32CF64(x32, y32, d[2]->state(), sf);
                k().sampleBiquadCF32CF64(xf, yf, d[3]->state());
                k().sampleBiquadCF32(xf, yff, f[0]->state());
                k().sampleBiquadCS16CF32(x16, y16f, f[1]->state(), sf);
            } else if (!history) {
                k().sampleDirectCF64(xd, yd, d[0]->state());
                k().sampleDirectCS16CF64(x16, y16, d[1]->state(), sf);
                k().sampleDirectCS32CF64(x32, y32, d[2]->state(), sf);
                k().sampleDirectCF32CF64(xf, yf, d[3]->state());
                k().sampleDirectCF32(xf, yff, f[0]->state());
                k().sampleDirectCS16CF32(x16, y16f, f[1]->state(), sf);
            } else {
                k().sampleDirectCF64(xd, yd, d[0]->state());
                k().sampleDirectHistoryCS16CF64(x16, y16, hd, d[1]->state(), sf);
                k().sampleDirectHistoryCS32CF64(x32, y32, h2, d[2]->state(), sf);
                k().sampleDirectHistoryCF32CF64(xf, yf, h3, d[3]->state());
                k().sampleDirectCF32(xf, yff, f[0]->state());
                k().sampleDirectHistoryCS16CF32(x16, y16f, hf, f[1]->state(), sf);
                for (const double* h : {hd, h2, h3}) EXPECT_TRUE(Near(C(h[0], h[1]), ref[i], 1e-12L * peak));
                EXPECT_TRUE(Near(C(hf[0], hf[1]), ref[i], 2e-5L * peak));
            }
            EXPECT_TRUE(Near(C(yd[0], yd[1]), ref[i], 1e-12L * peak));
            EXPECT_TRUE(Near(C(yf[0], yf[1]), ref[i], 1e-12L * peak + 1e-7L * std::abs(ref[i])));
            EXPECT_TRUE(Near(C(yff[0], yff[1]), ref[i], 2e-5L * peak));
            for (int p = 0; p < 2; ++p) {
                const long double r = p ? ref[i].imag() : ref[i].real();
                EXPECT_TRUE(IntClose(y16[p], r, sf, -32768, 32767, 0));
                EXPECT_TRUE(IntClose(y32[p], r, sf, -2147483648.0L, 2147483647, 0));
                EXPECT_TRUE(IntClose(y16f[p], r, sf, -32768, 32767, 1));
            }
        }
        for (auto& s : d) {
            EXPECT_TRUE(s->TailIntact());
            if (!biquad) {
                EXPECT_EQ(C(s->delay()[2 * size], s->delay()[2 * size + 1]), C(0));
            }
        }
        for (auto& s : f) {
            EXPECT_TRUE(s->TailIntact());
            if (!biquad) {
                EXPECT_EQ(C(s->delay()[2 * size], s->delay()[2 * size + 1]), C(0));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Block kernels: a run filtered by the numerator part and then the recursive part equals the filter
// from rest; counts 0 (nothing written), 1, odd and even ones around the steps of four and eight.

const int64_t Counts[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 17, 100};

// The source of a run: `order` zeros (the rest before the run), then the run's samples.
template <class T>
std::vector<T> Source(const std::vector<C>& x, int order, bool complex) {
    std::vector<T> s((complex ? 2 : 1) * (order + x.size()) + 8, T(0));
    for (size_t i = 0; i < x.size(); ++i) {
        if (complex) {
            s[2 * (order + i)] = static_cast<T>(x[i].real());
            s[2 * (order + i) + 1] = static_cast<T>(x[i].imag());
        } else {
            s[order + i] = static_cast<T>(x[i].real());
        }
    }
    return s;
}

const int16_t Sentinel16 = 0x5A5A;
const int32_t Sentinel32 = 0x5A5A5A5A;

// The order-2 kernels of one biquad section with double state: the numerator sums, then the recursion
// from two given preceding outputs; history keeps the last two outputs of the four-output steps and
// those formed one at a time, and nothing else.
TEST_P(DataKernelTest, OrderTwoSectionBlockKernels) {
    const Coeffs c = MakeCascade(1, false)[0];
    Aligned<double> taps(6), table(20);
    RealTables(c, taps.data(), table.data());
    const long double y0 = 100.5L, y1 = -230.25L;
    for (int64_t count : Counts) {
        for (int kind = 0; kind < 3; ++kind) {  // S16, S32, F32 data
            SCOPED_TRACE("count " + std::to_string(count) + " kind " + std::to_string(kind));
            const int amplitude = kind == 1 ? 100000000 : 12000;
            const int32_t sf = kind == 1 ? 4 : 0;
            const std::vector<C> x = Signal(count + 2, amplitude, false, 3);
            Aligned<double> work(count + 4, IirDataNaN), history(count + 4, IirDataNaN);
            if (kind == 0)
                k().blockNumeratorOrder2S16F64(Source<int16_t>(x, 0, false).data(), work.data(), count, taps.data());
            if (kind == 1)
                k().blockNumeratorOrder2S32F64(Source<int32_t>(x, 0, false).data(), work.data(), count, taps.data());
            if (kind == 2)
                k().blockNumeratorOrder2F32F64(Source<float>(x, 0, false).data(), work.data(), count, taps.data());
            std::vector<long double> y{y0, y1};
            for (int64_t j = 0; j < count; ++j) {
                const C w = c.b[2] * x[j] + c.b[1] * x[j + 1] + c.b[0] * x[j + 2];
                EXPECT_TRUE(Near(C(work[j]), w, 1e-12L * amplitude)) << j;
                y.push_back(work[j] + (c.A(1) * C(y[j + 1]) + c.A(2) * C(y[j])).real());
            }
            EXPECT_TRUE(std::isnan(work[count]));

            history[0] = static_cast<double>(y0);
            history[1] = static_cast<double>(y1);
            std::vector<int16_t> d16(count + 4, Sentinel16);
            std::vector<int32_t> d32(count + 4, Sentinel32);
            std::vector<float> df(count + 4, NAN);
            if (kind == 0)
                k().blockRecursiveOrder2S16F64(work.data(), history.data(), count, table.data(), d16.data(), sf);
            if (kind == 1)
                k().blockRecursiveOrder2S32F64(work.data(), history.data(), count, table.data(), d32.data(), sf);
            if (kind == 2) k().blockRecursiveOrder2F32F64(work.data(), history.data(), count, table.data(), df.data());
            const int64_t vector = count - count % 4;  // outputs of the four-output steps
            for (int64_t p = 2; p < count + 2; ++p) {
                SCOPED_TRACE("position " + std::to_string(p));
                const long double peak = 1e-12L * (amplitude + 300);
                if (p >= vector) {
                    EXPECT_TRUE(Near(C(history[p]), C(y[p]), peak));
                } else {
                    EXPECT_TRUE(std::isnan(history[p]));
                }
                if (kind == 0) {
                    EXPECT_TRUE(IntClose(d16[p], y[p], sf, -32768, 32767, 0));
                }
                if (kind == 1) {
                    EXPECT_TRUE(IntClose(d32[p], y[p], sf, -2147483648.0L, 2147483647, 0));
                }
                if (kind == 2) {
                    EXPECT_TRUE(Near(C(df[p]), C(y[p]), peak + 6e-8L * std::fabs(y[p])));
                }
            }
            EXPECT_TRUE(std::isnan(history[count + 2]));
            for (int64_t p : {int64_t{0}, int64_t{1}, count + 2}) {
                EXPECT_EQ(d16[p], Sentinel16);
                EXPECT_EQ(d32[p], Sentinel32);
                EXPECT_TRUE(std::isnan(df[p]));
            }
        }
    }
}

// The order-2 recursion's outputs formed one at a time are (work + c2·y[j]) + c1·y[j+1], the older output
// first, to the bit; counts 1 to 9 give every number of them after the four-output steps. Random work
// values round the other bracketing apart in some of them, so a kernel that adds c1·y[j+1] first fails.
TEST_P(DataKernelTest, OrderTwoRecursionBracketsItsSingleOutputs) {
    const Coeffs c = MakeCascade(1, false)[0];
    Aligned<double> taps(6), table(20);
    RealTables(c, taps.data(), table.data());
    const double c1 = table[0], c2 = table[4];
    int32_t otherBracketDiffers = 0;
    for (int64_t count = 1; count <= 9; ++count) {
        for (uint32_t seed = 0; seed < 8; ++seed) {
            SCOPED_TRACE("count " + std::to_string(count) + " seed " + std::to_string(seed));
            const std::vector<C> noise = Signal(count, 3000, false, 40 + seed);
            Aligned<double> work(count + 4, IirDataNaN), history(count + 4, IirDataNaN);
            for (int64_t j = 0; j < count; ++j) work[j] = static_cast<double>(noise[j].real()) / 7.0;
            history[0] = 100.5 + seed;
            history[1] = -230.25;
            std::vector<float> out(count + 4, NAN);
            k().blockRecursiveOrder2F32F64(work.data(), history.data(), count, table.data(), out.data());
            for (int64_t j = count - count % 4; j < count; ++j) {
                const double expected = (work[j] + c2 * history[j]) + c1 * history[j + 1];
                EXPECT_EQ(vectest::Bits(history[j + 2]), vectest::Bits(expected)) << j;
                EXPECT_EQ(out[j + 2], static_cast<float>(expected)) << j;
                if ((work[j] + c1 * history[j + 1]) + c2 * history[j] != expected) ++otherBracketDiffers;
            }
        }
    }
    EXPECT_GT(otherBracketDiffers, 0);
}

// An infinite work value reaches only its own output and the ones after it: the four-output steps form
// no product of a later work value with a zero response.
TEST_P(DataKernelTest, OrderTwoRecursionKeepsAnInfiniteWorkValueToItsOwnOutputs) {
    const Coeffs c = MakeCascade(1, false)[0];
    Aligned<double> taps(6), table(20);
    RealTables(c, taps.data(), table.data());
    for (int64_t at = 0; at < 8; ++at) {
        SCOPED_TRACE("infinite work value " + std::to_string(at));
        Aligned<double> work(12, 0.25), history(14, IirDataNaN);
        work[at] = std::numeric_limits<double>::infinity();
        history[0] = 1.0;
        history[1] = -2.0;
        std::vector<float> out(14, NAN);
        k().blockRecursiveOrder2F32F64(work.data(), history.data(), 8, table.data(), out.data());
        for (int64_t j = 0; j < at; ++j) EXPECT_TRUE(std::isfinite(out[j + 2])) << j;
        EXPECT_FALSE(std::isfinite(out[at + 2]));
    }
}

// The direct-form block kernels for 32-bit and 16-bit data with double state, orders 0 to 7 (the
// numerator's dedicated steps and its general one; the recursion's loops for orders 1 to 4 and above).
TEST_P(DataKernelTest, RealDirectBlockKernelsFilterARun) {
    for (int order = 0; order <= 7; ++order) {
        const Coeffs c = MakeFilter(order, false);
        Aligned<double> taps(2 * order + 2), table(4 * order + 12);
        RealTables(c, taps.data(), table.data());
        for (int64_t count : Counts) {
            for (bool s32 : {false, true}) {
                SCOPED_TRACE("order " + std::to_string(order) + " count " + std::to_string(count) +
                             (s32 ? " S32" : " S16"));
                const int amplitude = s32 ? 2000000000 : 32767;
                std::vector<C> x = Signal(count, amplitude, false, 5);
                if (count > 2) x[2] = s32 ? -2147483647.0L - 1 : -32768;
                const std::vector<C> ref = Reference(c, x);
                const int32_t sf = s32 ? 3 : 2;
                Aligned<double> work(count + 4, IirDataNaN), history(order + count + 4, IirDataNaN);
                if (s32) {
                    k().blockNumeratorS32F64(Source<int32_t>(x, order, false).data(), work.data(), count, taps.data(),
                                             order);
                } else {
                    k().blockNumeratorS16F64(Source<int16_t>(x, order, false).data(), work.data(),
                                             static_cast<int32_t>(count), taps.data(), order);
                }
                EXPECT_TRUE(std::isnan(work[count]));
                if (order == 0) {  // work[j] = b0 x[j]
                    for (int64_t j = 0; j < count; ++j) EXPECT_TRUE(Near(C(work[j]), ref[j], 1e-15L * amplitude));
                    continue;
                }
                std::fill(history.data(), history.data() + order, 0.0);
                std::vector<int16_t> d16(order + count + 2, Sentinel16);
                std::vector<int32_t> d32(order + count + 2, Sentinel32);
                if (s32) {
                    k().blockRecursiveS32F64(work.data(), history.data(), count, table.data(), order, d32.data(), sf);
                } else {
                    k().blockRecursiveS16F64(work.data(), history.data(), count, table.data(), order, d16.data(), sf);
                }
                const long double peak = Peak(ref);
                for (int64_t j = 0; j < count; ++j) {
                    SCOPED_TRACE("output " + std::to_string(j));
                    EXPECT_TRUE(Near(C(history[order + j]), ref[j], 1e-12L * peak));
                    if (s32) {
                        EXPECT_TRUE(IntClose(d32[order + j], ref[j].real(), sf, -2147483648.0L, 2147483647, 0));
                    } else {
                        EXPECT_TRUE(IntClose(d16[order + j], ref[j].real(), sf, -32768, 32767, 0));
                    }
                }
                EXPECT_TRUE(std::isnan(history[order + count]));
                for (int64_t p = 0; p < order; ++p) EXPECT_EQ(history[p], 0.0);
                for (int64_t p : {int64_t{0}, int64_t{order - 1}, order + count}) {
                    EXPECT_EQ(d16[p], Sentinel16);
                    EXPECT_EQ(d32[p], Sentinel32);
                }
            }
        }
    }
}

// The complex block kernels with double state: CF64 (outputs in the history only), CS32CF64, CS16CF64
// and CF32CF64 (converted outputs in the destination as well), orders 0 to 9 (the unrolled steps end
// at 6 and 7), the history of complex double data on and off its 16-byte boundary.
TEST_P(DataKernelTest, ComplexDoubleBlockKernelsFilterARun) {
    for (int order = 0; order <= 9; ++order) {
        const Coeffs c = MakeFilter(order, true);
        Aligned<double> taps(4 * order + 4), feedback(16 * order + 16);
        ComplexTables(c, taps.data(), feedback.data());
        for (int64_t count : Counts) {
            for (int kind = 0; kind < 4; ++kind) {  // CF64, CS32CF64, CS16CF64, CF32CF64
                SCOPED_TRACE("order " + std::to_string(order) + " count " + std::to_string(count) + " kind " +
                             std::to_string(kind));
                const int amplitude = kind == 1 ? 1000000000 : 30000;
                std::vector<C> x = Signal(count, amplitude, true, 11);
                if (count > 1 && kind == 1) x[1] = C(-2147483647.0L - 1, -2147483647.0L - 1);
                if (count > 1 && kind == 2) x[1] = C(-32768, -32768);
                const std::vector<C> ref = Reference(c, x);
                const long double peak = Peak(ref);
                const int32_t sf = kind == 1 ? 2 : 3;
                const int64_t room = 2 * (count + order + 2);
                Aligned<double> work(room, IirDataNaN);
                const std::vector<double> srcD = Source<double>(x, order, true);
                const std::vector<int32_t> src32 = Source<int32_t>(x, order, true);
                const std::vector<int16_t> src16 = Source<int16_t>(x, order, true);
                const std::vector<float> srcF = Source<float>(x, order, true);
                if (kind == 0) k().blockNumeratorCF64(srcD.data(), work.data(), count, taps.data(), order);
                if (kind == 1) k().blockNumeratorCS32CF64(src32.data(), work.data(), count, taps.data(), order);
                if (kind == 2) k().blockNumeratorCS16CF64(src16.data(), work.data(), count, taps.data(), order);
                if (kind == 3) {
                    k().blockNumeratorCF32CF64(srcF.data(), work.data(), static_cast<int32_t>(count), taps.data(),
                                               order);
                }
                // The numerator parts of converted data leave the run's last samples behind the sums.
                const bool converted = kind > 0 && order >= 2 && count >= 2;
                const int64_t written = converted ? count + order : count;
                for (int64_t j = count; j < written; ++j) {
                    EXPECT_EQ(C(work[2 * j], work[2 * j + 1]), C(srcD[2 * (j + 0)], srcD[2 * j + 1])) << j;
                }
                EXPECT_TRUE(std::isnan(work[2 * written]));
                if (kind == 0) {
                    // Complex double data: a work buffer off its 16-byte boundary takes the taps in groups of
                    // four instead of eight, the same sums up to the last bits.
                    vectest::GuardedBuffer off(16 * static_cast<size_t>(count), 8);
                    k().blockNumeratorCF64(srcD.data(), off.as<double>(), count, taps.data(), order);
                    EXPECT_TRUE(off.GuardsIntact());
                    for (int64_t j = 0; j < 2 * count; ++j)
                        EXPECT_NEAR(off.as<double>()[j], work[j], 1e-13 * (std::fabs(work[j]) + 1.0)) << j;
                }
                if (order == 0) {
                    for (int64_t j = 0; j < count; ++j)
                        EXPECT_TRUE(Near(C(work[2 * j], work[2 * j + 1]), ref[j], 1e-14L * peak));
                    continue;
                }
                for (size_t offset : {size_t{0}, size_t{8}}) {
                    // Only complex double data takes a history off its 16-byte boundary.
                    if (offset != 0 && kind != 0) continue;
                    SCOPED_TRACE("history offset " + std::to_string(offset));
                    vectest::GuardedBuffer hb(8 * static_cast<size_t>(2 * (order + count)), offset);
                    double* history = hb.as<double>();
                    std::fill(history, history + 2 * order, 0.0);
                    std::vector<int32_t> d32(2 * (order + count) + 2, Sentinel32);
                    std::vector<int16_t> d16(2 * (order + count) + 2, Sentinel16);
                    std::vector<float> df(2 * (order + count) + 2, NAN);
                    if (kind == 0) k().blockRecursiveCF64(work.data(), history, count, feedback.data(), order);
                    if (kind == 1)
                        k().blockRecursiveCS32CF64(work.data(), history, count, feedback.data(), order, d32.data(), sf);
                    if (kind == 2)
                        k().blockRecursiveCS16CF64(work.data(), history, count, feedback.data(), order, d16.data(), sf);
                    if (kind == 3) {
                        k().blockRecursiveCF32CF64(work.data(), history, static_cast<int32_t>(count), feedback.data(),
                                                   order, df.data());
                    }
                    EXPECT_TRUE(hb.GuardsIntact());
                    // The complex integer and float data's orders 1 and 2 keep their outputs in registers
                    // and leave only the last `order` of them in history.
                    const int64_t firstKept = kind != 0 && order <= 2 ? count - order : 0;
                    for (int64_t j = 0; j < count; ++j) {
                        SCOPED_TRACE("output " + std::to_string(j));
                        const size_t at = 2 * (order + j);
                        const bool kept = j >= firstKept;
                        if (kept) {
                            EXPECT_TRUE(Near(C(history[at], history[at + 1]), ref[j], 1e-12L * peak));
                        }
                        for (int p = 0; p < 2; ++p) {
                            const long double r = p ? ref[j].imag() : ref[j].real();
                            if (kind == 1) {
                                EXPECT_TRUE(IntClose(d32[at + p], r, sf, -2147483648.0L, 2147483647, 0));
                            }
                            if (kind == 2) {
                                EXPECT_TRUE(IntClose(d16[at + p], r, sf, -32768, 32767, 0));
                            }
                            if (kind == 3 && kept) {
                                EXPECT_EQ(df[at + p], static_cast<float>(history[at + p]));
                            }
                            if (kind == 3 && !kept) {
                                EXPECT_NEAR(df[at + p], static_cast<float>(r), 1e-6 * static_cast<double>(peak));
                            }
                        }
                    }
                    for (size_t p :
                         {size_t{0}, static_cast<size_t>(2 * order - 1), static_cast<size_t>(2 * (order + count))}) {
                        EXPECT_EQ(d32[p], Sentinel32);
                        EXPECT_EQ(d16[p], Sentinel16);
                        EXPECT_TRUE(std::isnan(df[p]));
                    }
                }
            }
        }
    }
}

// 16-bit data through the rows of a float state: the direct form (orders 0 to 6) and one biquad
// section, whose recursion stores only the outputs of its last four-output step and the single ones.
TEST_P(DataKernelTest, SixteenBitFloatStateBlockKernelsFilterARun) {
    for (int order = 0; order <= 7; ++order) {  // 7: one biquad section
        const bool biquad = order == 7;
        const int n = biquad ? 2 : order;
        const Coeffs c = biquad ? MakeCascade(1, false)[0] : MakeFilter(order, false);
        Aligned<float> rows(4 * n + 4), table(4 * n + 12);
        RealTablesF32(c, rows.data(), table.data());
        for (int64_t count : Counts) {
            SCOPED_TRACE((biquad ? "biquad" : "order " + std::to_string(order)) + " count " + std::to_string(count));
            std::vector<C> x = Signal(count, 32767, false, 9);
            if (count > 3) x[3] = -32768;
            const std::vector<C> ref = Reference(c, x);
            const long double peak = Peak(ref);
            const int32_t sf = 2;
            Aligned<float> w(count + 8, NAN), y(n + count + 8, NAN);
            const std::vector<int16_t> src = Source<int16_t>(x, n, false);
            if (biquad) {
                k().blockNumeratorOrder2S16F32(src.data(), w.data(), count, rows.data());
            } else {
                k().blockNumeratorS16F32(src.data(), w.data(), count, rows.data(), order);
            }
            EXPECT_TRUE(std::isnan(w[count]));
            if (order == 0) {
                for (int64_t j = 0; j < count; ++j) EXPECT_TRUE(Near(C(w[j]), ref[j], 1e-6L * peak));
                continue;
            }
            std::fill(y.data(), y.data() + n, 0.0f);
            std::vector<int16_t> out(n + count + 2, Sentinel16);
            if (biquad) {
                k().blockRecursiveOrder2S16F32(w.data(), y.data(), count, table.data(), out.data(), sf);
            } else {
                k().blockRecursiveS16F32(w.data(), y.data(), count, table.data(), order, out.data(), sf);
            }
            const int64_t steps = count / 4;
            for (int64_t j = 0; j < count; ++j) {
                SCOPED_TRACE("output " + std::to_string(j));
                const bool stored = !biquad || j >= 4 * (steps - 1);
                if (stored) {
                    EXPECT_TRUE(Near(C(y[n + j]), ref[j], 2e-5L * peak));
                } else {
                    EXPECT_TRUE(std::isnan(y[n + j]));
                }
                EXPECT_TRUE(IntClose(out[n + j], ref[j].real(), sf, -32768, 32767, 1));
            }
            EXPECT_TRUE(std::isnan(y[n + count]));
            EXPECT_EQ(out[0], Sentinel16);
            EXPECT_EQ(out[n - 1], Sentinel16);
            EXPECT_EQ(out[n + count], Sentinel16);
        }
    }
}

// The complex float block kernels, each path with the tables of its layout: complex float and complex
// 16-bit input, complex float and complex 16-bit output; orders 1 and 2 of the 16-bit output keep
// their recursion in registers and leave only the newest outputs (at least the last N) in y.
// The feed-forward sums of the complex float block kernels, written out in scalars from their
// brackets: per output component c (0 real, 1 imaginary) a tap's products are its real row's lane c
// times x[c] and its signed imaginary row's lane c times x[1 - c].
struct ComplexFeedForwardReference {
    const float* table;
    int stride;  // floats from one tap's rows to the next
    int order;
    float Re(int k, int c, const float* x) const { return table[stride * k + c] * x[c]; }
    float Im(int k, int c, const float* x) const { return table[stride * k + stride / 2 + c] * x[1 - c]; }
    // The four-float rows' sum for the output at s (s = src + 2i).
    float Row(const float* s, int c) const {
        auto x = [s](int t) { return s + 2 * t; };
        switch (order) {
        case 0: return Re(0, c, x(0)) + Im(0, c, x(0));
        case 1: return (Re(1, c, x(0)) + Im(1, c, x(0))) + (Re(0, c, x(1)) + Im(0, c, x(1)));
        case 2:
            return (Re(2, c, x(0)) + Re(1, c, x(1))) +
                   ((Re(0, c, x(2)) + Im(2, c, x(0))) + (Im(1, c, x(1)) + Im(0, c, x(2))));
        case 3:
            return ((Re(3, c, x(0)) + Re(2, c, x(1))) + (Re(1, c, x(2)) + Re(0, c, x(3)))) +
                   ((Im(3, c, x(0)) + Im(2, c, x(1))) + (Im(1, c, x(2)) + Im(0, c, x(3))));
        default: break;
        }
        float acc = 0.0f;
        int p = order, t = 0;
        for (; p >= 3; p -= 4, t += 4)
            acc = (acc +
                   ((Re(p, c, x(t)) + Re(p - 1, c, x(t + 1))) + (Re(p - 2, c, x(t + 2)) + Re(p - 3, c, x(t + 3))))) +
                  ((Im(p, c, x(t)) + Im(p - 1, c, x(t + 1))) + (Im(p - 2, c, x(t + 2)) + Im(p - 3, c, x(t + 3))));
        if (p == 2)
            acc = (acc + (Im(p - 1, c, x(t + 1)) + Im(p - 2, c, x(t + 2)))) +
                  ((Re(p, c, x(t)) + Re(p - 1, c, x(t + 1))) + (Re(p - 2, c, x(t + 2)) + Im(p, c, x(t))));
        if (p == 1) acc = acc + ((Re(p, c, x(t)) + Re(p - 1, c, x(t + 1))) + (Im(p, c, x(t)) + Im(p - 1, c, x(t + 1))));
        if (p == 0) acc = acc + (Re(p, c, x(t)) + Im(p, c, x(t)));
        return acc;
    }
    // A single output: the row's sum up to order 3, else every product on its own, oldest first.
    float Single(const float* s, int c) const {
        if (order <= 3) return Row(s, c);
        float acc = 0.0f;
        for (int k = 0; k <= order; ++k) acc = (acc + Re(order - k, c, s + 2 * k)) + Im(order - k, c, s + 2 * k);
        return acc;
    }
    // The eight-float rows' sum: each tap's two products first, the taps in pairs from the oldest.
    float Wide(const float* s, int c) const {
        auto t = [&](int k, int u) { return Re(k, c, s + 2 * u) + Im(k, c, s + 2 * u); };
        switch (order) {
        case 1: return t(1, 0) + t(0, 1);
        case 2: return (t(2, 0) + t(1, 1)) + t(0, 2);
        case 3: return (t(3, 0) + t(2, 1)) + (t(1, 2) + t(0, 3));
        default: break;
        }
        float acc = 0.0f;
        int p = order, u = 0;
        for (; p >= 3; p -= 4, u += 4) acc = ((t(p, u) + t(p - 1, u + 1)) + (t(p - 2, u + 2) + t(p - 3, u + 3))) + acc;
        if (p == 2) acc = ((t(p, u) + t(p - 1, u + 1)) + t(p - 2, u + 2)) + acc;
        if (p == 1) acc = (t(p, u) + t(p - 1, u + 1)) + acc;
        if (p == 0) acc = t(p, u) + acc;
        return acc;
    }
};

// Bit for bit as their brackets say, on every path, for float input on and off the 32-byte boundary
// and for 16-bit input: the Avx member sums four outputs at once over the run its order fixes (for
// float input only from an aligned source), two with the four-float brackets otherwise, and the rest
// one at a time.
TEST_P(DataKernelTest, ComplexFeedForwardSumsKeepTheirBrackets) {
    const bool avx = Path() == VecPathAvx;
    if (k().blockNumeratorCF32 == nullptr) GTEST_SKIP() << "no complex block kernels on this path";
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Mixed magnitudes, so that another bracketing rounds otherwise.
    auto value = [&] {
        return std::ldexp(static_cast<float>(next() % 20001) - 10000.0f, static_cast<int>(next() % 9) - 12);
    };
    for (int order = 0; order <= 9; ++order) {
        Coeffs c;  // random taps; no feedback
        c.a.assign(order + 1, C(0));
        c.a[0] = C(1);
        for (int j = 0; j <= order; ++j) c.b.push_back(C(value(), value()));
        Aligned<float> forward(16 * order + 16), recursive(16 * order + 48);
        ComplexTablesF32(c, avx, forward.data(), recursive.data());
        const ComplexFeedForwardReference ref{forward.data(), avx ? 16 : 8, order};
        for (int64_t len : {0, 1, 2, 3, 5, 7, 8, 9, 15, 16, 19, 33}) {
            const size_t n = 2 * (len + order);
            std::vector<int16_t> ints(n);
            for (auto& v : ints) v = static_cast<int16_t>(static_cast<int32_t>(next() % 65536) - 32768);
            for (int form = 0; form < 3; ++form) {  // aligned float, float off 32 bytes, 16-bit
                SCOPED_TRACE("order " + std::to_string(order) + " len " + std::to_string(len) + " form " +
                             std::to_string(form));
                Aligned<float> src(n + 2);
                float* s = src.data() + (form == 1 ? 2 : 0);
                for (size_t j = 0; j < n; ++j) s[j] = form == 2 ? static_cast<float>(ints[j]) : value();
                Aligned<float> dst(2 * len + 4, NAN);
                if (form == 2) {
                    k().blockNumeratorCS16CF32(ints.data(), dst.data(), len, forward.data(), order);
                } else {
                    k().blockNumeratorCF32(s, dst.data(), len, forward.data(), order);
                }
                int64_t run = len & ~int64_t{1};
                bool wide = false;
                if (avx && order > 0) {
                    run = order == 1 ? len & ~int64_t{15} : order == 2 ? len & ~int64_t{7} : len & ~int64_t{3};
                    wide = form != 1;
                }
                for (int64_t i = 0; i < len; ++i) {
                    for (int comp = 0; comp < 2; ++comp) {
                        const float* at = s + 2 * i;
                        const float want =
                            i < run ? (wide ? ref.Wide(at, comp) : ref.Row(at, comp)) : ref.Single(at, comp);
                        uint32_t got = 0, expected = 0;
                        std::memcpy(&got, &dst[2 * i + comp], 4);
                        std::memcpy(&expected, &want, 4);
                        ASSERT_EQ(got, expected) << "output " << i << " part " << comp;
                    }
                }
                EXPECT_TRUE(std::isnan(dst[2 * len]));
            }
        }
    }
}

// The recursive pass of the complex float block kernels in scalars from its brackets, on the table of
// a path: blocks of four outputs while four remain, then single outputs.
void ComplexRecursiveReference(const float* T, bool avx, int N, const float* w, float* y, int64_t len) {
    const int half = avx ? 8 : 4;  // from a real-part row to its imaginary-part row
    // v (a complex value at v) through the rows at rows, lane L.
    auto vg = [](const float* v, const float* rows, int h, int L) { return v[0] * rows[L] + v[1] * rows[h + L]; };
    const int64_t end = N + len;
    int64_t n = N;
    for (; n + 4 <= end; n += 4) {
        const float* wv = w + 2 * (n - N);
        auto Y = [&](int64_t j) { return y + 2 * (n - 1 - j); };  // y[n-1-j]
        if (!avx) {
            for (int L = 0; L < 4; ++L) {
                float acc01 = 0.0f, acc23 = 0.0f;
                int j = N - 1;
                for (; j >= 1; j -= 2) {
                    acc01 = acc01 + (vg(Y(j), T + 16 * j, 4, L) + vg(Y(j - 1), T + 16 * (j - 1), 4, L));
                    acc23 = acc23 + (vg(Y(j - 1), T + 16 * (j - 1) + 8, 4, L) + vg(Y(j), T + 16 * j + 8, 4, L));
                }
                if (j == 0) {
                    acc01 = acc01 + vg(Y(0), T, 4, L);
                    acc23 = acc23 + vg(Y(0), T + 8, 4, L);
                }
                const float* H = T + 16 * N;
                const float y01 = (acc01 + vg(wv, H, 4, L)) + (L < 2 ? 0.0f : wv[2 + L - 2]);
                const float y23 = (((acc23 + vg(wv, H + 8, 4, L)) + vg(wv + 2, T, 4, L)) + vg(wv + 4, H, 4, L)) +
                                  (L < 2 ? 0.0f : wv[6 + L - 2]);
                y[2 * n + L] = y01;
                y[2 * n + 4 + L] = y23;
            }
        } else {
            const float* in = T + 16 * N;
            float r[8];
            for (int L = 0; L < 8; ++L) {
                auto g = [&](int j) { return vg(Y(j), T + 16 * j, 8, L); };
                const float W = wv[L], in0 = vg(wv, in, 8, L), in1 = vg(wv + 2, in + 16, 8, L),
                            in2 = vg(wv + 4, in + 32, 8, L);
                if (N == 1) {
                    r[L] = (g(0) + W) + ((in1 + in0) + in2);
                } else if (N == 2) {
                    r[L] = ((((g(1) + g(0)) + in0) + W) + in1) + in2;
                } else {
                    float acc = 0.0f;
                    int j = N - 1;
                    for (; j >= 1; j -= 2) {
                        acc = g(j - 1) + acc;
                        acc = g(j) + acc;
                    }
                    r[L] = j == 0 ? ((((g(0) + acc) + in0) + W) + in1) + in2 : (acc + W) + ((in1 + in0) + in2);
                }
            }
            std::copy(r, r + 8, y + 2 * n);
        }
    }
    for (; n < end; ++n) {
        const float* wv = w + 2 * (n - N);
        for (int c = 0; c < 2; ++c) {
            auto re = [&](int j) { return y[2 * (n - 1 - j)]; };
            auto im = [&](int j) { return y[2 * (n - 1 - j) + 1]; };
            auto rr = [&](int j) { return T[16 * j + c]; };
            auto ii = [&](int j) { return T[16 * j + half + c]; };
            float v;
            if (N == 1) {
                v = re(0) * rr(0) + (wv[c] + im(0) * ii(0));
            } else if (N == 2 && avx) {
                v = ((re(0) * rr(0) + im(0) * ii(0)) + wv[c]) + (re(1) * rr(1) + im(1) * ii(1));
            } else if (N == 2) {
                v = (re(0) * rr(0) + re(1) * rr(1)) + (wv[c] + (im(0) * ii(0) + im(1) * ii(1)));
            } else {
                float acc = 0.0f;
                for (int j = N - 1; j >= 0; --j) acc = acc + (re(j) * rr(j) + im(j) * ii(j));
                v = acc + wv[c];
            }
            y[2 * n + c] = v;
        }
    }
}

// The recursive complex float pass, bit for bit as its brackets say on every path.
TEST_P(DataKernelTest, ComplexRecursiveSumsKeepTheirBrackets) {
    const bool avx = Path() == VecPathAvx;
    if (k().blockRecursiveCF32 == nullptr) GTEST_SKIP() << "no complex block kernels on this path";
    uint32_t seed = 777;
    auto value = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return std::ldexp(static_cast<float>((seed >> 8) % 20001) - 10000.0f, static_cast<int>((seed >> 4) % 7) - 14);
    };
    for (int order = 1; order <= 6; ++order) {
        const Coeffs c = MakeFilter(order, true);
        Aligned<float> forward(16 * order + 16), recursive(16 * order + 48);
        ComplexTablesF32(c, avx, forward.data(), recursive.data());
        // The history on a 16-byte boundary (read in aligned pairs) and 8 bytes off it (value by value).
        for (int64_t len : {1, 2, 3, 4, 5, 7, 8, 9, 12, 13}) {
            for (int64_t off : {0, 2}) {
                SCOPED_TRACE("order " + std::to_string(order) + " len " + std::to_string(len) + " history offset " +
                             std::to_string(off));
                Aligned<float> w(2 * len + 8);
                for (int64_t j = 0; j < 2 * len; ++j) w[j] = value();
                Aligned<float> yb(2 * (order + len) + 10, NAN);
                float* y = yb.data() + off;
                for (int j = 0; j < 2 * order; ++j) y[j] = value();
                std::vector<float> want(y, y + 2 * (order + len));
                ComplexRecursiveReference(recursive.data(), avx, order, w.data(), want.data(), len);
                k().blockRecursiveCF32(w.data(), y, len, recursive.data(), order);
                for (size_t j = 0; j < want.size(); ++j) {
                    uint32_t got = 0, expected = 0;
                    std::memcpy(&got, &y[j], 4);
                    std::memcpy(&expected, &want[j], 4);
                    ASSERT_EQ(got, expected) << "element " << j;
                }
            }
        }
    }
}

// An infinite part of a work value leaves every output of the complex float recursion before its own
// as the run without it gives them, bit for bit, in the float outputs and the 16-bit ones.
TEST_P(DataKernelTest, ComplexFloatRecursionKeepsTheOutputsBeforeAnInfiniteWorkValue) {
    const bool avx = Path() == VecPathAvx;
    if (k().blockRecursiveCF32 == nullptr) GTEST_SKIP() << "no complex block kernels on this path";
    const int64_t len = 12;
    for (int order = 1; order <= 5; ++order) {
        const Coeffs c = MakeFilter(order, true);
        Aligned<float> forward(16 * order + 16), recursive(16 * order + 48);
        ComplexTablesF32(c, avx, forward.data(), recursive.data());
        for (bool s16 : {false, true}) {
            // The outputs as floats (where the kernel stores them all) and as 16-bit values.
            auto run = [&](int64_t at, int part) {
                Aligned<float> w(2 * len + 8);
                for (int64_t j = 0; j < 2 * len; ++j) w[j] = 0.25f + 0.125f * static_cast<float>(j % 5);
                if (at >= 0) w[2 * at + part] = part == 0 ? INFINITY : -INFINITY;
                Aligned<float> y(2 * (order + len) + 8, 0.5f);
                std::vector<int16_t> out(2 * (order + len), Sentinel16);
                if (s16) {
                    k().blockRecursiveCS16CF32(w.data(), y.data(), len, recursive.data(), order, out.data(), -8);
                } else {
                    k().blockRecursiveCF32(w.data(), y.data(), len, recursive.data(), order);
                }
                std::vector<uint32_t> bits;
                for (int64_t j = 2 * order; j < 2 * (order + len); ++j) {
                    uint32_t b = 0;
                    std::memcpy(&b, &y[j], 4);
                    bits.push_back(s16 && order <= 2 ? 0u : b);
                    bits.push_back(static_cast<uint16_t>(out[j]));
                }
                return bits;
            };
            const std::vector<uint32_t> clean = run(-1, 0);
            for (int64_t at = 0; at < 8; ++at) {
                for (int part : {0, 1}) {
                    SCOPED_TRACE("order " + std::to_string(order) + (s16 ? " CS16" : " CF32") + ", infinity at " +
                                 std::to_string(at) + (part == 0 ? " re" : " im"));
                    const std::vector<uint32_t> y = run(at, part);
                    int64_t same = 0;
                    while (same < 4 * at && y[same] == clean[same]) ++same;
                    EXPECT_EQ(same / 4, at) << "the first output that changed";
                }
            }
        }
    }
}

TEST_P(DataKernelTest, ComplexFloatBlockKernelsFilterARun) {
    const bool avx = Path() == VecPathAvx;
    for (int order = 0; order <= 6; ++order) {
        const Coeffs c = MakeFilter(order, true);
        Aligned<float> forward(16 * order + 16), recursive(16 * order + 48);
        ComplexTablesF32(c, avx, forward.data(), recursive.data());
        for (int64_t count : Counts) {
            for (bool s16 : {false, true}) {
                SCOPED_TRACE("order " + std::to_string(order) + " count " + std::to_string(count) +
                             (s16 ? " CS16" : " CF32"));
                std::vector<C> x = Signal(count, 30000, true, 13);
                if (count > 2) x[2] = C(-32768, 0);
                const std::vector<C> ref = Reference(c, x);
                const long double peak = Peak(ref);
                const int32_t sf = 3;
                Aligned<float> w(2 * count + 16, NAN), y(2 * (order + count) + 16, NAN);
                if (s16) {
                    k().blockNumeratorCS16CF32(Source<int16_t>(x, order, true).data(), w.data(), count, forward.data(),
                                               order);
                } else {
                    k().blockNumeratorCF32(Source<float>(x, order, true).data(), w.data(), count, forward.data(),
                                           order);
                }
                EXPECT_TRUE(std::isnan(w[2 * count]));
                if (order == 0) {
                    for (int64_t j = 0; j < count; ++j)
                        EXPECT_TRUE(Near(C(w[2 * j], w[2 * j + 1]), ref[j], 1e-6L * peak));
                    continue;
                }
                std::fill(y.data(), y.data() + 2 * order, 0.0f);
                std::vector<int16_t> out(2 * (order + count) + 2, Sentinel16);
                if (s16) {
                    k().blockRecursiveCS16CF32(w.data(), y.data(), count, recursive.data(), order, out.data(), sf);
                } else {
                    k().blockRecursiveCF32(w.data(), y.data(), count, recursive.data(), order);
                }
                for (int64_t j = 0; j < count; ++j) {
                    SCOPED_TRACE("output " + std::to_string(j));
                    const size_t at = 2 * (order + j);
                    const bool stored = !s16 || order > 2 || j >= count - order;
                    if (stored) {
                        EXPECT_TRUE(Near(C(y[at], y[at + 1]), ref[j], 2e-5L * peak));
                    }
                    if (s16) {
                        EXPECT_TRUE(IntClose(out[at], ref[j].real(), sf, -32768, 32767, 1));
                        EXPECT_TRUE(IntClose(out[at + 1], ref[j].imag(), sf, -32768, 32767, 1));
                    }
                }
                EXPECT_TRUE(std::isnan(y[2 * (order + count)]));
                EXPECT_EQ(out[0], Sentinel16);
                EXPECT_EQ(out[2 * order - 1], Sentinel16);
                EXPECT_EQ(out[2 * (order + count)], Sentinel16);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// scipy.signal (lfilter, sosfilt) on 16-bit and complex 16-bit inputs, with the 16-bit outputs
// rounded to even and saturated by numpy (make_iir_data_fixtures.py): the one-sample kernels sample
// after sample and the block kernels over the whole run, with double state (exact but for ties) and
// float state (one output step: the taps are rounded to float).

// A 16-bit output against scipy's: equal, or one step off where the scaled output is a tie.
::testing::AssertionResult ScipyClose(int got, int expected, double y, int32_t scaleFactor, int tolerance) {
    const double scaled = std::ldexp(y, -scaleFactor);
    const bool nearTie = std::fabs(scaled - std::floor(scaled) - 0.5) < 1e-6;
    if (std::abs(got - expected) <= std::max(tolerance, nearTie ? 1 : 0)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got << ", scipy " << expected << " (y " << y << ")";
}

TEST_P(DataKernelTest, AgreesWithScipy) {
    const int n = DataFixtureLength;
    {
        SCOPED_TRACE("real direct form of order 4, scale -1");
        const int order = 4, sf = -1;
        Coeffs c;
        for (int i = 0; i <= order; ++i) {
            c.b.push_back(RealTaps[i]);
            c.a.push_back(RealTaps[order + 1 + i]);
        }
        auto sd = RealDirect<double>(c);
        auto sf32 = RealDirect<float>(c);
        for (int i = 0; i < n; ++i) {
            int16_t o, of;
            double h;
            k().sampleDirectHistoryS16F64(&RealInput[i], &o, &h, sd->state(), sf);
            k().sampleDirectS16F32(&RealInput[i], &of, sf32->state(), sf);
            EXPECT_TRUE(ScipyClose(o, RealOutput16[i], RealOutput[i], sf, 0)) << i;
            EXPECT_TRUE(ScipyClose(of, RealOutput16[i], RealOutput[i], sf, 1)) << i;
            EXPECT_NEAR(h, RealOutput[i], 1e-8) << i;
        }
        std::vector<C> x(RealInput, RealInput + n);
        Aligned<double> taps(2 * order + 2), table(4 * order + 12), work(n), history(order + n);
        RealTables(c, taps.data(), table.data());
        const std::vector<int16_t> src = Source<int16_t>(x, order, false);
        std::vector<int16_t> out(order + n);
        k().blockNumeratorS16F64(src.data(), work.data(), n, taps.data(), order);
        k().blockRecursiveS16F64(work.data(), history.data(), n, table.data(), order, out.data(), sf);
        Aligned<float> rows(4 * order + 4), tableF(4 * order + 12), workF(n), historyF(order + n);
        RealTablesF32(c, rows.data(), tableF.data());
        std::vector<int16_t> outF(order + n);
        k().blockNumeratorS16F32(src.data(), workF.data(), n, rows.data(), order);
        k().blockRecursiveS16F32(workF.data(), historyF.data(), n, tableF.data(), order, outF.data(), sf);
        for (int i = 0; i < n; ++i) {
            EXPECT_TRUE(ScipyClose(out[order + i], RealOutput16[i], RealOutput[i], sf, 0)) << i;
            EXPECT_TRUE(ScipyClose(outF[order + i], RealOutput16[i], RealOutput[i], sf, 1)) << i;
            EXPECT_NEAR(history[order + i], RealOutput[i], 1e-8) << i;
        }
    }
    {
        SCOPED_TRACE("complex direct form of order 3, scale 1");
        const int order = 3, sf = 1;
        Coeffs c;
        for (int i = 0; i <= order; ++i) {
            c.b.push_back(C(ComplexTaps[2 * i], ComplexTaps[2 * i + 1]));
            c.a.push_back(C(ComplexTaps[2 * (order + 1 + i)], ComplexTaps[2 * (order + 1 + i) + 1]));
        }
        auto sd = ComplexDirectF64(c);
        auto sf32 = ComplexDirectF32(c);
        for (int i = 0; i < n; ++i) {
            int16_t o[2], of[2];
            double h[2];
            k().sampleDirectHistoryCS16CF64(ComplexInput + 2 * i, o, h, sd->state(), sf);
            k().sampleDirectCS16CF32(ComplexInput + 2 * i, of, sf32->state(), sf);
            for (int p = 0; p < 2; ++p) {
                const double y = ComplexOutput[2 * i + p];
                EXPECT_TRUE(ScipyClose(o[p], ComplexOutput16[2 * i + p], y, sf, 0)) << i;
                EXPECT_TRUE(ScipyClose(of[p], ComplexOutput16[2 * i + p], y, sf, 1)) << i;
                EXPECT_NEAR(h[p], y, 1e-8) << i;
            }
        }
        std::vector<C> x(n);
        for (int i = 0; i < n; ++i) x[i] = C(ComplexInput[2 * i], ComplexInput[2 * i + 1]);
        const std::vector<int16_t> src = Source<int16_t>(x, order, true);
        Aligned<double> taps(4 * order + 4), feedback(16 * order), work(2 * (n + order)), history(2 * (order + n));
        ComplexTables(c, taps.data(), feedback.data());
        std::vector<int16_t> out(2 * (order + n)), outF(2 * (order + n));
        k().blockNumeratorCS16CF64(src.data(), work.data(), n, taps.data(), order);
        k().blockRecursiveCS16CF64(work.data(), history.data(), n, feedback.data(), order, out.data(), sf);
        Aligned<float> forward(16 * order + 16), recursive(16 * order + 48), workF(2 * n), historyF(2 * (order + n));
        ComplexTablesF32(c, Path() == VecPathAvx, forward.data(), recursive.data());
        k().blockNumeratorCS16CF32(src.data(), workF.data(), n, forward.data(), order);
        k().blockRecursiveCS16CF32(workF.data(), historyF.data(), n, recursive.data(), order, outF.data(), sf);
        for (int i = 0; i < 2 * n; ++i) {
            const double y = ComplexOutput[i];
            EXPECT_TRUE(ScipyClose(out[2 * order + i], ComplexOutput16[i], y, sf, 0)) << i;
            EXPECT_TRUE(ScipyClose(outF[2 * order + i], ComplexOutput16[i], y, sf, 1)) << i;
            EXPECT_NEAR(history[2 * order + i], y, 1e-8) << i;
        }
    }
    {
        SCOPED_TRACE("cascade of three sections, scale 0");
        std::vector<Coeffs> cascade;
        for (int s = 0; s < 3; ++s) {
            const double* t = CascadeTaps + 6 * s;
            cascade.push_back(Coeffs{{t[0], t[1], t[2]}, {t[3], t[4], t[5]}});
        }
        auto sd = RealBiquad<double>(cascade);
        auto sf32 = RealBiquad<float>(cascade);
        for (int i = 0; i < n; ++i) {
            int16_t o, of;
            k().sampleBiquadS16F64(&RealInput[i], &o, sd->state(), 0);
            k().sampleBiquadS16F32(&RealInput[i], &of, sf32->state(), 0);
            EXPECT_TRUE(ScipyClose(o, CascadeOutput16[i], CascadeOutput[i], 0, 0)) << i;
            EXPECT_TRUE(ScipyClose(of, CascadeOutput16[i], CascadeOutput[i], 0, 1)) << i;
        }
    }
}

VEC_INSTANTIATE_SIMD_PATHS(DataKernelTest);

}  // namespace
