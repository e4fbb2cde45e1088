// Loading by position, counting and writing over the current preset.
#include <gtest/gtest.h>

#include <string>

#include "presets/NPresetManagerT.h"
#include "presets/PresetsTestSupport.h"
#include "streams/xml/NXMLItem.h"

namespace {

using NPresetPositionsTestFiles = PresetsTestSupport::PresetFolder;

// A folder D holding P1 stands before the top-level preset P0, which still comes first.
std::string NPresetPositionsTestDocument() {
    return "<NTestSynthpresets><Directory Name=\"D\">" + PresetsTestSupport::PresetText("P1", 1, 11, 0, 0) +
           "</Directory>" + PresetsTestSupport::PresetText("P0", 0, 10, 0, 0) + "</NTestSynthpresets>";
}

TEST_F(NPresetPositionsTestFiles, CountsAndLoadsByCollectedPosition) {
    EXPECT_EQ(manager.CountPresets(), 0);  // no file
    EXPECT_FALSE(manager.LoadPresetAt(nullptr, 0));
    EXPECT_EQ(synth.loads, 0);

    PresetsTestSupport::WriteBytes(path, NPresetPositionsTestDocument());
    EXPECT_EQ(manager.CountPresets(), 2);
    struct Case {
        int32_t position;
        bool loaded;
        double p1;  // the value expected afterwards
        int32_t index;
    };
    const Case cases[] = {{1, true, 11, 1}, {0, true, 10, 0}, {2, false, 10, 0}, {-1, false, 10, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(manager.LoadPresetAt(nullptr, c.position), c.loaded) << c.position;
        EXPECT_EQ(synth.values[1], c.p1) << c.position;
        EXPECT_EQ(manager.CurrentPresetIndex, c.index) << c.position;
    }
    EXPECT_EQ(synth.loads, 2);

    PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets><Directory Name=\"E\"/></NTestSynthpresets>");
    EXPECT_EQ(manager.CountPresets(), 0);
    PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets><preset");  // broken
    EXPECT_EQ(manager.CountPresets(), 0);
    EXPECT_FALSE(manager.LoadPresetAt(nullptr, 0));
}

TEST_F(NPresetPositionsTestFiles, ReplacingWritesTheSettingsOverTheCurrentPresetKeepingItsName) {
    // The folder's preset carries an attribute of the exchange that must survive.
    std::string text = NPresetPositionsTestDocument();
    text.replace(text.find("name=\"P1\""), 9, "name=\"P1\" ExchangeIndex=\"5\"");
    PresetsTestSupport::WriteBytes(path, text);
    ASSERT_TRUE(manager.LoadPresetAt(nullptr, 1));
    synth.values[0] = 7;
    synth.values[1] = 77;
    ASSERT_TRUE(manager.ReplaceCurrentPreset(nullptr));
    // Written without indentation.
    EXPECT_EQ(PresetsTestSupport::ReadBytes(path).find_first_of("\t"), std::string::npos);
    EXPECT_TRUE(synth.lastSaveQuiet);
    EXPECT_EQ(synth.lastSaveIndex, 2);
    EXPECT_EQ(manager.CurrentPresetIndex, 1);

    NXMLItem document;
    ASSERT_TRUE(NPresetManagerBase::ReadPresetDocument(path, document));
    NList<NXMLItem*> presets;
    NPresetManagerBase::CollectPresets(document, presets);
    ASSERT_EQ(presets.Count(), 2);
    EXPECT_EQ(presets[1]->GetAttributeOrDefault(NString("compressed"), NString()), NString("1"));
    NXMLItem replaced;
    NPresetManagerBase::LoadPresetContent(*presets[1], replaced);
    EXPECT_EQ(replaced.GetAttributeOrDefault(NString("name"), NString()), NString("P1"));
    EXPECT_EQ(replaced.GetAttributeOrDefault(NString("ExchangeIndex"), NString()), NString("5"));
    // Both presets apply as stored: the replaced one with the new settings, the other untouched.
    synth.values[1] = -1;
    ASSERT_TRUE(manager.LoadPresetAt(nullptr, 1));
    EXPECT_EQ(synth.values[0], 7);
    EXPECT_EQ(synth.values[1], 77);
    ASSERT_TRUE(manager.LoadPresetAt(nullptr, 0));
    EXPECT_EQ(synth.values[1], 10);
}

TEST_F(NPresetPositionsTestFiles, ReplacingWithoutAPresetAtTheIndexLeavesTheFileAlone) {
    struct Case {
        const char* what;
        const char* file;  // null: no file
        int32_t index;
    };
    const std::string twoPresets = NPresetPositionsTestDocument();
    const Case cases[] = {
        {"no file", nullptr, 0},
        {"no preset", "<NTestSynthpresets><Directory Name=\"D\"/></NTestSynthpresets>", 0},
        {"broken file", "<NTestSynthpresets><preset name=", 0},
        {"index past the end", twoPresets.c_str(), 2},
        {"negative index", twoPresets.c_str(), -1},
    };
    for (const Case& c : cases) {
        if (NFile::Exists(path)) NFile::Delete(path);
        if (c.file != nullptr) PresetsTestSupport::WriteBytes(path, c.file);
        manager.CurrentPresetIndex = c.index;
        EXPECT_FALSE(manager.ReplaceCurrentPreset(nullptr)) << c.what;
        if (c.file == nullptr)
            EXPECT_FALSE(NFile::Exists(path)) << c.what;
        else
            EXPECT_EQ(PresetsTestSupport::ReadBytes(path), c.file) << c.what;
        EXPECT_EQ(manager.CurrentPresetIndex, c.index) << c.what;
    }
    EXPECT_EQ(synth.saves, 0);
}

TEST_F(NPresetPositionsTestFiles, ReplacingRefusesASlotThatNoLongerHoldsTheAppliedPreset) {
    // P1 (position 1) is applied; then the file or the index changes under the manager.
    struct Case {
        const char* what;
        std::string file;  // written after the load
        int32_t index;     // CurrentPresetIndex afterwards
    };
    const std::string p0 = PresetsTestSupport::PresetText("P0", 0, 10, 0, 0);
    const std::string p1 = PresetsTestSupport::PresetText("P1", 1, 11, 0, 0);
    const std::string p2 = PresetsTestSupport::PresetText("P2", 2, 12, 0, 0);
    const Case cases[] = {
        {"P1 deleted, P2 moved into its place", "<NTestSynthpresets>" + p0 + p2 + "</NTestSynthpresets>", 1},
        {"P1 renamed",
         "<NTestSynthpresets>" + p0 + PresetsTestSupport::PresetText("Px", 1, 11, 0, 0) + "</NTestSynthpresets>", 1},
        {"index set to another slot", "<NTestSynthpresets>" + p0 + p1 + "</NTestSynthpresets>", 0},
    };
    for (const Case& c : cases) {
        PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets>" + p0 + p1 + "</NTestSynthpresets>");
        ASSERT_TRUE(manager.LoadPresetAt(nullptr, 1)) << c.what;
        PresetsTestSupport::WriteBytes(path, c.file);
        manager.CurrentPresetIndex = c.index;
        const int32_t saves = synth.saves;
        EXPECT_FALSE(manager.ReplaceCurrentPreset(nullptr)) << c.what;
        EXPECT_EQ(PresetsTestSupport::ReadBytes(path), c.file) << c.what;
        EXPECT_EQ(synth.saves, saves) << c.what;
    }
    // The same preset still in its place (P0 renamed beside it) is replaced.
    PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets>" + p0 + p1 + "</NTestSynthpresets>");
    ASSERT_TRUE(manager.LoadPresetAt(nullptr, 1));
    PresetsTestSupport::WriteBytes(
        path, "<NTestSynthpresets>" + PresetsTestSupport::PresetText("Q0", 0, 10, 0, 0) + p1 + "</NTestSynthpresets>");
    EXPECT_TRUE(manager.ReplaceCurrentPreset(nullptr));
}

}  // namespace
