// The preset window on the off-screen window system: what it builds from the preset file (folders,
// rows, button states, the current preset selected), the folder and preset handlers with the file
// written after each change, export and import through the installed file chooser, and the window's
// life beside its manager and its owner. Prompts and questions are answered in advance.

#include "presets/gui/NPresetWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "core/text/NStringTestSupport.h"
#include "gui/content/NControlContent.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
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

// A click on a button of a shown window, through the window system as the mouse gives it.
void PresetWindowTestClick(NWindowSystemOffscreen& system, NControl* window, NButton* button) {
    ASSERT_NE(button, nullptr);
    NGuiTestSupport::Click(system, window, button->windowX + 2, button->windowY + 2);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
}

class PresetWindowTest : public PresetsTestSupport::PresetFolder {
protected:
    PresetWindowTest() : session(new NTestStyle), system(session.System()) {}
    void TearDown() override {
        NPresetWindowBase::fileChooser = nullptr;
        NPresetWindowBase::onlineExchange = nullptr;
        PresetFolder::TearDown();
    }

    // The preset file: root presets p1 (1), p2 (2), folder A with a1 (3), folder B inside A with b1 (4).
    void WriteStandardFile() {
        using PresetsTestSupport::PresetText;
        PresetsTestSupport::WriteBytes(
            path, "<NTestSynthpresets>" + PresetText("p1", 1, 0, 0, 0) + PresetText("p2", 2, 0, 0, 0) +
                      "<Directory Name='A'>" + PresetText("a1", 3, 0, 0, 0) + "<Directory Name='B'>" +
                      PresetText("b1", 4, 0, 0, 0) + "</Directory></Directory>" + "</NTestSynthpresets>");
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
    EXPECT_EQ(window->Tree->root, window->Presets.Root);
    EXPECT_TRUE(window->Tree->Has(NTreeControlBase::ShowRoot));
    EXPECT_EQ(window->Presets.Root->ChildCount(), 0);
    EXPECT_EQ(window->SelectedFolder(), window->Presets.Root);
    EXPECT_EQ(Rows(*window), "");
    EXPECT_EQ(Enabled(*window), "00000");
    EXPECT_TRUE(window->ExportButton->GetFlag(NControlFlag::Enabled));
    EXPECT_TRUE(window->ImportButton->GetFlag(NControlFlag::Enabled));
    EXPECT_FALSE(window->LoadButton->GetFlag(NControlFlag::TabStop));
    EXPECT_EQ(window->PendingPreset, nullptr);
    EXPECT_EQ(FileOutline(), "(none)");
    EXPECT_EQ(Utf8(window->Presets.Root->GetContent()->GetText()), "Default");
    EXPECT_EQ(window->Presets.Root->GetContent()->font, int32_t(NStdFont::Italic));
    // Made at the token size of 1 by 1; showing gives it what its contents need.
    EXPECT_EQ(window->width, 1);
    EXPECT_EQ(window->height, 1);
    // Shown and painted whole: the tree draws its rows from the folder nodes.
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    NBitmap picture;
    system.CaptureWindowBitmap(window.get(), picture);
    EXPECT_GT(picture.Size().x, 150);
    EXPECT_GE(window->width, window->minimalWidth);
    EXPECT_GE(window->height, window->minimalHeight);
    EXPECT_GT(window->PresetList->height, 0);
    EXPECT_EQ(FileOutline(), "(none)");
}

TEST_F(PresetWindowTest, BuildsFoldersAndRowsAndSelectsTheCurrentPreset) {
    WriteStandardFile();
    manager.CurrentPresetIndex = 2;  // a1: the root's presets are counted first
    auto window = Open();
    // Opening rewrote the file with its presets compressed.
    EXPECT_NE(PresetsTestSupport::ReadBytes(path).find("compressed"), std::string::npos);
    EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1]]");
    ASSERT_EQ(window->Presets.Root->ChildCount(), 1);
    NPresetTree* a = window->Presets.Root->Child(0);
    EXPECT_EQ(window->SelectedFolder(), a);
    EXPECT_EQ(Rows(*window), "a1");
    EXPECT_EQ(window->PresetList->current, 0);
    EXPECT_EQ(Enabled(*window), "11111");
    EXPECT_NE(window->PendingPreset, nullptr);

    SelectFolder(*window, window->Presets.Root);
    EXPECT_EQ(Rows(*window), "p1,p2");
    EXPECT_EQ(Enabled(*window), "00111");
    // Columns as wide as the widest row plus 10, as many as fit.
    int32_t widest = 0;
    {
        NMeasuringScope scope(*window);
        ASSERT_NE(scope.Drawer(), nullptr);
        for (int32_t i = 0; i < window->PresetList->GetCount(); ++i) {
            int32_t w = 0;
            int32_t h = 0;
            window->PresetList->GetItemAt(i)->content->ComputeSize(*scope.Drawer(), w, h);
            widest = std::max(widest, w);
        }
    }
    EXPECT_GT(widest, 0);
    EXPECT_EQ(window->PresetList->columnWidth, widest + 10);
    EXPECT_NE(window->PresetList->options & NListBoxBase::ComputeColumnCount, 0);
    EXPECT_EQ(window->PresetList->GetItemAt(0)->content->textFlags, 24);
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
        EXPECT_EQ(window->SelectedFolder(), window->Presets.Root);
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
    // Add proposes the name after the rows listed (2), not after every preset element (3).
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    synth.nameToGive = "added";
    PresetWindowTestClick(system, window.get(), PresetWindowTestButton(window->PresetList, "add"));
    EXPECT_EQ(synth.lastSaveIndex, 2);
}

