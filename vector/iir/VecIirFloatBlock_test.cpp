// The float block method (direct forms and biquad cascades) and the 16-bit kernels that run on its
// rows, on every SIMD path, against a reference written from the method's bracketed sums in plain
// scalar float arithmetic (no contraction, as the whole tree builds). The brackets fix the results to
// the bit, so rows, outputs and delay lines must agree exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/iir/VecIir.h"
#include "vector/iir/VecIirDataKernels.h"
#include "vector/iir/VecIirTestStates.h"

namespace vec_iir_float_block_test {

using Row = std::array<float, 4>;

// ---------------------------------------------------------------------------------------------------
// Reference

// The rows of the block method from the normalised taps B0..BN and a'1..a'N: Pi (lane m the weight of
// y[k-1-i] in y[k+m]) and T0..T2 (the weights of w[k..k+2]), with Aj = -a'j.
struct Rows {
    int order = 0;
    std::vector<float> b, a;  // a[0] unused
    std::vector<Row> p;
    Row t0{}, t1{}, t2{};

    float A(int j) const { return -a[j]; }
};

Rows DirectRows(const float* taps, int order) {
    Rows r;
    r.order = order;
    r.b.assign(taps, taps + order + 1);
    r.a.assign(1, 0.0f);
    r.a.insert(r.a.end(), taps + order + 1, taps + 2 * order + 1);
    if (order < 1) return r;
    const float a1 = r.A(1), a2 = order >= 2 ? r.A(2) : 0.0f, a3 = order >= 3 ? r.A(3) : 0.0f;
    for (int i = 0; i < order; ++i) {
        Row l;
        l[0] = r.A(i + 1);
        l[1] = a1 * l[0];
        if (i + 2 <= order) l[1] = l[1] + r.A(i + 2);
        l[2] = a1 * l[1] + a2 * l[0];
        if (i + 3 <= order) l[2] = l[2] + r.A(i + 3);
        l[3] = (a1 * l[2] + a2 * l[1]) + a3 * l[0];
        if (i + 4 <= order) l[3] = l[3] + r.A(i + 4);
        r.p.push_back(l);
    }
    const Row& p0 = r.p[0];
    r.t0 = {1.0f, p0[0], p0[1], p0[2]};
    r.t1 = {0.0f, 1.0f, p0[0], p0[1]};
    r.t2 = {0.0f, 0.0f, 1.0f, p0[0]};
    return r;
}

// One biquad section's rows R0..R4 (as P0, P1, T0, T1, T2) from its stored taps B0 B1 B2 a'1 a'2; the
// Avx path forms h3 as A1 h2 + A2 A1.
Rows BiquadRows(const float* taps, bool avx) {
    Rows r;
    r.order = 2;
    r.b.assign(taps, taps + 3);
    r.a = {0.0f, taps[3], taps[4]};
    const float a1 = r.A(1), a2 = r.A(2);
    const float h2 = a1 * a1 + a2;
    const float h3 = avx ? a1 * h2 + a2 * a1 : (h2 + a2) * a1;
    const float h4 = h2 * a2 + a1 * h3;
    const float p = a1 * a2;
    const float c2 = a2 * a2 + a1 * p;
    const float c3 = a2 * p + c2 * a1;
    r.p = {{a1, h2, h3, h4}, {a2, p, c2, c3}};
    r.t0 = {1.0f, a1, h2, h3};
    r.t1 = {0.0f, 1.0f, a1, h2};
    r.t2 = {0.0f, 0.0f, 1.0f, a1};
    return r;
}

// w[k] = B0 x[k+N] + ... + BN x[k] for k < m. The first m - m mod 4 outputs are lanes of vector steps,
// the rest single outputs; the two differ from order 4 on.
template <class In>
void Forward(const In* x, float* w, int64_t m, const std::vector<float>& b, int order) {
    const int64_t vectorOutputs = m / 4 * 4;
    for (int64_t k = 0; k < m; ++k) {
        auto X = [&](int t) { return static_cast<float>(x[k + t]); };
        auto B = [&](int j) { return b[j]; };
        float r;
        if (order == 0) {
            r = X(0) * B(0);
        } else if (order == 1) {
            r = X(0) * B(1) + X(1) * B(0);
        } else if (order == 2) {
            r = (X(0) * B(2) + X(1) * B(1)) + X(2) * B(0);
        } else if (order == 3) {
            r = (X(0) * B(3) + X(1) * B(2)) + (X(3) * B(0) + X(2) * B(1));
        } else if (k < vectorOutputs) {
            const int n = order;
            float acc = 0.0f;
            int t = 0;
            for (; n + 1 - t >= 4; t += 4) {
                acc = acc + ((X(t) * B(n - t) + X(t + 1) * B(n - t - 1)) +
                             (X(t + 3) * B(n - t - 3) + X(t + 2) * B(n - t - 2)));
            }
            const int left = n + 1 - t;
            if (left == 1) acc = acc + X(t) * B(0);
            if (left == 2) acc = acc + (X(t) * B(1) + X(t + 1) * B(0));
            if (left == 3) acc = (acc + X(t + 2) * B(0)) + (X(t) * B(2) + X(t + 1) * B(1));
            r = acc;
        } else {
            float acc = 0.0f;
            for (int j = 0; j <= order; ++j) acc = acc + X(j) * B(order - j);
            r = acc;
        }
        w[k] = r;
    }
}

// y[N..N+m-1] = w[k-N] + A1 y[k-1] + ... + AN y[k-N], from y[0..N-1]: four outputs per step as lanes,
// the last m mod 4 one at a time.
void Recursive(const float* w, float* y, int64_t m, const Rows& r) {
    const int n = r.order;
    const int64_t end = n + m, vectorEnd = n + m / 4 * 4;
    for (int64_t k = n; k < vectorEnd; k += 4) {
        float lanes[4];
        for (int l = 0; l < 4; ++l) {
            auto YP = [&](int j) { return y[k - 1 - j] * r.p[j][l]; };  // Y(k-1-j) Pj
            const float* v = w + k - n;
            const float vt0 = v[0] * r.t0[l], vt1 = v[1] * r.t1[l], vt2 = v[2] * r.t2[l];
            const float mask = l == 3 ? v[3] : 0.0f;
            auto order1 = [&] { return (YP(0) + vt0) + ((vt1 + vt2) + mask); };
            auto order2 = [&] { return (YP(1) + YP(0)) + ((vt0 + vt1) + (vt2 + mask)); };
            auto order3 = [&] { return ((YP(2) + YP(1)) + mask) + ((YP(0) + vt0) + (vt1 + vt2)); };
            auto order4 = [&] { return ((YP(3) + YP(2)) + (YP(1) + YP(0))) + ((vt0 + vt1) + (vt2 + mask)); };
            float out;
            if (n == 1) {
                out = order1();
            } else if (n == 2) {
                out = order2();
            } else if (n == 3) {
                out = order3();
            } else if (n == 4) {
                out = order4();
            } else {
                float acc = 0.0f;
                int left = n;
                for (int g = 0; left > 4; ++g, left -= 4) {
                    acc = acc + ((YP(n - 1 - 4 * g) + YP(n - 2 - 4 * g)) + (YP(n - 3 - 4 * g) + YP(n - 4 - 4 * g)));
                }
                if (left == 4) {
                    out = acc + order4();
                } else if (left == 3) {
                    out = (acc + mask) + ((vt1 + vt2) + ((YP(2) + YP(1)) + (YP(0) + vt0)));
                } else if (left == 2) {
                    out = acc + order2();
                } else {
                    out = acc + (((YP(0) + vt0) + mask) + (vt1 + vt2));
                }
            }
            lanes[l] = out;
        }
        std::copy(lanes, lanes + 4, y + k);
    }
    for (int64_t k = vectorEnd; k < end; ++k) {
        auto YA = [&](int i) { return y[k - i] * r.p[i - 1][0]; };  // y[k-i] Ai
        const float v = w[k - n];
        if (n == 1) {
            y[k] = YA(1) + v;
        } else if (n == 2) {
            y[k] = (v + YA(2)) + YA(1);
        } else if (n == 3) {
            y[k] = (YA(1) + YA(2)) + (v + YA(3));
        } else if (n == 4) {
            y[k] = (YA(1) + YA(2)) + ((YA(3) + YA(4)) + v);
        } else {
            float acc = 0.0f;
            for (int i = n; i >= 1; --i) acc = acc + YA(i);
            y[k] = acc + v;
        }
    }
}

// A float direct form as the SIMD paths run it: blocks of at most 1024 samples, the block method
// above 4N samples, one sample at a time otherwise; on the Avx path order 2 takes the eight-output
// route with its 12 x 8 matrix instead.
class DirectReference {
public:
    DirectReference(const float* taps, int order, bool avx)
        : rows_(DirectRows(taps, order)), avx_(avx), d_(order + 1, 0.0f) {
        if (avx_ && order == 2) BuildMatrix();
    }

