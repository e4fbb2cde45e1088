#pragma once
// The table builders of the real FFT's set-up.
//
// Apart from the sine builder nothing evaluates a trigonometric function: every twiddle and
// recombination coefficient is an entry of one quarter-wave sine table S (S[j] = sin(2πj/P),
// j = 0 .. P/4), negated (as 0 - x, so that no table holds -0) or halved, chosen by symmetry. Equal
// angles thus give bit-identical values in every table, and orders up to 10 read the stored
// 1024-point table. W_E^t = e^(-2πi t/E) is stored as (cos, -sin), real part first.
//
// Each builder writes its table at dst and returns the next 32-byte boundary behind the room it
// reserves; set-up chains the results into the transform record's pointer fields. The builders check
// nothing: set-up sizes the room (VecFftRealGetSizes) and passes orders inside their ranges.
//
// One builder serves every code path that shares a table's form, with the path or plan as an argument,
// in place of one builder per path (VecFftBuildSineTable_Sse3, VecFftBuildRecombineForwardTable_Ssse3,
// VecBitReverseBuildBlockTable_Avx, VecFftBuildLargeTables_Sse41 and their kin): VecFftBuildSineTable,
// VecFftBuildRecombine*Table_Generic/_Vector, VecBitReverseBuildBlockTable, VecFftBuildTwiddles_*,
// VecFftBuildLargeTables_Vector.

#include <cstdint>

#include "vector/fft/VecFftSpec.h"

// S[j] = sin(2πj/1024), j = 0 .. 256.
extern const float VecFftStoredSineTable[257];

// W_E^t (0 <= t < E) read from a sine table of order p (2^p >= E): stores re, im.
void VecFftReadTwiddle(const float* sine, int32_t p, int32_t E, int32_t t, float* re, float* im);

// The quarter-wave table for P = 2^order: P/4 + 1 floats. Orders up to 10 are read from the stored
// table, larger ones computed in double precision on arguments in [0, π/4] only.
// Also known as VecFftBuildSineTable_Generic, _Sse3, _Ssse3, _Sse41 and _Avx.
float* VecFftBuildSineTable(int32_t order, float* dst);

// Recombination tables for N = 2^order. Generic layout: pairs (G_k, F_k) or (C_k, S'_k) for
// k = 0 .. N/4 - 1 (G = cos θ/2, F = (1 - sin θ)/2 rounded once from double, C = cos θ, S' = -sin θ,
// θ = 2πk/N). Vector layout (N > 8): N/16 records of 8 floats, record g holding the first
// coefficients of k = 4g+1 .. 4g+4 and then their second ones.
// Also known as VecFftBuildRecombineForwardTable_Sse3, _Ssse3, _Sse41, _Avx and
// VecFftBuildRecombineInverseTable_Sse3, _Ssse3, _Avx (the _Vector members).
float* VecFftBuildRecombineForwardTable_Generic(int32_t order, const float* sine, int32_t p, float* dst);
float* VecFftBuildRecombineInverseTable_Generic(int32_t order, const float* sine, int32_t p, float* dst);
float* VecFftBuildRecombineForwardTable_Vector(int32_t order, const float* sine, int32_t p, float* dst);
float* VecFftBuildRecombineInverseTable_Vector(int32_t order, const float* sine, int32_t p, float* dst);

// The pair-list bit-reversal table for 2^L elements (L >= 2; smaller L writes nothing): the pairs
// (4k, 4r) of k < r = rev_(L-2)(k), a 0, the self-reverse entries 4k in descending order, a closing 0
// (M/4 + 1 entries in all).
int32_t* VecBitReverseBuildPairList(int32_t L, int32_t* table);
// The block bit-reversal table for 2^m elements (m >= 2): t[i] = 2·rev_(m-2)(i), i < M/4, t[M/4] = 0.
// Also known as VecBitReverseBuildBlockTable_Sse3, _Ssse3 and _Avx.
int32_t* VecBitReverseBuildBlockTable(int32_t m, int32_t* dst);
// 2^(m-2b) tile offsets rev_(m-2b)(i)·2^b, then the pair list for 2^(2b) elements.
// Also known as VecBitReverseBuildTiledTable_Sse3, _Ssse3 and _Avx.
int32_t* VecBitReverseBuildTiledTable(int32_t m, int32_t b, int32_t* table);