// Replace, like Add, gives the save hook the number of rows the folder lists (2), not of its preset
// elements (3): a preset without "name" has no row.
TEST_F(PresetWindowTest, ReplaceCountsTheRowsOfItsFolder) {
    using PresetsTestSupport::PresetText;
    PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets>" + PresetText("p1", 1, 0, 0, 0) +
                                             "<Directory Name=\"A\">" + PresetText(nullptr, 2, 0, 0, 0) +
                                             PresetText("", 3, 0, 0, 0) + PresetText("last", 4, 0, 0, 0) +
                                             "</Directory></NTestSynthpresets>");
    auto window = Open();
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    SelectFolder(*window, window->Presets.Root->Child(0));
    ASSERT_EQ(Rows(*window), "Unnamed preset,last");
    window->PresetList->SetSelectedIndex(1, false);
    Answers answers(session, {Answer::Yes()});
    PresetWindowTestClick(system, window.get(), window->ReplaceButton);
    EXPECT_EQ(answers.Used(), 1u);
    EXPECT_TRUE(synth.lastSaveQuiet);
    EXPECT_EQ(synth.lastSaveIndex, 2);
    EXPECT_EQ(manager.CurrentPresetIndex, 3);
}

// A folder without "Name" cannot be shown: the window is not built.
TEST_F(PresetWindowTest, NamelessFolderThrows) {
    PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets>" + PresetsTestSupport::PresetText("p1", 1, 0, 0, 0) +
                                             "<Directory/></NTestSynthpresets>");
    EXPECT_THROW(Open(), NException);
    EXPECT_EQ(manager.Window, nullptr);
    // The presets were compressed and written back before the folders were read.
    EXPECT_NE(PresetsTestSupport::ReadBytes(path).find("compressed"), std::string::npos);
}

}  // namespace

