#include <gtest/gtest.h>

#include <string>

#include "core/NException.h"
#include "core/NRandom.h"
#include "core/text/format/NCommaLocaleTestSupport.h"
#include "presets/NPresetManagerT.h"
#include "presets/PresetsTestSupport.h"
#include "streams/NMemoryStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

using NStringTestSupport::Utf8;
using PresetsTestSupport::Parse;
using PresetsTestSupport::PresetText;
using PresetsTestSupport::ReadBytes;
using PresetsTestSupport::WriteBytes;
using NPresetManagerTestFiles = PresetsTestSupport::PresetFolder;

const char* const NPresetManagerTestHeader = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// n presets named P0.. with p0 = index, spread over the root and nested folders.
std::string NPresetManagerTestSpread(int32_t n) {
    std::string out = std::string(NPresetManagerTestHeader) + "<NTestSynthpresets>";
    for (int32_t i = 0; i < n; ++i) {
        const std::string name = "P" + std::to_string(i);
        if (i % 2 == 1) out += "<Directory Name=\"F" + std::to_string(i) + "\">";
        out += PresetText(name.c_str(), i, 0, 0, 0);
        if (i % 2 == 1) out += "</Directory>";
    }
    return out + "</NTestSynthpresets>";
}

std::string NPresetManagerTestNames(NList<NXMLItem*>& list) {
    std::string out;
    for (NXMLItem* item : list) out += NStringTestSupport::Utf8(item->GetAttributeOrDefault("name", "?")) + ",";
    return out;
}

TEST(NPresetManagerBase, CollectsRootPresetsFirstThenEachFolderDepthFirst) {
    NXMLItem document;
    Parse(document,
          "<whatever><preset name='p1'/><Directory Name='A'><preset name='a1'/>"
          "<Directory Name='B'><preset name='b1'/></Directory></Directory>"
          "<PRESET name='p2'><Directory Name='X'><preset name='hidden'/></Directory></PRESET>"
          "<other><preset name='ignored'/></other>"
          "<directory Name='C'><preset name='c1'/></directory></whatever>");
    NList<NXMLItem*> list;
    NPresetManagerBase::CollectPresets(document, list);
    EXPECT_EQ(NPresetManagerTestNames(list), "p1,p2,a1,b1,c1,");
    EXPECT_EQ(NPresetManagerBase::FindPresetIndex(document, list[3]), 3);
    EXPECT_EQ(NPresetManagerBase::FindPresetIndex(document, &document), -1);
}

TEST(NPresetManagerBase, DeeplyNestedFoldersAreCountedWithoutRecursion) {
    NXMLItem document("deep");
    NXMLItem* at = &document;
    for (int32_t i = 0; i < 200000; ++i) {
        at = at->AddSubItem("Directory");
        at->SetAttribute("Name", "d");
    }
    at->AddSubItem("preset");
    NList<NXMLItem*> list;
    NPresetManagerBase::CollectPresets(document, list);
    EXPECT_EQ(list.Count(), 1);
    NPresetTree tree;
    tree.Build(document);
    int32_t depth = 0;
    for (NPresetTree* node = &tree; node->ChildCount() > 0; node = node->Child(0)) ++depth;
    EXPECT_EQ(depth, 200000);
}

TEST(NPresetManagerBase, CompressesNamedPresetsUpToTheFirstUnnamedOne) {
    NXMLItem document;
    Parse(document, "<r><preset name='a' p0='1'/><preset value='FF0000FF'/><preset name='b' p0='2'/></r>");
    NPresetManagerBase::CompressPresets(document);
    EXPECT_EQ(document.SubItem(0)->GetAttributeOrDefault("compressed", ""), NString("1"));
    EXPECT_EQ(document.SubItem(0)->AttributeCount(), 2);
    EXPECT_EQ(document.SubItem(1)->AttributeCount(), 1);
    EXPECT_EQ(document.SubItem(2)->GetAttributeOrDefault("p0", ""), NString("2"));
    // The packed element is the whole plain preset.
    NXMLItem content;
    NPresetManagerBase::LoadPresetContent(*document.SubItem(0), content);
    EXPECT_EQ(content.name, NString("preset"));
    EXPECT_EQ(content.GetAttributeOrDefault("name", ""), NString("a"));
    EXPECT_EQ(content.GetAttributeOrDefault("p0", ""), NString("1"));
}

