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
#include <lilv/lilv.h>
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

// One instance of the LV2 plug-in with every port connected: audio to block buffers, controls to
// their defaults (or the values given), atom ports left unconnected (they are optional).
class Lv2Instance {
public:
    explicit Lv2Instance(const char* uri) {
        world_ = lilv_world_new();
        lilv_world_load_all(world_);
        LilvNode* node = lilv_new_uri(world_, uri);
        plugin_ = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
        lilv_node_free(node);
        if (plugin_ == nullptr) return;
        instance_ = lilv_plugin_instantiate(plugin_, Rate, nullptr);
        if (instance_ == nullptr) return;
        const uint32_t ports = lilv_plugin_get_num_ports(plugin_);
        controls_.assign(ports, 0.0f);
        std::vector<float> defaults(ports);
        lilv_plugin_get_port_ranges_float(plugin_, nullptr, nullptr, defaults.data());
        LilvNode* audioClass = lilv_new_uri(world_, LILV_URI_AUDIO_PORT);
        LilvNode* controlClass = lilv_new_uri(world_, LILV_URI_CONTROL_PORT);
        for (uint32_t p = 0; p < ports; ++p) {
            const LilvPort* port = lilv_plugin_get_port_by_index(plugin_, p);
            if (lilv_port_is_a(plugin_, port, audioClass)) {
                audio_.push_back(p);
            } else if (lilv_port_is_a(plugin_, port, controlClass)) {
                controls_[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
                lilv_instance_connect_port(instance_, p, &controls_[p]);
            }
        }
        lilv_node_free(audioClass);
        lilv_node_free(controlClass);
    }
    ~Lv2Instance() {
        if (instance_ != nullptr) {
            lilv_instance_deactivate(instance_);
            lilv_instance_free(instance_);
        }
        lilv_world_free(world_);
    }
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    bool Ready() const noexcept { return instance_ != nullptr && audio_.size() == 2 * Channels; }
    void Set(const char* symbol, float value) {
        LilvNode* node = lilv_new_string(world_, symbol);
        const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin_, node);
        lilv_node_free(node);
        if (port != nullptr) controls_[lilv_port_get_index(plugin_, port)] = value;
    }
    void Activate() { lilv_instance_activate(instance_); }
    // The audio ports in their order: inputs, then outputs.
    void Connect(float* const* inputs, float* const* outputs) {
        for (int32_t c = 0; c < Channels; ++c) {
            lilv_instance_connect_port(instance_, audio_[c], inputs[c]);
            lilv_instance_connect_port(instance_, audio_[Channels + c], outputs[c]);
        }
    }
    void Run(uint32_t frames) { lilv_instance_run(instance_, frames); }

private:
    LilvWorld* world_ = nullptr;
    const LilvPlugin* plugin_ = nullptr;
    LilvInstance* instance_ = nullptr;
    std::vector<float> controls_;
    std::vector<uint32_t> audio_;
};

void BM_RingModulator_Calf(benchmark::State& state) {
    Lv2Instance calf(CalfRingModulator);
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