    void Filter(const float* x, float* y, int64_t len) {
        for (int64_t done = 0; done < len; done += VecIirChunk) {
            const int64_t n = std::min<int64_t>(len - done, VecIirChunk);
            if (avx_ && rows_.order == 2) {
                Order2Block(x + done, y + done, n);
            } else {
                Block(x + done, y + done, n);
            }
        }
    }

    const Rows& rows() const { return rows_; }
    const std::vector<float>& matrix() const { return m_; }
    const std::vector<float>& delay() const { return d_; }

private:
    float B(int j) const { return rows_.b[j]; }
    float a(int j) const { return rows_.a[j]; }

    float Sample(float x) {
        const int n = rows_.order;
        const float y = x * B(0) + d_[0];
        for (int i = 0; i < n; ++i) d_[i] = (B(i + 1) * x - a(i + 1) * y) + d_[i + 1];
        return y;
    }

    void Block(const float* x, float* y, int64_t n) {
        const int order = rows_.order;
        if (n <= 4 * order) {
            for (int64_t i = 0; i < n; ++i) y[i] = Sample(x[i]);
            return;
        }
        std::vector<float> w(n - order);
        Forward(x, w.data(), n - order, rows_.b, order);
        for (int i = 0; i < order; ++i) y[i] = Sample(x[i]);
        for (int i = 0; i < order; ++i) {
            d_[i] = 0.0f;
            for (int m = order; m >= i + 1; --m) d_[i] = d_[i] + B(m) * x[n + i - m];
        }
        Recursive(w.data(), y, n - order, rows_);
        for (int i = 0; i < order; ++i) {
            for (int m = order; m >= i + 1; --m) d_[i] = d_[i] - a(m) * y[n + i - m];
        }
    }

