#pragma once
// The scalar small-order transforms: split-radix complex transforms of up to 32 points and the
// packed real transforms of up to 32 points built on them. Included by the generic kernels and by the
// file of every instruction set, so that each path runs a copy compiled with its own flags; every
// copy performs the same operations in the same order and gives the same bits (but for zeroForm).

#include <cstdint>
#include <cstring>

// The small routines are straight-line code: every helper is inlined and every loop of a fixed count
// unrolled, so that a routine of the tables holds no loop and no call.
#ifndef VEC_FFT_STRAIGHT
#define VEC_FFT_STRAIGHT [[gnu::always_inline]] inline
#define VEC_FFT_UNROLL _Pragma("GCC unroll 32")
#endif

namespace {
namespace VecFftSmall {

struct Cx {
    float re;
    float im;
};

VEC_FFT_STRAIGHT Cx Add(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
VEC_FFT_STRAIGHT Cx Sub(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
VEC_FFT_STRAIGHT Cx Scale(Cx a, float f) { return {a.re * f, a.im * f}; }
// a - i·b and a + i·b.
VEC_FFT_STRAIGHT Cx SubI(Cx a, Cx b) { return {a.re + b.im, a.im - b.re}; }
VEC_FFT_STRAIGHT Cx AddI(Cx a, Cx b) { return {a.re - b.im, a.im + b.re}; }

// u times a stored twiddle w = (cos, -sin), or times its conjugate for the inverse.
template <bool Inverse>
VEC_FFT_STRAIGHT Cx MulTwiddle(Cx u, float c, float s) {
    if (Inverse) return {u.re * c + u.im * s, u.im * c - u.re * s};
    return {u.re * c - u.im * s, u.re * s + u.im * c};
}

// ---------------------------------------------------------------------------------------------------
// Small-order routines: split-radix transforms of up to 32 points, their twiddles literal constants
// of a 32-point circle.

// cos(2πi/32), i = 0 .. 8 (sin(2πi/32) = Cos32[8 - i]).
constexpr float Cos32[9] = {1.0f,        0.98078525f, 0.9238795f,  0.8314696f, 0.70710677f,
                            0.55557024f, 0.38268343f, 0.19509032f, 0.0f};
constexpr float RootHalf = 0.70710677f;

// cos and sin of 2πi/32 for i = 0 .. 31.
VEC_FFT_STRAIGHT void CosSin32(int32_t i, float* c, float* s) {
    const int32_t quadrant = i / 8;
    const int32_t j = i % 8;
    const float cj = Cos32[j];
    const float sj = Cos32[8 - j];
    switch (quadrant) {
    case 0:
        *c = cj;
        *s = sj;
        break;
    case 1:
        *c = 0.0f - sj;
        *s = cj;
        break;
    case 2:
        *c = 0.0f - cj;
        *s = 0.0f - sj;
        break;
    default:
        *c = sj;
        *s = 0.0f - cj;
        break;
    }
}

// u·W_L^j (forward) or u·W_L^-j (inverse), L <= 32. Trivial angles cost no multiplication; odd
// multiples of π/4 take two, each part ±r times a sum or difference (or, with productsFirst, the
// products formed first and then combined, as the even halves of the real forward routines do).
template <bool Inverse>
VEC_FFT_STRAIGHT Cx Rotate(Cx u, int32_t j, int32_t L, bool productsFirst = false) {
    const int32_t i = (j * (32 / L)) % 32;
    if (i == 0) return u;
    if (i == 16) return {0.0f - u.re, 0.0f - u.im};
    if (i == 8) return Inverse ? Cx{0.0f - u.im, u.re} : Cx{u.im, 0.0f - u.re};
    if (i == 24) return Inverse ? Cx{u.im, 0.0f - u.re} : Cx{0.0f - u.im, u.re};
    float c, s;
    CosSin32(i, &c, &s);
    if (Inverse) s = 0.0f - s;
    // u·(c - i·s) = (x c + y s) + i (y c - x s).
    if (i % 8 == 4) {
        // |c| = |s| = r: the products are m = r·Re u and n = r·Im u, combined as m + n and n - m.
        if (productsFirst) {
            // Two products: u.im·c and u.re·s are ±n and ±m, exact sign changes of these.
            const float m = u.re * c, n = u.im * s;
            return c == s ? Cx{m + n, n - m} : Cx{m + n, m - n};
        }
        if (c == s) return {c * (u.re + u.im), c * (u.im - u.re)};
        return {c * (u.re - u.im), c * (u.im + u.re)};
    }
    return {u.re * c + u.im * s, u.im * c - u.re * s};
}

// How a forward 4-point step forms the imaginary part of -i·d1 (d1 = z1 - z3): merged into the two
// sums (d0.im ∓ d1.re), apart with the operands swapped (z3.re - z1.re), or apart as a subtraction from
// zero (0 - d1.re). The values agree; only the sign of a zero can differ.
enum class QuarterForm { Merged, Swapped, FromZero };

// The M-point complex DFT of z (M = 1 .. 32), in place in z; factor applied at the first level (Scaled).
// Form applies to the forward 4-point steps, at M = 4 and in the 4-point half of M = 8. Sizes and forms
// are template arguments and every loop is unrolled, so that each routine is straight-line code whose
// twiddles are literal constants.
template <bool Inverse, int32_t M, bool Scaled = false, QuarterForm Form = QuarterForm::Merged>
VEC_FFT_STRAIGHT void ComplexSmall(Cx* z, float factor = 1.0f);

// The 16-point transform of the 32-point routine's even half: a radix-2 first level, s'_j = s_j +
// s_(j+8) and d'_j = s_j - s_(j+8), each d'_j rotated by W_16^j on its own (none for j = 0 and 4, two
// multiplications for j = 2 and 6), then the 8-point transforms of s' (the even bins) and of the
// rotated d' (the odd bins).
template <bool Inverse>
VEC_FFT_STRAIGHT void ComplexRadix2Half16(Cx* s) {
    Cx e[8], o[8];
    VEC_FFT_UNROLL for (int32_t j = 0; j < 8; ++j) {
        e[j] = Add(s[j], s[j + 8]);
        o[j] = Rotate<Inverse>(Sub(s[j], s[j + 8]), j, 16);
    }
    ComplexSmall<Inverse, 8>(e);
    ComplexSmall<Inverse, 8>(o);
    VEC_FFT_UNROLL for (int32_t j = 0; j < 8; ++j) {
        s[2 * j] = e[j];
        s[2 * j + 1] = o[j];
    }
}

template <bool Inverse, int32_t M, bool Scaled, QuarterForm Form>
VEC_FFT_STRAIGHT void ComplexSmall(Cx* z, float factor) {
    if constexpr (M == 1) {
        if constexpr (Scaled) z[0] = Scale(z[0], factor);
    } else if constexpr (M == 2) {
        Cx a = Add(z[0], z[1]), b = Sub(z[0], z[1]);
        if constexpr (Scaled) {
            a = Scale(a, factor);
            b = Scale(b, factor);
        }
        z[0] = a;
        z[1] = b;
    } else {
        constexpr int32_t h = M / 2, q = M / 4;
        Cx s[h], e[q], f[q], d[h];
        VEC_FFT_UNROLL for (int32_t j = 0; j < h; ++j) {
            s[j] = Add(z[j], z[j + h]);
            d[j] = Sub(z[j], z[j + h]);
            if constexpr (Scaled) {
                s[j] = Scale(s[j], factor);
                d[j] = Scale(d[j], factor);
            }
        }
        VEC_FFT_UNROLL for (int32_t j = 0; j < q; ++j) {
            // Forward: u = d_j - i·d_(j+q), v = d_j + i·d_(j+q); the inverse exchanges them.
            Cx u = Inverse ? AddI(d[j], d[j + q]) : SubI(d[j], d[j + q]);
            Cx v = Inverse ? SubI(d[j], d[j + q]) : AddI(d[j], d[j + q]);
            if constexpr (!Inverse && M == 4 && !Scaled && Form != QuarterForm::Merged) {
                const Cx t{d[1].im, Form == QuarterForm::FromZero ? 0.0f - d[1].re : z[3].re - z[1].re};
                u = Add(d[0], t);
                v = Sub(d[0], t);
            }
            e[j] = Rotate<Inverse>(u, j, M);
            f[j] = Rotate<Inverse>(v, 3 * j, M);
        }
        if constexpr (M == 32)
            ComplexRadix2Half16<Inverse>(s);
        else
            ComplexSmall<Inverse, h, false, M == 8 ? Form : QuarterForm::Merged>(s);
        ComplexSmall<Inverse, q>(e);
        ComplexSmall<Inverse, q>(f);
        VEC_FFT_UNROLL for (int32_t j = 0; j < h; ++j) z[2 * j] = s[j];
        VEC_FFT_UNROLL for (int32_t j = 0; j < q; ++j) {
            z[4 * j + 1] = e[j];
            z[4 * j + 3] = f[j];
        }
    }
}

// The M-point complex inverse of the generic row (M = 1 .. 32), in place in z; factor applied to the
// first stage. From 8 points: the first stage S_j = z_j + z_(j+M/2), D_j = z_j - z_(j+M/2), radix-4
// column butterflies U0 = S_k + S_(k+L), U2 = S_k - S_(k+L), U1 = D_k + i·D_(k+L), U3 = D_k - i·D_(k+L)
// (L = M/4), each value twiddled on its own by e^(+2πi·km/M), and the L-point inverse of column m gives
// the outputs y(4q + m). Below 8 points this is ComplexSmall's butterfly, which it shares.
template <int32_t M, bool Scaled = false>
VEC_FFT_STRAIGHT void ComplexInverseColumns(Cx* z, float factor = 1.0f) {
    if constexpr (M < 8) {
        ComplexSmall<true, M, Scaled>(z, factor);
    } else {
        constexpr int32_t h = M / 2, L = M / 4;
        Cx S[16], D[16];
        VEC_FFT_UNROLL for (int32_t j = 0; j < h; ++j) {
            S[j] = Add(z[j], z[j + h]);
            D[j] = Sub(z[j], z[j + h]);
            if constexpr (Scaled) {
                S[j] = Scale(S[j], factor);
                D[j] = Scale(D[j], factor);
            }
        }
        Cx V[4][8];
        VEC_FFT_UNROLL for (int32_t k = 0; k < L; ++k) {
            const Cx U[4] = {Add(S[k], S[k + L]), AddI(D[k], D[k + L]), Sub(S[k], S[k + L]), SubI(D[k], D[k + L])};
            // The quarter turn i·U is (-Im U, Re U), a negation, so that a zero keeps its sign.
            VEC_FFT_UNROLL for (int32_t m = 0; m < 4; ++m) V[m][k] =
                4 * k * m == M ? Cx{-U[m].im, U[m].re} : Rotate<true>(U[m], k * m, M);
        }
        VEC_FFT_UNROLL for (int32_t m = 0; m < 4; ++m) {
            ComplexInverseColumns<L>(V[m]);
            VEC_FFT_UNROLL for (int32_t q = 0; q < L; ++q) z[4 * q + m] = V[m][q];
        }
    }
}

// The packed real forward transform of N = 2 .. 32 points of x into out (x may be out). nested: the
// routine runs as the even half of a larger one, where π/4 rotations form their products first (at its
// own first level and inside its odd part's DFT the sum or difference comes first); the 32-point
// routine's 16-point half also forms its negated differences apart.
// Sizes and forms are template arguments and every loop is unrolled: straight-line code.
template <int32_t N, bool Scaled, bool Nested, bool ZeroForm>
VEC_FFT_STRAIGHT void RealForwardSmall(const float* x, float* out, float factor) {
    if constexpr (N == 2) {
        float a = x[0], b = x[1];
        if constexpr (Scaled) {
            a *= factor;
            b *= factor;
        }
        out[1] = a - b;
        out[0] = a + b;
    } else {
        constexpr int32_t h = N / 2, q = N / 4;
        float a[16] = {}, b[16] = {};
        VEC_FFT_UNROLL for (int32_t j = 0; j < h; ++j) {
            a[j] = x[j] + x[j + h];
            b[j] = x[j] - x[j + h];
        }
        if constexpr (N == 4) {
            // The second difference in the orientation x3 - x1, which gives Im X[1] without a negation;
            // zeroForm takes it as 0 - (x1 - x3) instead (the same value, but +0 where x1 - x3 is a zero).
            b[1] = ZeroForm ? 0.0f - (x[1] - x[3]) : x[3] - x[1];
            a[1] = x[3] + x[1];
        }
        if constexpr (Scaled) {
            VEC_FFT_UNROLL for (int32_t j = 0; j < h; ++j) {
                a[j] *= factor;
                b[j] *= factor;
            }
        }
        float even[16];
        RealForwardSmall<h, false, true, ZeroForm>(a, even, 1.0f);
        // The 32-point routine and its 16-point half form their negated differences apart (Im c0 of the
        // half's odd bins and -i·d1 of both odd parts' 4-point steps): as a subtraction from zero on a
        // zero-form path, with swapped operands on the others.
        constexpr bool apart = N == 32 || (N == 16 && Nested);
        constexpr QuarterForm form = !apart     ? QuarterForm::Merged
                                     : ZeroForm ? QuarterForm::FromZero
                                                : QuarterForm::Swapped;
        // Odd bins: c_j = (b_j - i·b_(j+q))·W_N^j, transformed by an N/4-point complex DFT.
        Cx c[8];
        if constexpr (N == 4) {
            c[0] = {b[0], b[1]};
        } else {
            // -b_(j+q) is a sign flip, not 0 - b_(j+q), so that a zero keeps its sign; only Im c0 of the
            // 32-point routine's 16-point half is formed apart (from zero or with swapped operands).
            VEC_FFT_UNROLL for (int32_t j = 0; j < q; ++j) {
                const Cx u{b[j], -b[j + q]};
                c[j] = (j == 0) ? u : Rotate<false>(u, j, N, Nested);
            }
            if constexpr (N >= 16 && !Nested) {
                // On its own, the π/4 rotation of b_j - i·b_(j+q) takes the sum and difference of the b
                // themselves: c·(b_j - b_(j+q)) and -c·(b_j + b_(j+q)). Through -b_(j+q) the imaginary part
                // would be c·(-b_(j+q) - b_j), which is +0 where the sum is a zero and this gives -0.
                const int32_t j = q / 2;
                c[j] = {(b[j] - b[j + q]) * RootHalf, (b[j] + b[j + q]) * (0.0f - RootHalf)};
            }
            if constexpr (N == 16 && Nested) c[0].im = ZeroForm ? 0.0f - b[q] : x[q + h] - x[q];
            if constexpr (N == 8) {
                // The π/4 rotation of b1 - i·b3 spelled out. On its own the sum or difference first:
                // c·(b1 - b3) and -c·(b1 + b3); as an even half the products first: m = c·b1, n = c·(-b3),
                // then m + n and n - m.
                const float m = b[1] * RootHalf, n = -b[3] * RootHalf;
                const Cx w1 =
                    Nested ? Cx{m + n, n - m} : Cx{(b[1] - b[3]) * RootHalf, (b[1] + b[3]) * (0.0f - RootHalf)};
                // The two-point step written out: Im X1 = Im w1 - v2 and Im X3 = v2 + Im w1, so that -v2 is
                // never formed as 0 - v2 (which gives +0 where the difference gives -0, as for all zeros).
                c[0] = {b[0] + w1.re, w1.im - b[2]};
                c[1] = {b[0] - w1.re, b[2] + w1.im};  // X3 itself, already conjugated
            } else {
                ComplexSmall<false, q, false, form>(c);
            }
        }
        // Assemble: X[2j] from the even half, X[4j+1] = Z[j], X[4j+3] = conj Z[q-1-j].
        float result[32];
        result[0] = even[0];
        result[1] = even[1];
        VEC_FFT_UNROLL for (int32_t j = 1; j < q; ++j) {
            result[4 * j] = even[2 * j];
            result[4 * j + 1] = even[2 * j + 1];
        }
        if constexpr (N == 4) {
            result[2] = c[0].re;
            result[3] = c[0].im;
        } else {
            VEC_FFT_UNROLL for (int32_t j = 0; j < q / 2; ++j) {
                result[2 * (4 * j + 1)] = c[j].re;
                result[2 * (4 * j + 1) + 1] = c[j].im;
                result[2 * (4 * j + 3)] = c[q - 1 - j].re;
                // The conjugate is a sign flip: 0 - im would give +0 for both zeros.
                result[2 * (4 * j + 3) + 1] = N == 8 ? c[q - 1 - j].im : -c[q - 1 - j].im;
            }
        }
        std::memcpy(out, result, sizeof(float) * N);
    }
}

// The 8-point real inverse of X0, X4 (real) and the bins (a1, b1), (a2, b2), (a3, b3), into y[0 .. 7]:
// the doubled terms are values added to themselves, and where a doubled value meets cos(π/4) the
// constant is √2.
VEC_FFT_STRAIGHT void RealInverse8(float X0, float X4, Cx v1, Cx v2, Cx v3, float* y) {
    constexpr float Root2 = 1.4142135f;
    const float s = X0 + X4, d = X0 - X4, e = v2.re + v2.re, f = v2.im + v2.im;
    const float p = v1.re + v3.re, q = v1.im - v3.im, r = v1.re - v3.re, t = v1.im + v3.im;
    const float se = s + e, sme = s - e, dmf = d - f, dpf = d + f;
    y[0] = se + (p + p);
    y[4] = se - (p + p);
    y[2] = sme - (q + q);
    y[6] = sme + (q + q);
    const float g = Root2 * (r - t), h = (0.0f - Root2) * (r + t);
    y[1] = dmf + g;
    y[5] = dmf - g;
    y[3] = dpf + h;
    y[7] = dpf - h;
}

// The packed real inverse of N = 4 .. 32 points (bins a_k, b_k; X0 and X(N/2) in the first two
// floats). The first stage pairs bin j with bin N/2 - j into N real values, which the factor scales
// once each; radix-4 column butterflies, the twiddles e^(+2πi·km/N) and real inverse transforms of N/4
// points of each column follow, using the conjugate symmetry of the columns (only k = 0 .. N/8 formed).
template <int32_t N>
VEC_FFT_STRAIGHT void RealInverseSmall(const float* src, float* dst, const float* factor) {
    auto scaled = [factor](float v) { return factor ? v * *factor : v; };
    float result[32];
    if constexpr (N == 4) {
        const float s = scaled(src[0] + src[1]), d = scaled(src[0] - src[1]);
        const float e = scaled(src[2] + src[2]), f = scaled(src[3] + src[3]);
        result[0] = s + e;
        result[2] = s - e;
        result[1] = d - f;
        result[3] = d + f;
        std::memcpy(dst, result, sizeof(float) * 4);
    } else {
        constexpr int32_t L = N / 4;
        // P_j and Q_j for j = 0 .. L; P_L = 2·a_L and Q_L = 2i·b_L.
        Cx P[9], Q[9];
        P[0] = {scaled(src[0] + src[1]), 0.0f};
        Q[0] = {scaled(src[0] - src[1]), 0.0f};
        P[L] = {scaled(src[2 * L] + src[2 * L]), 0.0f};
        Q[L] = {0.0f, scaled(src[2 * L + 1] + src[2 * L + 1])};
        VEC_FFT_UNROLL for (int32_t j = 1; j < L; ++j) {
            const float a = src[2 * j], b = src[2 * j + 1], am = src[2 * (N / 2 - j)], bm = src[2 * (N / 2 - j) + 1];
            P[j] = {scaled(a + am), scaled(b - bm)};
            Q[j] = {scaled(a - am), scaled(b + bm)};
        }
        // Columns k = 0 .. L/2, with P_(k+L) = conj P_(L-k) and Q_(k+L) = -conj Q_(L-k); then the twiddles.
        Cx V[4][5];
        VEC_FFT_UNROLL for (int32_t k = 0; k <= L / 2; ++k) {
            const Cx p = P[k], pm = P[L - k], q = Q[k], qm = Q[L - k];
            const Cx U[4] = {{p.re + pm.re, p.im - pm.im},
                             {q.re - qm.im, q.im - qm.re},
                             {p.re - pm.re, p.im + pm.im},
                             {q.re + qm.im, q.im + qm.re}};
            // The quarter turn (k·m = N/4) is i·U = (-Im U, Re U), a negation rather than 0 - Im U, so that a
            // zero result keeps its sign.
            VEC_FFT_UNROLL for (int32_t m = 0; m < 4; ++m) V[m][k] =
                4 * k * m == N ? Cx{-U[m].im, U[m].re} : Rotate<true>(U[m], k * m, N);
        }
        // Each column's real inverse of L points gives the outputs x(4q + m).
        VEC_FFT_UNROLL for (int32_t m = 0; m < 4; ++m) {
            const Cx* v = V[m];
            if (L == 2) {
                result[m] = v[0].re + v[1].re;
                result[m + 4] = v[0].re - v[1].re;
            } else if (L == 4) {
                const float s = v[0].re + v[2].re, d = v[0].re - v[2].re, e = v[1].re + v[1].re, f = v[1].im + v[1].im;
                result[m] = s + e;
                result[m + 4] = d - f;
                result[m + 8] = s - e;
                result[m + 12] = d + f;
            } else {
                float y[8];
                RealInverse8(v[0].re, v[4].re, v[1], v[2], v[3], y);
                VEC_FFT_UNROLL for (int32_t q = 0; q < 8; ++q) result[4 * q + m] = y[q];
            }
        }
        std::memcpy(dst, result, sizeof(float) * N);
    }
}

}  // namespace VecFftSmall
}  // namespace

// The one- and two-point routines (the same in both directions) under the eight names given: real of
// 1 and 2 points, scaled, complex of 1 and 2 points, scaled. The unscaled one-point routines copy
// the bits unchanged.
#define VEC_FFT_UNIT_ROUTINES(Real0, Real1, Real0Scaled, Real1Scaled, Complex0, Complex1, Complex0Scaled, \
                              Complex1Scaled)                                                             \
    void Real0(const float* src, float* dst) { std::memcpy(dst, src, 4); }                                \
    void Real1(const float* src, float* dst) {                                                            \
        const float x1 = src[1];                                                                          \
        dst[1] = src[0] - x1;                                                                             \
        dst[0] = src[0] + x1;                                                                             \
    }                                                                                                     \
    void Real0Scaled(const float* src, float* dst, float factor) { dst[0] = factor * src[0]; }            \
    void Real1Scaled(const float* src, float* dst, float factor) {                                        \
        const float x0 = src[0], x1 = src[1];                                                             \
        dst[1] = (x0 - x1) * factor;                                                                      \
        dst[0] = (x0 + x1) * factor;                                                                      \
    }                                                                                                     \
    void Complex0(const float* src, float* dst) { std::memcpy(dst, src, 8); }                             \
    void Complex1(const float* src, float* dst) {                                                         \
        const float r0 = src[0], i0 = src[1], r1 = src[2], i1 = src[3];                                   \
        dst[0] = r0 + r1;                                                                                 \
        dst[1] = i0 + i1;                                                                                 \
        dst[2] = r0 - r1;                                                                                 \
        dst[3] = i0 - i1;                                                                                 \
    }                                                                                                     \
    void Complex0Scaled(const float* src, float* dst, float factor) {                                     \
        dst[0] = src[0] * factor;                                                                         \
        dst[1] = src[1] * factor;                                                                         \
    }                                                                                                     \
    void Complex1Scaled(const float* src, float* dst, float factor) {                                     \
        const float r0 = src[0], i0 = src[1], r1 = src[2], i1 = src[3];                                   \
        dst[0] = (r0 + r1) * factor;                                                                      \
        dst[1] = (i0 + i1) * factor;                                                                      \
        dst[2] = (r0 - r1) * factor;                                                                      \
        dst[3] = (i0 - i1) * factor;                                                                      \
    }
