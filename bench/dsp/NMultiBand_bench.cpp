// The multiband layer and the whole plug-in beside the nearest packaged peers, on the same audio: 10 s
// of stereo noise at 48 kHz in blocks of 256 frames, process calls only (set-up outside the timing).
// Our cases run on the AVX code path, selected explicitly ("not run" on a processor without AVX);
// the OursGeneric variant runs the same case on the Generic path.
//
// No peer does our exact work: none splits into our Linkwitz-Riley chains with the all-pass
// compensation of the upper bands, runs our band effects and mixes our way. Each pair below is the
// nearest work, and its label says what differs.
//
// - BM_MultiBand24_*/<bands> and BM_MultiBand120_*/<bands>: the multiband path (analog crossover at
//   24 or 120 dB/oct, band gain and pan ramps, band effects that pass their input through, dry/wet,
//   band sum) for 1 to 6 bands at the default band limits.
//   - LspCrossover: LSP's stereo crossover (Debian's lsp-plugins-lv2, through lilv) with as many
//     bands, split at our limits, at 24 dB/oct (LR4) and at its steepest slope, 96 dB/oct (LR16), for
//     our 120; every audio port on its own buffer, its graphs and curves off. It is the purest
//     split-and-sum plug-in packaged: it writes every band to its own output and sums them.
//     LspCrossoverLr4 is the same peer at 24 dB/oct beside our 120 dB/oct.
//   - Loop: the floor any kernel must beat: the same sections of our design (every band's chain,
//     the upper bands from the carried all-pass signal) through the plain scalar transposed direct
//     form II cascade, one channel after the other, built with the benchmarks' flags; the crossover's
//     filtering alone, without the conversions, gains and mixing.
// - BM_MultiBandLinear_*/<bands>: the same with the linear-phase crossover, beside LSP's crossover at
//   24 dB/oct (an IIR crossover: no linear phase, no latency).
// - BM_PluginDefault_* and BM_PluginDemo_*: the whole plug-in object (its modulators, band effects
//   and meters' processing) at its default settings and with product/presets/Demo.xml, beside Calf's
//   multiband compressor (Debian's calf-plugins) at its defaults: four bands with a compressor each,
//   not ring modulation.
// Units: milliseconds per 10 s of stereo; items are stereo frames. LSP and Calf are Debian's builds,
// not built here with our flags; their cases print "not run" where lilv or the plug-in is missing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchScalarIir.h"
#include "bench/BenchSignals.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "effect/NBandEffectTestSupport.h"
#include "effect/NCrossover.h"
#include "vector/VecDispatch.h"
#include "vector/VecTesting.h"

#if defined(QD_HAVE_PRODUCT)
#include <random>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "hosts/state/NHostStateChunk.h"
#include "plugin/NPluginConfiguration.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#endif

#if defined(QD_HAVE_LILV)
#include "bench/BenchLv2.h"
#endif

