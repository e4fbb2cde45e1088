// The equalizer processor on stereo blocks beside the scalar biquad loop of the IIR benchmark running
// the same designed sections (built in this file with the same flags). The equalizer: five enabled
// bands (a low shelf, two peaks, a notch, a high shelf) and a 24 dB/oct high-pass and low-pass, 9
// sections per channel at 48 kHz; blocks of 64 to 1024 samples per channel, filtered in place.
//
// After the runs a table gives ns per stereo frame (median of 5 repetitions, with the standard
// deviation) and the ratio ours / loop: below 1 the equalizer is faster. Not compared: the equalizer
// also adds the denormal offset after every section and checks its sections' change counters per
// block, which the loop does not; neither side designs sections while running.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "audio/equalizer/NEqualizerProcessor.h"
#include "bench/BenchScalarIir.h"
#include "vector/VecDispatch.h"

namespace {

struct Setup {
    NEqualizerProcessor eq;
    double hp = std::log10(40.0), lp = std::log10(16000.0);
    Setup() {
        VecInitDispatch();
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

std::vector<float> Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (auto& x : v) x = u(rng);
    return v;
}

void BM_EqualizerStereo(benchmark::State& state) {
    Setup setup;
    const int32_t n = static_cast<int32_t>(state.range(0));
    NEqualizerProcessor::FilterState left[NEqualizerProcessor::StateCount] = {};
    NEqualizerProcessor::FilterState right[NEqualizerProcessor::StateCount] = {};
    NEqualizerProcessor::PrepareStates(left);
    NEqualizerProcessor::PrepareStates(right);
    std::vector<float> l = Noise(n, 1), r = Noise(n, 2);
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

void BM_ScalarLoopStereo(benchmark::State& state) {
    Setup setup;
    const int64_t n = state.range(0);
    const std::vector<double> taps = setup.Taps();
    const int64_t sections = static_cast<int64_t>(taps.size() / 5);
    std::vector<double> dl(2 * sections, 0.0), dr(2 * sections, 0.0);
    std::vector<float> l = Noise(n, 1), r = Noise(n, 2);
    for (auto _ : state) {
        ScalarCascade(l.data(), l.data(), n, taps.data(), dl.data(), sections);
        ScalarCascade(r.data(), r.data(), n, taps.data(), dr.data(), sections);
        benchmark::DoNotOptimize(l.data());
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

const int64_t kLengths[] = {64, 256, 1024};

BENCHMARK(BM_EqualizerStereo)->Arg(64)->Arg(256)->Arg(1024)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.02);
BENCHMARK(BM_ScalarLoopStereo)->Arg(64)->Arg(256)->Arg(1024)->Repetitions(5)->ReportAggregatesOnly(true)->MinTime(0.02);

// Keeps the medians and spreads (ns per stereo frame) while the console shows every run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Figure {
        double median = -1, stddev = 0;
    };
    std::map<std::string, Figure> figures;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            Figure& f = figures[r.run_name.function_name + "/" + r.run_name.args];
            const double perFrame = r.GetAdjustedRealTime() / static_cast<double>(std::stoll(r.run_name.args));
            if (r.aggregate_name == "median") f.median = perFrame;
            if (r.aggregate_name == "stddev") f.stddev = perFrame;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nns per stereo frame (median of 5 repetitions, ± standard deviation); ratio = ours / scalar loop\n");
    std::printf("%5s %18s %18s %7s\n", "n", "equalizer", "scalar loop", "ratio");
    for (int64_t n : kLengths) {
        const auto ours = reporter.figures.find("BM_EqualizerStereo/" + std::to_string(n));
        const auto peer = reporter.figures.find("BM_ScalarLoopStereo/" + std::to_string(n));
        if (ours == reporter.figures.end() || peer == reporter.figures.end() || ours->second.median < 0) continue;
        std::printf("%5lld %9.3f ± %6.3f %9.3f ± %6.3f %7.2f\n", static_cast<long long>(n), ours->second.median,
                    ours->second.stddev, peer->second.median, peer->second.stddev,
                    ours->second.median / peer->second.median);
    }
    benchmark::Shutdown();
    return 0;
}
