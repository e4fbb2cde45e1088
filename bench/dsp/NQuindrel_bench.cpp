// The whole plug-in as a host runs it: the module Quindrel loaded through its VST2 entry by the test
// host (testhost/QdVst2Plugin), rendering 10 s of stereo at 48 kHz block by block.
// - Ours: BM_Quindrel_Ours/<block>/<bands>: blocks of 64 or 512 frames, with 1, 3 or 6 bands (the
//   band count set through the saved state's "BandCount"), every other setting at its initial value
//   (one ring modulator per band, the bands split by the crossover).
// - Peer: BM_Quindrel_LspMultiband/<block>/<bands>: Debian's lsp-plugins-vst multiband compressor
//   (stereo), loaded through the same host and driven the same way, with as many bands (its first
//   splits switched on, the others off), every other setting at its initial value.
//   It is the nearest whole multiband plug-in installed, not the same work: it splits the bands its
//   own way and runs a compressor with level detection in each band where ours runs a ring
//   modulator with its modulators; it is Debian's build, not built here with our flags. No
//   multiband ring modulator is packaged, so there is no peer doing our exact work; the cost of our
//   ring modulator alone beside Calf's is in NRingModulator_bench.
// Units: milliseconds per 10 s of stereo, and the real-time factor (counter "realtime": seconds of
// audio rendered per second of processing); repetitions give median and spread
// (scripts/bench-ratios.py). Neither case measures loading or the editor.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSignals.h"
#include "core/files/NFileSystem.h"
#include "testhost/QdVst2Plugin.h"

namespace {

constexpr double Rate = 48000.0;
constexpr int32_t Seconds = 10;
constexpr int32_t Frames = Seconds * 48000;

const std::vector<float>& Input(int32_t channel) {
    static const std::vector<float> left = BenchNoise(Frames, 1, 0.5f), right = BenchNoise(Frames, 2, 0.5f);
    return channel == 0 ? left : right;
}

// The state's XML with its band count replaced; the host state takes the plain XML text as well.
bool SetBandCount(QdHostedPlugin& plugin, int32_t bands) {
    std::vector<uint8_t> state;
    if (!plugin.SaveState(state) || state.empty()) return false;
    std::string xml(1 << 20, '\0');
    uLongf size = static_cast<uLongf>(xml.size());
    if (uncompress(reinterpret_cast<Bytef*>(xml.data()), &size, state.data(), static_cast<uLong>(state.size())) != Z_OK)
        return false;
    xml.resize(size);
    const std::string key = "BandCount=\"";
    const size_t at = xml.find(key);
    if (at == std::string::npos) return false;
    const size_t end = xml.find('"', at + key.size());
    xml.replace(at + key.size(), end - at - key.size(), std::to_string(bands));
    return plugin.LoadState(std::vector<uint8_t>(xml.begin(), xml.end()));
}

void Render(benchmark::State& state, QdHostedPlugin& plugin, int32_t block) {
    std::vector<float> out[2] = {std::vector<float>(Frames), std::vector<float>(Frames)};
    const std::vector<QdMidiMessage> midi;
    const std::vector<QdParameterChange> changes;
    for (auto _ : state) {
        QdTransport transport;
        for (int32_t start = 0; start < Frames; start += block) {
            const int32_t n = Frames - start < block ? Frames - start : block;
            float* ip[2] = {const_cast<float*>(Input(0).data()) + start, const_cast<float*>(Input(1).data()) + start};
            float* op[2] = {out[0].data() + start, out[1].data() + start};
            transport.samplePosition = start;
            plugin.Process(ip, op, n, midi, changes, transport);
        }
        benchmark::DoNotOptimize(out[0].data());
        benchmark::DoNotOptimize(out[1].data());
        benchmark::ClobberMemory();
    }
    state.counters["realtime"] = benchmark::Counter(
        static_cast<double>(Seconds) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_Quindrel_Ours(benchmark::State& state) {
    const int32_t block = static_cast<int32_t>(state.range(0)), bands = static_cast<int32_t>(state.range(1));
    std::string error;
    auto plugin = QdVst2Plugin::Load(NString::CopyText(QD_QUINDREL_MODULE_PATH), error);
    if (!plugin) {
        state.SkipWithError(("not run: " + error).c_str());
        return;
    }
    if (!SetBandCount(*plugin, bands)) {
        state.SkipWithError("the band count could not be set through the state");
        return;
    }
    plugin->Start(Rate, block);
    Render(state, *plugin, block);
}

constexpr const char* LspFolder = "/usr/lib/vst/lsp-plugins";
constexpr const char* LspMultiband = "/usr/lib/vst/lsp-plugins/mb-compressor-stereo.so";

void BM_Quindrel_LspMultiband(benchmark::State& state) {
    const int32_t block = static_cast<int32_t>(state.range(0)), bands = static_cast<int32_t>(state.range(1));
    if (std::FILE* f = std::fopen(LspMultiband, "rb")) {
        std::fclose(f);
    } else {
        state.SkipWithError("not run: the multiband compressor of lsp-plugins-vst is not installed");
        return;
    }
    // The plug-in loads the package's shared core itself; keep that and the plug-in loaded for the
    // whole run, as the host's own tests do.
    static const bool kept = [] {
        for (const auto& entry : std::filesystem::directory_iterator(LspFolder))
            if (entry.path().filename().string().rfind("lsp-plugins-vst2-", 0) == 0)
                NFileSystem::OpenLibrary(NString::CopyText(entry.path().c_str()));
        return NFileSystem::OpenLibrary(NString::CopyText(LspMultiband)) != nullptr;
    }();
    (void)kept;
    std::string error;
    auto plugin = QdVst2Plugin::Load(NString::CopyText(LspMultiband), error);
    if (!plugin) {
        state.SkipWithError(("not run: " + error).c_str());
        return;
    }
    // Its splits "cbe_1" .. "cbe_7" are switched on or off: n bands take the first n - 1.
    const QdPluginDescription d = plugin->Describe();
    for (int32_t i = 0; i < static_cast<int32_t>(d.parameters.size()); ++i)
        if (d.parameters[i].name.rfind("cbe_", 0) == 0)
            plugin->SetParameter(i, std::stoi(d.parameters[i].name.substr(4)) < bands ? 1.0 : 0.0);
    state.SetLabel("a compressor per band, not ring modulation; Debian's build");
    plugin->Start(Rate, block);
    Render(state, *plugin, block);
}

void Arguments(benchmark::internal::Benchmark* b) {
    for (int64_t block : {64, 512})
        for (int64_t bands : {1, 3, 6}) b->Args({block, bands});
    b->ArgNames({"block", "bands"})->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_Quindrel_Ours)->Apply(Arguments);
BENCHMARK(BM_Quindrel_LspMultiband)->Apply(Arguments);

}  // namespace
