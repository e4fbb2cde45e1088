// Automatic gain compensation on stereo blocks at 48 kHz beside a plain loop doing the same
// measurement and scaling: both weight input and output by the same two loudness pre-filter sections
// (the loop through the IIR benchmark's scalar cascade, double state), square and average the
// channels, keep two sliding sums over 0.4 s and ramp the output from the last gain to the new one.
// Cases: BM_GainCompensation_Ours and BM_GainCompensation_Loop; argument: block length; items are
// stereo frames (ns per sample = 1e9 / items per second). Not compared: ours also adds the denormal
// offset after the filters, checks for NaN in the windows and lines the input up with a latency
// (0 here), which the loop does not (its label says so). The effect's output is copied in afresh
// for every block on both sides.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "bench/BenchScalarIir.h"
#include "bench/BenchSignals.h"
#include "plugin/processing/NGainCompensator.h"
#include "vector/VecDispatch.h"

namespace {

constexpr double Rate = 48000.0;

// A stereo input block and the effect's output, copied afresh into the output block before each run.
struct Block {
    std::vector<float> in[2], wet[2], out[2];
    const float* inputs[2];
    float* outputs[2];

    explicit Block(int64_t n) {
        for (unsigned c = 0; c < 2; ++c) {
            in[c] = BenchNoise(static_cast<size_t>(n), 1 + c, 0.5f);
            wet[c] = BenchNoise(static_cast<size_t>(n), 3 + c, 1.0f);
            out[c].resize(static_cast<size_t>(n));
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
    }
    void Refill() {
        for (int c = 0; c < 2; ++c) std::memcpy(out[c].data(), wet[c].data(), sizeof(float) * out[c].size());
    }
};

void BM_GainCompensation_Ours(benchmark::State& state) {
    VecAssertDone(VecInitDispatch());
    const auto n = static_cast<int32_t>(state.range(0));
    NGainCompensator agc;
    agc.Setup(Rate, 2);
    Block block(n);
    for (auto _ : state) {
        block.Refill();
        agc.MeasureInput(block.inputs, n, 2);
        agc.ApplyToOutput(block.outputs, n, 2);
        benchmark::DoNotOptimize(block.outputs[0]);
        benchmark::DoNotOptimize(block.outputs[1]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// The same work as a plain loop.
struct LoopCompensator {
    double taps[10];
    double delay[4][4] = {};
    std::vector<float> ring[2];
    int64_t position[2] = {};
    double sum[2] = {};
    double gain = 0.0;
    std::vector<float> x, power;

    explicit LoopCompensator(int64_t block) : x(block), power(block) {
        NLoudnessPreFilter filter;
        filter.Setup(Rate);
        for (int i = 0; i < 2; ++i) {
            const auto& s = filter.sections[i];
            const double t[5] = {s.b0, s.b1, s.b2, -s.negA1, -s.negA2};
            std::memcpy(taps + 5 * i, t, sizeof(t));
        }
        for (auto& r : ring) r.assign(static_cast<size_t>(Rate * 0.4), 0.0f);
    }
    void Measure(int side, const float* const* channels, int64_t n) {
        for (int c = 0; c < 2; ++c) {
            ScalarCascade(channels[c], x.data(), n, taps, delay[2 * side + c], 2);
            for (int64_t i = 0; i < n; ++i) power[i] = c == 0 ? x[i] * x[i] : power[i] + x[i] * x[i];
        }
        std::vector<float>& r = ring[side];
        const auto length = static_cast<int64_t>(r.size());
        for (int64_t i = 0; i < n; ++i) {
            const float p = power[i] * 0.5f;
            sum[side] += p - r[position[side]];
            r[position[side]] = p;
            if (++position[side] == length) position[side] = 0;
        }
    }
    void Apply(float* const* outputs, int64_t n) {
        double target = sum[1] < 1e-10 * ring[1].size() ? 1.0 : std::sqrt(std::max(sum[0], 0.0) / sum[1]);
        target = std::min(100.0, std::max(0.01, target));
        const double step = (target - gain) / n;
        for (int c = 0; c < 2; ++c)
            for (int64_t i = 0; i < n; ++i) outputs[c][i] *= static_cast<float>(gain + step * i);
        gain = target;
    }
};

void BM_GainCompensation_Loop(benchmark::State& state) {
    state.SetLabel("no denormal offset, NaN check or latency line");
    const int64_t n = state.range(0);
    LoopCompensator loop(n);
    Block block(n);
    for (auto _ : state) {
        block.Refill();
        loop.Measure(0, block.inputs, n);
        loop.Measure(1, block.outputs, n);
        loop.Apply(block.outputs, n);
        benchmark::DoNotOptimize(block.outputs[0]);
        benchmark::DoNotOptimize(block.outputs[1]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

BENCHMARK(BM_GainCompensation_Ours)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_GainCompensation_Loop)->Arg(64)->Arg(512)->Arg(4096);

}  // namespace
