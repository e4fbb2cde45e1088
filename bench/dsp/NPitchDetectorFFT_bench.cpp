// Pitch detection per analysed frame (4096 points, a hop of 2048 samples at 44.1 kHz) on a noisy saw,
// beside FFTW doing the frame's transform part: the same Hann window, a real forward transform planned
// with FFTW_MEASURE, the magnitudes of all 2048 bins, the phases of the searched bins (4 to 185) and
// the largest bin. Cases: BM_PitchFrame_Ours and BM_PitchFrame_Fftw (when FFTW's single-precision
// package is installed); items are frames. Not compared: FFTW's side does no peak search, no harmonic
// product, no phase refinement or stabilization (its label says so); ours also copies the hop into its
// frame ring.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "audio/analysis/NPitchDetectorFFT.h"
#include "vector/VecDispatch.h"

#if defined(QD_HAVE_FFTW)
#include <fftw3.h>
#endif

namespace {

constexpr double Rate = 44100.0;
constexpr int32_t Hop = 2048;

std::vector<float> NoisySaw(size_t n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-0.05f, 0.05f);
    std::vector<float> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<float>(std::fmod(i * 220.0 / Rate, 1.0) - 0.5) + u(rng);
    return v;
}

void BM_PitchFrame_Ours(benchmark::State& state) {
    VecAssertDone(VecInitDispatch());
    auto detector = std::make_unique<NPitchDetectorFFT>();
    detector->SetSampleRate(Rate);
    const std::vector<float> x = NoisySaw(Hop * 64);
    detector->AddSamples(x.data(), Hop);  // from here on every hop completes a frame
    size_t at = Hop;
    for (auto _ : state) {
        detector->AddSamples(x.data() + at, Hop);
        at = at + 2 * Hop > x.size() ? 0 : at + Hop;
        benchmark::DoNotOptimize(detector->pitch);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PitchFrame_Ours);

#if defined(QD_HAVE_FFTW)
void BM_PitchFrame_Fftw(benchmark::State& state) {
    state.SetLabel("transform, magnitudes, phases, largest bin only");
    constexpr int32_t n = 4096, bins = n / 2, lo = 4, hi = 185;
    float* frame = fftwf_alloc_real(n);
    fftwf_complex* spectrum = fftwf_alloc_complex(bins + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, frame, spectrum, FFTW_MEASURE);
    std::vector<float> window(n), magnitudes(bins), phases(bins);
    for (int32_t i = 0; i < n; ++i) window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / (n - 1)));
    const std::vector<float> x = NoisySaw(Hop * 64);
    size_t at = 0;
    for (auto _ : state) {
        for (int32_t i = 0; i < n; ++i) frame[i] = x[at + i] * window[i];
        fftwf_execute(plan);
        for (int32_t k = lo; k < hi; ++k) phases[k] = std::atan2(spectrum[k][1], spectrum[k][0]);
        int32_t best = 0;
        for (int32_t k = 0; k < bins; ++k) {
            magnitudes[k] = std::sqrt(spectrum[k][0] * spectrum[k][0] + spectrum[k][1] * spectrum[k][1]);
            if (magnitudes[k] > magnitudes[best]) best = k;
        }
        benchmark::DoNotOptimize(best);
        benchmark::DoNotOptimize(phases.data());
        at = at + n + Hop > x.size() ? 0 : at + Hop;
    }
    state.SetItemsProcessed(state.iterations());
    fftwf_destroy_plan(plan);
    fftwf_free(spectrum);
    fftwf_free(frame);
}
BENCHMARK(BM_PitchFrame_Fftw);
#endif

}  // namespace