namespace {

// New, rename and delete of folders through the tree's buttons, each written to the file at once;
// Cancel and "No" change nothing.
TEST_F(PresetWindowTest, FolderButtons) {
    WriteStandardFile();
    auto window = Open();
    NPresetTree& root = *window->Presets.Root;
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
    SelectFolder(*window, window->Presets.Root->Child(0)->Child(0));
    EXPECT_EQ(Rows(*window), "b1");
    Press(window->LoadButton);
    EXPECT_EQ(synth.values[0], 4);
    EXPECT_EQ(manager.CurrentPresetIndex, 3);
    // The preset loaded here is the current one for the plug-in's own replace as well.
    synth.values[1] = 7;
    EXPECT_TRUE(manager.ReplaceCurrentPreset(nullptr));
    synth.values[1] = 0;
    synth.values[0] = 0;
    const NRect row = window->PresetList->GetItemRect(0);
    ASSERT_FALSE(row.IsEmpty());
    NGuiTestSupport::DoubleClick(system, window.get(), window->PresetList->windowX + (row.left + row.right) / 2,
                                 window->PresetList->windowY + (row.top + row.bottom) / 2);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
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

namespace {

// Replace keeps the name and position and stores the current settings; delete asks first; a cancelled
// add leaves the folder, the file and the window as they were.
TEST_F(PresetWindowTest, ReplaceDeleteAndCancelledAdd) {
    WriteStandardFile();
    auto window = Open();
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    const std::string before = PresetsTestSupport::ReadBytes(path);
    synth.refuseSave = true;
    Press(PresetWindowTestButton(window->PresetList, "add"));
    EXPECT_EQ(PresetsTestSupport::ReadBytes(path), before);
    EXPECT_EQ(Rows(*window), "p1,p2");
    EXPECT_TRUE(window->GetFlag(NControlFlag::WindowShown));
    EXPECT_EQ(PresetWindowTestOutline(window->Presets.Document), "p1,p2,[A:a1,[B:b1]]");
    synth.refuseSave = false;

    window->PresetList->SetSelectedIndex(1, false);
    {
        Answers answers(session, {Answer::No(), Answer::Yes()});
        Press(window->DeletePresetButton);
        EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1]]");
        Press(window->DeletePresetButton);
        EXPECT_EQ(FileOutline(), "p1,[A:a1,[B:b1]]");
        EXPECT_EQ(Rows(*window), "p1");
        EXPECT_EQ(answers.seen[1], "box:Question|Are you sure you want to delete selected preset?");
    }
    manager.CurrentPresetIndex = 7;
    {
        Answers answers(session, {Answer::Yes()});
        window->PresetList->SetSelectedIndex(0, false);
        Press(window->DeletePresetButton);
    }
    EXPECT_EQ(FileOutline(), "[A:a1,[B:b1]]");
    EXPECT_EQ(Enabled(*window), "00000");
    EXPECT_EQ(manager.CurrentPresetIndex, 7);

    SelectFolder(*window, window->Presets.Root->Child(0));
    synth.values[0] = 42;
    {
        Answers answers(session, {Answer::No(), Answer::Yes()});
        Press(window->ReplaceButton);
        EXPECT_TRUE(window->GetFlag(NControlFlag::WindowShown));
        Press(window->ReplaceButton);
        EXPECT_EQ(answers.seen[0], "box:Question|Are you sure you want to replace selected preset?");
    }
    EXPECT_TRUE(synth.lastSaveQuiet);
    EXPECT_FALSE(window->GetFlag(NControlFlag::WindowShown));
    EXPECT_EQ(FileOutline(), "[A:a1,[B:b1]]");
    EXPECT_EQ(manager.CurrentPresetIndex, 0);
    NXMLItem document;
    NPresetManagerBase::ReadPresetDocument(path, document);
    NXMLItem content;
    NPresetManagerBase::LoadPresetContent(*document.SubItem(0)->SubItem(0), content);
    EXPECT_EQ(Utf8(content.GetAttributeOrDefault("p0", "")), "42.000000");
}

// Without a selection the handlers change nothing and show nothing.
TEST_F(PresetWindowTest, HandlersWithoutSelectionDoNothing) {
    WriteStandardFile();
    auto window = Open();
    const std::string before = PresetsTestSupport::ReadBytes(path);
    window->PresetList->SetSelectedIndex(-1, false);
    window->PresetList->current = 5;
    Answers answers(session, {});
    window->OnLoadPreset();
    window->OnReplacePreset();
    window->OnDeletePreset();
    window->Tree->SetSelectedItem(nullptr, false);
    window->OnNewFolder();
    window->OnRenameFolder();
    window->OnDeleteFolder();
    EXPECT_EQ(synth.loads, 0);
    EXPECT_EQ(PresetsTestSupport::ReadBytes(path), before);
    EXPECT_TRUE(answers.seen.empty());
}

// A file that can be neither read nor written: the error box over the window; a change is refused
// before it reaches the document, and the tree and the list keep showing the document.
TEST_F(PresetWindowTest, WriteFailureShowsTheErrorBox) {
    WriteStandardFile();
    auto window = Open();
    window->Presets.Path = folder;  // a folder: the file cannot be read or written
    {
        Answers answers(session, {Answer::Keep(), Answer::Close()});
        window->OnNewFolder();
        ASSERT_EQ(answers.seen.size(), 2u);
        EXPECT_EQ(answers.seen[1].rfind("box:Error|", 0), 0u) << answers.seen[1];
    }
    EXPECT_EQ(PresetWindowTestOutline(window->Presets.Document), "p1,p2,[A:a1,[B:b1]]");
    EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1]]");

    SelectFolder(*window, window->Presets.Root->Child(0)->Child(0));
    {
        Answers answers(session, {Answer::Yes(), Answer::Close()});
        window->OnDeleteFolder();
        EXPECT_EQ(answers.Used(), 2u);
    }
    EXPECT_EQ(window->SelectedFolder(), window->Presets.Root->Child(0));
    EXPECT_EQ(window->Presets.Root->Child(0)->ChildCount(), 1);
    EXPECT_EQ(Rows(*window), "a1");
    {
        Answers answers(session, {Answer::Yes(), Answer::Close()});
        window->PresetList->SetSelectedIndex(0, false);
        window->OnDeletePreset();
        EXPECT_EQ(answers.Used(), 2u);
    }
    EXPECT_EQ(Rows(*window), "a1");
    EXPECT_EQ(window->RowPresets.Count(), 1);
    EXPECT_EQ(PresetWindowTestOutline(window->Presets.Document), "p1,p2,[A:a1,[B:b1]]");
    EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1]]");
}