namespace {

constexpr double Rate = 48000.0;
constexpr int32_t Block = 256;
constexpr int32_t Frames = 10 * 48000;

const std::vector<float>& Input(int32_t channel) {
    static const std::vector<float> left = BenchNoise(Frames, 1, 0.5f), right = BenchNoise(Frames, 2, 0.5f);
    return channel == 0 ? left : right;
}

// Selects the code path for the case; false (and "not run") when the processor cannot run it.
bool SelectPath(benchmark::State& state, int32_t path) {
    if (VecTestSetCodePath(path) >= 0) return true;
    state.SkipWithError("not run: the processor cannot run this code path");
    return false;
}

void Finish(benchmark::State& state, const char* label) {
    state.SetItemsProcessed(state.iterations() * Frames);
    state.SetLabel(label);
}

// The band limits (Hz) the multiband layer uses by default for a band count.
std::vector<double> DefaultFrequencies(int32_t bands) {
    NAudioEffectPluginToAudioPluginMultiBandAdapter a;
    a.CreateDefaultBands(bands, false);
    std::vector<double> f;
    for (int32_t i = 0; i + 1 < bands; ++i) f.push_back(std::pow(10.0, a.BandLimit(i).v.f.value));
    return f;
}

// ---- Ours: the multiband layer with band effects that pass their input through ---------------------

void RunMultiBand(benchmark::State& state, int32_t mode, bool linear, int32_t path) {
    if (!SelectPath(state, path)) return;
    const int32_t bands = static_cast<int32_t>(state.range(0));
    NAudioEffectPluginToAudioPluginMultiBandAdapter a;
    if (!a.CreateBandEffects(&NBandEffectTestSupport::PassEffectInterface)) {
        state.SkipWithError("band effects could not be created");
        return;
    }
    a.CreateDefaultBands(bands, false);
    a.CrossoverMode = mode;
    a.LinearPhaseCrossover = linear;
    if (!a.Prepare(2, Rate, Block)) {
        state.SkipWithError("prepare failed");
        return;
    }
    std::vector<float> out[2] = {std::vector<float>(Frames), std::vector<float>(Frames)};
    for (auto _ : state) {
        for (int32_t done = 0; done < Frames; done += Block) {
            const int32_t n = std::min(Block, Frames - done);
            const float* in[2] = {Input(0).data() + done, Input(1).data() + done};
            float* o[2] = {out[0].data() + done, out[1].data() + done};
            a.Process(in, o, n);
        }
        benchmark::DoNotOptimize(out[0].data());
        benchmark::DoNotOptimize(out[1].data());
        benchmark::ClobberMemory();
    }
    Finish(state, "");
}

void BM_MultiBand24_Ours(benchmark::State& state) { RunMultiBand(state, 1, false, VecPathAvx); }
void BM_MultiBand24_OursGeneric(benchmark::State& state) { RunMultiBand(state, 1, false, VecPathGeneric); }
void BM_MultiBand120_Ours(benchmark::State& state) { RunMultiBand(state, 5, false, VecPathAvx); }
void BM_MultiBand120_OursGeneric(benchmark::State& state) { RunMultiBand(state, 5, false, VecPathGeneric); }
void BM_MultiBandLinear_Ours(benchmark::State& state) { RunMultiBand(state, 1, true, VecPathAvx); }

// ---- Loop: the plain scalar cascade over the same sections ---------------------------------------------

// One chain of sections in the scalar cascade's layout, with its own delay values.
struct FloorCascade {
    std::vector<double> taps;
    std::vector<double> delay;
    int64_t sections = 0;
    void Append(const NCrossoverChain& chain) {
        for (int32_t s = 0; s < chain.count; ++s) {
            const NAudioFilters::Biquad& q = chain.sections[s];
            taps.insert(taps.end(), {q.b0, q.b1, q.b2, -q.negA1, -q.negA2});
            delay.insert(delay.end(), {0.0, 0.0});
            ++sections;
        }
    }
    void Run(const double* in, double* out, int64_t n) {
        ScalarCascade(in, out, n, taps.data(), delay.data(), sections);
    }
};

// Per channel: the carried all-pass chains A(0) .. A(N - 3) and every band's own cascade (H(b - 1) and
// L(b) .. L(N - 2), each twice).
struct FloorChannel {
    std::vector<FloorCascade> carried, bands;
    FloorChannel(const NAnalogCrossover& x) {
        const int32_t n = x.bandCount;
        for (int32_t i = 0; i + 3 <= n; ++i) {
            carried.emplace_back();
            carried.back().Append(x.allPass[i]);
        }
        for (int32_t b = 0; b < n; ++b) {
            bands.emplace_back();
            for (int32_t r = 0; r < 2 && b > 0; ++r) bands.back().Append(x.highPass[b - 1]);
            for (int32_t i = b; i <= n - 2; ++i)
                for (int32_t r = 0; r < 2; ++r) bands.back().Append(x.lowPass[i]);
        }
    }
};

void RunFloor(benchmark::State& state, int32_t mode) {
    const int32_t bands = static_cast<int32_t>(state.range(0));
    const std::vector<double> f = DefaultFrequencies(bands);
    NAnalogCrossover x;
    DesignAnalogCrossover(x, bands, f.data(), Rate, mode);
    std::vector<FloorChannel> channels = {FloorChannel(x), FloorChannel(x)};
    std::vector<double> in(Block), carried(Block), out(Block);
    for (auto _ : state) {
        for (int32_t done = 0; done < Frames; done += Block) {
            const int32_t n = std::min(Block, Frames - done);
            for (int32_t c = 0; c < 2; ++c) {
                FloorChannel& ch = channels[c];
                for (int32_t i = 0; i < n; ++i) in[i] = Input(c)[done + i];
                for (int32_t b = 0; b < bands; ++b) {
                    if (b >= 2) ch.carried[b - 2].Run(b == 2 ? in.data() : carried.data(), carried.data(), n);
                    ch.bands[b].Run(b >= 2 ? carried.data() : in.data(), out.data(), n);
                    benchmark::DoNotOptimize(out.data());
                }
            }
        }
        benchmark::ClobberMemory();
    }
    Finish(state, "the crossover's sections alone: plain scalar transposed direct form II");
}

void BM_MultiBand24_Loop(benchmark::State& state) { RunFloor(state, 1); }
void BM_MultiBand120_Loop(benchmark::State& state) { RunFloor(state, 5); }

// ---- Peers through lilv ----------------------------------------------------------------------------------

#if defined(QD_HAVE_LILV)
// Renders the 10 s of stereo through an LV2 peer, block by block.
void RenderLv2(benchmark::State& state, BenchLv2Plugin& peer) {
    std::vector<float> out[2] = {std::vector<float>(Frames), std::vector<float>(Frames)};
    peer.Activate();
    for (auto _ : state) {
        for (int32_t done = 0; done < Frames; done += Block) {
            const uint32_t n = static_cast<uint32_t>(std::min(Block, Frames - done));
            float* in[2] = {const_cast<float*>(Input(0).data()) + done, const_cast<float*>(Input(1).data()) + done};
            float* o[2] = {out[0].data() + done, out[1].data() + done};
            peer.Connect(in, o);
            peer.Run(n);
        }
        benchmark::DoNotOptimize(out[0].data());
        benchmark::DoNotOptimize(out[1].data());
        benchmark::ClobberMemory();
    }
}
#endif

// LSP's stereo crossover with bands - 1 splits at our default limits and the slope given (1 LR4, 24
// dB/oct, to 4 LR16, 96 dB/oct).
void RunLsp(benchmark::State& state, int32_t slope, const char* label) {
#if defined(QD_HAVE_LILV)
    const int32_t bands = static_cast<int32_t>(state.range(0));
    const std::vector<double> f = DefaultFrequencies(bands);
    BenchLv2Plugin peer("http://lsp-plug.in/plugins/lv2/crossover_stereo", Rate, Block);
    if (!peer.Ready()) {
        state.SkipWithError("not run: LSP's stereo crossover (lsp-plugins-lv2) is not installed");
        return;
    }
    for (const char* graph : {"ife_l", "ofe_l", "ife_r", "ofe_r", "flt", "crv"}) peer.Set(graph, 0.0f);
    for (int32_t k = 1; k <= 7; ++k) {
        peer.Set(("frs_" + std::to_string(k)).c_str(), k < bands ? static_cast<float>(slope) : 0.0f);
        if (k < bands) peer.Set(("sf_" + std::to_string(k)).c_str(), static_cast<float>(f[k - 1]));
    }
    RenderLv2(state, peer);
    Finish(state, label);
#else
    (void)slope;
    (void)label;
    state.SkipWithError("not run: lilv is not installed");
#endif
}

void BM_MultiBand24_LspCrossover(benchmark::State& state) {
    RunLsp(state, 1,
           "not our exact work (no peer does it): LSP's crossover, LR4 at our limits, every band on its own output");
}
void BM_MultiBand120_LspCrossover(benchmark::State& state) {
    RunLsp(state, 4, "not our exact work: LSP's crossover at its steepest, LR16 (96 dB/oct), at our limits");
}
void BM_MultiBand120_LspCrossoverLr4(benchmark::State& state) {
    RunLsp(state, 1, "not our exact work: LSP's crossover, LR4 (24 dB/oct) at our limits");
}
void BM_MultiBandLinear_LspCrossover(benchmark::State& state) {
    RunLsp(state, 1, "not our exact work: LSP's crossover, LR4 at our limits, IIR (no linear phase)");
}

// ---- The whole plug-in beside Calf's multiband compressor --------------------------------------------

#if defined(QD_HAVE_PRODUCT)
// The plug-in object with its configuration files in a folder of the benchmark's own, removed after.
struct PluginUnderTest {
    NString root;
    std::unique_ptr<NOrvendelAudioEffectPlugin> plugin;
    PluginUnderTest() {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-multiband-bench-%08x", random()));
        NFile::CreatePath(root);
        plugin = std::make_unique<NOrvendelAudioEffectPlugin>(NPluginConfiguration(root, NString("Orvendel Quindrel")));
    }
    ~PluginUnderTest() {
        plugin.reset();
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }
};
#endif

void RunPlugin(benchmark::State& state, bool demo) {
#if defined(QD_HAVE_PRODUCT)
    if (!SelectPath(state, VecPathAvx)) return;
    PluginUnderTest p;
    NOrvendelAudioEffectPlugin& plugin = *p.plugin;
    if (!plugin.Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0)) {
        state.SkipWithError("the plug-in could not be initialised");
        return;
    }
    if (demo) {
        std::ifstream file(QD_DEMO_PRESET, std::ios::binary);
        const std::vector<uint8_t> xml{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (xml.empty() || !LoadHostState(plugin, xml.data(), xml.size())) {
            state.SkipWithError("product/presets/Demo.xml could not be loaded");
            return;
        }
    }
    plugin.SetSampleRate(static_cast<int32_t>(Rate));
    plugin.SetRequestedChannels(2, 2);
    plugin.InitProcessing();
    std::vector<float> in[2] = {std::vector<float>(Block), std::vector<float>(Block)};
    std::vector<float> out[2] = {std::vector<float>(Frames), std::vector<float>(Frames)};
    for (auto _ : state) {
        for (int32_t done = 0; done < Frames; done += Block) {
            const int32_t n = std::min(Block, Frames - done);
            // The block entry may write its inputs: a host's copy of each block.
            float* ip[NAudioPlugin::MaxPositions] = {};
            float* op[NAudioPlugin::MaxPositions] = {};
            for (int32_t c = 0; c < 2; ++c) {
                std::memcpy(in[c].data(), Input(c).data() + done, sizeof(float) * n);
                ip[c] = in[c].data();
                op[c] = out[c].data() + done;
            }
            plugin.ProcessAudio(ip, op, n, true);
        }
        benchmark::DoNotOptimize(out[0].data());
        benchmark::DoNotOptimize(out[1].data());
        benchmark::ClobberMemory();
    }
    Finish(state, "");
#else
    (void)demo;
    state.SkipWithError("not run: the product library is not built");
#endif
}

void BM_PluginDefault_Ours(benchmark::State& state) { RunPlugin(state, false); }
void BM_PluginDemo_Ours(benchmark::State& state) { RunPlugin(state, true); }

void RunCalf(benchmark::State& state) {
#if defined(QD_HAVE_LILV)
    BenchLv2Plugin peer("http://calf.sourceforge.net/plugins/MultibandCompressor", Rate, Block);
    if (!peer.Ready()) {
        state.SkipWithError("not run: Calf's multiband compressor (calf-plugins) is not installed");
        return;
    }
    RenderLv2(state, peer);
    Finish(state, "not our work: Calf's multiband compressor, four bands with a compressor each");
#else
    state.SkipWithError("not run: lilv is not installed");
#endif
}

void BM_PluginDefault_Calf(benchmark::State& state) { RunCalf(state); }
void BM_PluginDemo_Calf(benchmark::State& state) { RunCalf(state); }

void Bands(benchmark::internal::Benchmark* b) {
    b->DenseRange(1, 6)->ArgName("bands")->Unit(benchmark::kMillisecond)->UseRealTime();
}
void SixBands(benchmark::internal::Benchmark* b) {
    b->Arg(6)->ArgName("bands")->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_MultiBand24_Ours)->Apply(Bands);
BENCHMARK(BM_MultiBand24_OursGeneric)->Apply(SixBands);
BENCHMARK(BM_MultiBand24_LspCrossover)->Apply(Bands);
BENCHMARK(BM_MultiBand24_Loop)->Apply(Bands);
BENCHMARK(BM_MultiBand120_Ours)->Apply(Bands);
BENCHMARK(BM_MultiBand120_OursGeneric)->Apply(SixBands);
BENCHMARK(BM_MultiBand120_LspCrossover)->Apply(Bands);
BENCHMARK(BM_MultiBand120_LspCrossoverLr4)->Apply(Bands);
BENCHMARK(BM_MultiBand120_Loop)->Apply(Bands);
BENCHMARK(BM_MultiBandLinear_Ours)->Apply(Bands);
BENCHMARK(BM_MultiBandLinear_LspCrossover)->Apply(Bands);
BENCHMARK(BM_PluginDefault_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PluginDefault_Calf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PluginDemo_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PluginDemo_Calf)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
