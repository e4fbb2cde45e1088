// The preset window on the off-screen window system: what it builds from the preset file (folders,
// rows, button states, the current preset selected), the folder and preset handlers with the file
// written after each change, export and import through the installed file chooser, and the window's
// life beside its manager and its owner. Prompts and questions are answered in advance.

#include "presets/gui/NPresetWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "core/text/NStringTestSupport.h"
#include "gui/NGuiTestSupport.h"
#include "gui/NKeyCodes.h"
#include "gui/NTestStyle.h"
#include "presets/PresetsTestSupport.h"
#include "presets/gui/PresetsGuiTestSupport.h"
#include "streams/xml/NXMLItem.h"

namespace {

using NStringTestSupport::Utf8;
using PresetsGuiTestSupport::Answer;
using PresetsGuiTestSupport::Answers;
using PresetWindowTestWindow = NPresetManagerT<PresetsTestSupport::Synth>::PresetWindow;

// The folders and preset names of a document: presets by name ('?' without one), folders as
// [Name:...], in document order.
std::string PresetWindowTestOutline(const NXMLItem& folder) {
    std::string out;
    for (int32_t i = 0; i < folder.SubItemCount(); ++i) {
        const NXMLItem& sub = *folder.SubItem(i);
        if (!out.empty()) out += ",";
        if (NPresetManagerBase::IsDirectory(sub)) {
            out += "[" + Utf8(sub.GetAttributeOrDefault("Name", "")) + ":" + PresetWindowTestOutline(sub) + "]";
        } else {
            NString name;
            out += NPresetManagerBase::GetPresetName(sub, name) ? Utf8(name) : std::string("?");
        }
    }
    return out;
}

// The direct child of parent with the id, as a button.
NButton* PresetWindowTestButton(NControl* parent, const char* id) {
    for (NControl* child : parent->children)
        if (child->GetId() == NString(id)) return dynamic_cast<NButton*>(child);
    return nullptr;
}

class PresetWindowTest : public PresetsTestSupport::PresetFolder {
protected:
    PresetWindowTest() : session(new NTestStyle), system(session.System()) {}
    void TearDown() override {
        NPresetWindowBase::fileChooser = nullptr;
        PresetFolder::TearDown();
    }

    // The preset file: root presets p1 (1), p2 (2), folder A with a1 (3), folder B inside A with b1 (4).
    void WriteStandardFile() {
        using PresetsTestSupport::PresetText;
        PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets>" + PresetText("p1", 1, 0, 0, 0) +
                                                 PresetText("p2", 2, 0, 0, 0) + "<Directory Name='A'>" +
                                                 PresetText("a1", 3, 0, 0, 0) + "<Directory Name='B'>" +
                                                 PresetText("b1", 4, 0, 0, 0) + "</Directory></Directory>" +
                                                 "</NTestSynthpresets>");
        std::string bytes = PresetsTestSupport::ReadBytes(path);
        for (char& c : bytes)
            if (c == '\'') c = '"';
        PresetsTestSupport::WriteBytes(path, bytes);
    }
    std::unique_ptr<PresetWindowTestWindow> Open() {
        auto window = std::make_unique<PresetWindowTestWindow>(manager, nullptr);
        return window;
    }
    // The names the list shows, comma-separated.
    static std::string Rows(PresetWindowTestWindow& window) {
        std::string out;
        for (int32_t i = 0; i < window.PresetList->GetCount(); ++i) {
            if (i > 0) out += ",";
            out += Utf8(window.PresetList->GetItemAt(i)->GetText());
        }
        return out;
    }
    // The enable states of rename, delete (folder), load, replace, delete (preset) as 0/1 digits.
    static std::string Enabled(PresetWindowTestWindow& window) {
        std::string out;
        for (NButton* b : {window.RenameFolderButton, window.DeleteFolderButton, window.LoadButton,
                           window.ReplaceButton, window.DeletePresetButton})
            out += b->GetFlag(NControlFlag::Enabled) ? "1" : "0";
        return out;
    }
    std::string FileOutline() const {
        NXMLItem document;
        if (!NPresetManagerBase::ReadPresetDocument(path, document)) return "(none)";
        return PresetWindowTestOutline(document);
    }
    void SelectFolder(PresetWindowTestWindow& window, NPresetTree* node) {
        window.Tree->SetSelectedItem(node, true);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }
    void Press(NButton* button) {
        button->Click(button->windowX + 2, button->windowY + 2);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }

    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
};

