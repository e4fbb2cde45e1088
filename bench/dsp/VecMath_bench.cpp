// The elementwise math operations on every code path this processor runs, beside SLEEF's and glibc's
// vector math (libmvec) doing the same work on the same input, 4 lanes at a time (SLEEF's dispatcher
// picks its best 128-bit variant). Cases: BM_<Operation>_Ours<Path>, BM_<Operation>_Sleef and
// BM_<Operation>_Libmvec. Argument: element count. Accuracy classes: our high forms against SLEEF's 1.0-ulp functions (0.5 ulp for the square
// root), our low forms against its 3.5-ulp ones where it has them; libmvec's functions are 4-ulp
// functions, and it has no vector square root and no sine-and-cosine pair here (sin and cos are two
// calls). What is not compared: our per-call checks and status are included in our times, and our
// special-argument fallbacks are not exercised (ordinary arguments only).

#include <benchmark/benchmark.h>

#include <immintrin.h>

#include <random>
#include <string>
#include <vector>

#include "bench/BenchPaths.h"
#include "vector/math/VecMath.h"

#if QD_HAVE_SLEEF
#include <sleef.h>
#endif

#if QD_HAVE_LIBMVEC
extern "C" {
__m128 _ZGVbN4v_sinf(__m128);
__m128 _ZGVbN4v_cosf(__m128);
__m128 _ZGVbN4v_log10f(__m128);
__m128 _ZGVbN4vv_powf(__m128, __m128);
}
#endif

namespace {

std::vector<float> Uniform(size_t n, float lo, float hi, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(lo, hi);
    std::vector<float> v(n);
    for (auto& x : v) x = u(rng);
    return v;
}

// The inputs of each function: arguments of sine and cosine up to 100, positive ones elsewhere.
struct Inputs {
    std::vector<float> angle, positive, base, exponent;
    explicit Inputs(size_t n)
        : angle(Uniform(n, -100.0f, 100.0f, 1)),
          positive(Uniform(n, 1e-3f, 1e4f, 2)),
          base(Uniform(n, 0.01f, 100.0f, 3)),
          exponent(Uniform(n, -8.0f, 8.0f, 4)) {}
};

void Sizes(benchmark::internal::Benchmark* b) { b->Arg(4096); }

void Finish(benchmark::State& state) { state.SetItemsProcessed(state.iterations() * state.range(0)); }

// Ours: one operation on one path.
template <class Call>
void RunOurs(benchmark::State& state, int32_t path, Call call) {
    VecScopedCodePath scoped(path);
    if (!BenchSelectPath(state, scoped)) return;
    const size_t n = static_cast<size_t>(state.range(0));
    Inputs in(n);
    std::vector<float> a(n), b(n);
    for (auto _ : state) {
        call(in, a.data(), b.data(), static_cast<int32_t>(n));
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}

// A peer: a 4-lane function over the same inputs; the label says where its work differs from ours.
template <class Call>
void RunPeer(benchmark::State& state, const char* label, Call call) {
    if (*label) state.SetLabel(label);
    const size_t n = static_cast<size_t>(state.range(0));
    Inputs in(n);
    std::vector<float> a(n), b(n);
    for (auto _ : state) {
        for (size_t i = 0; i < n; i += 4) call(in, i, a.data() + i, b.data() + i);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}

#define OURS(Case, expr)                                                               \
    const int Case##Registered = BenchRegisterPaths(                                   \
        #Case,                                                                         \
        [](benchmark::State& state, int32_t path) {                                    \
            RunOurs(state, path, [](const Inputs& in, float* a, float* b, int32_t n) { \
                (void)b;                                                               \
                VecAssertDone(expr);                                                   \
            });                                                                        \
        },                                                                             \
        Sizes);

OURS(SinCosHigh, VecSinCosHighF32(in.angle.data(), a, b, n))
OURS(SinCosLow, VecSinCosLowF32(in.angle.data(), a, b, n))
OURS(Sqrt, VecSqrtF32(in.positive.data(), a, n))
OURS(SqrtLow, VecSqrtLowF32(in.positive.data(), a, n))
OURS(Log10High, VecLog10HighF32(in.positive.data(), a, n))
OURS(Log10Low, VecLog10LowF32(in.positive.data(), a, n))
OURS(PowHigh, VecPowHighF32(in.base.data(), in.exponent.data(), a, n))
#undef OURS

#define PEER(Case, Peer, label, expr)                                              \
    void BM_##Case##_##Peer(benchmark::State& state) {                             \
        RunPeer(state, label, [](const Inputs& in, size_t i, float* a, float* b) { \
            (void)b;                                                               \
            (void)in;                                                              \
            expr;                                                                  \
        });                                                                        \
    }                                                                              \
    BENCHMARK(BM_##Case##_##Peer)->Apply(Sizes);

#if QD_HAVE_SLEEF
PEER(SinCosHigh, Sleef, "", {
    const Sleef___m128_2 r = Sleef_sincosf4_u10(_mm_loadu_ps(&in.angle[i]));
    _mm_storeu_ps(a, r.x);
    _mm_storeu_ps(b, r.y);
})
PEER(SinCosLow, Sleef, "", {
    const Sleef___m128_2 r = Sleef_sincosf4_u35(_mm_loadu_ps(&in.angle[i]));
    _mm_storeu_ps(a, r.x);
    _mm_storeu_ps(b, r.y);
})
PEER(Sqrt, Sleef, "", _mm_storeu_ps(a, Sleef_sqrtf4_u05(_mm_loadu_ps(&in.positive[i]))))
PEER(SqrtLow, Sleef, "", _mm_storeu_ps(a, Sleef_sqrtf4_u35(_mm_loadu_ps(&in.positive[i]))))
PEER(Log10High, Sleef, "", _mm_storeu_ps(a, Sleef_log10f4_u10(_mm_loadu_ps(&in.positive[i]))))
// SLEEF has no lower-accuracy common logarithm: the 1.0-ulp one stands for it.
PEER(Log10Low, Sleef, "1.0-ulp function (no lower-accuracy one)",
     _mm_storeu_ps(a, Sleef_log10f4_u10(_mm_loadu_ps(&in.positive[i]))))
PEER(PowHigh, Sleef, "", _mm_storeu_ps(a, Sleef_powf4_u10(_mm_loadu_ps(&in.base[i]), _mm_loadu_ps(&in.exponent[i]))))
#endif

#if QD_HAVE_LIBMVEC
PEER(SinCosHigh, Libmvec, "4-ulp functions; sine and cosine by two calls", {
    const __m128 x = _mm_loadu_ps(&in.angle[i]);
    _mm_storeu_ps(a, _ZGVbN4v_sinf(x));
    _mm_storeu_ps(b, _ZGVbN4v_cosf(x));
})
PEER(Log10High, Libmvec, "4-ulp functions", _mm_storeu_ps(a, _ZGVbN4v_log10f(_mm_loadu_ps(&in.positive[i]))))
PEER(PowHigh, Libmvec, "4-ulp functions",
     _mm_storeu_ps(a, _ZGVbN4vv_powf(_mm_loadu_ps(&in.base[i]), _mm_loadu_ps(&in.exponent[i]))))
#endif
#undef PEER

}  // namespace
