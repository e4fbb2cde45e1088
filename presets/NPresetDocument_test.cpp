#include <gtest/gtest.h>

#include <string>

#include "core/NException.h"
#include "presets/NPresetDocument.h"
#include "presets/PresetsTestSupport.h"

namespace {

using PresetsTestSupport::ReadBytes;
using PresetsTestSupport::WriteBytes;

class NPresetDocumentTest : public PresetsTestSupport::PresetFolder {
protected:
    void OpenWith(const std::string& text) {
        WriteBytes(path, text);
        document.Open(path, manager.NewDocumentName());
    }
    // The folder tree as text: name{children} per node.
    static std::string Tree(const NPresetTree& node) {
        std::string out = NStringTestSupport::Utf8(node.name) + "{";
        for (int32_t i = 0; i < node.ChildCount(); ++i) out += Tree(*node.Child(i));
        return out + "}";
    }
    static std::string Names(const NPresetTree& folder) {
        NList<NXMLItem*> list;
        NPresetDocument::ListPresets(folder, list);
        std::string out;
        for (NXMLItem* item : list) out += NStringTestSupport::Utf8(item->GetAttributeOrDefault("name", "-")) + ",";
        return out;
    }
    std::string Reopened() {
        NPresetDocument again;
        again.Open(path, "x");
        return Tree(*again.Root);
    }

