// The modulators' magnitude detector (the band-limit unit with only its detector on: two chains of
// four all-pass sections giving I and Q, then the four-projection magnitude) on mono blocks at 48 kHz,
// beside a plain loop running the same eight designed sections through the IIR benchmark's scalar
// cascade (double state) and taking the exact magnitude sqrt(I² + Q²).
// Cases: BM_MagnitudeDetector_Ours and BM_MagnitudeDetector_Loop; argument: block length; items are
// samples (ns per sample = 1e9 / items per second). Not compared: ours adds the denormal offset after
// every section and checks the sections' change counters per block; the loop's exact magnitude needs a
// square root where ours uses four absolute values (its label says so).

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/BenchScalarIir.h"
#include "bench/BenchSignals.h"
#include "plugin/processing/NBandLimitFilterUnit.h"
#include "vector/VecDispatch.h"

namespace {

void BM_MagnitudeDetector_Ours(benchmark::State& state) {
    VecAssertDone(VecInitDispatch());
    const auto n = static_cast<int32_t>(state.range(0));
    NBandLimitFilterUnit unit;
    unit.chain.ThreePhaseFiltering = true;
    unit.SetSampleRate(48000.0);
    const std::vector<float> x = BenchNoise(n, 1);
    std::vector<float> y(n);
    for (auto _ : state) {
        unit.Process(0, x.data(), y.data(), n);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_MagnitudeDetector_Loop(benchmark::State& state) {
    state.SetLabel("exact magnitude with sqrt, no denormal offset or change checks");
    const int64_t n = state.range(0);
    NBandLimitFilterUnit unit;
    unit.SetSampleRate(48000.0);
    double taps[2][20];
    for (int chain = 0; chain < 2; ++chain) {
        for (int i = 0; i < 4; ++i) {
            const auto& s = unit.chain.phaseSplitter[4 * chain + i];
            const double t[5] = {s.b0, s.b1, s.b2, -s.negA1, -s.negA2};
            for (int k = 0; k < 5; ++k) taps[chain][5 * i + k] = t[k];
        }
    }
    double delay[2][8] = {};
    const std::vector<float> x = BenchNoise(n, 1);
    std::vector<float> i(n), q(n), y(n);
    for (auto _ : state) {
        ScalarCascade(x.data(), i.data(), n, taps[0], delay[0], 4);
        ScalarCascade(x.data(), q.data(), n, taps[1], delay[1], 4);
        for (int64_t k = 0; k < n; ++k) y[k] = std::sqrt(i[k] * i[k] + q[k] * q[k]);
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_MagnitudeDetector_Ours)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_MagnitudeDetector_Loop)->Arg(64)->Arg(512)->Arg(4096);

}  // namespace