TEST(NPresetManagerBase, ADocumentRootNamedPresetStaysTheFolderOfItsPresets) {
    NXMLItem document;
    Parse(document,
          "<preset name='top'><preset name='a' p0='1'/><Directory Name='d'><preset name='b'/></Directory></preset>");
    EXPECT_EQ(NPresetManagerBase::CompressPresets(document), 2);
    EXPECT_FALSE(document.HasAttribute("compressed"));
    NList<NXMLItem*> presets;
    NPresetManagerBase::CollectPresets(document, presets);
    ASSERT_EQ(presets.Count(), 2);
    for (NXMLItem* preset : presets) EXPECT_EQ(preset->GetAttributeOrDefault("compressed", ""), NString("1"));
    // A preset element in a document is still converted as a whole.
    NXMLItem* added = document.AddSubItem("preset");
    added->SetAttribute("name", "c");
    added->AddSubItem("preset")->SetAttribute("name", "inner");
    EXPECT_EQ(NPresetManagerBase::CompressPresets(*added), 1);
    EXPECT_EQ(added->SubItemCount(), 0);
}

TEST_F(NPresetManagerTestFiles, DocumentsRoundTripToTheSameBytes) {
    WriteBytes(path, std::string(NPresetManagerTestHeader) +
                         "<custom><preset name=\"a\" p0=\"1.5\"/><Directory Name=\"F &amp; G\">" +
                         PresetText("b", 2, 3, 4, 5) +
                         "<keep x=\"1\">text</keep><preset value=\"1\"/></Directory></custom>");
    NXMLItem document;
    ASSERT_TRUE(NPresetManagerBase::ReadPresetDocument(path, document));
    EXPECT_EQ(document.name, NString("custom"));
    NPresetManagerBase::WritePresetDocument(document, path);
    const std::string first = ReadBytes(path);
    EXPECT_EQ(first.rfind(NPresetManagerTestHeader, 0), 0u);
    EXPECT_NE(first.find("<custom>\n\t<preset compressed=\"1\" name=\"a\">"), std::string::npos) << first;
    NXMLItem again;
    ASSERT_TRUE(NPresetManagerBase::ReadPresetDocument(path, again));
    NPresetManagerBase::WritePresetDocument(again, path);
    EXPECT_EQ(ReadBytes(path), first);
    // Under a decimal-comma locale the same document gives the same bytes.
    NCommaLocaleScope comma;
    if (!comma.Active()) GTEST_SKIP() << "no decimal-comma locale installed";
    NXMLItem third;
    NPresetManagerBase::ReadPresetDocument(path, third);
    NPresetManagerBase::WritePresetDocument(third, path);
    EXPECT_EQ(ReadBytes(path), first);
}

TEST_F(NPresetManagerTestFiles, ApplyingAPresetSetsTheParameters) {
    NXMLItem document;
    Parse(document, "<r>" + PresetText("full", 0.25, -1, 1000.5, 3) + "<preset p1='7.125'/>" +
                        "<preset p0='not a number' p2='1e3'/></r>");
    NXMLItem compressed;
    compressed.CopyFrom(document);
    NPresetManagerBase::CompressPresets(compressed);
    ASSERT_TRUE(compressed.SubItem(0)->HasAttribute("compressed"));
    struct Row {
        int32_t preset;
        double expected[4];
    };
    const Row rows[] = {{0, {0.25, -1, 1000.5, 3}}, {1, {0, 7.125, 0, 0}}, {2, {0, 0, 1000, 0}}};
    for (const Row& row : rows) {
        for (NXMLItem* source : {&document, &compressed}) {
            synth = PresetsTestSupport::Synth();
            EXPECT_TRUE(manager.ApplyPreset(*source->SubItem(row.preset), nullptr));
            for (int32_t i = 0; i < 4; ++i)
                EXPECT_DOUBLE_EQ(synth.values[i], row.expected[i]) << row.preset << " " << i;
        }
    }
    EXPECT_EQ(view.refreshes, 6);
    EXPECT_EQ(manager.CurrentPresetIndex, 0);
}

TEST_F(NPresetManagerTestFiles, CompressedPayloadsOfPlainXmlAndHostilePayloads) {
    // Hexadecimal digits of plain XML instead of zlib data load as well.
    const std::string plain = "<?xml version=\"1.0\"?><preset name=\"h\" p3=\"9\"/>";
    NXMLItem hex("preset");
    hex.SetAttribute("name", "h");
    hex.SetAttribute("compressed", "1");
    NMemoryStream bytes;
    bytes.Write(plain.data(), static_cast<int32_t>(plain.size()));
    NXMLItem::WriteBinary(hex, bytes, false);
    EXPECT_TRUE(manager.ApplyPreset(hex, nullptr));
    EXPECT_DOUBLE_EQ(synth.values[3], 9);
    // Payloads that are neither: the target is untouched and nothing is refreshed.
    synth = PresetsTestSupport::Synth();
    const int32_t refreshes = view.refreshes;
    for (const char* payload : {"", "ZZ", "00FF12", "20"}) {
        hex.text = payload;
        EXPECT_THROW(manager.ApplyPreset(hex, nullptr), NException) << payload;
    }
    EXPECT_EQ(synth.loads, 0);
    EXPECT_EQ(view.refreshes, refreshes);
}

