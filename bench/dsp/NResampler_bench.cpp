// The plug-in's per-channel resampler at 48 kHz, factors 2, 4, 8 and 16: one Upsample and one
// Downsample of 256-sample blocks (the effect's work between them left out), reported as a
// real-time factor (seconds of one channel processed per second of run time; above 1 is faster
// than real time). The peer is a plain direct-form loop of the same FIR taps, zero-stuffed up
// and decimated down, built in this file with the same flags: it does the same filtering without
// the FFT, so the pair shows what the overlap-add buys (for the short filter of 513 taps, and
// the long one of 2049 taps from factor 8 on). Not compared: filter design and set-up, paid once.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "plugin/processing/NResampler.h"
#include "plugin/processing/NResamplerDesign.h"
#include "vector/windows/NSignalWindow.h"

namespace {

constexpr int32_t Rate = 48000;
constexpr int32_t Block = 256;

std::vector<float> Input() {
    std::vector<float> in(Block);
    for (int32_t i = 0; i < Block; ++i) in[i] = static_cast<float>(0.5 * std::sin(i * 0.13));
    return in;
}

void SetRealTime(benchmark::State& state) {
    state.counters["rtf"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * Block / Rate, benchmark::Counter::kIsRate);
}

void BM_Resample_Ours(benchmark::State& state) {
    const int32_t factor = static_cast<int32_t>(state.range(0));
    NResampler r;
    r.SetHostRate(Rate);
    r.SetFactor(factor);
    r.Redesign();
    std::vector<float> in = Input(), out(Block);
    for (auto _ : state) {
        r.Upsample(in.data(), Block);
        std::copy(r.UpsampledInput(), r.UpsampledInput() + Block * factor, r.UpsampledOutput());
        r.Downsample(out.data(), Block, false);
        benchmark::DoNotOptimize(out.data());
    }
    SetRealTime(state);
}

// Direct FIR over a history line, both directions, the same taps.
struct DirectFir {
    std::vector<float> taps, history;
    int32_t at = 0;
    float Step(float x) {
        const int32_t n = static_cast<int32_t>(taps.size());
        history[at] = x;
        float sum = 0;
        int32_t j = at;
        for (int32_t k = 0; k < n; ++k) {
            sum += taps[k] * history[j];
            j = j == 0 ? n - 1 : j - 1;
        }
        at = at + 1 == n ? 0 : at + 1;
        return sum;
    }
};

void BM_Resample_Loop(benchmark::State& state) {
    const int32_t factor = static_cast<int32_t>(state.range(0));
    const double internal = static_cast<double>(factor) * Rate;
    const int32_t count = internal > NResampler::LongFilterAbove ? NResampler::LongTaps : NResampler::ShortTaps;
    NSignalWindow window;
    window.parameter = 170.0;
    std::vector<float> taps(count);
    const int32_t n = DesignLowPassFir(taps.data(), count, count, 0.49 * Rate, internal, window);
    DirectFir up{std::vector<float>(taps.begin(), taps.begin() + n), std::vector<float>(n)};
    DirectFir down = up;
    std::vector<float> in = Input(), out(Block);
    for (auto _ : state) {
        for (int32_t i = 0; i < Block; ++i) {
            for (int32_t j = 0; j < factor; ++j) {
                const float y = down.Step(up.Step(j == 0 ? in[i] * factor : 0.0f));
                if (j == 0) out[i] = y;
            }
        }
        benchmark::DoNotOptimize(out.data());
    }
    SetRealTime(state);
    state.SetLabel("the same taps as a direct FIR loop at the internal rate, without the FFT");
}

}  // namespace

BENCHMARK(BM_Resample_Ours)->Arg(2)->Arg(4)->Arg(8)->Arg(16);
BENCHMARK(BM_Resample_Loop)->Arg(2)->Arg(4)->Arg(8)->Arg(16);