// A file damaged part-way opens with the part before the fault, and no folder or preset command
// writes that part over the file: each is refused in the error box.
TEST_F(PresetWindowTest, ADamagedFileIsNeverWrittenOver) {
    using PresetsTestSupport::PresetText;
    const std::string damaged = "<NTestSynthpresets><Directory Name=\"A\">" + PresetText("a1", 1, 0, 0, 0) +
                                "</Directory><Directory Name=\"B\">" + PresetText("b1", 2, 0, 0, 0) +
                                "<broken =\"1\"/></Directory></NTestSynthpresets>";
    PresetsTestSupport::WriteBytes(path, damaged);
    auto window = Open();
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    EXPECT_FALSE(window->Presets.IsReadWhole());
    EXPECT_EQ(window->Presets.Root->ChildCount(), 2);
    {
        Answers answers(session, {Answer::Keep(), Answer::Close()});
        PresetWindowTestClick(system, window.get(), PresetWindowTestButton(window->Tree, "add"));
        ASSERT_EQ(answers.seen.size(), 2u);
        EXPECT_EQ(answers.seen[1].rfind("box:Error|The preset file ", 0), 0u) << answers.seen[1];
        EXPECT_NE(answers.seen[1].find("could not be read completely"), std::string::npos) << answers.seen[1];
    }
    synth.nameToGive = "added";
    {
        Answers answers(session, {Answer::Close()});
        PresetWindowTestClick(system, window.get(), PresetWindowTestButton(window->PresetList, "add"));
        EXPECT_EQ(answers.Used(), 1u);
    }
    EXPECT_TRUE(window->GetFlag(NControlFlag::WindowShown));
    EXPECT_EQ(PresetsTestSupport::ReadBytes(path), damaged);
}

