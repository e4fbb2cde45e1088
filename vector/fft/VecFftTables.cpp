#include "vector/fft/VecFftTables.h"

#include <cmath>
#include <cstdint>

#include "vector/fft/VecFftKernels.h"

namespace {

template <class T>
T* Align32(T* p) {
    return reinterpret_cast<T*>((reinterpret_cast<uintptr_t>(p) + 31) & ~uintptr_t{31});
}
template <class T>
T* AddBytes(T* p, int64_t bytes) {
    return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(p) + bytes);
}

// 0 - x: a negation that turns +0 into +0, so that no table holds -0.
inline float Negate(float x) { return 0.0f - x; }

}  // namespace

void VecFftReadTwiddle(const float* sine, int32_t p, int32_t E, int32_t t, float* re, float* im) {
    const int64_t F = (int64_t{1} << p) / E;
    const int32_t Q = E / 4;
    if (t <= Q) {
        *re = sine[(Q - t) * F];
        *im = Negate(sine[t * F]);
    } else if (t <= 2 * Q) {
        *re = Negate(sine[(t - Q) * F]);
        *im = Negate(sine[(2 * Q - t) * F]);
    } else if (t <= 3 * Q) {
        *re = Negate(sine[(3 * Q - t) * F]);
        *im = sine[(t - 2 * Q) * F];
    } else {
        *re = sine[(t - 3 * Q) * F];
        *im = sine[(E - t) * F];
    }
}

float* VecFftBuildSineTable(int32_t order, float* dst) {
    const int64_t P = int64_t{1} << order;
    if (order <= 10) {
        const int32_t stride = 1 << (10 - order);
        for (int64_t j = 0; j < P / 4; ++j) dst[j] = VecFftStoredSineTable[j * stride];
        dst[P / 4] = 1.0f;
    } else {
        const double h = 6.283185307179586 / static_cast<double>(P);
        for (int64_t j = 0; j <= P / 8; ++j) dst[j] = static_cast<float>(std::sin(static_cast<double>(j) * h));
        for (int64_t j = P / 8 + 1; j <= P / 4; ++j) {
            dst[j] = static_cast<float>(std::cos(static_cast<double>(P / 4 - j) * h));
        }
    }
    return Align32(dst + P / 4 + 1);
}

namespace {

// The coefficients of k for N = 2^order from a table of order p.
inline void ForwardCoefficients(const float* sine, int32_t d, int32_t N, int32_t k, float* g, float* f) {
    *g = 0.5f * sine[(N / 4 - k) * d];
    *f = static_cast<float>(0.5 - 0.5 * static_cast<double>(sine[k * d]));
}
inline void InverseCoefficients(const float* sine, int32_t d, int32_t N, int32_t k, float* c, float* s) {
    *c = sine[(N / 4 - k) * d];
    *s = Negate(sine[k * d]);
}

typedef void (*CoefficientRule)(const float*, int32_t, int32_t, int32_t, float*, float*);

float* BuildPairs(CoefficientRule rule, int32_t order, const float* sine, int32_t p, float* dst, int32_t reserved) {
    const int32_t N = 1 << order;
    const int32_t d = 1 << (p - order);
    for (int32_t k = 0; k < N / 4; ++k) rule(sine, d, N, k, &dst[2 * k], &dst[2 * k + 1]);
    return Align32(dst + 2 * reserved);
}

float* BuildRecords(CoefficientRule rule, int32_t order, const float* sine, int32_t p, float* dst) {
    const int32_t N = 1 << order;
    if (N <= 8) return BuildPairs(rule, order, sine, p, dst, 2);
    const int32_t d = 1 << (p - order);
    for (int32_t g = 0; g < N / 16; ++g) {
        for (int32_t lane = 0; lane < 4; ++lane) {
            rule(sine, d, N, 4 * g + 1 + lane, &dst[8 * g + lane], &dst[8 * g + 4 + lane]);
        }
    }
    return Align32(dst + 2 * (N / 4));
}

}  // namespace

