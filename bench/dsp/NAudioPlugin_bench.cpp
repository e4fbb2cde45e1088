// The plug-in's block processing around a pass-through effect, stereo at 48 kHz.
//
// BlockProcessing: ProcessAudio at blocks of 32, 256 and 1024 samples, in nanoseconds per sample
// (one sample of one channel). The peer is a plain loop that copies the two input channels into
// the outputs, built with the same flags: it does less (no lock, no pointer fixing, no denormal
// guard copies, no sub-block bookkeeping), so the ratio is the price of the framework around an
// effect that does nothing.
//
// InputGuard: the copy of one input channel the processing works on, at blocks of 32, 256 and 1024
// finite samples, in nanoseconds per sample: ours adds the denormal guard and silences non-finite
// samples and limits huge ones (GuardInputSamples); the peer is the vector library's plain addition of
// the guard (VecAddConstF32), which does less (no check): the difference is the price of the check on
// finite input, next to BlockProcessing's whole block.
//
// UpsampledBlock: ProcessAudio with upsampling by 2, 4, 8 and 16 (high quality) at blocks of 256,
// as a real-time factor (seconds of stereo audio processed per second of run time; above 1 is
// faster than real time). The peer runs the two channels' resamplers alone (up, copy, down), doing
// less: it shows what the block processing adds to the resampling. Not compared: set-up
// (InitProcessing, filter design), paid once.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "plugin/NAudioPluginTestSupport.h"
#include "plugin/NInputGuard.h"
#include "plugin/processing/NResampler.h"
#include "vector/basic/VecBasic.h"

namespace {

constexpr int32_t Rate = 48000;

using NAudioPluginTestSupport::PassThroughPlugin;

struct Stereo {
    explicit Stereo(int32_t n) : l(n), r(n), outL(n), outR(n) {
        for (int32_t i = 0; i < n; ++i) {
            l[i] = static_cast<float>(0.5 * std::sin(i * 0.13));
            r[i] = static_cast<float>(0.5 * std::sin(i * 0.07));
        }
    }
    std::vector<float> l, r, outL, outR;
};

void SetNanosecondsPerSample(benchmark::State& state, int32_t samplesPerIteration) {
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(samplesPerIteration),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void SetRealTime(benchmark::State& state, int32_t block) {
    state.counters["rtf"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * block / Rate, benchmark::Counter::kIsRate);
}

void BM_BlockProcessing_Ours(benchmark::State& state) {
    const int32_t block = static_cast<int32_t>(state.range(0));
    PassThroughPlugin p;
    Stereo s(block);
    for (auto _ : state) {
        float* in[NAudioPlugin::MaxPositions] = {s.l.data(), s.r.data()};
        float* out[NAudioPlugin::MaxPositions] = {s.outL.data(), s.outR.data()};
        p.ProcessAudio(in, out, block, true);
        benchmark::DoNotOptimize(s.outL.data());
        benchmark::DoNotOptimize(s.outR.data());
    }
    SetNanosecondsPerSample(state, 2 * block);
}

void BM_BlockProcessing_Loop(benchmark::State& state) {
    const int32_t block = static_cast<int32_t>(state.range(0));
    Stereo s(block);
    for (auto _ : state) {
        for (int32_t i = 0; i < block; ++i) s.outL[i] = s.l[i];
        for (int32_t i = 0; i < block; ++i) s.outR[i] = s.r[i];
        benchmark::DoNotOptimize(s.outL.data());
        benchmark::DoNotOptimize(s.outR.data());
    }
    SetNanosecondsPerSample(state, 2 * block);
    state.SetLabel("copies the two channels only: does less than the block processing");
}

void BM_InputGuard_Ours(benchmark::State& state) {
    const int32_t block = static_cast<int32_t>(state.range(0));
    Stereo s(block);
    for (auto _ : state) {
        GuardInputSamples(s.l.data(), 1e-15f, s.outL.data(), block);
        benchmark::DoNotOptimize(s.outL.data());
        benchmark::ClobberMemory();
    }
    SetNanosecondsPerSample(state, block);
}

void BM_InputGuard_VecAddConst(benchmark::State& state) {
    const int32_t block = static_cast<int32_t>(state.range(0));
    Stereo s(block);
    for (auto _ : state) {
        VecAssertDone(VecAddConstF32(s.l.data(), 1e-15f, s.outL.data(), block));
        benchmark::DoNotOptimize(s.outL.data());
        benchmark::ClobberMemory();
    }
    SetNanosecondsPerSample(state, block);
    state.SetLabel("the guard's addition alone: does less (no check of the samples)");
}

constexpr int32_t UpsampledBlock = 256;

void BM_UpsampledBlock_Ours(benchmark::State& state) {
    PassThroughPlugin p;
    p.SetUpsamplingFactor(static_cast<int32_t>(state.range(0)));
    Stereo s(UpsampledBlock);
    for (auto _ : state) {
        float* in[NAudioPlugin::MaxPositions] = {s.l.data(), s.r.data()};
        float* out[NAudioPlugin::MaxPositions] = {s.outL.data(), s.outR.data()};
        p.ProcessAudio(in, out, UpsampledBlock, true);
        benchmark::DoNotOptimize(s.outL.data());
    }
    SetRealTime(state, UpsampledBlock);
}

void BM_UpsampledBlock_Resampler(benchmark::State& state) {
    const int32_t factor = static_cast<int32_t>(state.range(0));
    NResampler left, right;
    for (NResampler* r : {&left, &right}) {
        r->SetHostRate(Rate);
        r->SetFactor(factor);
        r->Redesign();
    }
    Stereo s(UpsampledBlock);
    const int32_t n = UpsampledBlock * factor;
    for (auto _ : state) {
        left.Upsample(s.l.data(), UpsampledBlock);
        right.Upsample(s.r.data(), UpsampledBlock);
        std::copy(left.UpsampledInput(), left.UpsampledInput() + n, left.UpsampledOutput());
        std::copy(right.UpsampledInput(), right.UpsampledInput() + n, right.UpsampledOutput());
        left.Downsample(s.outL.data(), UpsampledBlock, false);
        right.Downsample(s.outR.data(), UpsampledBlock, false);
        benchmark::DoNotOptimize(s.outL.data());
    }
    SetRealTime(state, UpsampledBlock);
    state.SetLabel("the two resamplers alone: does less than the block processing around them");
}

}  // namespace

BENCHMARK(BM_BlockProcessing_Ours)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(BM_BlockProcessing_Loop)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(BM_InputGuard_Ours)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(BM_InputGuard_VecAddConst)->Arg(32)->Arg(256)->Arg(1024);
BENCHMARK(BM_UpsampledBlock_Ours)->Arg(2)->Arg(4)->Arg(8)->Arg(16);
BENCHMARK(BM_UpsampledBlock_Resampler)->Arg(2)->Arg(4)->Arg(8)->Arg(16);
