// The real FFT's generic kernels: the small-order routines, the pair-list bit reversal, the radix
// kernel of up to 1024 points, the real-signal recombination and the large-order decomposition.
// Every transform is written once with the direction as a template argument: the inverse conjugates
// each stored twiddle and exchanges the rotations by -i and +i.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "vector/basic/VecBasic.h"
#include "vector/fft/VecFftKernels.h"
#include "vector/fft/VecFftJoinStages.inl"
#include "vector/fft/VecFftSmallRoutines.inl"
#include "vector/fft/VecFftTables.h"

namespace {

using namespace VecFftSmall;

template <bool Inverse, int32_t M, bool Scaled>
VEC_FFT_STRAIGHT void ComplexSmallEntry(const float* src, float* dst, float factor) {
    Cx z[M];
    std::memcpy(z, src, sizeof(Cx) * M);
    if constexpr (Inverse)
        ComplexInverseColumns<M, Scaled>(z, factor);
    else
        ComplexSmall<false, M, Scaled>(z, factor);
    std::memcpy(dst, z, sizeof(Cx) * M);
}

// Also known as VecFftSmallRealForwardF32_Generic (RealForward<4 .. 32>), VecFftSmallRealForwardScaledF32_Generic
// (RealForwardScaled), VecFftSmallComplexForwardCF32_Generic (Complex<false, 4 .. 32>) and
// VecFftSmallComplexForwardScaledCF32_Generic (ComplexScaled<false, 4 .. 32>).
template <int32_t N>
void RealForward(const float* src, float* dst) {
    RealForwardSmall<N, false, false, false>(src, dst, 1.0f);
}
template <int32_t N>
void RealForwardScaled(const float* src, float* dst, float factor) {
    RealForwardSmall<N, true, false, false>(src, dst, factor);
}
template <int32_t N>
void RealInverse(const float* src, float* dst) {
    RealInverseSmall<N>(src, dst, nullptr);
}
template <int32_t N>
void RealInverseScaled(const float* src, float* dst, float factor) {
    RealInverseSmall<N>(src, dst, &factor);
}
template <bool Inverse, int32_t M>
void Complex(const float* src, float* dst) {
    ComplexSmallEntry<Inverse, M, false>(src, dst, 1.0f);
}
template <bool Inverse, int32_t M>
void ComplexScaled(const float* src, float* dst, float factor) {
    ComplexSmallEntry<Inverse, M, true>(src, dst, factor);
}

}  // namespace

// The one- and two-point routines under the small-table names; VecFftRealOrder1Scaled, VecFftComplexOrder0,
// VecFftComplexOrder1 and VecFftComplexOrder1Scaled are VecFftSmallRealOrder1ScaledF32,
// VecFftSmallComplexOrder0CF32, VecFftSmallComplexOrder1CF32 and VecFftSmallComplexOrder1ScaledCF32.
// Also known as VecFftRealOrder0, VecFftRealOrder1, VecFftRealOrder0Scaled and VecFftComplexOrder0Scaled
// (VecFftSmallRealOrder0F32, VecFftSmallRealOrder1F32, VecFftSmallRealOrder0ScaledF32 and
// VecFftSmallComplexOrder0ScaledCF32).
VEC_FFT_UNIT_ROUTINES(VecFftSmallRealOrder0F32, VecFftSmallRealOrder1F32, VecFftSmallRealOrder0ScaledF32,
                      VecFftSmallRealOrder1ScaledF32, VecFftSmallComplexOrder0CF32, VecFftSmallComplexOrder1CF32,
                      VecFftSmallComplexOrder0ScaledCF32, VecFftSmallComplexOrder1ScaledCF32)

