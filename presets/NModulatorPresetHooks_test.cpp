#include "presets/NModulatorPresetHooks.h"

#include <gtest/gtest.h>

#include "presets/NPresetManagerT.h"
#include "presets/PresetsTestSupport.h"

namespace {

class NModulatorPresetHooksTest : public PresetsTestSupport::PresetFolder {
protected:
    void SetUp() override {
        PresetFolder::SetUp();
        modulators.Kind = "NModulator";
        modulators.Target = &modulator;
    }
    NLFO modulator;
    NPresetManagerT<NLFO> modulators;
};

TEST_F(NModulatorPresetHooksTest, ApplyingAPresetSetsTheModulatorsParameters) {
    struct Row {
        double frequency;
        bool hiSpeed;
        int32_t mode;
        double resetPhase;
        int32_t resetChannel;
    };
    const Row rows[] = {{0.25, true, 1, 0.5, 3}, {0.75, false, 0, 0, 0}, {1, true, 2, 1, 16}};
    for (const Row& row : rows) {
        modulator.frequency.v.f.value = row.frequency;
        modulator.hiSpeed = row.hiSpeed;
        modulator.mode = row.mode;
        modulator.resetPhase = row.resetPhase;
        modulator.resetChannel = row.resetChannel;
        modulators.AddPreset();
    }
    // The on/off state is no part of a modulator's preset.
    modulator.enabled.v.s.value = 1;
    modulators.CurrentPresetIndex = -1;
    for (const Row& row : rows) {
        modulator.frequency.v.f.value = 0.1;
        modulator.hiSpeed = !row.hiSpeed;
        modulator.mode = 3;
        modulator.resetPhase = 0.9;
        modulator.resetChannel = 7;
        ASSERT_TRUE(modulators.StepPreset(nullptr, 1));
        EXPECT_DOUBLE_EQ(modulator.frequency.v.f.value, row.frequency);
        EXPECT_EQ(modulator.hiSpeed, row.hiSpeed);
        EXPECT_EQ(modulator.mode, row.mode);
        EXPECT_DOUBLE_EQ(modulator.resetPhase, row.resetPhase);
        EXPECT_EQ(modulator.resetChannel, row.resetChannel);
        EXPECT_TRUE(modulator.IsOn());
    }
    EXPECT_EQ(modulators.CurrentPresetIndex, 2);
}

}  // namespace