// Two windows of one kind, each with its copy read at opening: what one writes is read again by the
// other before its own change, so the file keeps the presets and folders of both.
TEST_F(PresetWindowTest, TwoWindowsSavingInTurnKeepBoth) {
    WriteStandardFile();
    auto first = Open();
    auto second = Open();
    auto third = Open();
    for (auto* window : {first.get(), second.get(), third.get()}) window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    synth.nameToGive = "one";
    PresetWindowTestClick(system, first.get(), PresetWindowTestButton(first->PresetList, "add"));
    EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1]],one");
    synth.nameToGive = "two";
    PresetWindowTestClick(system, second.get(), PresetWindowTestButton(second->PresetList, "add"));
    EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1]],one,two");
    EXPECT_EQ(manager.CurrentPresetIndex, 3);  // "two" follows p1, p2 and "one" in the collected list
    // The third window deletes p2 and makes a folder: both land on what the file holds now, and the
    // window shows it.
    third->PresetList->SetSelectedIndex(1, false);
    {
        Answers answers(session, {Answer::Yes()});
        PresetWindowTestClick(system, third.get(), third->DeletePresetButton);
    }
    EXPECT_EQ(FileOutline(), "p1,[A:a1,[B:b1]],one,two");
    EXPECT_EQ(Rows(*third), "p1,one,two");
    {
        Answers answers(session, {Answer::Ok("C")});
        PresetWindowTestClick(system, third.get(), PresetWindowTestButton(third->Tree, "add"));
    }
    EXPECT_EQ(FileOutline(), "p1,[A:a1,[B:b1]],one,two,[C:]");
    // A folder gone from the file meanwhile is not there to be deleted: refused, the file stays.
    WriteStandardFile();
    third->Tree->SetSelectedItem(third->Presets.Root->Child(1), true);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    {
        Answers answers(session, {Answer::Yes(), Answer::Close()});
        PresetWindowTestClick(system, third.get(), PresetWindowTestButton(third->Tree, "delete"));
        ASSERT_EQ(answers.seen.size(), 2u);
        EXPECT_EQ(answers.seen[1].rfind("box:Error|", 0), 0u) << answers.seen[1];
    }
    EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1]]");
    EXPECT_EQ(third->Presets.Root->ChildCount(), 1);
}

// Export and import through the installed chooser; without one, nothing happens.
struct PresetWindowTestChooser {
    static inline std::vector<std::string> calls;
    static inline NString answer;
    static bool Choose(NControl*, bool save, const NString& title, const NString& filterName, const NString& extensions,
                       NString& path) {
        calls.push_back(std::string(save ? "save:" : "open:") + Utf8(title) + "|" + Utf8(filterName) + "|" +
                        Utf8(extensions));
        if (answer.IsEmpty()) return false;
        path = answer;
        return true;
    }
};

TEST_F(PresetWindowTest, ExportAndImport) {
    WriteStandardFile();
    auto window = Open();
    const NString exported = CombinePaths(folder, NString("A.npresets"));
    NPresetWindowBase::fileChooser = nullptr;
    window->ExportDirectory();  // no chooser
    EXPECT_FALSE(NFile::Exists(exported));
    NPresetWindowBase::fileChooser = &PresetWindowTestChooser::Choose;
    PresetWindowTestChooser::calls.clear();
    PresetWindowTestChooser::answer = NString();
    window->ExportDirectory();  // cancelled
    EXPECT_FALSE(NFile::Exists(exported));
    PresetWindowTestChooser::answer = exported;
    SelectFolder(*window, window->Presets.Root->Child(0));
    window->ExportDirectory();
    EXPECT_EQ(PresetWindowTestChooser::calls.back(), "save:Export preset directory|Preset directories|npresets");
    NXMLItem written;
    ASSERT_TRUE(NPresetManagerBase::ReadPresetDocument(exported, written));
    EXPECT_EQ(Utf8(written.name), "Directory");
    EXPECT_EQ(PresetWindowTestOutline(written), "a1,[B:b1]");

    // Imported into the top folder, answered No, then Yes.
    SelectFolder(*window, window->Presets.Root);
    {
        Answers answers(session, {Answer::No(), Answer::Yes()});
        window->ImportDirectory();
        EXPECT_EQ(FileOutline(), "p1,p2,[A:a1,[B:b1]]");
        window->ImportDirectory();
        EXPECT_EQ(PresetWindowTestChooser::calls.back(), "open:Import preset directory|Preset directories|npresets");
    }
    EXPECT_EQ(FileOutline(), "a1,[B:b1]");
    EXPECT_EQ(window->SelectedFolder(), window->Presets.Root);
    EXPECT_EQ(Rows(*window), "a1");
    ASSERT_EQ(window->Presets.Root->ChildCount(), 1);
    EXPECT_EQ(window->Presets.Root->Child(0)->name, NString("B"));

    // A file that is not XML: the error box, no question.
    PresetsTestSupport::WriteBytes(exported, "not xml at all");
    {
        Answers answers(session, {Answer::Close()});
        window->ImportDirectory();
        ASSERT_EQ(answers.seen.size(), 1u);
        EXPECT_EQ(answers.seen[0].rfind("box:Error|", 0), 0u);
    }
    EXPECT_EQ(FileOutline(), "a1,[B:b1]");
}

}  // namespace