namespace {

// One row of a routine table from its eight one- and two-point routines, its real routines of 4 to
// 32 points (unscaled, then scaled) and its complex routines of 4 to 32 points (the same).
#define VEC_FFT_SMALL_ROW(U0, U1, U0S, U1S, C0, C1, C0S, C1S, R2, R3, R4, R5, R2S, R3S, R4S, R5S, X2, X3, X4, X5, X2S, \
                          X3S, X4S, X5S)                                                                               \
    {                                                                                                                  \
        {&U0, nullptr}, {&U1, nullptr}, {&R2, nullptr}, {&R3, nullptr}, {&R4, nullptr}, {&R5, nullptr},                \
            {nullptr, &U0S}, {nullptr, &U1S}, {nullptr, &R2S}, {nullptr, &R3S}, {nullptr, &R4S}, {nullptr, &R5S},      \
            {&C0, nullptr}, {&C1, nullptr}, {&X2, nullptr}, {&X3, nullptr}, {&X4, nullptr}, {&X5, nullptr},            \
            {nullptr, &C0S}, {nullptr, &C1S}, {nullptr, &X2S}, {nullptr, &X3S}, {nullptr, &X4S}, {nullptr, &X5S},      \
    }
#define VEC_FFT_ROW(...) VEC_FFT_SMALL_ROW(__VA_ARGS__)
#define VEC_FFT_GENERIC_UNITS                                                                       \
    VecFftSmallRealOrder0F32, VecFftSmallRealOrder1F32, VecFftSmallRealOrder0ScaledF32,             \
        VecFftSmallRealOrder1ScaledF32, VecFftSmallComplexOrder0CF32, VecFftSmallComplexOrder1CF32, \
        VecFftSmallComplexOrder0ScaledCF32, VecFftSmallComplexOrder1ScaledCF32
#define VEC_FFT_AVX_UNITS                                                                               \
    VecFftRealOrder0_Avx, VecFftRealOrder1_Avx, VecFftRealOrder0Scaled_Avx, VecFftRealOrder1Scaled_Avx, \
        VecFftComplexOrder0_Avx, VecFftComplexOrder1_Avx, VecFftComplexOrder0Scaled_Avx, VecFftComplexOrder1Scaled_Avx
// The row of SIMD path P in direction Dir; its real 4-point routines (entries 2 and 8) are those of
// paths P2 and P8: the Ssse3 and Sse41 rows share them (all three SSE rows are SSE2 code).
#define VEC_FFT_PATH_ROW(Units, Dir, P, P2, P8)                                                                       \
    VEC_FFT_ROW(Units, VecFftReal##Dir##Order2_##P2, VecFftReal##Dir##Order3_##P, VecFftReal##Dir##Order4_##P,        \
                VecFftReal##Dir##Order5_##P, VecFftReal##Dir##Order2Scaled_##P8, VecFftReal##Dir##Order3Scaled_##P,   \
                VecFftReal##Dir##Order4Scaled_##P, VecFftReal##Dir##Order5Scaled_##P, VecFftComplex##Dir##Order2_##P, \
                VecFftComplex##Dir##Order3_##P, VecFftComplex##Dir##Order4_##P, VecFftComplex##Dir##Order5_##P,       \
                VecFftComplex##Dir##Order2Scaled_##P, VecFftComplex##Dir##Order3Scaled_##P,                           \
                VecFftComplex##Dir##Order4Scaled_##P, VecFftComplex##Dir##Order5Scaled_##P)
#define VEC_FFT_GENERIC_ROW(Real, RealScaled, Inv)                                                              \
    VEC_FFT_ROW(VEC_FFT_GENERIC_UNITS, Real<4>, Real<8>, Real<16>, Real<32>, RealScaled<4>, RealScaled<8>,      \
                RealScaled<16>, RealScaled<32>, (Complex<Inv, 4>), (Complex<Inv, 8>), (Complex<Inv, 16>),       \
                (Complex<Inv, 32>), (ComplexScaled<Inv, 4>), (ComplexScaled<Inv, 8>), (ComplexScaled<Inv, 16>), \
                (ComplexScaled<Inv, 32>))

}  // namespace