    float& M(int row, int lane) { return m_[8 * row + lane]; }

    void BuildMatrix() {
        m_.assign(120, 0.0f);
        const float a1 = rows_.A(1);
        for (int j = 0; j < 8; ++j) {
            M(j, j) = B(2);
            M(j + 1, j) = B(1);
            M(j + 2, j) = B(0);
        }
        M(10, 0) = 0.0f - a(2);
        M(11, 0) = 0.0f - a(1);
        M(11, 1) = 0.0f - a(2);
        for (int r = 0; r < 12; ++r) M(r, 1) = r < 8 ? M(r, 1) + a1 * M(r, 0) : a1 * M(r, 0) + M(r, 1);
        for (int j = 2; j < 8; ++j) {
            for (int r = 0; r < 12; ++r) {
                M(r, j) = r < 8 ? M(r, j) + (a1 * M(r, j - 1) - a(2) * M(r, j - 2))
                                : (a1 * M(r, j - 1) + M(r, j)) - a(2) * M(r, j - 2);
            }
        }
    }

    void Order2Block(const float* x, float* y, int64_t n) {
        if (n <= 2) {
            for (int64_t i = 0; i < n; ++i) y[i] = Sample(x[i]);
            return;
        }
        y[0] = Sample(x[0]);
        y[1] = Sample(x[1]);
        d_[0] = (0.0f + B(2) * x[n - 2]) + B(1) * x[n - 1];
        d_[1] = 0.0f + B(2) * x[n - 1];
        int64_t k = 2;
        for (; k + 8 <= n; k += 8) {
            for (int j = 0; j < 8; ++j) {
                auto XM = [&](int t) { return x[k - 2 + t] * M(t, j); };
                y[k + j] = (((XM(0) + XM(1)) + (XM(2) + XM(3))) + ((XM(4) + XM(5)) + (XM(6) + XM(7)))) +
                           ((y[k - 2] * M(10, j) + y[k - 1] * M(11, j)) + (XM(8) + XM(9)));
            }
        }
        for (; k < n; ++k) {
            y[k] = (((B(2) * x[k - 2] + B(1) * x[k - 1]) + B(0) * x[k]) - a(1) * y[k - 1]) - a(2) * y[k - 2];
        }
        d_[0] = (d_[0] - a(2) * y[n - 2]) - a(1) * y[n - 1];
        d_[1] = d_[1] - a(2) * y[n - 1];
    }

