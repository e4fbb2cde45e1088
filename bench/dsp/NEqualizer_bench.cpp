// The equalizer processor on stereo blocks beside the scalar biquad loop of the IIR benchmark running
// the same designed sections (built in this file with the same flags). The equalizer: five enabled
// bands (a low shelf, two peaks, a notch, a high shelf) and a 24 dB/oct high-pass and low-pass, 9
// sections per channel at 48 kHz; blocks of 64 to 1024 samples per channel, filtered in place.
// Cases: BM_EqualizerStereo_Ours and BM_EqualizerStereo_Loop; argument: block length; items are
// stereo frames. Not compared: the equalizer also adds the denormal offset after every section and
// checks its sections' change counters per block, which the loop does not (its label says so);
// neither side designs sections while running.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "audio/equalizer/NEqualizerProcessor.h"
#include "bench/BenchScalarIir.h"
#include "bench/BenchSignals.h"
#include "vector/VecDispatch.h"

namespace {

struct Setup {
    NEqualizerProcessor eq;
    double hp = std::log10(40.0), lp = std::log10(16000.0);
    Setup() {
        VecAssertDone(VecInitDispatch());
        eq.sampleRate = 48000.0;
        eq.highPassFrequency = &hp;
        eq.lowPassFrequency = &lp;
        eq.highPassType = 2;
        eq.lowPassType = 2;
        const double gains[6] = {4.0, -6.0, 3.0, 0.0, 0.0, -2.0};
        for (int i = 0; i < 6; ++i) {
            eq.bands[i].enabled = i != 4;
            eq.bands[i].y = gains[i];
        }
        eq.bands[3].type = NAudioFilters::Notch;
        eq.Update();
    }
    // b0, b1, b2, a1, a2 of every section the equalizer runs, in its order.
    std::vector<double> Taps() const {
        std::vector<double> taps;
        auto add = [&](const NAudioFilters::Biquad& s) {
            for (double v : {s.b0, s.b1, s.b2, -s.negA1, -s.negA2}) taps.push_back(v);
        };
        for (int i = 0; i < eq.sectionCount; ++i) add(eq.sections[i]);
        for (int i = 0; i < eq.highPass.count; ++i) add(eq.highPass.sections[i]);
        for (int i = 0; i < eq.lowPass.count; ++i) add(eq.lowPass.sections[i]);
        return taps;
    }
};

void BM_EqualizerStereo_Ours(benchmark::State& state) {
    Setup setup;
    const int32_t n = static_cast<int32_t>(state.range(0));
    NEqualizerProcessor::FilterState left[NEqualizerProcessor::StateCount] = {};
    NEqualizerProcessor::FilterState right[NEqualizerProcessor::StateCount] = {};
    NEqualizerProcessor::PrepareStates(left);
    NEqualizerProcessor::PrepareStates(right);
    std::vector<float> l = BenchNoise(n, 1), r = BenchNoise(n, 2);
    for (auto _ : state) {
        setup.eq.Process(left, l.data(), l.data(), n);
        setup.eq.Process(right, r.data(), r.data(), n);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    NEqualizerProcessor::FreeFilterStates(left);
    NEqualizerProcessor::FreeFilterStates(right);
}

void BM_EqualizerStereo_Loop(benchmark::State& state) {
    state.SetLabel("no denormal offset, no change checks");
    Setup setup;
    const int64_t n = state.range(0);
    const std::vector<double> taps = setup.Taps();
    const int64_t sections = static_cast<int64_t>(taps.size() / 5);
    std::vector<double> dl(2 * sections, 0.0), dr(2 * sections, 0.0);
    std::vector<float> l = BenchNoise(n, 1), r = BenchNoise(n, 2);
    for (auto _ : state) {
        ScalarCascade(l.data(), l.data(), n, taps.data(), dl.data(), sections);
        ScalarCascade(r.data(), r.data(), n, taps.data(), dr.data(), sections);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_EqualizerStereo_Ours)->Arg(64)->Arg(256)->Arg(1024);
BENCHMARK(BM_EqualizerStereo_Loop)->Arg(64)->Arg(256)->Arg(1024);

}  // namespace