const VecFftSmallEntry VecFftSmallForwardTable[VecPathCount][VecFftSmallEntryCount] = {
    VEC_FFT_GENERIC_ROW(RealForward, RealForwardScaled, false),
    VEC_FFT_PATH_ROW(VEC_FFT_GENERIC_UNITS, Forward, Sse3, Sse3, Sse3),
    VEC_FFT_PATH_ROW(VEC_FFT_GENERIC_UNITS, Forward, Ssse3, Sse41, Ssse3),
    VEC_FFT_PATH_ROW(VEC_FFT_GENERIC_UNITS, Forward, Sse41, Sse41, Ssse3),
    VEC_FFT_PATH_ROW(VEC_FFT_AVX_UNITS, Forward, Avx, Avx, Avx)};
const VecFftSmallEntry VecFftSmallInverseTable[VecPathCount][VecFftSmallEntryCount] = {
    VEC_FFT_GENERIC_ROW(RealInverse, RealInverseScaled, true),
    VEC_FFT_PATH_ROW(VEC_FFT_GENERIC_UNITS, Inverse, Sse3, Sse3, Sse3),
    VEC_FFT_PATH_ROW(VEC_FFT_GENERIC_UNITS, Inverse, Ssse3, Ssse3, Sse41),
    VEC_FFT_PATH_ROW(VEC_FFT_GENERIC_UNITS, Inverse, Sse41, Ssse3, Sse41),
    VEC_FFT_PATH_ROW(VEC_FFT_AVX_UNITS, Inverse, Avx, Avx, Avx)};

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

