// The vector library's basic kernels on every code path this processor runs (BM_<Case>_Ours<Path>),
// beside the plain loops and C library calls they replace (BM_<Case>_Loop, _Memset, _Memcpy) and
// glibc's vector arc tangent (BM_Phase_Libmvec*). Argument: element count. The loops are built with
// -fno-math-errno, so the compiler may vectorise them as it would any code that needs no errno.

#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchPaths.h"
#include "vector/basic/VecBasic.h"

namespace {

std::vector<float> RandomFloats(size_t n) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> u(-100.0f, 100.0f);
    std::vector<float> v(n);
    for (auto& x : v) x = u(rng);
    return v;
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t n : {256, 4096, 65536, 1 << 22}) b->Arg(n);
}

void Finish(benchmark::State& state, size_t bytesPerElement) {
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<int64_t>(bytesPerElement));
}

void MagnitudeOurs(benchmark::State& state, int32_t path) {
    VecScopedCodePath scoped(path);
    if (!BenchSelectPath(state, scoped)) return;
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> src = RandomFloats(2 * static_cast<size_t>(n));
    std::vector<float> dst(n);
    for (auto _ : state) {
        VecAssertDone(VecMagnitudeCF32(src.data(), dst.data(), n));
        benchmark::DoNotOptimize(dst.data());
    }
    Finish(state, 12);
}
const int MagnitudeRegistered = BenchRegisterPaths("Magnitude", MagnitudeOurs, Sizes);

void BM_Magnitude_Loop(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> src = RandomFloats(2 * static_cast<size_t>(n));
    std::vector<float> dst(n);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) dst[i] = std::sqrt(src[2 * i] * src[2 * i] + src[2 * i + 1] * src[2 * i + 1]);
        benchmark::DoNotOptimize(dst.data());
    }
    Finish(state, 12);
    state.SetLabel("exact float square roots, no guard against overflow of the squares");
}
BENCHMARK(BM_Magnitude_Loop)->Apply(Sizes);

void PhaseOurs(benchmark::State& state, int32_t path) {
    VecScopedCodePath scoped(path);
    if (!BenchSelectPath(state, scoped)) return;
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> src = RandomFloats(2 * static_cast<size_t>(n));
    std::vector<float> dst(n);
    for (auto _ : state) {
        VecAssertDone(VecPhaseCF32(src.data(), dst.data(), n));
        benchmark::DoNotOptimize(dst.data());
    }
    Finish(state, 12);
}
const int PhaseRegistered = BenchRegisterPaths("Phase", PhaseOurs, Sizes);

void BM_Phase_Loop(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> src = RandomFloats(2 * static_cast<size_t>(n));
    std::vector<float> dst(n);
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) dst[i] = std::atan2(src[2 * i + 1], src[2 * i]);
        benchmark::DoNotOptimize(dst.data());
    }
    Finish(state, 12);
    state.SetLabel("the C library's scalar atan2f, exact to the float");
}
BENCHMARK(BM_Phase_Loop)->Apply(Sizes);

#if defined(QD_HAVE_LIBMVEC)

// glibc's vector atan2f (libmvec) in its SSE4.1-or-SSE2, AVX and AVX2 variants: the same
// interleaved input, split into imaginary and real parts, one vector call per 4 or 8 elements.
extern "C" {
__m128 _ZGVbN4vv_atan2f(__m128 y, __m128 x);
__attribute__((target("avx"))) __m256 _ZGVcN8vv_atan2f(__m256 y, __m256 x);
__attribute__((target("avx2"))) __m256 _ZGVdN8vv_atan2f(__m256 y, __m256 x);
}

void PhaseLibmvec4(const float* src, float* dst, int32_t n) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m128 a = _mm_loadu_ps(src + 2 * i);
        __m128 b = _mm_loadu_ps(src + 2 * i + 4);
        __m128 re = _mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        __m128 im = _mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        _mm_storeu_ps(dst + i, _ZGVbN4vv_atan2f(im, re));
    }
    for (; i < n; ++i) dst[i] = std::atan2(src[2 * i + 1], src[2 * i]);
}