    Rows rows_;
    bool avx_;
    std::vector<float> d_;  // N values and the last one, which stays 0
    std::vector<float> m_;
};

// A float biquad cascade as the SIMD paths run it: blocks of at most 1024 samples, the block method
// section by section above 4 x sections samples, one sample through every section otherwise.
class BiquadReference {
public:
    BiquadReference(const float* taps, int sections, bool avx) : avx_(avx), d_(2 * sections, 0.0f) {
        for (int s = 0; s < sections; ++s) rows_.push_back(BiquadRows(taps + 5 * s, avx));
    }

    void Filter(const float* x, float* y, int64_t len) {
        for (int64_t done = 0; done < len; done += VecIirChunk) {
            const int64_t n = std::min<int64_t>(len - done, VecIirChunk);
            Block(x + done, y + done, n);
        }
    }

    const std::vector<Rows>& rows() const { return rows_; }
    const std::vector<float>& delay() const { return d_; }

private:
    void Block(const float* x, float* y, int64_t n) {
        const int64_t sections = static_cast<int64_t>(rows_.size());
        if (n <= 4 * sections) {
            for (int64_t i = 0; i < n; ++i) {
                float u = x[i];
                for (int64_t s = 0; s < sections; ++s) {
                    const Rows& r = rows_[s];
                    float* d = d_.data() + 2 * s;
                    const float out = r.b[0] * u + d[0];
                    d[0] = (r.b[1] * u + d[1]) + r.A(1) * out;
                    d[1] = r.b[2] * u + r.A(2) * out;
                    u = out;
                }
                y[i] = u;
            }
            return;
        }
        std::vector<float> u(x, x + n), w(n - 2);
        for (int64_t s = 0; s < sections; ++s) {
            const Rows& r = rows_[s];
            float* d = d_.data() + 2 * s;
            const float b0 = r.b[0], b1 = r.b[1], b2 = r.b[2], a1 = r.a[1];
            Forward(u.data(), w.data(), n - 2, r.b, 2);
            y[0] = b0 * u[0] + d[0];
            y[1] = avx_ ? ((d[1] - a1 * y[0]) + b1 * u[0]) + b0 * u[1] : ((d[1] - a1 * y[0]) + b0 * u[1]) + b1 * u[0];
            d[0] = b2 * u[n - 2] + b1 * u[n - 1];
            d[1] = b2 * u[n - 1];
            Recursive(w.data(), y, n - 2, r);
            d[0] = d[0] + (r.A(2) * y[n - 2] + r.A(1) * y[n - 1]);
            d[1] = d[1] + r.A(2) * y[n - 1];
            std::copy(y, y + n, u.begin());
        }
    }