float* VecFftBuildRecombineForwardTable_Generic(int32_t order, const float* sine, int32_t p, float* dst) {
    const int32_t quarter = (1 << order) / 4;
    return BuildPairs(&ForwardCoefficients, order, sine, p, dst, quarter > 1 ? quarter : 1);
}
float* VecFftBuildRecombineInverseTable_Generic(int32_t order, const float* sine, int32_t p, float* dst) {
    const int32_t quarter = (1 << order) / 4;
    return BuildPairs(&InverseCoefficients, order, sine, p, dst, quarter > 1 ? quarter : 1);
}
float* VecFftBuildRecombineForwardTable_Vector(int32_t order, const float* sine, int32_t p, float* dst) {
    return BuildRecords(&ForwardCoefficients, order, sine, p, dst);
}
float* VecFftBuildRecombineInverseTable_Vector(int32_t order, const float* sine, int32_t p, float* dst) {
    return BuildRecords(&InverseCoefficients, order, sine, p, dst);
}

namespace {

// The reversed counter d over count = 2^bits values, moved from rev(k - 1) to rev(k): the carry runs
// from the top bit down (e ≤ d means that bit is set, the bits above it being cleared already).
inline int32_t AdvanceReversed(int32_t d, int32_t count) {
    int32_t e = count / 2;
    while (e <= d) {
        d -= e;
        e /= 2;
    }
    return d + e;
}

}  // namespace

int32_t* VecBitReverseBuildPairList(int32_t L, int32_t* table) {
    if (L < 2) return table;
    const int32_t quarter = 1 << (L - 2);
    int32_t front = 0;
    int32_t back = quarter - 1;
    int32_t r = 0;
    for (int32_t k = 1; k < quarter; ++k) {
        r = AdvanceReversed(r, quarter);
        if (k < r) {
            table[front++] = 4 * k;
            table[front++] = 4 * r;
        } else if (k == r) {
            table[back--] = 4 * k;
        }
    }
    table[front] = 0;
    table[quarter] = 0;
    return Align32(table + quarter + 1);
}

int32_t* VecBitReverseBuildBlockTable(int32_t m, int32_t* dst) {
    if (m < 2) return dst;
    const int32_t quarter = 1 << (m - 2);
    int32_t r = 0;
    dst[0] = 0;
    for (int32_t i = 1; i < quarter; ++i) {
        r = AdvanceReversed(r, quarter);
        dst[i] = 2 * r;
    }
    dst[quarter] = 0;
    return Align32(dst + quarter + 1);
}

int32_t* VecBitReverseBuildTiledTable(int32_t m, int32_t b, int32_t* table) {
    const int32_t count = 1 << (m - 2 * b);
    int32_t r = 0;
    table[0] = 0;
    for (int32_t i = 1; i < count; ++i) {
        r = AdvanceReversed(r, count);
        table[i] = r << b;
    }
    return VecBitReverseBuildPairList(2 * b, table + count);
}

float* VecFftBuildTwiddles_Generic(int32_t e, const float* sine, int32_t p, float* dst) {
    const int32_t E = 1 << e;
    for (int32_t l = 0; l <= E / 4; ++l) {
        for (int32_t q = 1; q <= 3; ++q) {
            VecFftReadTwiddle(sine, p, E, q * l, &dst[6 * l + 2 * (q - 1)], &dst[6 * l + 2 * (q - 1) + 1]);
        }
    }
    return Align32(dst + 6 * (E / 4 + 1));
}

namespace {

// One 4-lane record: for q = 1 .. R-1 the real parts of W_E^(q·t) for t = first .. first + 3, then
// their imaginary parts.
float* WriteRecord(const float* sine, int32_t p, int32_t E, int32_t R, int64_t first, float* dst) {
    for (int32_t q = 1; q < R; ++q) {
        for (int32_t u = 0; u < 4; ++u) {
            VecFftReadTwiddle(sine, p, E, static_cast<int32_t>(q * (first + u)), &dst[u], &dst[4 + u]);
        }
        dst += 8;
    }
    return dst;
}

}  // namespace