namespace {

TEST(PresetWindowExchange, DueAfterTheInterval) {
    NDateTime now;
    now.date = NDate{2026, 3, 10};
    now.time = NTimeOfDay{12, 0, 0, 0};
    struct Case {
        const char* last;  // null: no attribute
        int32_t interval;
        bool due;
    };
    const Case cases[] = {
        {nullptr, 7, true},
        {"2026-03-03 12:00:00", 7, false},  // exactly seven days
        {"2026-03-03 11:59:59", 7, true},   // one second more
        {"2026-03-09 12:00:00", 1, false},
        {"1990-01-01 00:00:00", 100000, false},  // a long interval does not wrap round
    };
    for (const Case& c : cases) {
        NXMLItem root("presets");
        if (c.last != nullptr) root.SetAttribute("LastOnlineExchange", c.last);
        EXPECT_EQ(NPresetWindowBase::IsExchangeDue(root, now, c.interval), c.due) << (c.last ? c.last : "none");
    }
    NXMLItem broken("presets");
    broken.SetAttribute("LastOnlineExchange", "yesterday");
    EXPECT_TRUE(NPresetWindowBase::IsExchangeDue(broken, now, 7));
}

// With an exchange id, a due exchange runs before the tree is built and its presets show at once; a
// failing exchange is dropped; without an id it never runs.
struct PresetWindowTestExchange {
    static inline int32_t runs = 0;
    static inline bool fail = false;
    static inline const char* leaves = nullptr;  // the file the exchange leaves, when not the usual one
    static inline NString path;
    static int32_t Exchange(NPresetManagerBase&, const NString& id, NControl*) {
        ++runs;
        if (fail) throw NException(NString(), NString("offline"));
        EXPECT_EQ(id, NString("shop"));
        if (leaves != nullptr) {
            PresetsTestSupport::WriteBytes(path, leaves);
            return 1;
        }
        PresetsTestSupport::WriteBytes(path,
                                       "<NTestSynthpresets LastOnlineExchange=\"2999-01-01 00:00:00\">"
                                       "<Directory Name=\"Shared\"/></NTestSynthpresets>");
        return 1;
    }
};

TEST_F(PresetWindowTest, OnlineExchangeAtOpening) {
    NPresetWindowBase::onlineExchange = &PresetWindowTestExchange::Exchange;
    PresetWindowTestExchange::runs = 0;
    PresetWindowTestExchange::fail = false;
    PresetWindowTestExchange::leaves = nullptr;
    PresetWindowTestExchange::path = path;
    WriteStandardFile();
    Open();
    EXPECT_EQ(PresetWindowTestExchange::runs, 0);
    manager.ExchangeId = "shop";
    PresetWindowTestExchange::fail = true;
    {
        auto window = Open();
        EXPECT_EQ(PresetWindowTestExchange::runs, 1);
        EXPECT_EQ(Rows(*window), "p1,p2");
    }
    PresetWindowTestExchange::fail = false;
    {
        auto window = Open();
        EXPECT_EQ(PresetWindowTestExchange::runs, 2);
        ASSERT_EQ(window->Presets.Root->ChildCount(), 1);
        EXPECT_EQ(window->Presets.Root->Child(0)->name, NString("Shared"));
    }
    // Not due again before its time.
    Open();
    EXPECT_EQ(PresetWindowTestExchange::runs, 2);
    // A damaged date in the file: the window opens, and the exchange is due.
    PresetsTestSupport::WriteBytes(path,
                                   "<NTestSynthpresets LastOnlineExchange=\"x\"><Directory Name=\"Mine\"/>"
                                   "</NTestSynthpresets>");
    {
        std::unique_ptr<PresetWindowTestWindow> window;
        ASSERT_NO_THROW(window = Open());
        EXPECT_EQ(PresetWindowTestExchange::runs, 3);
        ASSERT_EQ(window->Presets.Root->ChildCount(), 1);
        EXPECT_EQ(window->Presets.Root->Child(0)->name, NString("Shared"));
    }
    // An exchange that leaves a file the reload cannot read: the window shows what it loaded before.
    PresetWindowTestExchange::leaves = "<NTestSynthpresets><Directory Name=\"Theirs\"/><Directory";
    PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets><Directory Name=\"Mine\"/></NTestSynthpresets>");
    {
        auto window = Open();
        EXPECT_EQ(PresetWindowTestExchange::runs, 4);
        ASSERT_EQ(window->Presets.Root->ChildCount(), 1);
        EXPECT_EQ(window->Presets.Root->Child(0)->name, NString("Mine"));
    }
    // One that leaves a whole file with a folder without "Name": the window does not open.
    PresetWindowTestExchange::leaves = "<NTestSynthpresets><Directory/></NTestSynthpresets>";
    PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets><Directory Name=\"Mine\"/></NTestSynthpresets>");
    EXPECT_THROW(Open(), NException);
    EXPECT_EQ(PresetWindowTestExchange::runs, 5);
    PresetWindowTestExchange::leaves = nullptr;
    // A folder without "Name" ends the opening only once the due exchange has run.
    PresetWindowTestExchange::fail = true;
    PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets><Directory/></NTestSynthpresets>");
    EXPECT_THROW(Open(), NException);
    EXPECT_EQ(PresetWindowTestExchange::runs, 6);
    PresetWindowTestExchange::fail = false;
}

