// The IIR filters on every code path this processor runs, beside a plain scalar loop of the same
// cascade in transposed direct form II (the same recurrence, built in the same file with the same
// flags). Cascades of 1 and 3 biquad sections, blocks of 32 to 1024 samples, filtered out of place
// from the same input again and again. Cases: BM_Iir<Form>_Ours<Path> and BM_Iir<Form>_Loop, forms
// F64 (double data and state), F32F64 (float data, double state) and F32 (float data and state).
// Arguments: sections, block length. Not compared: set-up costs (state creation, taps loading),
// which neither side pays per block; the scalar loop keeps no block tables and allocates nothing
// either.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <type_traits>
#include <vector>

#include "bench/BenchPaths.h"
#include "bench/BenchScalarIir.h"
#include "vector/iir/VecIir.h"

namespace {

// Peaking, low-pass and high-shelf-like sections, normalised (a0 = 1), stable.
std::vector<double> Taps(int sections) {
    const double pool[3][6] = {{1.0316, -1.9447, 0.9197, 1.0, -1.9447, 0.9513},
                               {0.0286, 0.0572, 0.0286, 1.0, -1.4838, 0.5982},
                               {1.2401, -1.8926, 0.7322, 1.0, -1.6853, 0.7650}};
    std::vector<double> taps;
    for (int s = 0; s < sections; ++s) taps.insert(taps.end(), pool[s % 3], pool[s % 3] + 6);
    return taps;
}

template <class T>
std::vector<T> Noise(size_t n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<T> u(T(-1), T(1));
    std::vector<T> v(n);
    for (auto& x : v) x = u(rng);
    return v;
}

// The peer: ScalarCascade (BenchScalarIir.h).

enum Form { F64, F32F64, F32 };

template <Form F>
void IirOurs(benchmark::State& state, int32_t path) {
    using D = std::conditional_t<F == F64, double, float>;
    VecScopedCodePath scoped(path);
    if (!BenchSelectPath(state, scoped)) return;
    const int32_t sections = static_cast<int32_t>(state.range(0)), n = static_cast<int32_t>(state.range(1));
    const std::vector<double> taps = Taps(sections);
    VecIirState* iir = nullptr;
    if constexpr (F == F64) {
        VecAssertDone(VecIirCreateBiquadF64(&iir, taps.data(), sections, nullptr));
    } else if constexpr (F == F32F64) {
        VecAssertDone(VecIirCreateBiquadF32F64(&iir, taps.data(), sections, nullptr));
    } else {
        const std::vector<float> ftaps(taps.begin(), taps.end());
        VecAssertDone(VecIirCreateBiquadF32(&iir, ftaps.data(), sections, nullptr));
    }
    const std::vector<D> src = Noise<D>(n);
    std::vector<D> dst(n);
    for (auto _ : state) {
        if constexpr (F == F64) {
            VecAssertDone(VecIirFilterF64(src.data(), dst.data(), n, iir));
        } else if constexpr (F == F32F64) {
            VecAssertDone(VecIirFilterF32F64(src.data(), dst.data(), n, iir));
        } else {
            VecAssertDone(VecIirFilterF32(src.data(), dst.data(), n, iir));
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    if constexpr (F == F32) {
        VecAssertDone(VecIirFreeF32(iir));
    } else if constexpr (F == F64) {
        VecAssertDone(VecIirFreeF64(iir));
    } else {
        VecAssertDone(VecIirFreeF32F64(iir));
    }
}

template <Form F>
void IirLoop(benchmark::State& state) {
    using D = std::conditional_t<F == F64, double, float>;
    using S = std::conditional_t<F == F32, float, double>;
    const int64_t sections = state.range(0), n = state.range(1);
    std::vector<S> taps;
    const std::vector<double> given = Taps(static_cast<int>(sections));
    for (int64_t s = 0; s < sections; ++s) {
        for (int k : {0, 1, 2, 4, 5}) taps.push_back(static_cast<S>(given[6 * s + k]));
    }
    std::vector<S> delay(2 * sections, S(0));
    const std::vector<D> src = Noise<D>(n);
    std::vector<D> dst(n);
    for (auto _ : state) {
        ScalarCascade(src.data(), dst.data(), n, taps.data(), delay.data(), sections);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int64_t sections : {1, 3})
        for (int64_t n : {32, 64, 128, 256, 512, 1024}) b->Args({sections, n});
}

#define VEC_IIR_BENCH(F)                                                            \
    const int Iir##F##Registered = BenchRegisterPaths("Iir" #F, IirOurs<F>, Sizes); \
    BENCHMARK(IirLoop<F>)->Name("BM_Iir" #F "_Loop")->Apply(Sizes);
VEC_IIR_BENCH(F64)
VEC_IIR_BENCH(F32F64)
VEC_IIR_BENCH(F32)
#undef VEC_IIR_BENCH

}  // namespace
