// The real FFT's generic kernels: the small-order routines, the pair-list bit reversal, the radix
// kernel of up to 1024 points, the real-signal recombination and the large-order decomposition.
// Every transform is written once with the direction as a template argument: the inverse conjugates
// each stored twiddle and exchanges the rotations by -i and +i.

#include <cstdint>
#include <cstring>

#include "vector/basic/VecBasic.h"
#include "vector/fft/VecFftKernels.h"
#include "vector/fft/VecFftTables.h"

namespace {

struct Cx {
    float re;
    float im;
};

inline Cx Add(Cx a, Cx b) { return {a.re + b.re, a.im + b.im}; }
inline Cx Sub(Cx a, Cx b) { return {a.re - b.re, a.im - b.im}; }
inline Cx Scale(Cx a, float f) { return {a.re * f, a.im * f}; }
// a - i·b and a + i·b.
inline Cx SubI(Cx a, Cx b) { return {a.re + b.im, a.im - b.re}; }
inline Cx AddI(Cx a, Cx b) { return {a.re - b.im, a.im + b.re}; }

// u times a stored twiddle w = (cos, -sin), or times its conjugate for the inverse.
template <bool Inverse>
inline Cx MulTwiddle(Cx u, float c, float s) {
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
inline void CosSin32(int32_t i, float* c, float* s) {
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
// products formed first and then combined).
template <bool Inverse>
inline Cx Rotate(Cx u, int32_t j, int32_t L, bool productsFirst = false) {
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
        if (productsFirst) {
            const float xc = u.re * c, ys = u.im * s, yc = u.im * c, xs = u.re * s;
            return {xc + ys, yc - xs};
        }
        // |c| = |s| = r.
        if (c == s) return {c * (u.re + u.im), c * (u.im - u.re)};
        return {c * (u.re - u.im), c * (u.im + u.re)};
    }
    return {u.re * c + u.im * s, u.im * c - u.re * s};
}

// The M-point complex DFT of z (M = 1 .. 32), in place in z; factor applied at the first level.
template <bool Inverse>
void ComplexSmall(Cx* z, int32_t M, const float* factor) {
    if (M == 1) {
        if (factor) z[0] = Scale(z[0], *factor);
        return;
    }
    if (M == 2) {
        Cx a = Add(z[0], z[1]), b = Sub(z[0], z[1]);
        if (factor) {
            a = Scale(a, *factor);
            b = Scale(b, *factor);
        }
        z[0] = a;
        z[1] = b;
        return;
    }
    Cx s[16], e[8], f[8];
    const int32_t h = M / 2, q = M / 4;
    Cx d[16];
    for (int32_t j = 0; j < h; ++j) {
        s[j] = Add(z[j], z[j + h]);
        d[j] = Sub(z[j], z[j + h]);
        if (factor) {
            s[j] = Scale(s[j], *factor);
            d[j] = Scale(d[j], *factor);
        }
    }
    for (int32_t j = 0; j < q; ++j) {
        // Forward: u = d_j - i·d_(j+q), v = d_j + i·d_(j+q); the inverse exchanges them.
        const Cx u = Inverse ? AddI(d[j], d[j + q]) : SubI(d[j], d[j + q]);
        const Cx v = Inverse ? SubI(d[j], d[j + q]) : AddI(d[j], d[j + q]);
        e[j] = Rotate<Inverse>(u, j, M);
        f[j] = Rotate<Inverse>(v, 3 * j, M);
    }
    ComplexSmall<Inverse>(s, h, nullptr);
    ComplexSmall<Inverse>(e, q, nullptr);
    ComplexSmall<Inverse>(f, q, nullptr);
    for (int32_t j = 0; j < h; ++j) z[2 * j] = s[j];
    for (int32_t j = 0; j < q; ++j) {
        z[4 * j + 1] = e[j];
        z[4 * j + 3] = f[j];
    }
}

// The packed real forward transform of N = 2 .. 32 points of x into out (x may be out). nested: the
// routine runs as the even half of a larger one, where π/4 rotations form their products first.
void RealForwardSmall(const float* x, float* out, int32_t N, const float* factor, bool nested) {
    if (N == 2) {
        float a = x[0], b = x[1];
        if (factor) {
            a *= *factor;
            b *= *factor;
        }
        out[1] = a - b;
        out[0] = a + b;
        return;
    }
    const int32_t h = N / 2, q = N / 4;
    float a[16] = {}, b[16] = {};
    for (int32_t j = 0; j < h; ++j) {
        a[j] = x[j] + x[j + h];
        b[j] = x[j] - x[j + h];
    }
    if (N == 4) {
        // The second difference in the orientation x3 - x1, which gives Im X[1] without a negation.
        b[1] = x[3] - x[1];
        a[1] = x[3] + x[1];
    }
    if (factor) {
        for (int32_t j = 0; j < h; ++j) {
            a[j] *= *factor;
            b[j] *= *factor;
        }
    }
    float even[16];
    RealForwardSmall(a, even, h, nullptr, true);
    // Odd bins: c_j = (b_j - i·b_(j+q))·W_N^j, transformed by an N/4-point complex DFT.
    Cx c[8];
    if (N == 4) {
        c[0] = {b[0], b[1]};
    } else {
        for (int32_t j = 0; j < q; ++j) {
            const Cx u{b[j], 0.0f - b[j + q]};
            c[j] = (j == 0) ? Cx{b[0], 0.0f - b[q]} : Rotate<false>(u, j, N, nested);
        }
        if (N == 8) {
            // Spelled out so that the π/4 rotation of b1, b3 keeps its grouping with both signs.
            const float R = (b[1] - b[3]) * RootHalf;
            const float T = (b[1] + b[3]) * (0.0f - RootHalf);
            c[1] = nested ? Cx{b[1] * RootHalf + (0.0f - b[3]) * RootHalf, (0.0f - b[3]) * RootHalf - b[1] * RootHalf}
                          : Cx{R, T};
            c[0] = {b[0], 0.0f - b[2]};
        }
        ComplexSmall<false>(c, q, nullptr);
    }
    // Assemble: X[2j] from the even half, X[4j+1] = Z[j], X[4j+3] = conj Z[q-1-j].
    float result[32];
    result[0] = even[0];
    result[1] = even[1];
    for (int32_t j = 1; j < q; ++j) {
        result[4 * j] = even[2 * j];
        result[4 * j + 1] = even[2 * j + 1];
    }
    if (N == 4) {
        result[2] = c[0].re;
        result[3] = c[0].im;
    } else {
        for (int32_t j = 0; j < q / 2; ++j) {
            result[2 * (4 * j + 1)] = c[j].re;
            result[2 * (4 * j + 1) + 1] = c[j].im;
            result[2 * (4 * j + 3)] = c[q - 1 - j].re;
            result[2 * (4 * j + 3) + 1] = 0.0f - c[q - 1 - j].im;
        }
    }
    std::memcpy(out, result, sizeof(float) * N);
}

// The packed real inverse of N = 4 .. 32 points: the full conjugate-symmetric spectrum through the
// N-point complex inverse, whose result is real.
void RealInverseSmall(const float* src, float* dst, int32_t N, const float* factor) {
    Cx z[32];
    z[0] = {src[0], 0.0f};
    z[N / 2] = {src[1], 0.0f};
    for (int32_t k = 1; k < N / 2; ++k) {
        z[k] = {src[2 * k], src[2 * k + 1]};
        z[N - k] = {src[2 * k], 0.0f - src[2 * k + 1]};
    }
    ComplexSmall<true>(z, N, nullptr);
    for (int32_t n = 0; n < N; ++n) dst[n] = factor ? z[n].re * *factor : z[n].re;
}

template <bool Inverse>
void ComplexSmallEntry(const float* src, float* dst, int32_t M, const float* factor) {
    Cx z[32];
    std::memcpy(z, src, sizeof(Cx) * M);
    ComplexSmall<Inverse>(z, M, factor);
    std::memcpy(dst, z, sizeof(Cx) * M);
}

template <int32_t N>
void RealForward(const float* src, float* dst) {
    RealForwardSmall(src, dst, N, nullptr, false);
}
template <int32_t N>
void RealForwardScaled(const float* src, float* dst, float factor) {
    RealForwardSmall(src, dst, N, &factor, false);
}
template <int32_t N>
void RealInverse(const float* src, float* dst) {
    RealInverseSmall(src, dst, N, nullptr);
}
template <int32_t N>
void RealInverseScaled(const float* src, float* dst, float factor) {
    RealInverseSmall(src, dst, N, &factor);
}
template <bool Inverse, int32_t M>
void Complex(const float* src, float* dst) {
    ComplexSmallEntry<Inverse>(src, dst, M, nullptr);
}
template <bool Inverse, int32_t M>
void ComplexScaled(const float* src, float* dst, float factor) {
    ComplexSmallEntry<Inverse>(src, dst, M, &factor);
}

}  // namespace

void VecFftSmallRealOrder0F32(const float* src, float* dst) { std::memcpy(dst, src, 4); }
void VecFftSmallRealOrder1F32(const float* src, float* dst) {
    const float x1 = src[1];
    dst[1] = src[0] - x1;
    dst[0] = src[0] + x1;
}
void VecFftSmallRealOrder0ScaledF32(const float* src, float* dst, float factor) { dst[0] = factor * src[0]; }
void VecFftSmallRealOrder1ScaledF32(const float* src, float* dst, float factor) {
    const float x0 = src[0], x1 = src[1];
    dst[1] = (x0 - x1) * factor;
    dst[0] = (x0 + x1) * factor;
}
void VecFftSmallComplexOrder0CF32(const float* src, float* dst) { std::memcpy(dst, src, 8); }
void VecFftSmallComplexOrder1CF32(const float* src, float* dst) {
    const float r0 = src[0], i0 = src[1], r1 = src[2], i1 = src[3];
    dst[0] = r0 + r1;
    dst[1] = i0 + i1;
    dst[2] = r0 - r1;
    dst[3] = i0 - i1;
}
void VecFftSmallComplexOrder0ScaledCF32(const float* src, float* dst, float factor) {
    dst[0] = src[0] * factor;
    dst[1] = src[1] * factor;
}
void VecFftSmallComplexOrder1ScaledCF32(const float* src, float* dst, float factor) {
    const float r0 = src[0], i0 = src[1], r1 = src[2], i1 = src[3];
    dst[0] = (r0 + r1) * factor;
    dst[1] = (i0 + i1) * factor;
    dst[2] = (r0 - r1) * factor;
    dst[3] = (i0 - i1) * factor;
}

namespace {

// One row of a routine table, with the complex routines of 16 and 32 points named. The SIMD paths
// share the generic real routines (identical results) and have packed complex routines of their own
// for the sizes their entries select.
#define VEC_FFT_SMALL_ROW(Inv, RealPlain, RealScaled, C16, C32, C16Scaled, C32Scaled)                           \
    {                                                                                                           \
        {&VecFftSmallRealOrder0F32, nullptr}, {&VecFftSmallRealOrder1F32, nullptr}, {&RealPlain<4>, nullptr},   \
            {&RealPlain<8>, nullptr}, {&RealPlain<16>, nullptr}, {&RealPlain<32>, nullptr},                     \
            {nullptr, &VecFftSmallRealOrder0ScaledF32}, {nullptr, &VecFftSmallRealOrder1ScaledF32},             \
            {nullptr, &RealScaled<4>}, {nullptr, &RealScaled<8>}, {nullptr, &RealScaled<16>},                   \
            {nullptr, &RealScaled<32>}, {&VecFftSmallComplexOrder0CF32, nullptr},                               \
            {&VecFftSmallComplexOrder1CF32, nullptr}, {&Complex<Inv, 4>, nullptr}, {&Complex<Inv, 8>, nullptr}, \
            {&C16, nullptr}, {&C32, nullptr}, {nullptr, &VecFftSmallComplexOrder0ScaledCF32},                   \
            {nullptr, &VecFftSmallComplexOrder1ScaledCF32}, {nullptr, &ComplexScaled<Inv, 4>},                  \
            {nullptr, &ComplexScaled<Inv, 8>}, {nullptr, &C16Scaled}, {nullptr, &C32Scaled},                    \
    }
#define VEC_FFT_FORWARD_ROW(P)                                                               \
    VEC_FFT_SMALL_ROW(false, RealForward, RealForwardScaled, VecFftComplexForwardOrder4_##P, \
                      VecFftComplexForwardOrder5_##P, VecFftComplexForwardOrder4Scaled_##P,  \
                      VecFftComplexForwardOrder5Scaled_##P)
#define VEC_FFT_INVERSE_ROW(P)                                                              \
    VEC_FFT_SMALL_ROW(true, RealInverse, RealInverseScaled, VecFftComplexInverseOrder4_##P, \
                      VecFftComplexInverseOrder5_##P, VecFftComplexInverseOrder4Scaled_##P, \
                      VecFftComplexInverseOrder5Scaled_##P)

}  // namespace

const VecFftSmallEntry VecFftSmallForwardTable[VecPathCount][VecFftSmallEntryCount] = {
    VEC_FFT_SMALL_ROW(false, RealForward, RealForwardScaled, (Complex<false, 16>), (Complex<false, 32>),
                      (ComplexScaled<false, 16>), (ComplexScaled<false, 32>)),
    VEC_FFT_FORWARD_ROW(Sse3), VEC_FFT_FORWARD_ROW(Ssse3), VEC_FFT_FORWARD_ROW(Sse41), VEC_FFT_FORWARD_ROW(Avx)};
const VecFftSmallEntry VecFftSmallInverseTable[VecPathCount][VecFftSmallEntryCount] = {
    VEC_FFT_SMALL_ROW(true, RealInverse, RealInverseScaled, (Complex<true, 16>), (Complex<true, 32>),
                      (ComplexScaled<true, 16>), (ComplexScaled<true, 32>)),
    VEC_FFT_INVERSE_ROW(Sse3), VEC_FFT_INVERSE_ROW(Ssse3), VEC_FFT_INVERSE_ROW(Sse41), VEC_FFT_INVERSE_ROW(Avx)};

// ---------------------------------------------------------------------------------------------------
// Pair-list bit reversal. One entry stands for four elements: for an even a below h = M/2,
// rev(a + 1) = rev(a) + h, rev(h + a) = rev(a) + 1 and rev(h + a + 1) = rev(a) + h + 1.

namespace {

inline void Swap(float* d, int32_t i, int32_t j) {
    const float r = d[2 * i], m = d[2 * i + 1];
    d[2 * i] = d[2 * j];
    d[2 * i + 1] = d[2 * j + 1];
    d[2 * j] = r;
    d[2 * j + 1] = m;
}
inline void Move(const float* s, int32_t from, float* d, int32_t to) {
    d[2 * to] = s[2 * from];
    d[2 * to + 1] = s[2 * from + 1];
}

}  // namespace

void VecBitReverseInPlaceCF32_Generic(float* data, int32_t M, const int32_t* table) {
    if (M < 4) return;
    const int32_t h = M / 2;
    const int32_t* t = table;
    while (t[0] != 0) {
        const int32_t a = t[0] / 2, b = t[1] / 2;
        Swap(data, a, b);
        Swap(data, a + 1, h + b);
        Swap(data, h + a, b + 1);
        Swap(data, h + a + 1, h + b + 1);
        t += 2;
    }
    // The self walk: the 0 that ended the pairs stands for element 0, then the self-reverse entries.
    do {
        const int32_t a = t[0] / 2;
        Swap(data, a + 1, h + a);
        ++t;
    } while (t[0] != 0);
}

void VecBitReverseCF32_Generic(const float* src, float* dst, int32_t M, const int32_t* table) {
    if (M < 8) {
        Move(src, 0, dst, 0);
        if (M == 4) {
            Move(src, 2, dst, 1);
            Move(src, 1, dst, 2);
        }
        if (M > 1) Move(src, M - 1, dst, M - 1);
        return;
    }
    const int32_t h = M / 2;
    const int32_t* t = table;
    while (t[0] != 0) {
        const int32_t a = t[0] / 2, b = t[1] / 2;
        Move(src, a, dst, b);
        Move(src, h + a, dst, b + 1);
        Move(src, b, dst, a);
        Move(src, h + b, dst, a + 1);
        Move(src, a + 1, dst, h + b);
        Move(src, h + a + 1, dst, h + b + 1);
        Move(src, b + 1, dst, h + a);
        Move(src, h + b + 1, dst, h + a + 1);
        t += 2;
    }
    do {
        const int32_t a = t[0] / 2;
        Move(src, a, dst, a);
        Move(src, h + a, dst, a + 1);
        Move(src, a + 1, dst, h + a);
        Move(src, h + a + 1, dst, h + a + 1);
        ++t;
    } while (t[0] != 0);
}

// ---------------------------------------------------------------------------------------------------
// The radix kernel on bit-reversed data: a radix-4 first stage, one radix-2 stage when log2 M is odd,
// then radix-4 stages, with the generic twiddle table of M points (entry k holds W_M^k, W_M^2k,
// W_M^3k).

namespace {

template <bool Inverse>
inline Cx Load(const float* d, int64_t i) {
    return {d[2 * i], d[2 * i + 1]};
}
inline void Store(float* d, int64_t i, Cx v) {
    d[2 * i] = v.re;
    d[2 * i + 1] = v.im;
}

// The 4-point butterfly: X1 = (a - b) ∓ i(c - d), X3 = (a - b) ± i(c - d).
template <bool Inverse>
inline void Butterfly4(Cx a, Cx b, Cx c, Cx d, Cx* x0, Cx* x1, Cx* x2, Cx* x3) {
    const Cx t0 = Add(a, b), t1 = Sub(a, b), t2 = Add(c, d), t3 = Sub(c, d);
    *x0 = Add(t0, t2);
    *x2 = Sub(t0, t2);
    *x1 = Inverse ? AddI(t1, t3) : SubI(t1, t3);
    *x3 = Inverse ? SubI(t1, t3) : AddI(t1, t3);
}

template <bool Inverse>
void RadixKernel(float* data, int32_t M, const float* tw) {
    int32_t L = 0;
    while ((1 << L) < M) ++L;
    for (int32_t u = 0; u < M / 4; ++u) {
        Cx x0, x1, x2, x3;
        Butterfly4<Inverse>(Load<Inverse>(data, 4 * u), Load<Inverse>(data, 4 * u + 1), Load<Inverse>(data, 4 * u + 2),
                            Load<Inverse>(data, 4 * u + 3), &x0, &x1, &x2, &x3);
        Store(data, 4 * u, x0);
        Store(data, 4 * u + 1, x1);
        Store(data, 4 * u + 2, x2);
        Store(data, 4 * u + 3, x3);
    }
    int32_t B = 16;
    if (L % 2 == 1) {
        const float g1 = tw[6 * (M / 8)];      // re W_8
        const float g3 = tw[6 * (M / 8) + 1];  // im W_8, used for W_8^3
        for (int32_t base = 0; base < M; base += 8) {
            for (int32_t k = 0; k < 4; ++k) {
                const Cx y0 = Load<Inverse>(data, base + k);
                const Cx y1 = Load<Inverse>(data, base + k + 4);
                Cx v;
                if (k == 0) {
                    v = y1;
                } else if (k == 2) {
                    v = Inverse ? Cx{0.0f - y1.im, y1.re} : Cx{y1.im, 0.0f - y1.re};
                } else if (k == 1) {
                    v = Inverse ? Cx{g1 * (y1.re - y1.im), g1 * (y1.re + y1.im)}
                                : Cx{g1 * (y1.re + y1.im), g1 * (y1.im - y1.re)};
                } else {
                    v = Inverse ? Cx{g3 * (y1.re + y1.im), g3 * (y1.im - y1.re)}
                                : Cx{g3 * (y1.re - y1.im), g3 * (y1.re + y1.im)};
                }
                Store(data, base + k, Add(y0, v));
                Store(data, base + k + 4, Sub(y0, v));
            }
        }
        B = 32;
    }
    for (; B <= M; B *= 4) {
        const int32_t S = B / 4;
        const int32_t step = M / B;
        for (int32_t base = 0; base < M; base += B) {
            for (int32_t k = 0; k < S; ++k) {
                Cx a = Load<Inverse>(data, base + k), b = Load<Inverse>(data, base + k + S);
                Cx c = Load<Inverse>(data, base + k + 2 * S), d = Load<Inverse>(data, base + k + 3 * S);
                if (k != 0) {
                    const float* e = tw + 6 * static_cast<int64_t>(k) * step;
                    b = MulTwiddle<Inverse>(b, e[2], e[3]);
                    c = MulTwiddle<Inverse>(c, e[0], e[1]);
                    d = MulTwiddle<Inverse>(d, e[4], e[5]);
                }
                Cx x0, x1, x2, x3;
                Butterfly4<Inverse>(a, b, c, d, &x0, &x1, &x2, &x3);
                Store(data, base + k, x0);
                Store(data, base + k + S, x1);
                Store(data, base + k + 2 * S, x2);
                Store(data, base + k + 3 * S, x3);
            }
        }
    }
}

}  // namespace

void VecFftForwardBitRevCF32Kernel_Generic(float* data, int32_t M, const float* twiddles) {
    RadixKernel<false>(data, M, twiddles);
}
void VecFftInverseBitRevCF32Kernel_Generic(float* data, int32_t M, const float* twiddles) {
    RadixKernel<true>(data, M, twiddles);
}

// ---------------------------------------------------------------------------------------------------
// Real-signal recombination, one k per step.

void VecFftRealRecombineForward_Generic(float* data, int32_t M, const float* table) {
    if (M < 2) return;
    for (int32_t k = 1; k < M / 2; ++k) {
        const float b = data[2 * k], d = data[2 * k + 1];
        const float c = data[2 * (M - k)], e = data[2 * (M - k) + 1];
        const float G = table[2 * k], F = table[2 * k + 1];
        const float h = F * (b - c) + G * (d + e);
        const float f = F * (d + e) - G * (b - c);
        data[2 * k] = c + h;
        data[2 * k + 1] = f - e;
        data[2 * (M - k)] = b - h;
        data[2 * (M - k) + 1] = f - d;
    }
    data[M + 1] = 0.0f - data[M + 1];
}

void VecFftRealRecombineInverse_Generic(const float* src, float* dst, int32_t M, const float* table) {
    if (M < 2) return;
    const float nyquistRe = 2.0f * src[M], nyquistIm = -2.0f * src[M + 1];
    for (int32_t k = 1; k < M / 2; ++k) {
        const float b = src[2 * k], d = src[2 * k + 1];
        const float c = src[2 * (M - k)], e = src[2 * (M - k) + 1];
        const float C = table[2 * k], S = table[2 * k + 1];
        const float p = S * (d + e) + C * (b - c);
        const float q = S * (b - c) - C * (d + e);
        dst[2 * k] = (b + c) + q;
        dst[2 * k + 1] = (d - e) + p;
        dst[2 * (M - k)] = (b + c) - q;
        dst[2 * (M - k) + 1] = p - (d - e);
    }
    dst[M] = nyquistRe;
    dst[M + 1] = nyquistIm;
}

// ---------------------------------------------------------------------------------------------------
// Large orders: rows and columns of a split, or 1024-point blocks joined by radix-2 stages.

namespace {

template <bool Inverse>
void JoinStages(float* data, int32_t total, int32_t L0, const float* w) {
    for (int32_t L = L0; L < total; L *= 2) {
        const int32_t stride = total / (2 * L);
        for (int32_t base = 0; base < total; base += 2 * L) {
            float* P = data + 2 * static_cast<int64_t>(base);
            float* Q = P + 2 * static_cast<int64_t>(L);
            for (int32_t k = 0; k < L; ++k) {
                const Cx q = Load<Inverse>(Q, k);
                Cx v;
                if (k < L / 2) {
                    const float* t = w + 2 * static_cast<int64_t>(k) * stride;
                    v = MulTwiddle<Inverse>(q, t[0], t[1]);
                } else {
                    // W_2L^(L/2 + k') = -i·W_2L^k'.
                    const float* t = w + 2 * static_cast<int64_t>(k - L / 2) * stride;
                    const Cx r = MulTwiddle<Inverse>(q, t[0], t[1]);
                    v = Inverse ? Cx{0.0f - r.im, r.re} : Cx{r.im, 0.0f - r.re};
                }
                const Cx p = Load<Inverse>(P, k);
                Store(P, k, Add(p, v));
                Store(Q, k, Sub(p, v));
            }
        }
    }
}

template <bool Inverse>
struct GenericLarge {
    const VecFftRealSpec* spec;
    bool scale;

    void Kernel(float* data, int32_t n, const float* tw) const { RadixKernel<Inverse>(data, n, tw); }
    void Scale(float* data, int32_t floats) const {
        if (scale) VecMulConstInPlaceF32_Generic(spec->scaleFactor, data, floats);
    }

    // 2^k bit-reversed values as blocks of 1024 joined by radix-2 stages.
    void Blocks(float* data, int32_t k) const {
        const int32_t total = 1 << k;
        for (int32_t b = total / 1024 - 1; b >= 0; --b) {
            float* block = data + 2048 * static_cast<int64_t>(b);
            Kernel(block, 1024, spec->twiddleTable);
            Scale(block, 2048);
        }
        JoinStages<Inverse>(data, total, 1024, spec->blockJoinTable);
    }

    // The level is a template argument, so that the recursion ends at compile time.
    template <int32_t level>
    void Level(float* data, int32_t k, float* work) const {
        const int32_t a = VecFftSplitOf(VecPathGeneric, k);
        const int32_t r = k - a;
        const int32_t A = 1 << a, B = 1 << r;
        for (int32_t j = 0; j < A; ++j) {
            float* row = data + 2 * static_cast<int64_t>(j) * B;
            if (r <= 10) {
                Kernel(row, B, spec->twiddleTable);
                Scale(row, 2 * B);
            } else if (VecFftSplitOf(VecPathGeneric, r) > 0) {
                if constexpr (level + 1 < VecFftLevelCount) Level<level + 1>(row, r, work);
            } else {
                Blocks(row, r);
            }
        }
        const float* cross = spec->levelCrossTables[level];
        const float* columnTwiddles = spec->levelTwiddleTables[level];
        for (int32_t i = 0; i < B; i += 4) {
            for (int32_t j = 0; j < A; ++j) {
                const float* entry = cross + 8 * static_cast<int64_t>(j);
                const float* row = data + 2 * (static_cast<int64_t>(j) * B + i);
                for (int32_t t = 0; t < 4; ++t) {
                    const Cx v = MulTwiddle<Inverse>(Cx{row[2 * t], row[2 * t + 1]}, entry[2 * t], entry[2 * t + 1]);
                    Store(work, static_cast<int64_t>(t) * A + j, v);
                }
            }
            cross += 8 * static_cast<int64_t>(A);
            for (int32_t t = 0; t < 4; ++t) Kernel(work + 2 * static_cast<int64_t>(t) * A, A, columnTwiddles);
            for (int32_t s = 0; s < A; ++s) {
                float* row = data + 2 * (static_cast<int64_t>(s) * B + i);
                for (int32_t t = 0; t < 4; ++t) {
                    row[2 * t] = work[2 * (static_cast<int64_t>(t) * A + s)];
                    row[2 * t + 1] = work[2 * (static_cast<int64_t>(t) * A + s) + 1];
                }
            }
        }
    }

    void Run(const float* src, float* dst, int32_t m, void* work) const {
        const int32_t M = 1 << m;
        if (src == dst) {
            VecBitReverseInPlaceCF32_Generic(dst, M, spec->bitReverseTable);
        } else {
            VecBitReverseCF32_Generic(src, dst, M, spec->bitReverseTable);
        }
        if (VecFftSplitOf(VecPathGeneric, m) == 0) {
            Blocks(dst, m);
        } else {
            Level<0>(dst, m, static_cast<float*>(work));
        }
    }
};

void ForwardLarge(const VecFftRealSpec* spec, const float* src, float* dst, int32_t m, void* work) {
    GenericLarge<false>{spec, spec->scaleForward == 1}.Run(src, dst, m, work);
}
void InverseLarge(const VecFftRealSpec* spec, const float* src, float* dst, int32_t m, void* work) {
    GenericLarge<true>{spec, spec->scaleInverse == 1}.Run(src, dst, m, work);
}

void ForwardBitRev(float* data, int32_t M, const float* twiddles, void*, int32_t) {
    RadixKernel<false>(data, M, twiddles);
}
void InverseBitRev(float* data, int32_t M, const float* twiddles, void*, int32_t) {
    RadixKernel<true>(data, M, twiddles);
}

}  // namespace

void VecFftJoinStagesCF32_Generic(float* data, int32_t total, int32_t blockLen, const float* twiddles, int32_t,
                                  int32_t) {
    JoinStages<false>(data, total, blockLen, twiddles);
}

const VecFftKernelSet VecFftKernels_Generic = {
    &VecBitReverseInPlaceCF32_Generic,
    &VecBitReverseCF32_Generic,
    nullptr,
    nullptr,
    &ForwardBitRev,
    &InverseBitRev,
    &ForwardLarge,
    &InverseLarge,
    &VecFftRealRecombineForward_Generic,
    &VecFftRealRecombineInverse_Generic,
    &VecMulConstInPlaceF32_Generic,
};
