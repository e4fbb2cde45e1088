// The multiband path (crossover split, band gain and pan ramps, six band effects, dry/wet, band sum)
// beside Calf's multiband compressor run through lilv on the same audio: 10 s of stereo noise at
// 44.1 kHz in blocks of 256 frames per iteration.
// Cases: BM_MultiBandAnalog_Ours (six bands, 120 dB/oct IIR crossover), BM_MultiBandLinear_Ours (six
// bands, linear-phase crossover) and BM_MultiBandAnalog_Calf / BM_MultiBandLinear_Calf (the same
// peer for both); items are stereo frames.
// Not compared: our band effects pass their input through (the band effect is not part of this
// measure), while Calf runs its own four-band Linkwitz-Riley split with a compressor in every band;
// its label says so. Calf's cases print "not run" where the plug-in or lilv is missing.

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "effect/NBandEffectTestSupport.h"
#include "vector/VecDispatch.h"

#if defined(QD_HAVE_LILV)
#include <lilv/lilv.h>
#endif

namespace {

constexpr double Rate = 44100.0;
constexpr int32_t Block = 256;
constexpr int32_t Frames = 441000;

std::vector<float> Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    std::vector<float> v(n);
    for (auto& x : v) x = u(rng);
    return v;
}

using NBandEffectTestSupport::PassEffectInterface;

void RunOurs(benchmark::State& state, bool linear) {
    VecAssertDone(VecInitDispatch());
    NAudioEffectPluginToAudioPluginMultiBandAdapter a;
    if (!a.CreateBandEffects(&PassEffectInterface)) {
        state.SkipWithError("band effects could not be created");
        return;
    }
    a.CreateDefaultBands(6, false);
    a.CrossoverMode = 5;
    a.LinearPhaseCrossover = linear;
    a.BandGain(1).v.f.value = -3.0;
    a.BandPanorama(4).v.f.value = 0.3;
    a.DryWet().v.f.value = 0.8;
    if (!a.Prepare(2, Rate, Block)) {
        state.SkipWithError("prepare failed");
        return;
    }
    const std::vector<float> l = Noise(Frames, 1), r = Noise(Frames, 2);
    std::vector<float> ol(Frames), orr(Frames);
    for (auto _ : state) {
        for (int32_t done = 0; done < Frames; done += Block) {
            const int32_t n = std::min(Block, Frames - done);
            const float* in[2] = {l.data() + done, r.data() + done};
            float* out[2] = {ol.data() + done, orr.data() + done};
            a.Process(in, out, n);
        }
        benchmark::DoNotOptimize(ol.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Frames);
    state.SetLabel("band effects pass through");
}

void BM_MultiBandAnalog_Ours(benchmark::State& state) { RunOurs(state, false); }
void BM_MultiBandLinear_Ours(benchmark::State& state) { RunOurs(state, true); }

void RunCalf(benchmark::State& state) {
#if defined(QD_HAVE_LILV)
    LilvWorld* world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, "http://calf.sourceforge.net/plugins/MultibandCompressor");
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    LilvInstance* instance = plugin != nullptr ? lilv_plugin_instantiate(plugin, Rate, nullptr) : nullptr;
    if (instance == nullptr) {
        state.SkipWithError("not run: Calf's multiband compressor is not installed");
        lilv_node_free(uri);
        lilv_world_free(world);
        return;
    }
    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    const uint32_t ports = lilv_plugin_get_num_ports(plugin);
    std::vector<float> defaults(ports, 0.0f), controls(ports, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    // Atom ports get an empty sequence (input) or room for one (output).
    std::vector<uint64_t> atoms(ports * 8, 0);
    const std::vector<float> l = Noise(Frames, 1), r = Noise(Frames, 2);
    std::vector<float> ol(Frames), orr(Frames);
    int32_t audioIn = 0, audioOut = 0;
    std::vector<int32_t> audioPorts(ports, -1);
    for (uint32_t p = 0; p < ports; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        if (lilv_port_is_a(plugin, port, audio)) {
            audioPorts[p] = lilv_port_is_a(plugin, port, input) ? audioIn++ : 2 + audioOut++;
        } else if (lilv_port_is_a(plugin, port, control)) {
            controls[p] = std::isnan(defaults[p]) ? 0.0f : defaults[p];
            lilv_instance_connect_port(instance, p, &controls[p]);
        } else {
            uint32_t* atom = reinterpret_cast<uint32_t*>(&atoms[p * 8]);
            atom[0] = lilv_port_is_a(plugin, port, input) ? 8 : 48;  // body size
            lilv_instance_connect_port(instance, p, atom);
        }
    }
    lilv_instance_activate(instance);
    for (auto _ : state) {
        for (int32_t done = 0; done < Frames; done += Block) {
            const uint32_t n = static_cast<uint32_t>(std::min(Block, Frames - done));
            float* buffers[4] = {const_cast<float*>(l.data()) + done, const_cast<float*>(r.data()) + done,
                                 ol.data() + done, orr.data() + done};
            for (uint32_t p = 0; p < ports; ++p)
                if (audioPorts[p] >= 0) lilv_instance_connect_port(instance, p, buffers[audioPorts[p]]);
            lilv_instance_run(instance, n);
        }
        benchmark::DoNotOptimize(ol.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Frames);
    state.SetLabel("four bands with a compressor each");
    lilv_instance_deactivate(instance);
    lilv_instance_free(instance);
    lilv_node_free(input);
    lilv_node_free(control);
    lilv_node_free(audio);
    lilv_node_free(uri);
    lilv_world_free(world);
#else
    state.SkipWithError("not run: lilv is not installed");
#endif
}

void BM_MultiBandAnalog_Calf(benchmark::State& state) { RunCalf(state); }
void BM_MultiBandLinear_Calf(benchmark::State& state) { RunCalf(state); }

BENCHMARK(BM_MultiBandAnalog_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiBandAnalog_Calf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiBandLinear_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiBandLinear_Calf)->Unit(benchmark::kMillisecond);

}  // namespace