// The generic twiddle table for 2^e points: entries l = 0 .. E/4 of W_E^l, W_E^2l, W_E^3l.
float* VecFftBuildTwiddles_Generic(int32_t e, const float* sine, int32_t p, float* dst);

// The vector stage plans: the radix (4 or 8) of the stage that starts with `done` index bits joined
// in a 2^e-point transform.
// VecFftPlanAvx is the Ssse3 plan with the Avx layout for the leaf twiddles of the large orders.
enum VecFftPlan : int32_t { VecFftPlanSse3 = 0, VecFftPlanSsse3 = 1, VecFftPlanAvx = 2 };
// constexpr, so that the kernels of each instruction set read the plan from a table made at compile time.
constexpr int32_t VecFftStageRadix(VecFftPlan plan, int32_t e, int32_t done) {
    const int32_t s = e - done;
    if (plan == VecFftPlanSsse3 || plan == VecFftPlanAvx) return s % 3 == 0 ? 8 : 4;
    if (s == 3 || (s > 4 && done > 2)) return 8;
    if (done == 2 && (e == 7 || e == 10 || e == 11 || e == 13 || e == 14)) return 8;
    return 4;
}
// The vector twiddle table for 2^e points (nothing for 2^e <= 8): one block of 4-lane records per
// stage after the first pass, each record holding for q = 1 .. R-1 the real parts of W_B^(q·l) of
// its four positions, then their imaginary parts. Reserves 8·2^e bytes.
// Also known as VecFftBuildTwiddles_Sse3 (plan VecFftPlanSse3) and VecFftBuildTwiddles_Ssse3 (VecFftPlanSsse3).
float* VecFftBuildTwiddles_Vector(VecFftPlan plan, int32_t e, const float* sine, int32_t p, float* dst);

// The Avx twiddle table for 2^e points (e >= 6; nothing below): the second stage's 24 floats (for
// u = 1 .. 3 the real parts of W_16^(u·j), j = 0 .. 3, then their imaginary parts), then for every
// later pass of radix R and span L, lane blocks of eight positions j holding for u = 1 .. R-1 the
// real parts of W_L^(u·j), then their imaginary parts. Reserves 8·2^e bytes.
float* VecFftBuildTwiddles_Avx(int32_t e, const float* sine, int32_t p, float* dst);

// The large-order tables of path (everything but the recombination tables).
float* VecFftBuildLargeTables_Generic(VecFftRealSpec* spec, int32_t m, const float* sine, int32_t p, float* area,
                                      void* scratch);
// Also known as VecFftBuildLargeTables_Sse3, _Ssse3, _Sse41 and _Avx (by path and plan).
float* VecFftBuildLargeTables_Vector(int32_t path, VecFftPlan plan, VecFftRealSpec* spec, int32_t m, const float* sine,
                                     int32_t p, float* area);

// The column passes of a vector split of complex order k into 2^a rows: radix 4 when the bits still
// to join are 2 or 4, else 8.
inline int32_t VecFftColumnRadix(int32_t bitsLeft) { return (bitsLeft == 2 || bitsLeft == 4) ? 4 : 8; }

// cos(2πt/32) and sin(2πt/32), t = 0 .. 31: the nearest floats of the first octant, moved to the
// other octants by symmetry and negated as 0 - x (no -0). The packed small routines' constants;
// consteval, so that no code of it is shared between the instruction-set files.
struct VecFftCircle32 {
    float cos[32];
    float sin[32];
};
consteval VecFftCircle32 VecFftMakeCircle32() {
    const float octant[9] = {1.0f,        0.98078525f, 0.9238795f,  0.8314696f, 0.70710677f,
                             0.55557024f, 0.38268343f, 0.19509032f, 0.0f};
    VecFftCircle32 circle{};
    for (int t = 0; t < 32; ++t) {
        const int j = t % 8;
        const float cj = octant[j], sj = octant[8 - j];
        const float c[4] = {cj, 0.0f - sj, 0.0f - cj, sj};
        const float s[4] = {sj, cj, 0.0f - sj, 0.0f - cj};
        circle.cos[t] = c[t / 8];
        circle.sin[t] = s[t / 8];
    }
    return circle;
}

// The b-bit reversal of i.
inline uint32_t VecFftReverseBits(uint32_t i, int32_t b) {
    uint32_t r = 0;
    for (int32_t k = 0; k < b; ++k) {
        r = (r << 1) | ((i >> k) & 1u);
    }
    return r;
}