    NPresetDocument document;
};

TEST_F(NPresetDocumentTest, FolderOperations) {
    document.Open(path, manager.NewDocumentName());
    EXPECT_EQ(document.Document.name, NString("NTestSynthpresets"));
    NPresetTree* first = document.NewFolder(*document.Root, "New folder ");
    NPresetTree* second = document.NewFolder(*document.Root, "New folder ");
    NPresetTree* inner = document.NewFolder(*first, "Inner");
    document.Document.SubItem(0)->AddSubItem("preset")->SetAttribute("name", "kept");
    EXPECT_EQ(Reopened(), "{New folder {Inner{}}New folder {}}");
    EXPECT_EQ(inner->level, 2);
    EXPECT_EQ(first->nextSibling, second);
    EXPECT_EQ(second->previousSibling, first);

    document.RenameFolder(*second, "");
    EXPECT_EQ(Reopened(), "{New folder {Inner{}}{}}");
    EXPECT_EQ(Names(*first), "kept,");

    EXPECT_EQ(document.DeleteFolder(*first), document.Root);
    EXPECT_EQ(Tree(*document.Root), "{{}}");
    EXPECT_EQ(Reopened(), "{{}}");
    EXPECT_EQ(ReadBytes(path).find("kept"), std::string::npos);
    EXPECT_EQ(document.Root->Child(0)->previousSibling, nullptr);
    EXPECT_THROW(document.DeleteFolder(*document.Root), NException);
    EXPECT_EQ(FolderListing(), "NTestSynthpresets.xml;");
}

TEST_F(NPresetDocumentTest, OpeningRewritesTheFileOnlyWhenItCompressesPresets) {
    const std::string plain = "<r><preset name=\"a\" p0=\"1\"/></r>";
    const std::string unnamedFirst = "<r><preset p0=\"1\"/><preset name=\"a\"/></r>";
    OpenWith(unnamedFirst);
    EXPECT_EQ(ReadBytes(path), unnamedFirst);
    OpenWith(plain);
    EXPECT_NE(ReadBytes(path).find("compressed=\"1\""), std::string::npos);
    EXPECT_EQ(document.Root->ChildCount(), 0);
}

TEST_F(NPresetDocumentTest, HostileNamesAreStoredAsTextAndNeverAsPaths) {
    const std::string huge(100000, 'x');
    const char* const names[] = {"../../escape", "a/b\\c", "", "..", "C:\\Windows", "<&\"'>", "\t\r\n"};
    document.Open(path, manager.NewDocumentName());
    for (const char* name : names) document.NewFolder(*document.Root, name);
    document.NewFolder(*document.Root, NString(huge.c_str()).Mid(0, 100000));
    NPresetDocument again;
    again.Open(path, "x");
    EXPECT_EQ(again.Root->ChildCount(), 8);
    // (Line breaks and tabs in attribute values are the XML layer's matter: not compared here.)
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(again.Root->Child(i)->name, NString(names[i])) << i;
    EXPECT_EQ(again.Root->Child(7)->name.Length(), 100000);
    EXPECT_EQ(FolderListing(), "NTestSynthpresets.xml;");
}

TEST_F(NPresetDocumentTest, HostileDocumentsAreRefused) {
    struct Row {
        const char* text;
        const char* message;  // null: any refusal
    };
    const Row rows[] = {
        {"<r><Directory Name=\"a\"><Directory><preset/></Directory></Directory></r>",
         "Could not find required attribute (Name)."},
        {"<r><preset name=\"x\"", nullptr},
        {"<r></x>", nullptr},
    };
    for (const Row& row : rows) {
        WriteBytes(path, row.text);
        try {
            NPresetDocument hostile;
            hostile.Open(path, "x");
            ADD_FAILURE() << row.text;
        } catch (const NException& e) {
            if (row.message != nullptr) {
                EXPECT_EQ(e.Message(), NString(row.message));
            }
        }
        EXPECT_EQ(ReadBytes(path), row.text);
    }
}

TEST_F(NPresetDocumentTest, PresetOperationsRecordTheCollectedIndex) {
    OpenWith(
        "<NTestSynthpresets><preset name=\"r0\"/><Directory Name=\"A\"><preset name=\"a0\"/><preset name=\"a1\"/>"
        "</Directory><preset name=\"r1\"/></NTestSynthpresets>");
    NPresetTree& folderA = *document.Root->Child(0);
    EXPECT_EQ(Names(folderA), "a0,a1,");
    // Loading a preset of a folder counts the root's presets first.
    document.LoadPreset(*document.Document.SubItem(1)->SubItem(1), manager, nullptr);
    EXPECT_EQ(manager.CurrentPresetIndex, 3);

    // Adding: the hook's index is the number of presets listed in the folder.
    synth.nameToGive = "new";
    synth.values[2] = 4.5;
    EXPECT_TRUE(document.AddPreset(folderA, manager, nullptr));
    EXPECT_EQ(synth.lastSaveIndex, 2);
    EXPECT_EQ(manager.CurrentPresetIndex, 4);
    EXPECT_EQ(Names(folderA), "a0,a1,new,");
    EXPECT_TRUE(folderA.data->SubItem(2)->HasAttribute("compressed"));

    // A cancelled prompt leaves the document and the file as they were.
    const std::string before = ReadBytes(path);
    synth.refuseSave = true;
    EXPECT_FALSE(document.AddPreset(folderA, manager, nullptr));
    EXPECT_EQ(Names(folderA), "a0,a1,new,");
    EXPECT_EQ(ReadBytes(path), before);

    // Replacing keeps the name, stores the current settings quietly, compresses again.
    synth.values[2] = -2;
    NXMLItem* replaced = folderA.data->SubItem(2);
    document.ReplacePreset(*replaced, manager, nullptr);
    EXPECT_TRUE(synth.lastSaveQuiet);
    EXPECT_EQ(replaced->GetAttributeOrDefault("name", ""), NString("new"));
    synth.values[2] = 0;
    manager.ApplyPreset(*replaced, nullptr);
    EXPECT_EQ(synth.values[2], -2);

    // Deleting leaves the index alone; a preset of another folder is refused.
    manager.CurrentPresetIndex = 9;
    document.DeletePreset(folderA, folderA.data->SubItem(0));
    EXPECT_EQ(Names(folderA), "a1,new,");
    EXPECT_THROW(document.DeletePreset(folderA, document.Document.SubItem(0)), NException);
    EXPECT_EQ(manager.CurrentPresetIndex, 9);
    NPresetDocument again;
    again.Open(path, "x");
    EXPECT_EQ(Names(*again.Root->Child(0)), "a1,new,");
}

TEST_F(NPresetDocumentTest, ExportAndImportRoundTrip) {
    OpenWith(
        "<NTestSynthpresets><preset name=\"r0\" p0=\"1\"/><Directory Name=\"A\"><preset name=\"a0\"/>"
        "<Directory Name=\"Sub\"><preset name=\"s0\"/></Directory></Directory>"
        "<Directory Name=\"B\"><preset name=\"b0\"/></Directory></NTestSynthpresets>");
    const NString whole = CombinePaths(folder, "whole.npresets");
    const NString folderA = CombinePaths(folder, "a.npresets");
    // Saving compresses the named presets in the document; exports keep them so.
    document.Save();
    document.ExportFolder(*document.Root, whole);
    document.ExportFolder(*document.Root->Child(0), folderA);
    NXMLItem exported;
    NPresetDocument::ReadImportFile(folderA, exported);
    EXPECT_EQ(exported.name, NString("Directory"));
    EXPECT_EQ(exported.GetAttributeOrDefault("Name", ""), NString("A"));

    // Importing A's file into B: B keeps its name, its contents become A's.
    EXPECT_EQ(document.ImportFolder(*document.Root->Child(1), exported), document.Root);
    EXPECT_EQ(Tree(*document.Root), "{A{Sub{}}B{Sub{}}}");
    EXPECT_EQ(Names(*document.Root->Child(1)), "a0,");
    EXPECT_EQ(Reopened(), "{A{Sub{}}B{Sub{}}}");

    // The whole document imported into the root of an empty one gives the same export again.
    NPresetManagerBase::SetPresetFolder(CombinePaths(folder, "other"));
    NFile::CreatePath(CombinePaths(folder, "other"));
    NPresetDocument fresh;
    fresh.Open(manager.GetPresetFilePath(), "NTestSynthpresets");
    NXMLItem all;
    NPresetDocument::ReadImportFile(whole, all);
    fresh.ImportFolder(*fresh.Root, all);
    const NString again = CombinePaths(folder, "again.npresets");
    fresh.ExportFolder(*fresh.Root, again);
    EXPECT_EQ(ReadBytes(again), ReadBytes(whole));

    // An import file with no sub-items empties the folder.
    NXMLItem empty("Directory");
    document.ImportFolder(*document.Root->Child(0), empty);
    EXPECT_EQ(Reopened(), "{A{}B{Sub{}}}");
}

TEST_F(NPresetDocumentTest, HostileImportFilesChangeNothing) {
    OpenWith("<NTestSynthpresets><Directory Name=\"A\"><preset name=\"a0\"/></Directory></NTestSynthpresets>");
    const std::string before = ReadBytes(path);
    const NString file = CombinePaths(folder, "hostile.npresets");
    for (const char* text : {"<r><Directory><preset/></Directory></r>", "<r><preset", "", "not xml"}) {
        WriteBytes(file, text);
        NXMLItem imported;
        EXPECT_THROW(NPresetDocument::ReadImportFile(file, imported), NException) << text;
        EXPECT_EQ(ReadBytes(path), before);
        EXPECT_EQ(Tree(*document.Root), "{A{}}");
    }
    NXMLItem missing;
    EXPECT_THROW(NPresetDocument::ReadImportFile(CombinePaths(folder, "missing.npresets"), missing), NException);
}

}  // namespace