// AVX code for both variants (the AVX2 one only differs inside the library). The 256-bit split
// leaves elements in the order 0 1 4 5 | 2 3 6 7; the store puts them back.
template <bool Avx2>
__attribute__((target("avx"))) void PhaseLibmvec8(const float* src, float* dst, int32_t n) {
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 a = _mm256_loadu_ps(src + 2 * i);
        __m256 b = _mm256_loadu_ps(src + 2 * i + 8);
        __m256 re = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0));
        __m256 im = _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1));
        __m256 r = Avx2 ? _ZGVdN8vv_atan2f(im, re) : _ZGVcN8vv_atan2f(im, re);
        __m128 low = _mm256_castps256_ps128(r);
        __m128 high = _mm256_extractf128_ps(r, 1);
        _mm_storeu_ps(dst + i, _mm_shuffle_ps(low, high, _MM_SHUFFLE(1, 0, 1, 0)));
        _mm_storeu_ps(dst + i + 4, _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 2, 3, 2)));
    }
    _mm256_zeroupper();
    for (; i < n; ++i) dst[i] = std::atan2(src[2 * i + 1], src[2 * i]);
}

void PhaseLibmvec(benchmark::State& state, bool supported, const char* isa,
                  void (*phase)(const float*, float*, int32_t)) {
    if (!supported) {
        state.SkipWithError((std::string("not run: the processor has no ") + isa).c_str());
        return;
    }
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> src = RandomFloats(2 * static_cast<size_t>(n));
    std::vector<float> dst(n);
    for (auto _ : state) {
        phase(src.data(), dst.data(), n);
        benchmark::DoNotOptimize(dst.data());
    }
    Finish(state, 12);
    state.SetLabel("glibc's vector atan2f, within a few units in the last place");
}

void BM_Phase_LibmvecSse(benchmark::State& state) { PhaseLibmvec(state, true, "SSE2", PhaseLibmvec4); }
BENCHMARK(BM_Phase_LibmvecSse)->Apply(Sizes);
void BM_Phase_LibmvecAvx(benchmark::State& state) {
    PhaseLibmvec(state, __builtin_cpu_supports("avx"), "AVX", PhaseLibmvec8<false>);
}
BENCHMARK(BM_Phase_LibmvecAvx)->Apply(Sizes);
void BM_Phase_LibmvecAvx2(benchmark::State& state) {
    PhaseLibmvec(state, __builtin_cpu_supports("avx2"), "AVX2", PhaseLibmvec8<true>);
}
BENCHMARK(BM_Phase_LibmvecAvx2)->Apply(Sizes);

#endif

void FillOurs(benchmark::State& state, int32_t path) {
    VecScopedCodePath scoped(path);
    if (!BenchSelectPath(state, scoped)) return;
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> dst(n);
    for (auto _ : state) {
        VecAssertDone(VecSetF32(0.5f, dst.data(), n));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    Finish(state, 4);
}
const int FillRegistered = BenchRegisterPaths("Fill", FillOurs, Sizes);

void BM_Fill_Loop(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> dst(n);
    for (auto _ : state) {
        float* d = dst.data();
        benchmark::DoNotOptimize(d);
        for (int32_t i = 0; i < n; ++i) d[i] = 0.5f;
        benchmark::ClobberMemory();
    }
    Finish(state, 4);
}
BENCHMARK(BM_Fill_Loop)->Apply(Sizes);

void BM_Fill_Memset(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<float> dst(n);
    for (auto _ : state) {
        std::memset(dst.data(), 0, 4 * static_cast<size_t>(n));
        benchmark::ClobberMemory();
    }
    Finish(state, 4);
}
BENCHMARK(BM_Fill_Memset)->Apply(Sizes);

void CopyOurs(benchmark::State& state, int32_t path) {
    VecScopedCodePath scoped(path);
    if (!BenchSelectPath(state, scoped)) return;
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> src = RandomFloats(static_cast<size_t>(n));
    std::vector<float> dst(n);
    for (auto _ : state) {
        VecAssertDone(VecCopyF32(src.data(), dst.data(), n));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    Finish(state, 8);
}
const int CopyRegistered = BenchRegisterPaths("Copy", CopyOurs, Sizes);

void BM_Copy_Loop(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> src = RandomFloats(static_cast<size_t>(n));
    std::vector<float> dst(n);
    for (auto _ : state) {
        const float* s = src.data();
        float* d = dst.data();
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(d);
        for (int32_t i = 0; i < n; ++i) d[i] = s[i];
        benchmark::ClobberMemory();
    }
    Finish(state, 8);
}
BENCHMARK(BM_Copy_Loop)->Apply(Sizes);

void BM_Copy_Memcpy(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    const std::vector<float> src = RandomFloats(static_cast<size_t>(n));
    std::vector<float> dst(n);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), 4 * static_cast<size_t>(n));
        benchmark::ClobberMemory();
    }
    Finish(state, 8);
}
BENCHMARK(BM_Copy_Memcpy)->Apply(Sizes);

}  // namespace
