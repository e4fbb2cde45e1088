// The real FFT, forward plus inverse, on every code path this processor runs, beside FFTW
// (single precision, FFTW_MEASURE plans) and KissFFT (Debian's libkissfft, float) doing the same
// work: a real transform of N = 2^order points and its inverse, neither normalised.
//
// Cases: BM_Fft_Ours<Path>, BM_Fft_Fftw, BM_Fft_KissFft. Argument: order (5 .. 20; the plug-in uses
// 10, 12 and 13). Counters: time_per_transform (seconds, half an iteration) and flops =
// 2.5 N log2 N per transform over that time. What it does not
// compare: the layouts differ (ours is the packed spectrum in place; the peers write N/2 + 1 complex
// values to a second array) and nothing converts between them; planning and set-up are outside the
// timing. Every iteration, for every library alike, first copies the N input floats back, because
// our transform works in place and an unnormalised round trip would otherwise grow the data by N
// each time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "bench/BenchPaths.h"
#include "vector/fft/VecFft.h"

#if QD_HAVE_FFTW
#include <fftw3.h>
#endif
#if QD_HAVE_KISSFFT
#include <kiss_fftr.h>
#endif

namespace {

std::vector<float> Signal(size_t n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v) x = u(rng);
    return v;
}

void Finish(benchmark::State& state, int order) {
    const double n = std::ldexp(1.0, order);
    state.counters["time_per_transform"] =
        benchmark::Counter(2, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["flops"] = benchmark::Counter(2 * 2.5 * n * order, benchmark::Counter::kIsIterationInvariantRate);
}

void Orders(benchmark::internal::Benchmark* b) {
    for (int64_t order = 5; order <= 20; ++order) b->Arg(order);
}

void FftOurs(benchmark::State& state, int32_t path) {
    VecScopedCodePath scoped(path);
    if (!BenchSelectPath(state, scoped)) return;
    const int order = static_cast<int>(state.range(0));
    const size_t n = size_t{1} << order;
    VecFftRealSpec* spec = nullptr;
    if (VecFftRealCreate(&spec, order, 8, 0) != VecOk) {
        state.SkipWithError("set-up failed");
        return;
    }
    int32_t bytes = 0;
    VecAssertDone(VecFftRealGetBufferSize(spec, &bytes));
    std::vector<uint8_t> work(static_cast<size_t>(bytes) + 1);
    const std::vector<float> input = Signal(n);
    std::vector<float> data(n);
    for (auto _ : state) {
        std::memcpy(data.data(), input.data(), n * sizeof(float));
        VecAssertDone(VecFftRealForward(data.data(), spec, work.data()));
        VecAssertDone(VecFftRealInverse(data.data(), spec, work.data()));
        benchmark::DoNotOptimize(data.data());
    }
    VecAssertDone(VecFftRealFree(spec));
    Finish(state, order);
}
const int FftRegistered = BenchRegisterPaths("Fft", FftOurs, Orders);

#if QD_HAVE_FFTW
void BM_Fft_Fftw(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    const int n = 1 << order;
    float* in = fftwf_alloc_real(n);
    float* out = fftwf_alloc_real(n);
    fftwf_complex* spectrum = fftwf_alloc_complex(n / 2 + 1);
    // A brief run (scripts/bench-ratios.py --brief) only checks that the case runs: its plans are estimated,
    // as measuring them takes a minute under the sanitizers.
    const unsigned planning = std::getenv("QD_BENCH_BRIEF") != nullptr ? FFTW_ESTIMATE : FFTW_MEASURE;
    fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, in, spectrum, planning);
    fftwf_plan inverse = fftwf_plan_dft_c2r_1d(n, spectrum, out, planning);
    const std::vector<float> input = Signal(n);
    for (auto _ : state) {
        std::memcpy(in, input.data(), n * sizeof(float));
        fftwf_execute(forward);
        fftwf_execute(inverse);
        benchmark::DoNotOptimize(out);
    }
    fftwf_destroy_plan(forward);
    fftwf_destroy_plan(inverse);
    fftwf_free(in);
    fftwf_free(out);
    fftwf_free(spectrum);
    Finish(state, order);
}
BENCHMARK(BM_Fft_Fftw)->Apply(Orders);
#endif

#if QD_HAVE_KISSFFT
void BM_Fft_KissFft(benchmark::State& state) {
    const int order = static_cast<int>(state.range(0));
    const int n = 1 << order;
    kiss_fftr_cfg forward = kiss_fftr_alloc(n, 0, nullptr, nullptr);
    kiss_fftr_cfg inverse = kiss_fftr_alloc(n, 1, nullptr, nullptr);
    std::vector<float> in(n), out(n);
    std::vector<kiss_fft_cpx> spectrum(n / 2 + 1);
    const std::vector<float> input = Signal(n);
    for (auto _ : state) {
        std::memcpy(in.data(), input.data(), n * sizeof(float));
        kiss_fftr(forward, in.data(), spectrum.data());
        kiss_fftri(inverse, spectrum.data(), out.data());
        benchmark::DoNotOptimize(out.data());
    }
    kiss_fftr_free(forward);
    kiss_fftr_free(inverse);
    Finish(state, order);
}
BENCHMARK(BM_Fft_KissFft)->Apply(Orders);
#endif

}  // namespace