// The radix-4 pass of span 16 (even log2 M), forward: every twiddle comes from table entry M/16 (w1,
// then c16 and s16, then w3); the products by W16^2, W16^4 and W16^6 are formed from a sum and one
// factor, and the one by W16^9 from w3's parts, so that the rounding is that of the SIMD paths' span-16
// chunk. The inverse is its conjugate mirror, run as the forward steps on conjugated values.
template <bool Inverse>
void Span16Pass(float* data, int32_t M, const float* tw) {
    const float* e = tw + 6 * static_cast<int64_t>(M / 16);
    const float w1re = e[0], w1im = e[1], c16 = e[2], s16 = e[3], w3re = e[4], w3im = e[5];
    auto load = [data](int64_t i) {
        const Cx v = Load<false>(data, i);
        return Inverse ? Cx{v.re, -v.im} : v;
    };
    auto store = [data](int64_t i, Cx v) { Store(data, i, Inverse ? Cx{v.re, -v.im} : v); };
    for (int32_t base = 0; base < M; base += 16) {
        for (int32_t k = 0; k < 4; ++k) {
            const Cx x0 = load(base + k), x1 = load(base + k + 4), x2 = load(base + k + 8), x3 = load(base + k + 12);
            Cx A = x2, B = x1, C = x3;
            if (k == 1) {
                A = MulTwiddle<false>(x2, w1re, w1im);
                B = {(x1.re + x1.im) * c16, (x1.im - x1.re) * c16};
                C = MulTwiddle<false>(x3, w3re, w3im);
            } else if (k == 2) {
                A = {(x2.re + x2.im) * c16, (x2.im - x2.re) * c16};
                B = {x1.im, -x1.re};  // -i·x1, exact
                C = {(x3.re - x3.im) * s16, (x3.im + x3.re) * s16};
            } else if (k == 3) {
                A = MulTwiddle<false>(x2, w3re, w3im);
                B = {(x1.re - x1.im) * s16, (x1.im + x1.re) * s16};
                C = {w3im * x3.re - w3re * x3.im, w3im * x3.im + w3re * x3.re};
            }
            Cx y0, y1, y2, y3;
            Butterfly4<false>(x0, B, A, C, &y0, &y1, &y2, &y3);
            store(base + k, y0);
            store(base + k + 4, y1);
            store(base + k + 8, y2);
            store(base + k + 12, y3);
        }
    }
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
                    // ∓i·B2, exact: a sign flip, not a subtraction from zero, which would turn a -0
                    // result of the sum into +0.
                    v = Inverse ? Cx{-y1.im, y1.re} : Cx{y1.im, -y1.re};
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
    } else if (M >= 16) {
        Span16Pass<Inverse>(data, M, tw);
        B = 64;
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
    // The generic member negates as 0 - v, which keeps a zero +0; the vector members flip the sign bit
    // and give -0 (only a zero or a NaN differs). The generic path's kernels keep their own form here.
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

// The tile width of the large orders' join stages.
constexpr int32_t JoinTile = 256;

// Level, the recursion of the large transform, also goes by VecFftForwardLargeLevel_Generic.
template <bool Inverse>
struct GenericLarge {
    const VecFftRealSpec* spec;
    bool scale;

    void Kernel(float* data, int32_t n, const float* tw) const { RadixKernel<Inverse>(data, n, tw); }
    void Scale(float* data, int32_t floats) const {
        if (scale) VecAssertDone(VecMulConstInPlaceF32_Generic(spec->scaleFactor, data, floats));
    }

    // 2^k bit-reversed values as blocks of 1024 joined by radix-2 stages.
    void Blocks(float* data, int32_t k) const {
        const int32_t total = 1 << k;
        for (int32_t b = total / 1024 - 1; b >= 0; --b) {
            float* block = data + 2048 * static_cast<int64_t>(b);
            Kernel(block, 1024, spec->twiddleTable);
            Scale(block, 2048);
        }
        VecFftSmall::JoinStages<Inverse>(data, total, 1024, spec->blockJoinTable, JoinTile);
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

// The row's bit reversal takes a 64-bit count; the generic members take the 32-bit one (M is at most
// 2^26 here).
void BitReverseInPlace(float* data, int64_t M, const int32_t* table) {
    VecBitReverseInPlaceCF32_Generic(data, static_cast<int32_t>(M), table);
}
void BitReverseCopy(const float* src, float* dst, int64_t M, const int32_t* table) {
    VecBitReverseCF32_Generic(src, dst, static_cast<int32_t>(M), table);
}

void ForwardBitRev(float* data, int64_t M, const float* twiddles, void*, int32_t) {
    RadixKernel<false>(data, static_cast<int32_t>(M), twiddles);
}
void InverseBitRev(float* data, int64_t M, const float* twiddles, void*, int32_t) {
    RadixKernel<true>(data, static_cast<int32_t>(M), twiddles);
}

}  // namespace

void VecFftJoinStagesCF32_Generic(float* data, int32_t total, int32_t blockLen, const float* twiddles, int32_t,
                                  int32_t tile) {
    VecFftSmall::JoinStages<false>(data, total, blockLen, twiddles, tile);
}
void VecFftComplexInverseCombine_Generic(float* data, int32_t total, int32_t blockLen, const float* twiddles, int32_t,
                                         int32_t tile) {
    VecFftSmall::JoinStages<true>(data, total, blockLen, twiddles, tile);
}

namespace {

// The generic members take no direction argument.
void ForwardSplit(float* data, int32_t M, int32_t, const float* table) {
    VecFftRealRecombineForward_Generic(data, M, table);
}
void InverseMerge(const float* src, float* dst, int32_t M, int32_t, const float* table) {
    VecFftRealRecombineInverse_Generic(src, dst, M, table);
}

}  // namespace

const VecFftKernelSet VecFftKernels_Generic = {
    &BitReverseInPlace,
    &BitReverseCopy,
    nullptr,
    nullptr,
    &ForwardBitRev,
    &InverseBitRev,
    &ForwardLarge,
    &InverseLarge,
    &ForwardSplit,
    &InverseMerge,
    &VecMulConstInPlaceF32_Generic,
};
