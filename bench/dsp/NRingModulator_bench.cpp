// The ring modulator alone: the same 10 s of stereo audio at 44.1 kHz, in blocks of 256 frames.
// - Ours: VelmoraAudioEffectPlugin::Process with oscillator 1 (a sine table, 50 Hz, depth 1, phase
//   0.1 between the channels) and oscillator 2 off, called directly as the multiband adapter does.
// - Calf: Calf's ring modulator (Debian's calf-plugins) loaded through lilv (the library behind
//   lilv-utils' lv2bench and lv2apply) and run block by block: sine modulator at 50 Hz, amount 1,
//   stereo phase 0.1, its two LFOs inactive, input and output gain 1. It also meters its input and
//   output on every block and runs its LFOs, and it computes its sine its own way (no drawn table):
//   the comparison is the cost of one ring-modulated channel sample each, not of the same arithmetic.
//   It is Debian's build of Calf, not built here with our flags.
// Units: time per 10 s of stereo audio, and per sample and channel (counter "per_sample_channel";
// items processed = samples x channels); repetitions give median and spread (scripts/bench-ratios.py).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "effect/VelmoraAudioEffectPlugin.h"

#if defined(QD_HAVE_LILV)
#include "bench/BenchLv2.h"
#endif

namespace {

constexpr int32_t Rate = 44100;
constexpr int32_t Frames = 10 * Rate;
constexpr int32_t Channels = 2;
constexpr int32_t Block = 256;

// Ten seconds of a stereo mix of two tones and a little noise.
struct Audio {
    std::vector<float> in[Channels];
    std::vector<float> out[Channels];
    Audio() {
        uint32_t noise = 12345;
        for (int32_t c = 0; c < Channels; ++c) {
            in[c].resize(Frames);
            out[c].resize(Frames);
            for (int32_t i = 0; i < Frames; ++i) {
                noise = noise * 1664525u + 1013904223u;
                const double t = static_cast<double>(i) / Rate;
                in[c][i] = static_cast<float>(0.4 * std::sin(2 * 3.141592653589793 * (220.0 + 110.0 * c) * t) +
                                              0.2 * std::sin(2 * 3.141592653589793 * 1375.0 * t) +
                                              0.05 * ((noise >> 8) * (2.0 / 16777216.0) - 1.0));
            }
        }
    }
};

const Audio& SharedAudio() {
    static const Audio audio;
    return audio;
}

void Report(benchmark::State& state) {
    const double samples = static_cast<double>(Frames) * Channels;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples));
    // Seconds per sample and channel, printed with its prefix ("5.1ns").
    state.counters["per_sample_channel"] =
        benchmark::Counter(samples, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RingModulator_Ours(benchmark::State& state) {
    const Audio& audio = SharedAudio();
    std::vector<float> out[Channels] = {audio.out[0], audio.out[1]};
    auto effect = std::make_unique<VelmoraAudioEffectPlugin>();
    NHostCallArgs prepare;
    prepare.SetValue(0, Channels);
    prepare.SetValue(1, Rate);
    effect->Dispatch(100, prepare);
    for (auto _ : state) {
        for (int32_t start = 0; start < Frames; start += Block) {
            const int32_t n = Frames - start < Block ? Frames - start : Block;
            float* ip[Channels] = {const_cast<float*>(audio.in[0].data()) + start,
                                   const_cast<float*>(audio.in[1].data()) + start};
            float* op[Channels] = {out[0].data() + start, out[1].data() + start};
            effect->Process(nullptr, ip, op, n);
        }
        benchmark::DoNotOptimize(out[0].data());
        benchmark::DoNotOptimize(out[1].data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_RingModulator_Ours)->Unit(benchmark::kMillisecond);

#if defined(QD_HAVE_LILV)

const char* const CalfRingModulator = "http://calf.sourceforge.net/plugins/RingModulator";

void BM_RingModulator_Calf(benchmark::State& state) {
    BenchLv2Plugin calf(CalfRingModulator, Rate, Block);
    if (!calf.Ready()) {
        state.SkipWithError("not run: Calf's ring modulator (calf-plugins) is not installed");
        return;
    }
    state.SetLabel("LV2 run(); also meters its levels and runs its LFOs; Debian's build");
    calf.Set("mod_mode", 0.0f);  // sine
    calf.Set("mod_freq", 50.0f);
    calf.Set("mod_amount", 1.0f);
    calf.Set("mod_phase", 0.1f);
    calf.Set("mod_detune", 0.0f);
    const Audio& audio = SharedAudio();
    std::vector<float> in[Channels] = {audio.in[0], audio.in[1]};
    std::vector<float> out[Channels] = {audio.out[0], audio.out[1]};
    calf.Activate();
    for (auto _ : state) {
        for (int32_t start = 0; start < Frames; start += Block) {
            const int32_t n = Frames - start < Block ? Frames - start : Block;
            float* ip[Channels] = {in[0].data() + start, in[1].data() + start};
            float* op[Channels] = {out[0].data() + start, out[1].data() + start};
            calf.Connect(ip, op);
            calf.Run(static_cast<uint32_t>(n));
        }
        benchmark::DoNotOptimize(out[0].data());
        benchmark::DoNotOptimize(out[1].data());
        benchmark::ClobberMemory();
    }
    Report(state);
}
BENCHMARK(BM_RingModulator_Calf)->Unit(benchmark::kMillisecond);

#endif

}  // namespace
