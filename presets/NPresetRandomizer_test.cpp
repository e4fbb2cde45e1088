#include <gtest/gtest.h>

#include <string>

#include "core/NRandom.h"
#include "presets/NPresetManagerT.h"
#include "presets/PresetsTestSupport.h"

namespace {

using PresetsTestSupport::WriteBytes;
using NPresetRandomizerTestFiles = PresetsTestSupport::PresetFolder;

// Preset i carries an attribute of its own, "only" + i, that no other preset has: mixing only sets
// or adds attributes, so the base preset's own attribute always reaches the target.
std::string NPresetRandomizerTestPresets(int32_t first, int32_t count) {
    std::string out;
    for (int32_t i = first; i < first + count; ++i) {
        const std::string n = std::to_string(i);
        out += "<preset name=\"P" + n + "\" only" + n + "=\"1\" p0=\"" + n + "\"/>";
    }
    return out;
}

std::string NPresetRandomizerTestFolder(const char* name, int32_t first, int32_t count) {
    return std::string("<Directory Name=\"") + name + "\">" + NPresetRandomizerTestPresets(first, count) +
           "</Directory>";
}

// An independent model of the shared sequence.
uint32_t NPresetRandomizerTestDraw(uint32_t& state) {
    state = state * 214013u + 2531011u;
    return state >> 16;
}

TEST(NPresetRandomizer, MixCountFollowsThePoolSize) {
    struct Row {
        int32_t n;
        bool multi;
        int32_t expected;
    };
    const Row rows[] = {{2, false, 1},   {8, false, 1},      {9, false, 2},  {27, false, 2},
                        {28, false, 3},  {64, false, 3},     {65, false, 4}, {125, false, 4},
                        {126, false, 5}, {100000, false, 5}, {2, true, 1},   {3, true, 1},
                        {4, true, 2},    {15, true, 7},      {16, true, 8},  {1000, true, 8}};
    for (const Row& row : rows) {
        EXPECT_EQ(NPresetManagerBase::RandomMixCount(row.n, row.multi), row.expected) << row.n << " " << row.multi;
    }
}

TEST_F(NPresetRandomizerTestFiles, DrawsWithAFixedSeed) {
    // Which folder each document offers, and what the run must do with the shared sequence.
    enum Choice { WholeDocument, SingleAlways, MultiAlways, ByFirstDraw, NothingApplied };
    struct Row {
        const char* what;
        std::string body;
        Choice choice;
        int32_t single;  // pool size in single mode (whole document or "Randomizer")
        int32_t multi;   // pool size of "Randomizer Multi"
        int32_t firstSingle;
        int32_t firstMulti;
    };
    const Row rows[] = {
        {"five presets in nested folders",
         NPresetRandomizerTestPresets(0, 1) + "<Directory Name=\"A\">" + NPresetRandomizerTestPresets(1, 2) +
             NPresetRandomizerTestFolder("B", 3, 2) + "</Directory>",
         WholeDocument, 5, 0, 0, 0},
        {"only a multi folder of four",
         NPresetRandomizerTestPresets(0, 3) + NPresetRandomizerTestFolder("Randomizer Multi", 3, 4), MultiAlways, 0, 4,
         0, 3},
        {"both folders",
         NPresetRandomizerTestFolder("Randomizer", 0, 3) + NPresetRandomizerTestFolder("Randomizer Multi", 3, 2),
         ByFirstDraw, 3, 2, 0, 3},
        {"only a single folder, case ignored",
         NPresetRandomizerTestPresets(0, 2) + NPresetRandomizerTestFolder("RANDOMIZER", 2, 3), SingleAlways, 3, 0, 2,
         0},
        {"a randomizer folder below the top counts as an ordinary folder",
         "<Directory Name=\"A\">" + NPresetRandomizerTestFolder("Randomizer", 0, 2) + "</Directory>", WholeDocument, 2,
         0, 0, 0},
        {"a single folder of one preset",
         NPresetRandomizerTestPresets(0, 4) + NPresetRandomizerTestFolder("Randomizer", 4, 1), NothingApplied, 0, 0, 0,
         0},
    };
    for (const Row& row : rows) {
        WriteBytes(path, "<NTestSynthpresets>" + row.body + "</NTestSynthpresets>");
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(row.what) + ", seed " + std::to_string(seed));
            synth = PresetsTestSupport::Synth();
            SetRandomState(seed);
            const int32_t result = manager.GenerateRandomSettings();

            uint32_t model = seed;
            bool multi = row.choice == MultiAlways;
            if (row.choice == ByFirstDraw) multi = (NPresetRandomizerTestDraw(model) & 1) != 0;
            if (row.choice == SingleAlways || row.choice == NothingApplied) NPresetRandomizerTestDraw(model);
            if (row.choice == NothingApplied) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(synth.loads, 0);
                EXPECT_EQ(GetRandomState(), model);
                continue;
            }
            const int32_t n = multi ? row.multi : row.single;
            EXPECT_EQ(result, multi ? n * n : n);
            const int32_t base = (multi ? row.firstMulti : row.firstSingle) +
                                 static_cast<int32_t>(NPresetRandomizerTestDraw(model) % static_cast<uint32_t>(n));
            const std::string attributes = NStringTestSupport::Utf8(synth.loadedAttributes);
            EXPECT_NE(attributes.find("only" + std::to_string(base) + ";"), std::string::npos) << attributes;
            EXPECT_TRUE(synth.loadedActivePreset);
            EXPECT_EQ(synth.loads, 1);
            // The same state and file give the same run.
            const NString first = synth.loadedAttributes;
            const double value = synth.values[0];
            SetRandomState(seed);
            EXPECT_EQ(manager.GenerateRandomSettings(), result);
            EXPECT_EQ(synth.loadedAttributes, first);
            EXPECT_EQ(synth.values[0], value);
        }
    }
}

TEST_F(NPresetRandomizerTestFiles, MixesOnlyValuesOfStoredPresets) {
    WriteBytes(path, "<NTestSynthpresets>" + NPresetRandomizerTestPresets(0, 2) + "</NTestSynthpresets>");
    for (uint32_t seed = 10; seed < 40; ++seed) {
        SetRandomState(seed);
        ASSERT_EQ(manager.GenerateRandomSettings(), 2);
        // A pool of two uses both: every value comes from one of them.
        EXPECT_TRUE(synth.values[0] == 0 || synth.values[0] == 1) << synth.values[0];
    }
    EXPECT_EQ(view.refreshes, 30);
}

TEST_F(NPresetRandomizerTestFiles, UnreadableFilesAndSmallPoolsChangeNothing) {
    for (const std::string& text : {std::string(), std::string("<r><preset"), std::string("garbage"),
                                    std::string("<r>") + NPresetRandomizerTestPresets(0, 1) + "</r>"}) {
        if (text.empty()) {
            if (NFile::Exists(path)) NFile::Delete(path);
        } else {
            WriteBytes(path, text);
        }
        SetRandomState(77);
        EXPECT_EQ(manager.GenerateRandomSettings(), 0) << text;
        EXPECT_EQ(GetRandomState(), 77u) << text;
        EXPECT_EQ(synth.loads, 0);
        EXPECT_EQ(view.refreshes, 0);
    }
    // A refusing load hook gives 0 and no refresh.
    WriteBytes(path, "<r>" + NPresetRandomizerTestPresets(0, 3) + "</r>");
    synth.refuseLoad = true;
    EXPECT_EQ(manager.GenerateRandomSettings(), 0);
    EXPECT_EQ(view.refreshes, 0);
}

}  // namespace