float* VecFftBuildTwiddles_Vector(VecFftPlan plan, int32_t e, const float* sine, int32_t p, float* dst) {
    if (e <= 3) return dst;
    float* out = dst;
    int32_t done = 2;
    int32_t b = 4;
    while (done < e) {
        const int32_t R = VecFftStageRadix(plan, e, done);
        const int32_t B = R * b;
        for (int32_t g = 0; g < b / 4; ++g) out = WriteRecord(sine, p, B, R, 4 * g, out);
        done += R == 4 ? 2 : 3;
        b = B;
    }
    return Align32(AddBytes(dst, int64_t{8} << e));
}

float* VecFftBuildTwiddles_Avx(int32_t e, const float* sine, int32_t p, float* dst) {
    // Up to 32 points the plan is one stage (radix 4 at 16, radix 8 at 32) of a single 4-lane record,
    // as on the other vector paths.
    if (e < 6) return VecFftBuildTwiddles_Vector(VecFftPlanSse3, e, sine, p, dst);
    // The second stage: W_16 of u·j for u = 1 .. 3 and the four positions j, as 4-lane records.
    float* out = WriteRecord(sine, p, 16, 4, 0, dst);
    // Then each pass of 8-lane records: radix 8 while five or more index bits remain after it, then
    // 4, 8 or 4 + 4 for 2, 3 or 4 bits.
    int32_t left = e - 4;
    int64_t L = 16;
    auto pass = [&](int32_t R) {
        L *= R;
        const int64_t m = L / R;
        for (int64_t j = 0; j < m; j += 8) {
            for (int32_t u = 1; u < R; ++u) {
                for (int32_t i = 0; i < 8; ++i) {
                    VecFftReadTwiddle(sine, p, static_cast<int32_t>(L), static_cast<int32_t>(u * (j + i)), &out[i],
                                      &out[8 + i]);
                }
                out += 16;
            }
        }
    };
    while (left >= 5) {
        pass(8);
        left -= 3;
    }
    if (left == 4) {
        pass(4);
        left = 2;
    }
    pass(left == 3 ? 8 : 4);
    return Align32(AddBytes(dst, int64_t{8} << e));
}

namespace {

float* BuildJoinTable(int32_t j, const float* sine, int32_t p, float* dst) {
    const int32_t J = 1 << j;
    for (int32_t i = 0; i < J / 4; ++i) VecFftReadTwiddle(sine, p, J, i, &dst[2 * i], &dst[2 * i + 1]);
    return Align32(dst + J / 2);
}

// Also known as VecFftBuildLargeLevel_Generic.
float* BuildGenericLevel(VecFftRealSpec* spec, int32_t k, const float* sine, int32_t p, int32_t level, float* area,
                         void* scratch) {
    const int32_t a = VecFftSplitOf(VecPathGeneric, k);
    const int32_t r = k - a;
    const int32_t A = 1 << a;
    const int32_t B = 1 << r;
    const int64_t K = int64_t{1} << k;
    float* x;
    if (r <= 10) {
        spec->twiddleTable = area;
        x = VecFftBuildTwiddles_Generic(r, sine, p, area);
        spec->workBufferSize = 0;
    } else if (VecFftSplitOf(VecPathGeneric, r) > 0) {
        x = BuildGenericLevel(spec, r, sine, p, level + 1, area, scratch);
    } else {
        spec->twiddleTable = area;
        spec->blockJoinTable = VecFftBuildTwiddles_Generic(10, sine, p, area);
        x = BuildJoinTable(r, sine, p, spec->blockJoinTable);
        spec->workBufferSize = 0;
    }
    spec->levelTwiddleTables[level] = x;
    float* y = VecFftBuildTwiddles_Generic(a, sine, p, x);
    spec->levelCrossTables[level] = y;

    // Each entry (g, j) holds W_K^((4g + u)·rev_a(j)), u = 0 .. 3: built as four natural-order columns
    // that the generic permutation puts into bit-reversed order.
    float* columns = static_cast<float*>(scratch);
    int32_t* pairs = reinterpret_cast<int32_t*>(AddBytes(columns, int64_t{32} * A));
    VecBitReverseBuildPairList(a, pairs);
    for (int32_t g = 0; g < B / 4; ++g) {
        for (int32_t u = 0; u < 4; ++u) {
            float* column = columns + 2 * A * u;
            for (int32_t j = 0; j < A; ++j) {
                const int64_t t = static_cast<int64_t>(4 * g + u) * j;
                VecFftReadTwiddle(sine, p, static_cast<int32_t>(K), static_cast<int32_t>(t), &column[2 * j],
                                  &column[2 * j + 1]);
            }
            VecBitReverseInPlaceCF32_Generic(column, A, pairs);
        }
        for (int32_t j = 0; j < A; ++j) {
            float* entry = y + (static_cast<int64_t>(g) * A + j) * 8;
            for (int32_t u = 0; u < 4; ++u) {
                entry[2 * u] = columns[2 * A * u + 2 * j];
                entry[2 * u + 1] = columns[2 * A * u + 2 * j + 1];
            }
        }
    }
    if (spec->workBufferSize < 32 * A) spec->workBufferSize = 32 * A;
    return AddBytes(y, 8 * K);
}

}  // namespace