TEST_F(PresetWindowTest, WithoutAFileShowsTheDefaultFolderOnly) {
    auto window = Open();
    EXPECT_EQ(window->GetId(), NString("NTestSynthpresets"));
    EXPECT_EQ(window->GetCaption(), NString("Presets"));
    EXPECT_EQ(window->Presets.Document.name, NString("NTestSynthpresetspresets"));
    EXPECT_EQ(window->Tree->root, &window->Presets.Root);
    EXPECT_TRUE(window->Tree->Has(NTreeControlBase::ShowRoot));
    EXPECT_EQ(window->Presets.Root.ChildCount(), 0);
    EXPECT_EQ(window->SelectedFolder(), &window->Presets.Root);
    EXPECT_EQ(Rows(*window), "");
    EXPECT_EQ(Enabled(*window), "00000");
    EXPECT_TRUE(window->ExportButton->GetFlag(NControlFlag::Enabled));
    EXPECT_TRUE(window->ImportButton->GetFlag(NControlFlag::Enabled));
    EXPECT_FALSE(window->LoadButton->GetFlag(NControlFlag::TabStop));
    EXPECT_EQ(window->PendingPreset, nullptr);
    EXPECT_EQ(FileOutline(), "(none)");
    EXPECT_EQ(Utf8(window->Presets.Root.GetContent()->GetText()), "Default");
}

TEST_F(PresetWindowTest, BuildsFoldersAndRowsAndSelectsTheCurrentPreset) {
    WriteStandardFile();
    manager.CurrentPresetIndex = 2;  // a1: the root's presets are counted first
    auto window = Open();
    // Opening rewrote the file with its presets compressed.
    EXPECT_NE(PresetsTestSupport::ReadBytes(path).find("compressed"), std::string::npos);
    EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1]]");
    ASSERT_EQ(window->Presets.Root.ChildCount(), 1);
    NPresetTree* a = window->Presets.Root.Child(0);
    EXPECT_EQ(window->SelectedFolder(), a);
    EXPECT_EQ(Rows(*window), "a1");
    EXPECT_EQ(window->PresetList->current, 0);
    EXPECT_EQ(Enabled(*window), "11111");
    EXPECT_NE(window->PendingPreset, nullptr);

    SelectFolder(*window, &window->Presets.Root);
    EXPECT_EQ(Rows(*window), "p1,p2");
    EXPECT_EQ(Enabled(*window), "00111");
    SelectFolder(*window, a->Child(0));
    EXPECT_EQ(Rows(*window), "b1");

    // A saved state naming folder B: the pending preset wins once, then the state alone counts.
    NXMLItem state("state");
    window->SaveState(&state);
    window->LoadState(&state);
    EXPECT_EQ(window->SelectedFolder(), a);
    EXPECT_EQ(window->PendingPreset, nullptr);
    window->LoadState(&state);
    EXPECT_EQ(window->SelectedFolder(), a->Child(0));
    EXPECT_EQ(Rows(*window), "b1");
}

TEST_F(PresetWindowTest, CurrentIndexOutsideTheListSelectsNothing) {
    WriteStandardFile();
    for (int32_t index : {-1, 4, 1000}) {
        manager.CurrentPresetIndex = index;
        auto window = Open();
        EXPECT_EQ(window->PendingPreset, nullptr);
        EXPECT_EQ(window->SelectedFolder(), &window->Presets.Root);
        EXPECT_EQ(Rows(*window), "p1,p2");
    }
}

// A preset with an empty name reads "Unnamed preset"; one without "name" gets no row. Such a file is
// not rewritten at opening.
TEST_F(PresetWindowTest, RowsOfUnnamedPresets) {
    using PresetsTestSupport::PresetText;
    const std::string text = "<NTestSynthpresets>" + PresetText("", 1, 0, 0, 0) + PresetText(nullptr, 2, 0, 0, 0) +
                             PresetText("last", 3, 0, 0, 0) + "</NTestSynthpresets>";
    PresetsTestSupport::WriteBytes(path, text);
    auto window = Open();
    EXPECT_EQ(Rows(*window), "Unnamed preset,last");
    EXPECT_EQ(PresetsTestSupport::ReadBytes(path), text);
}

