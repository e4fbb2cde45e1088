// The multiband audio path allocates nothing once prepared, while settings move between blocks:
// every design happens where the settings change, never inside Process.
// Counts every operator new of this test executable while a flag is up.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "effect/NBandEffectTestSupport.h"
#include "audio/AllocationTestSupport.h"

namespace {

using NBandEffectTestSupport::PassEffectInterface;

TEST(MultiBandAllocation, ProcessAllocatesNothingWhileSettingsMove) {
    {
        AllocationTestSupport::Counter sees;
        delete new std::vector<int>(3);
        ASSERT_GE(sees.Count(), 2);
    }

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
        AllocationTestSupport::Counter c;
        a.Process(in, out, 1000);
        a.ProcessBypassed(ol.data(), 1000, 0);
        counted += c.Count();
    }
    EXPECT_EQ(counted, 0);
    for (float v : ol) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