struct NPresetManagerTestListener : NEventTarget {
    void Changed(NOnNotifyParams*) { ++changes; }
    int32_t changes = 0;
};

TEST_F(NPresetManagerTestFiles, ApplyingPostsTheChangeInsteadOfCallingIt) {
    NPresetManagerTestListener listener;
    NEventBase::ConnectMember(&manager.OnPresetChange, &listener, &NPresetManagerTestListener::Changed);
    NXMLItem preset;
    Parse(preset, PresetText("x", 1, 2, 3, 4));
    EXPECT_TRUE(manager.ApplyPreset(preset, nullptr));
    EXPECT_EQ(listener.changes, 0);
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(listener.changes, 1);
    synth.refuseLoad = true;
    EXPECT_FALSE(manager.ApplyPreset(preset, nullptr));
    ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(listener.changes, 1);
}

TEST_F(NPresetManagerTestFiles, RefusedLoadPostsNothing) {
    NXMLItem preset;
    Parse(preset, PresetText("x", 1, 2, 3, 4));
    synth.refuseLoad = true;
    EXPECT_FALSE(manager.ApplyPreset(preset, nullptr));
    EXPECT_EQ(view.refreshes, 0);
}

TEST_F(NPresetManagerTestFiles, StepsWrapAroundTheCollectedList) {
    struct Row {
        int32_t presets;
        int32_t current;
        int32_t step;
        int32_t applied;
    };
    const Row rows[] = {{5, 0, -1, 4}, {5, 4, 1, 0}, {3, 7, 1, 2},         {3, -1000, -1, 0},
                        {3, -2, 1, 2}, {1, 0, 1, 0}, {4, 2147483647, 1, 0}};
    for (const Row& row : rows) {
        WriteBytes(path, NPresetManagerTestSpread(row.presets));
        manager.CurrentPresetIndex = row.current;
        synth.values[0] = -1;
        EXPECT_TRUE(manager.StepPreset(nullptr, row.step));
        EXPECT_EQ(manager.CurrentPresetIndex, row.applied) << row.presets << " " << row.current << " " << row.step;
        // The spread puts preset i's index in p0, and collects the root's presets first.
        NXMLItem document;
        NPresetManagerBase::ReadPresetDocument(path, document);
        NList<NXMLItem*> list;
        NPresetManagerBase::CollectPresets(document, list);
        EXPECT_EQ(synth.values[0], NStorageValues::ReadInteger(list[row.applied]->GetAttributeOrDefault("p0", "")));
    }
}

TEST_F(NPresetManagerTestFiles, StepAndRandomChoiceNeedPresets) {
    manager.CurrentPresetIndex = 3;
    EXPECT_FALSE(manager.StepPreset(nullptr, 1));  // no file
    EXPECT_FALSE(manager.ApplyRandomPreset(nullptr));
    for (const std::string& text : {std::string("<r><Directory Name=\"empty\"/></r>"), std::string("<r><preset"),
                                    std::string("\x01\x02 not xml")}) {
        WriteBytes(path, text);
        EXPECT_FALSE(manager.StepPreset(nullptr, 1)) << text;
        EXPECT_FALSE(manager.ApplyRandomPreset(nullptr)) << text;
    }
    EXPECT_EQ(manager.CurrentPresetIndex, 3);
    EXPECT_EQ(synth.loads, 0);
    WriteBytes(path, NPresetManagerTestSpread(1));
    EXPECT_TRUE(manager.ApplyRandomPreset(nullptr));
    EXPECT_EQ(manager.CurrentPresetIndex, 0);
}

TEST_F(NPresetManagerTestFiles, AddingPresetsToTheFile) {
    synth.values[0] = 0.5;
    manager.AddPreset();
    // Written indented, as for every stored type of the class library (the plug-in's go without).
    EXPECT_EQ(ReadBytes(path), std::string(NPresetManagerTestHeader) +
                                   "<NTestSynthpresets>\n\t<preset p0=\"0.500000\" p1=\"0.000000\" p2=\"0.000000\" "
                                   "p3=\"0.000000\"/>\n</NTestSynthpresets>\n");
    EXPECT_EQ(synth.lastSaveIndex, 0);
    EXPECT_FALSE(synth.lastSaveQuiet);
    // A cancelled prompt leaves the file byte for byte.
    const std::string before = ReadBytes(path);
    synth.refuseSave = true;
    manager.AddPreset();
    EXPECT_EQ(ReadBytes(path), before);
    // A named preset is appended, compressed; the index is not changed.
    synth.refuseSave = false;
    synth.nameToGive = "Second";
    manager.CurrentPresetIndex = 5;
    manager.AddPreset();
    NXMLItem document;
    NPresetManagerBase::ReadPresetDocument(path, document);
    ASSERT_EQ(document.SubItemCount(), 2);
    // The unnamed first preset stops the compression: the named one after it stays plain.
    EXPECT_EQ(document.SubItem(1)->GetAttributeOrDefault("name", ""), NString("Second"));
    EXPECT_FALSE(document.SubItem(1)->HasAttribute("compressed"));
    EXPECT_EQ(manager.CurrentPresetIndex, 5);
    // A file that cannot be parsed is not replaced by a document holding only the new preset.
    WriteBytes(path, "<r><preset name=\"kept\"/><unfinished");
    EXPECT_THROW(manager.AddPreset(), NException);
    EXPECT_EQ(ReadBytes(path), "<r><preset name=\"kept\"/><unfinished");
}