    bool avx_;
    std::vector<Rows> rows_;
    std::vector<float> d_;
};

// ---------------------------------------------------------------------------------------------------
// Filters, signals and comparisons

// b0..bN, a0..aN of a stable filter (real poles and zeros spread over (-0.8, 0.8)), a0 != 1. Order 2
// has a'1 and a'2 above 0, so that zeros of either sign reach its delay line.
std::vector<float> DirectTaps(int order) {
    std::vector<double> b{0.45}, a{1.0};
    for (int k = 0; k < order; ++k) {
        const double pole = ((k + 1) % 3 ? -1 : 1) * (0.3 + 0.07 * k), zero = -0.6 + 0.15 * k;
        b.push_back(0.0);
        a.push_back(0.0);
        for (size_t i = b.size() - 1; i > 0; --i) {
            b[i] -= b[i - 1] * zero;
            a[i] -= a[i - 1] * pole;
        }
    }
    std::vector<float> taps(b.begin(), b.end());
    for (double v : a) taps.push_back(static_cast<float>(1.25 * v));
    return taps;
}

// b0 b1 b2 a0 a1 a2 per section, a0 != 1.
std::vector<float> CascadeTaps(int sections) {
    std::vector<float> taps;
    for (int s = 0; s < sections; ++s) {
        const double p1 = 0.35 + 0.05 * s, p2 = -(0.55 + 0.05 * s), z1 = 0.7, z2 = -0.5 + 0.2 * s, g = 0.5 + 0.1 * s;
        const double a0 = 1.5 + 0.25 * s;
        const double t[6] = {g, -g * (z1 + z2), g * z1 * z2, a0, -a0 * (p1 + p2), a0 * p1 * p2};
        taps.insert(taps.end(), t, t + 6);
    }
    return taps;
}

// Values k / 2^23 - 1 (exact in float), after a run of negative zeros that exercises the signs of the
// sums that start from zero.
std::vector<float> Signal(size_t n, size_t zeros) {
    std::vector<float> x(n, -0.0f);
    uint64_t state = 777;
    for (size_t i = zeros; i < n; ++i) {
        state = (state * 1103515245 + 12345) % (uint64_t{1} << 31);
        x[i] = static_cast<float>(static_cast<double>(state >> 7) / static_cast<double>(1 << 23) - 1.0);
    }
    return x;
}

::testing::AssertionResult SameBits(const float* got, const float* expected, size_t n, const std::string& what) {
    for (size_t i = 0; i < n; ++i) {
        if (vectest::Bits(got[i]) != vectest::Bits(expected[i])) {
            char bits[40];
            std::snprintf(bits, sizeof(bits), "0x%08X, expected 0x%08X", static_cast<unsigned>(vectest::Bits(got[i])),
                          static_cast<unsigned>(vectest::Bits(expected[i])));
            return ::testing::AssertionFailure() << what << " " << i << ": got " << got[i] << ", expected "
                                                 << expected[i] << " (bits " << bits << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// The calls a filter gets, in order: a run of negative zeros, then blocks of the signal around the
// thresholds (limit = 4 x order or 4 x sections) and across the 1024-sample cut.
std::vector<int64_t> CallLengths(int64_t limit) {
    return {40, 1030, 1, 2, 3, limit, limit + 1, limit + 3, 9, 517, 2048};
}

// Runs the calls through the state and the reference, in place or not, and compares every output
// and the delay line after each call.
template <class Reference>
// The source (and the destination) sits `shift` floats past a 16-byte boundary, so that the block
// kernels meet every alignment of their input.
void RunCalls(VecIirState* state, Reference& reference, int64_t limit, bool inPlace, size_t delayValues,
              int shift = 0) {
    int64_t total = 0;
    for (int64_t len : CallLengths(limit)) total += len;
    const std::vector<float> x = Signal(static_cast<size_t>(total), 40);
    int64_t at = 0;
    for (int64_t len : CallLengths(limit)) {
        SCOPED_TRACE("call of " + std::to_string(len) + " at " + std::to_string(at));
        vectest::Aligned<float> srcBlock(static_cast<size_t>(len) + 4), dstBlock(static_cast<size_t>(len) + 4);
        float* src = srcBlock.data() + shift;
        float* dst = inPlace ? src : dstBlock.data() + shift;
        std::copy(x.begin() + at, x.begin() + at + len, src);
        std::vector<float> expected(len);
        ASSERT_EQ(VecIirFilterF32(src, dst, static_cast<int32_t>(len), state), VecOk);
        reference.Filter(x.data() + at, expected.data(), len);
        ASSERT_TRUE(SameBits(dst, expected.data(), len, "output"));
        ASSERT_TRUE(
            SameBits(static_cast<const float*>(state->delayLine), reference.delay().data(), delayValues, "delay"));
        at += len;
    }
}

// The rows of the reference as the state stores them: four lanes per numerator tap, then P0..P(N-1)
// and T0..T2.
std::vector<float> NumeratorRows(const Rows& r) {
    std::vector<float> out;
    for (float b : r.b) out.insert(out.end(), 4, b);
    return out;
}
std::vector<float> RecursionRows(const Rows& r) {
    std::vector<float> out;
    for (const Row& p : r.p) out.insert(out.end(), p.begin(), p.end());
    for (const Row* t : {&r.t0, &r.t1, &r.t2}) out.insert(out.end(), t->begin(), t->end());
    return out;
}

class FloatBlockTest : public vectest::SimdPathTest {
protected:
    bool Avx() const { return Path() == VecPathAvx; }
};

// ---------------------------------------------------------------------------------------------------
// Tests

// Direct forms of orders 1 to 8 (order 2 on the Avx path by its eight-output route): the rows set-taps
// builds, and outputs and delay lines over calls that cross both thresholds and the block cut.
TEST_P(FloatBlockTest, DirectFormsGiveTheBitsOfTheirBrackets) {
    for (int order = 1; order <= 8; ++order) {
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE("order " + std::to_string(order) + (inPlace ? " in place" : ""));
            vectest::DirectBlock block(VecIirTagF32Direct, order, sizeof(float));
            VecIirState* state = block.state();
            const std::vector<float> taps = DirectTaps(order);
            ASSERT_EQ(VecIirSetTapsF32(taps.data(), state), VecOk);
            DirectReference reference(static_cast<const float*>(state->taps), order, Avx());
            if (Avx() && order == 2) {
                ASSERT_TRUE(SameBits(static_cast<const float*>(state->blockRecursionTable), reference.matrix().data(),
                                     120, "matrix value"));
            } else {
                const std::vector<float> numerator = NumeratorRows(reference.rows()),
                                         recursion = RecursionRows(reference.rows());
                ASSERT_TRUE(SameBits(static_cast<const float*>(state->blockNumeratorTaps), numerator.data(),
                                     numerator.size(), "numerator row value"));
                ASSERT_TRUE(SameBits(static_cast<const float*>(state->blockRecursionTable), recursion.data(),
                                     recursion.size(), "recursion row value"));
            }
            for (int shift = 0; shift < 4; ++shift) {
                SCOPED_TRACE("shift " + std::to_string(shift));
                RunCalls(state, reference, 4 * order, inPlace, order + 1, shift);
            }
        }
    }
}

// Biquad cascades of 1 to 3 sections, as created: rows, outputs and delay lines.
TEST_P(FloatBlockTest, BiquadCascadesGiveTheBitsOfTheirBrackets) {
    for (int sections = 1; sections <= 3; ++sections) {
        for (bool inPlace : {false, true}) {
            SCOPED_TRACE(std::to_string(sections) + " sections" + (inPlace ? " in place" : ""));
            const std::vector<float> taps = CascadeTaps(sections);
            VecIirState* state = nullptr;
            ASSERT_EQ(VecIirCreateBiquadF32(&state, taps.data(), sections, nullptr), VecOk);
            BiquadReference reference(static_cast<const float*>(state->taps), sections, Avx());
            for (int s = 0; s < sections; ++s) {
                const Rows& r = reference.rows()[s];
                const std::vector<float> numerator = NumeratorRows(r), recursion = RecursionRows(r);
                const float sample[8] = {r.b[0], r.b[1], r.b[2], 0.0f, r.A(1), r.A(2), 0.0f, 0.0f};
                EXPECT_TRUE(SameBits(static_cast<const float*>(state->blockNumeratorTaps) + 12 * s, numerator.data(),
                                     12, "numerator row value"));
                EXPECT_TRUE(SameBits(static_cast<const float*>(state->blockRecursionTable) + 20 * s, recursion.data(),
                                     20, "recursion row value"));
                EXPECT_TRUE(
                    SameBits(static_cast<const float*>(state->expandedTaps) + 8 * s, sample, 8, "sample row value"));
            }
            for (int shift = 0; shift < 4; ++shift) {
                SCOPED_TRACE("shift " + std::to_string(shift));
                RunCalls(state, reference, 4 * sections, inPlace, 2 * sections, shift);
            }
            EXPECT_EQ(VecIirFreeF32(state), VecOk);
        }
    }
}

// The 16-bit kernels on the rows of a float state: the same sums as the float kernels, the outputs
// scaled by 2^-scale, rounded to even and saturated. Direct forms of orders 0 to 8 and one biquad
// section, whose recursion stores to y only its last four-output step and the single outputs.
TEST_P(FloatBlockTest, SixteenBitKernelsGiveTheBitsOfTheFloatBrackets) {
    const VecIirDataKernels& kernels = *VecIirDataKernelTable[Path()];
    const int16_t sentinel = 0x5A5A;
    // The float whose bits are those of 1.0 less scale x 2^23 scales.
    auto quantised = [](float v, int32_t scale) -> int16_t {
        const float s = v * vectest::FromBits(0x3F800000u - static_cast<uint32_t>(scale) * (1u << 23));
        if (std::isnan(s)) return -32768;
        return static_cast<int16_t>(std::clamp(std::nearbyint(s), -32768.0f, 32767.0f));
    };
    for (int order = 0; order <= 9; ++order) {  // 9: one biquad section
        const bool biquad = order == 9;
        const int n = biquad ? 2 : order;
        const std::vector<float> given = biquad ? CascadeTaps(1) : DirectTaps(order);
        std::vector<float> taps;  // B0..BN, a'1..a'N
        for (int i = 0; i <= n; ++i) taps.push_back(given[i] / given[n + 1]);
        for (int i = 1; i <= n; ++i) taps.push_back(given[n + 1 + i] / given[n + 1]);
        const Rows r = biquad ? BiquadRows(taps.data(), Avx()) : DirectRows(taps.data(), n);
        const std::vector<float> numerator = NumeratorRows(r), recursion = RecursionRows(r);
        vectest::Aligned<float> rows(numerator.size()), table(recursion.size() + 4);
        std::copy(numerator.begin(), numerator.end(), rows.data());
        std::copy(recursion.begin(), recursion.end(), table.data());
        for (int64_t count : {0, 1, 3, 4, 5, 7, 8, 9, 16, 17, 30, 101}) {
            SCOPED_TRACE((biquad ? std::string("biquad") : "order " + std::to_string(order)) + " count " +
                         std::to_string(count));
            // n inputs before the run, then the run's own: full-scale values, -32768 among them.
            std::vector<int16_t> x(count + n);
            uint64_t seed = 99 + static_cast<uint64_t>(count);
            for (int16_t& v : x) {
                seed = (seed * 1103515245 + 12345) % (uint64_t{1} << 31);
                v = static_cast<int16_t>(static_cast<int64_t>(seed >> 8) % 65536 - 32768);
            }
            if (x.size() > 2) x[2] = -32768;
            vectest::Aligned<float> w(count, NAN);
            std::vector<float> wantW(count);
            if (biquad) {
                kernels.blockNumeratorOrder2S16F32(x.data(), w.data(), count, rows.data());
            } else {
                kernels.blockNumeratorS16F32(x.data(), w.data(), count, rows.data(), n);
            }
            Forward(x.data(), wantW.data(), count, r.b, n);
            ASSERT_TRUE(SameBits(w.data(), wantW.data(), count, "w"));
            EXPECT_TRUE(std::isnan(w[count]));
            if (n == 0) continue;
            for (int32_t scale : {2, -1}) {
                SCOPED_TRACE("scale " + std::to_string(scale));
                vectest::Aligned<float> y(n + count, NAN);
                std::vector<float> wantY(n + count);
                for (int i = 0; i < n; ++i) y[i] = wantY[i] = (i % 2 ? -1000.25f : 3000.5f) * (i + 1);
                std::vector<int16_t> out(n + count + 1, sentinel);
                if (biquad) {
                    kernels.blockRecursiveOrder2S16F32(w.data(), y.data(), count, table.data(), out.data(), scale);
                } else {
                    kernels.blockRecursiveS16F32(w.data(), y.data(), count, table.data(), n, out.data(), scale);
                }
                Recursive(wantW.data(), wantY.data(), count, r);
                const int64_t lastStep = (count / 4 - 1) * 4;  // the first output of the last four-output step
                for (int64_t j = 0; j < count; ++j) {
                    if (!biquad || j >= lastStep) {
                        ASSERT_TRUE(SameBits(&y[n + j], &wantY[n + j], 1, "y at " + std::to_string(n + j)));
                    }
                    ASSERT_EQ(out[n + j], quantised(wantY[n + j], scale)) << "output " << n + j;
                }
                EXPECT_TRUE(std::isnan(y[n + count]));
                EXPECT_EQ(out[0], sentinel);
                EXPECT_EQ(out[n - 1], sentinel);
                EXPECT_EQ(out[n + count], sentinel);
            }
        }
    }
}

VEC_INSTANTIATE_SIMD_PATHS(FloatBlockTest);

}  // namespace vec_iir_float_block_test
