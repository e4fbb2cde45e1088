// Refusing the states no host should hand back (hosts/state/NHostStateTestSupport.h): a compressed
// chunk of some 60 KB that unpacks to sixteen million elements, a plain-text state of 100 MB and
// another program's document, each loaded into the host adapters' test plug-in and refused. In
// microseconds per load; before the state reader had limits, the first took about 30 s and 2.4 GB.
//
// StateRefusal: LoadHostState (ours) against a plain loop over the same bytes that does less: zlib's
// inflation of the whole compressed input into a buffer, or a count of the plain input's '<' bytes,
// building nothing. The ratio is what the refusal costs beside merely looking at the input once.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "hosts/state/NHostStateChunk.h"
#include "hosts/state/NHostStateTestSupport.h"
#include "hosts/vst2/testmodule/NHostTestPlugin.h"

namespace {

const NHostStateTestSupport::Bomb& BombAt(const benchmark::State& state) {
    return NHostStateTestSupport::Bombs()[static_cast<size_t>(state.range(0))];
}

void BM_StateRefusal_Ours(benchmark::State& state) {
    const NHostStateTestSupport::Bomb& bomb = BombAt(state);
    NHostTestSupport::HostTestPlugin plugin;
    for (auto _ : state) {
        const bool loaded = LoadHostState(plugin, bomb.bytes.data(), bomb.bytes.size());
        if (loaded) state.SkipWithError("a bomb was loaded");
        benchmark::DoNotOptimize(loaded);
    }
    state.SetLabel(bomb.name);
}

void BM_StateRefusal_Loop(benchmark::State& state) {
    const NHostStateTestSupport::Bomb& bomb = BombAt(state);
    const bool compressed = bomb.bytes.size() >= 2 && bomb.bytes[0] == 0x78;
    std::vector<uint8_t> document(compressed ? size_t{64} << 20 : 0);
    for (auto _ : state) {
        if (compressed) {
            uLongf size = static_cast<uLongf>(document.size());
            benchmark::DoNotOptimize(
                uncompress(document.data(), &size, bomb.bytes.data(), static_cast<uLong>(bomb.bytes.size())));
        } else {
            benchmark::DoNotOptimize(std::count(bomb.bytes.begin(), bomb.bytes.end(), '<'));
        }
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(bomb.name) + ": does less (inflates or scans the input, builds nothing)");
}

void Cases(benchmark::internal::Benchmark* b) {
    for (size_t i = 0; i < NHostStateTestSupport::Bombs().size(); ++i) b->Arg(static_cast<int64_t>(i));
    b->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_StateRefusal_Ours)->Apply(Cases);
BENCHMARK(BM_StateRefusal_Loop)->Apply(Cases);

}  // namespace