// A folder without "Name" cannot be shown: the window is not built.
TEST_F(PresetWindowTest, NamelessFolderThrows) {
    PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets><Directory/></NTestSynthpresets>");
    EXPECT_THROW(Open(), NException);
    EXPECT_EQ(manager.Window, nullptr);
}

}  // namespace

namespace {

// New, rename and delete of folders through the tree's buttons, each written to the file at once;
// Cancel and "No" change nothing.
TEST_F(PresetWindowTest, FolderButtons) {
    WriteStandardFile();
    auto window = Open();
    NPresetTree& root = window->Presets.Root;
    NButton* add = PresetWindowTestButton(window->Tree, "add");
    ASSERT_NE(add, nullptr);
    {
        Answers answers(session, {Answer::Keep(), Answer::Cancel()});
        Press(add);
        EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1]],[New folder :]");
        ASSERT_EQ(root.ChildCount(), 2);
        EXPECT_EQ(window->SelectedFolder(), root.Child(1));
        EXPECT_EQ(Rows(*window), "");
        EXPECT_EQ(Enabled(*window), "11000");
        Press(add);  // cancelled
        EXPECT_EQ(root.Child(1)->ChildCount(), 0);
        EXPECT_EQ(answers.seen, (std::vector<std::string>{"prompt:Enter name of the new folder|New folder ",
                                                          "prompt:Enter name of the new folder|New folder "}));
    }
    {
        Answers answers(session, {Answer::Ok(""), Answer::Cancel()});
        Press(window->RenameFolderButton);
        EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1]],[:]");
        Press(window->RenameFolderButton);
        EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1]],[:]");
        EXPECT_EQ(answers.seen[1], "prompt:Enter new name of the folder|");
    }
    {
        SelectFolder(*window, root.Child(0));
        Answers answers(session, {Answer::No(), Answer::Yes()});
        Press(window->DeleteFolderButton);
        EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1]],[:]");
        Press(window->DeleteFolderButton);
        EXPECT_EQ(FileOutline(), "p1,p2,[:]");
        EXPECT_EQ(window->SelectedFolder(), &root);
        EXPECT_EQ(Rows(*window), "p1,p2");
        EXPECT_EQ(answers.seen[0],
                  "box:Question|Are you sure you want to delete selected folder including all presets and subfolders?");
        EXPECT_EQ(answers.Used(), 2u);
    }
    // The top folder has no parent: its delete does nothing (its button is disabled anyway).
    window->OnDeleteFolder();
    EXPECT_EQ(FileOutline(), "p1,p2,[:]");
}

// Load by the button, a double-click and Enter; add and replace close the window; delete asks first.
TEST_F(PresetWindowTest, PresetButtons) {
    WriteStandardFile();
    auto window = Open();
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    SelectFolder(*window, window->Presets.Root.Child(0)->Child(0));
    EXPECT_EQ(Rows(*window), "b1");
    Press(window->LoadButton);
    EXPECT_EQ(synth.values[0], 4);
    EXPECT_EQ(manager.CurrentPresetIndex, 3);
    synth.values[0] = 0;
    NOnClickParams doubleClick;
    doubleClick.sender = window->PresetList;
    window->PresetList->leftDoubleClick.CallNow(doubleClick);
    EXPECT_EQ(synth.values[0], 4);
    synth.values[0] = 0;
    NSystemEvent enter;
    enter.type = NSystemEvent::KeyDown;
    enter.key = NKeyCode::Enter;
    window->PresetList->SetFocus();
    NGuiTestSupport::Inject(system, window.get(), enter);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_EQ(synth.values[0], 4);

    // Add: the save hook names the preset; the window closes with 2.
    synth.values[0] = 9;
    synth.nameToGive = "added";
    NButton* add = PresetWindowTestButton(window->PresetList, "add");
    ASSERT_NE(add, nullptr);
    Press(add);
    EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1,added]]");
    EXPECT_EQ(synth.lastSaveIndex, 1);
    EXPECT_EQ(manager.CurrentPresetIndex, 4);
    EXPECT_EQ(window->modalResult, 2);
    EXPECT_FALSE(window->GetFlag(NControlFlag::WindowShown));
}

}  // namespace