// A preset without "name" has no row, so the window opens on the row that shows the current preset, not
// on the row at the current preset's place among the folder's preset elements; Load then loads it.
TEST_F(PresetWindowTest, OpensOnTheRowOfTheCurrentPresetPastAPresetWithoutName) {
    using PresetsTestSupport::PresetText;
    PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets>" + PresetText(nullptr, 1, 0, 0, 0) +
                                             PresetText("a", 2, 0, 0, 0) + PresetText("b", 3, 0, 0, 0) +
                                             "</NTestSynthpresets>");
    manager.CurrentPresetIndex = 1;  // "a"
    auto window = Open();
    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    ASSERT_EQ(Rows(*window), "a,b");
    EXPECT_EQ(window->PresetList->current, 0);
    PresetWindowTestClick(system, window.get(), window->LoadButton);
    EXPECT_EQ(synth.values[0], 2);
    EXPECT_EQ(manager.CurrentPresetIndex, 1);
}
}  // namespace

namespace {

// Showing a preset selects its folder (the top node for a preset under the root) and its row; the
// tree's saved state names a nested folder by the path of folder names, outer first.
TEST_F(PresetWindowTest, SelectPresetAndTheSavedFolderPath) {
    WriteStandardFile();
    auto window = Open();
    NList<NXMLItem*> presets;
    NPresetManagerBase::CollectPresets(window->Presets.Document, presets);
    ASSERT_EQ(presets.Count(), 4);
    struct Case {
        int32_t preset;
        const char* rows;
        int32_t row;
    };
    for (const Case& c : {Case{3, "b1", 0}, Case{1, "p1,p2", 1}, Case{1, "p1,p2", 1}, Case{2, "a1", 0}}) {
        window->SelectPreset(presets[c.preset]);
        EXPECT_EQ(
            window->SelectedFolder(),
            window->Presets.Root->FindByData(c.preset < 2 ? &window->Presets.Document : presets[c.preset]->Parent()));
        EXPECT_EQ(Rows(*window), c.rows);
        EXPECT_EQ(window->PresetList->current, c.row);
    }
    window->SelectPreset(presets[3]);
    NXMLItem state("tree");
    window->Tree->SaveState(&state);
    NXMLItem* selected = state.FindSubItem("selected");
    ASSERT_NE(selected, nullptr);
    ASSERT_EQ(selected->SubItemCount(), 2);
    EXPECT_EQ(Utf8(selected->SubItem(0)->GetAttributeOrDefault("id", "")), "A");
    EXPECT_EQ(Utf8(selected->SubItem(1)->GetAttributeOrDefault("id", "")), "B");
}

}  // namespace
