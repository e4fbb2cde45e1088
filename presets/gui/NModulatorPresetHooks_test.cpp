#include "presets/NModulatorPresetHooks.h"

#include <gtest/gtest.h>

#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "presets/NPresetManagerT.h"
#include "presets/PresetsTestSupport.h"
#include "presets/gui/NPresetNamePrompt.h"
#include "presets/gui/PresetsGuiTestSupport.h"

namespace {

class NModulatorPresetHooksTest : public PresetsTestSupport::PresetFolder {
protected:
    void SetUp() override {
        PresetFolder::SetUp();
        InstallPresetNamePrompt();
        modulators.Kind = "NModulator";
        modulators.Target = &modulator;
    }
    NLFO modulator;
    NPresetManagerT<NLFO> modulators;
};

TEST_F(NModulatorPresetHooksTest, ApplyingAPresetSetsTheModulatorsParameters) {
    // Each added preset asks its name.
    NGuiTestSupport::Session session(new NTestStyle);
    using PresetsGuiTestSupport::Answer;
    PresetsGuiTestSupport::Answers answers(session, {Answer::Keep(), Answer::Keep(), Answer::Keep()});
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
    EXPECT_EQ(answers.Used(), 3u);
}

// The name prompt decides whether a modulator preset is stored; a quiet save keeps the name.
TEST_F(NModulatorPresetHooksTest, SavingAsksTheName) {
    NGuiTestSupport::Session session(new NTestStyle);
    using PresetsGuiTestSupport::Answer;
    PresetsGuiTestSupport::Answers answers(session, {Answer::Ok("Slow wobble"), Answer::Cancel()});
    NXMLItem named("preset");
    EXPECT_TRUE(NPresetHooks<NLFO>::Save(modulator, named, 2, nullptr, false));
    EXPECT_EQ(NStringTestSupport::Utf8(named.GetAttributeOrDefault("name", "-")), "Slow wobble");
    EXPECT_TRUE(named.HasAttribute("frequency") || named.SubItemCount() > 0 || named.AttributeCount() > 1);
    NXMLItem cancelled("preset");
    EXPECT_FALSE(NPresetHooks<NLFO>::Save(modulator, cancelled, 0, nullptr, false));
    EXPECT_EQ(cancelled.AttributeCount(), 0);
    EXPECT_EQ(cancelled.SubItemCount(), 0);
    NXMLItem replaced("preset");
    replaced.SetAttribute("name", "kept");
    EXPECT_TRUE(NPresetHooks<NLFO>::Save(modulator, replaced, 0, nullptr, true));
    EXPECT_EQ(NStringTestSupport::Utf8(replaced.GetAttributeOrDefault("name", "-")), "kept");
    ASSERT_EQ(answers.seen.size(), 2u);
    EXPECT_EQ(answers.seen[0], "prompt:Enter name of the new preset|Preset 3");
}

}  // namespace
