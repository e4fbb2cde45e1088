// Per-sample costs of the shape models on the audio thread, each beside a plain scalar loop built in
// this file with the same flags.
// - Wave-table reads: NSignalGenerator::TableReader::Read (ReadWaveTable on a pinned table) against
//   an inline loop doing the same truncation, mask and linear interpolation on a plain array. The
//   peer does not pin the table (no atomic operations per block).
// - Envelope rendering: NEnvelopeComputer::RenderFloat (one virtual call per segment run) against a
//   loop of NEnvelopeComputer::ComputeAt per sample over the same segments (one virtual call and a
//   cursor test per sample). Building the segments is not timed on either side.
// Units: ns per sample (items processed); three repetitions give median and spread.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "shapes/NEnvelope.h"
#include "shapes/NEnvelopeComputer.h"
#include "shapes/NSignalGenerator.h"

namespace {

constexpr int32_t Block = 1024;

std::vector<double> Phases() {
    std::vector<double> p(Block);
    double ph = 0.0;
    for (auto& x : p) {
        x = ph;
        ph += 0.0123456;
        if (ph >= 1.0) ph -= 1.0;
    }
    return p;
}

void BM_WaveTable_Ours(benchmark::State& state) {
    auto g = std::make_unique<NSignalGenerator>();
    const std::vector<double> phases = Phases();
    std::vector<float> out(Block);
    for (auto _ : state) {
        NSignalGenerator::TableReader view(*g);
        for (int32_t i = 0; i < Block; ++i) out[i] = static_cast<float>(view.Read(phases[i]));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Block);
}

void BM_WaveTable_Loop(benchmark::State& state) {
    auto g = std::make_unique<NSignalGenerator>();
    std::vector<float> table(g->Table(), g->Table() + 8193);
    const std::vector<double> phases = Phases();
    std::vector<float> out(Block);
    for (auto _ : state) {
        const float* t = table.data();
        for (int32_t i = 0; i < Block; ++i) {
            const double p = phases[i] * 8192.0;
            const int32_t k = static_cast<int32_t>(p);
            const float f = static_cast<float>(p - k);
            const int32_t j = k & 8191;
            out[i] = (1.0f - f) * t[j] + f * t[j + 1];
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Block);
    state.SetLabel("no wrap of negative phases, no check of non-finite ones, no table pinning");
}

NEnvelope TestEnvelope() {
    NEnvelope e(0.0, 1.0, -1.0, 1.0);
    const double xs[] = {0, 0.1, 0.3, 0.45, 0.6, 0.8, 1};
    const double ys[] = {0, 0.9, -0.4, 0.2, 0.8, -0.9, 0};
    for (int i = 0; i < 7; ++i) {
        NEnvelopePoint p(xs[i], ys[i]);
        p.c = 0.4;
        e.points.Add(p);
    }
    e.points[2].SmoothX1 = 0.5;
    return e;
}

void BM_EnvelopeRender_Ours(benchmark::State& state) {
    NEnvelopeComputer c;
    c.BuildSegments(TestEnvelope());
    std::vector<float> out(Block * 4);
    for (auto _ : state) {
        c.SeekBackTo(-1.0);
        c.RenderFloat(out.data(), 0.0, 1.0 / (Block * 4), Block * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Block * 4);
}

void BM_EnvelopeRender_PerSample(benchmark::State& state) {
    NEnvelopeComputer c;
    c.BuildSegments(TestEnvelope());
    std::vector<float> out(Block * 4);
    for (auto _ : state) {
        c.SeekBackTo(-1.0);
        double x = 0.0;
        for (int32_t i = 0; i < Block * 4; ++i, x += 1.0 / (Block * 4)) out[i] = static_cast<float>(c.ComputeAt(x));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Block * 4);
    state.SetLabel("our own evaluation sample by sample, not an outside peer");
}

}  // namespace

BENCHMARK(BM_WaveTable_Ours);
BENCHMARK(BM_WaveTable_Loop);
BENCHMARK(BM_EnvelopeRender_Ours);
BENCHMARK(BM_EnvelopeRender_PerSample);