float* VecFftBuildLargeTables_Generic(VecFftRealSpec* spec, int32_t m, const float* sine, int32_t p, float* area,
                                      void* scratch) {
    VecBitReverseBuildPairList(m, spec->bitReverseTable);
    if (VecFftSplitOf(VecPathGeneric, m) == 0) {
        spec->twiddleTable = area;
        spec->blockJoinTable = VecFftBuildTwiddles_Generic(10, sine, p, area);
        spec->workBufferSize = 0;
        return BuildJoinTable(m, sine, p, spec->blockJoinTable);
    }
    return BuildGenericLevel(spec, m, sine, p, 0, area, scratch);
}

namespace {

// Also known as VecFftBuildLargeLevel_Sse3, _Ssse3, _Sse41 and _Avx (by path and plan).
float* BuildVectorLevel(int32_t path, VecFftPlan plan, VecFftRealSpec* spec, int32_t k, const float* sine, int32_t p,
                        int32_t level, float* area) {
    const int32_t a = VecFftSplitOf(path, k);
    const int32_t r = k - a;
    const int32_t U = VecFftTileOf(path, k);
    const int64_t B = int64_t{1} << r;
    const int64_t K = int64_t{1} << k;
    float* x;
    if (r <= VecFftClassesOf(path).leafLimit) {
        spec->twiddleTable = area;
        x = plan == VecFftPlanAvx ? VecFftBuildTwiddles_Avx(r, sine, p, area)
                                  : VecFftBuildTwiddles_Vector(plan, r, sine, p, area);
        spec->workBufferSize = static_cast<int32_t>(8 * B);
    } else {
        x = BuildVectorLevel(path, plan, spec, r, sine, p, level + 1, area);
    }
    spec->levelCrossTables[level] = x;

    // Column-pass twiddles, tile by tile and pass by pass in the order the passes read them.
    const int64_t D = int64_t{1} << (U - a);
    float* out = x;
    for (int64_t c = 0; c < B / D; ++c) {
        int32_t done = 0;
        int64_t n = 1;
        int64_t length = B;
        while (done < a) {
            const int32_t R = VecFftColumnRadix(a - done);
            const int64_t E = R * length;
            for (int64_t i = 0; i < n; ++i) {
                for (int64_t rho = 0; rho < D / 4; ++rho) {
                    out = WriteRecord(sine, p, static_cast<int32_t>(E), R, c * D + i * B + 4 * rho, out);
                }
            }
            done += R == 4 ? 2 : 3;
            n *= R;
            length = E;
        }
    }
    const int32_t tileBytes = 8 << U;
    if (spec->workBufferSize < tileBytes) spec->workBufferSize = tileBytes;
    return AddBytes(x, 8 * K);
}

}  // namespace

float* VecFftBuildLargeTables_Vector(int32_t path, VecFftPlan plan, VecFftRealSpec* spec, int32_t m, const float* sine,
                                     int32_t p, float* area) {
    if (m < VecFftClassesOf(path).tiledFromM) {
        VecBitReverseBuildBlockTable(m, spec->bitReverseTable);
    } else {
        VecBitReverseBuildTiledTable(m, 6, spec->bitReverseTable);
    }
    return BuildVectorLevel(path, plan, spec, m, sine, p, 0, area);
}
