// Host automation of an effect with 700 float parameters, as calls per second.
//
// SetParameter: NAudioPlugin::SetParameter over every host index in turn (non-silent, so the
// effect hears of each change), with values moving between calls. Our side finds the host
// parameter by bisection, takes the effect's state lock (the plug-in's processing lock, free
// here), maps the 0..1 value onto the range and calls the effect's change hook.
// The peer is a plain array of 700 {minimum, maximum, value} records storing the same mapping,
// minimum + (maximum - minimum) * v, without clamping as ours: it does less (no lookup, no lock,
// no virtual calls, no change hook), so the ratio is the price of the parameter layer per call.
// Not compared: registration and numbering, paid once.

#include <benchmark/benchmark.h>

#include <vector>

#include "plugin/NEffectHostingPlugin.h"
#include "plugin/parameters/NHostParameters.h"
#include "plugin/NPlugin.h"

namespace {

constexpr int32_t Count = 700;

class WideEffect : public NPlugin {
public:
    WideEffect() : records_(Count) {
        for (int32_t i = 0; i < Count; ++i) {
            records_[i].SetNumber("p", "p", "", -1.0, 3.0, 0.0, "", nullptr);
            records_[i].flags &= ~NParameterInfo::FlagNeedsApply;
        }
        SetParameters(records_.data(), Count);
    }
    void OnParameterChange(int32_t index) override { last_ = index; }

private:
    std::vector<NParameterInfo> records_;
    int32_t last_ = 0;
};

void SetCallsPerSecond(benchmark::State& state) {
    state.counters["calls"] =
        benchmark::Counter(static_cast<double>(Count), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_SetParameter_Ours(benchmark::State& state) {
    NEffectHostingPlugin plugin;
    WideEffect effect;
    NEffectParameterIndexMap map;
    CreateEffectParameters(plugin, effect, map, nullptr, NString());
    plugin.UpdateParameterIndices();
    double v = 0.0;
    for (auto _ : state) {
        for (int32_t i = 0; i < Count; ++i) plugin.SetParameter(i, v, false);
        v = v > 0.9 ? 0.0 : v + 0.01;
    }
    benchmark::DoNotOptimize(plugin.GetParameter(Count - 1));
    SetCallsPerSecond(state);
}

struct PlainRecord {
    double minimum, maximum, value;
};

void BM_SetParameter_Loop(benchmark::State& state) {
    std::vector<PlainRecord> records(Count, PlainRecord{-1.0, 3.0, 0.0});
    double v = 0.0;
    for (auto _ : state) {
        for (int32_t i = 0; i < Count; ++i) {
            PlainRecord& r = records[i];
            r.value = r.minimum + (r.maximum - r.minimum) * v;
        }
        benchmark::ClobberMemory();
        v = v > 0.9 ? 0.0 : v + 0.01;
    }
    state.SetLabel("plain store: no lookup, lock or notification");
    SetCallsPerSecond(state);
}

BENCHMARK(BM_SetParameter_Ours)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SetParameter_Loop)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