TEST_F(NPresetManagerTestFiles, AFileThatCannotBeCreatedIsReportedUnderItsOwnName) {
    const NString missing = CombinePaths(folder, "missing");
    NPresetManagerBase::SetPresetFolder(missing);
    const NString target = manager.GetPresetFilePath();
    try {
        manager.AddPreset();
        ADD_FAILURE() << "no exception";
    } catch (const NException& e) {
        EXPECT_EQ(e.Code(), NException::OpenFailure);
        EXPECT_EQ(Utf8(e.Message()), "File \"" + Utf8(target) +
                                         "\" could not be created. Make sure there is no write-protected file "
                                         "already existing.");
    }
    EXPECT_FALSE(NFile::Exists(missing));
}

TEST_F(NPresetManagerTestFiles, ADecimalCommaLocaleWritesAndReadsTheSameFiles) {
    const double values[4] = {0.5, -1.25, 1000.125, 3e-6};
    const auto addAndRead = [&] {
        if (NFile::Exists(path)) NFile::Delete(path);
        for (int32_t i = 0; i < 4; ++i) synth.values[i] = values[i];
        synth.nameToGive = "Comma";
        manager.AddPreset();
        synth.nameToGive = NString();
        manager.AddPreset();
        const std::string bytes = ReadBytes(path);
        synth = PresetsTestSupport::Synth();
        manager.CurrentPresetIndex = 1;
        EXPECT_TRUE(manager.StepPreset(nullptr, 1));
        for (int32_t i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(synth.values[i], values[i]) << i;
        return bytes;
    };
    const std::string plain = addAndRead();
    EXPECT_NE(plain.find("p1=\"-1.250000\""), std::string::npos) << plain;
    NCommaLocaleScope comma;
    if (!comma.Active()) GTEST_SKIP() << "no decimal-comma locale installed";
    EXPECT_EQ(addAndRead(), plain);
}

TEST_F(NPresetManagerTestFiles, TheKindNeverLeadsOutOfThePresetFolder) {
    for (const char* kind : {"../up", "a/b", "a\\b", "C:x", "tab\t"}) {
        manager.Kind = kind;
        EXPECT_THROW(manager.GetPresetFilePath(), NException) << kind;
        EXPECT_FALSE(manager.StepPreset(nullptr, 1));
        EXPECT_THROW(manager.AddPreset(), NException);
    }
    manager.Kind = "..";
    EXPECT_EQ(manager.GetPresetFilePath(), CombinePaths(folder, "..presets.xml"));
    EXPECT_EQ(FolderListing(), "");
}

TEST(NPresetManagerBase, StoresTheCurrentPresetIndex) {
    struct Row {
        const char* text;  // null: no attribute
        int32_t expected;
    };
    const Row rows[] = {{"-3", -3},
                        {"12abc", 12},
                        {"abc", 0},
                        {"", 0},
                        {nullptr, 41},
                        {"99999999999", 0},
                        {"000000000012", 12},
                        {"-0000000000003", -3},
                        {"2147483647", 2147483647},
                        {"2147483648", 0},
                        {"-2147483648", -2147483647 - 1},
                        {"+5", 0}};
    NPresetManagerT<PresetsTestSupport::Synth> manager;
    for (const Row& row : rows) {
        NXMLItem settings("settings");
        if (row.text != nullptr) settings.SetAttribute("CurrentPresetIndex", row.text);
        manager.CurrentPresetIndex = 41;
        manager.StoreCurrentPresetIndex(NStorage{false, &settings});
        EXPECT_EQ(manager.CurrentPresetIndex, row.expected) << (row.text != nullptr ? row.text : "none");
    }
    NXMLItem saved("settings");
    saved.SetAttribute("CurrentPresetIndex", "7");
    manager.CurrentPresetIndex = -1;
    manager.StoreCurrentPresetIndex(NStorage{true, &saved});
    EXPECT_EQ(saved.GetAttributeOrDefault("CurrentPresetIndex", ""), NString("-1"));
}

}  // namespace
