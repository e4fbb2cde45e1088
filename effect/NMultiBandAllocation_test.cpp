// The multiband audio path allocates nothing once prepared, while settings move between blocks:
// every design happens where the settings change, never inside Process.
// Counts every operator new of this test executable while a flag is up.

// The replacement operators below are the malloc and free pair by design;
// the compiler, seeing both inlined, would take free as a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"

namespace {
std::atomic<bool> counting{false};
std::atomic<int> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

class PassEffect : public NAudioEffectPlugin {
public:
    void Process(NProcessingContext*, float* const* in, float* const* out, int32_t n) override {
        for (int32_t c = 0; c < Channels(); ++c)
            for (int32_t i = 0; i < n; ++i) out[c][i] = in[c][i];
    }
};

int64_t PassEffectInterface(void* instance, int32_t opcode, NHostCallArgs& args) {
    return NPluginInterfaceEntry<PassEffect>(instance, opcode, args);
}

TEST(MultiBandAllocation, ProcessAllocatesNothingWhileSettingsMove) {
    counting = true;
    delete new std::vector<int>(3);
    counting = false;
    ASSERT_GE(allocations.load(), 2);  // the counter sees allocations

    NAudioEffectPluginToAudioPluginMultiBandAdapter a;
    ASSERT_TRUE(a.CreateBandEffects(&PassEffectInterface));
    a.CreateDefaultBands(6, true);
    a.CrossoverMode = 5;
    ASSERT_TRUE(a.Prepare(2, 48000.0, 256));
    std::vector<float> l(1000, 0.25f), r(1000, -0.5f), ol(1000), orr(1000);
    const float* in[2] = {l.data(), r.data()};
    float* out[2] = {ol.data(), orr.data()};
    int counted = 0;
    for (int32_t round = 0; round < 12; ++round) {
        // Between blocks, as the GUI or the host would: limits, gains, pans, mix, slope, kind.
        a.MoveBandLimit(round % 5, 2.0 + 0.1 * round);
        a.BandGain(round % 6).v.f.value = -3.0 + round;
        a.BandPanorama(round % 6).v.f.value = 0.1 * round - 0.5;
        a.DryWet().v.f.value = 0.05 * round;
        a.CrossoverMode = round % 6;
        a.LinearPhaseCrossover = (round / 4) % 2 == 1;
        a.OnGlobalChange(true);
        allocations = 0;
        counting = true;
        a.Process(in, out, 1000);
        a.ProcessBypassed(ol.data(), 1000, 0);
        counting = false;
        counted += allocations.load();
    }
    EXPECT_EQ(counted, 0);
    for (float v : ol) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
