// The name prompt of new presets: the proposed name, the prompt asked again after an empty answer,
// Cancel, names taken as entered, the quiet call that asks nothing, and a model without a prompt.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text/NStringTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "presets/NPresetManagerBase.h"
#include "presets/gui/NPresetNamePrompt.h"
#include "presets/gui/PresetsGuiTestSupport.h"
#include "streams/xml/NXMLItem.h"

namespace {

TEST(PresetNamePrompt, AnswersAndNames) {
    using PresetsGuiTestSupport::Answer;
    NGuiTestSupport::Session session(new NTestStyle);
    InstallPresetNamePrompt();
    struct Case {
        const char* name;
        int32_t index;
        std::vector<Answer> answers;
        bool result;
        const char* stored;  // "name" afterwards; null: none
        std::vector<std::string> seen;
    };
    const std::string info = "prompt:Enter name of the new preset|";
    const Case cases[] = {
        {"proposed kept", 4, {Answer::Keep()}, true, "Preset 5", {info + "Preset 5"}},
        {"first preset", 0, {Answer::Keep()}, true, "Preset 1", {info + "Preset 1"}},
        {"typed", 0, {Answer::Ok("Bright")}, true, "Bright", {info + "Preset 1"}},
        {"blanks only", 2, {Answer::Ok("   ")}, true, "   ", {info + "Preset 3"}},
        {"empty, then cancel", 0, {Answer::Ok(""), Answer::Cancel()}, false, nullptr, {info + "Preset 1", info}},
        {"empty, then a name", 0, {Answer::Ok(""), Answer::Ok("x")}, true, "x", {info + "Preset 1", info}},
        {"cancel", 7, {Answer::Cancel()}, false, nullptr, {info + "Preset 8"}},
    };
    for (const Case& c : cases) {
        PresetsGuiTestSupport::Answers answers(session, c.answers);
        NXMLItem preset("preset");
        EXPECT_EQ(NPresetManagerBase::AskNewPresetName(preset, c.index, nullptr, false), c.result) << c.name;
        if (c.stored == nullptr) {
            EXPECT_FALSE(preset.HasAttribute("name")) << c.name;
        } else {
            EXPECT_EQ(NStringTestSupport::Utf8(preset.GetAttributeOrDefault("name", "")), c.stored) << c.name;
        }
        EXPECT_EQ(answers.seen, c.seen) << c.name;
    }
}

TEST(PresetNamePrompt, QuietAsksNothingAndKeepsTheElement) {
    NGuiTestSupport::Session session(new NTestStyle);
    PresetsGuiTestSupport::Answers answers(session, {});
    NXMLItem preset("preset");
    preset.SetAttribute("name", "old");
    preset.SetAttribute("ExchangeIndex", "3");
    EXPECT_TRUE(NPresetManagerBase::AskNewPresetName(preset, 0, nullptr, true));
    EXPECT_EQ(preset.AttributeCount(), 2);
    EXPECT_EQ(NStringTestSupport::Utf8(preset.GetAttributeOrDefault("name", "")), "old");
    EXPECT_TRUE(answers.seen.empty());
}

// Until the GUI installs its prompt, a save that would ask a name behaves as a cancelled prompt;
// quiet saves still go through.
TEST(PresetNamePrompt, NoneInstalledActsAsCancelled) {
    NGuiTestSupport::Session session(new NTestStyle);
    PresetsGuiTestSupport::Answers answers(session, {});
    const NPresetManagerBase::NamePrompt installed = NPresetManagerBase::namePrompt;
    NPresetManagerBase::namePrompt = nullptr;
    NXMLItem preset("preset");
    const bool asked = NPresetManagerBase::AskNewPresetName(preset, 0, nullptr, false);
    const bool quiet = NPresetManagerBase::AskNewPresetName(preset, 0, nullptr, true);
    NPresetManagerBase::namePrompt = installed;
    EXPECT_FALSE(asked);
    EXPECT_TRUE(quiet);
    EXPECT_EQ(preset.AttributeCount(), 0);
    EXPECT_TRUE(answers.seen.empty());
}

}  // namespace
