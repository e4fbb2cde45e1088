// The file dialog on the off-screen window system with a temporary folder: choosing a file by click,
// double click and typed name, the OK checks and the overwrite question, Cancel, the filters and their
// menu, entering folders through the path edit, the tree and the list, and the saved state.

#include "dialogs/files/NFileDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/menus/NMenu.h"
#include "controls/trees/NDirectoryTreeControl.h"
#include "dialogs/files/NFileDialogsTestSupport.h"
#include "dialogs/files/NFileListBox.h"
#include "dialogs/files/NFileSelector.h"
#include "gui/control/NKeyCodes.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;
using NFileDialogsTestSupport::Utf8;

// A filter list from "Name:ext;ext" texts.
NFileFilterList FileDialogFilters(std::initializer_list<const char*> texts) {
    NFileFilterList filters;
    for (const char* text : texts) {
        const std::string s(text);
        const size_t colon = s.find(':');
        NFileFilter filter;
        filter.name = NString::CopyText(s.substr(0, colon).c_str());
        NString::CopyText(s.substr(colon + 1).c_str()).Split(u';', filter.extensions);
        for (int32_t i = filter.extensions.Count() - 1; i >= 0; --i)
            if (filter.extensions[i].IsEmpty()) filter.extensions.RemoveAt(i);
        filter.extensions.Sort();
        filters.Add(filter);
    }
    return filters;
}

class FileDialogTest : public NFileDialogsTestSupport::FolderSession {
protected:
    void TearDown() override {
        dialog.reset();
        FolderSession::TearDown();
    }

    NFileDialog* Open(bool save, std::initializer_list<const char*> filterTexts, bool show = true) {
        filters = FileDialogFilters(filterTexts);
        dialog =
            std::make_unique<NFileDialog>(NString("FileDialogTest"), save, NString("Choose"),
                                          filters.IsEmpty() ? nullptr : &filters, root, NFileSelector::StandardOptions);
        list = dialog->Selector->FileList;
        tree = dialog->Selector->DirectoryTree;
        if (show) {
            dialog->Show(nullptr);
            EXPECT_TRUE(Drain(system));
        }
        return dialog.get();
    }
    // The listed names, '|'-joined.
    std::string Listed() const {
        std::string out;
        for (int32_t i = 0; i < list->GetCount(); ++i) out += (i ? "|" : "") + Utf8(list->GetItemAt(i)->name);
        return out;
    }
    void ClickEntry(const char* name, bool twice = false) {
        const int32_t index = list->FindItemByName(NString(name));
        ASSERT_GE(index, 0) << name;
        const NRect r = list->GetItemRect(index);
        ASSERT_FALSE(r.right < r.left) << name << " not visible";
        const int32_t x = list->windowX + (r.left + r.right) / 2;
        const int32_t y = list->windowY + (r.top + r.bottom) / 2;
        system.AdvanceClock(1000);
        if (twice)
            DoubleClick(system, dialog.get(), x, y);
        else
            Click(system, dialog.get(), x, y);
        ASSERT_TRUE(Drain(system));
        system.Wake();  // a modal loop waits for a message after each step
    }
    void ClickOk() {
        system.AdvanceClock(1000);
        ClickOn(dialog->OkButton);
        ASSERT_TRUE(Drain(system));
        system.Wake();
    }
    // The shown modal box, or null.
    NMessageDialogWindow* OpenBox() const {
        for (NControl* window : session.Root().topLevelWindows)
            if (window->GetFlag(NControlFlag::WindowShown) && window->modalResult == 0)
                if (auto* box = dynamic_cast<NMessageDialogWindow*>(window)) return box;
        return nullptr;
    }
    // A step that records the open box's text and answers it with a modal value.
    std::function<void()> AnswerBox(std::vector<std::string>& seen, NModalValue answer) {
        return [this, &seen, answer] {
            NMessageDialogWindow* box = OpenBox();
            ASSERT_NE(box, nullptr);
            seen.push_back(Utf8(box->infoControl->GetContent()->GetText()));
            NWindow::Close(box, int32_t(answer));
        };
    }

    NFileFilterList filters;
    std::unique_ptr<NFileDialog> dialog;
    NFileListBox* list = nullptr;
    NDirectoryTreeControl* tree = nullptr;
};

TEST_F(FileDialogTest, OpenModeClickOrDoubleClickChoosesAFile) {
    Make({"a.wav", "b.mp3", "notes.txt", "sub/"});
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice);
        Open(false, {"Audio files:wav;mp3;flac"}, false);
        int32_t result = 0;
        {
            Script script(system, {[&] { ClickEntry("b.mp3", twice); },
                                   [&] {
                                       if (!twice) ClickOk();
                                   }});
            result = dialog->ShowModal(nullptr);
        }
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Listed(), "a.wav|b.mp3");
        EXPECT_EQ(dialog->GetFilePath(), Path("b.mp3"));
        EXPECT_EQ(dialog->FileNameEdit, nullptr);
    }
}

TEST_F(FileDialogTest, CancelAnswersTwoAndOkWithoutAFileKeepsTheDialog) {
    Make({"sub/"});  // a folder only: no file to choose
    Open(false, {});
    std::vector<std::string> seen;
    int32_t result = 0;
    {
        Script script(system, {[&] { ClickOk(); }, AnswerBox(seen, NModalValue::Ok),
                               [&] {
                                   system.AdvanceClock(1000);
                                   ClickOn(dialog->CancelButton);
                                   ASSERT_TRUE(Drain(system));
                               }});
        result = dialog->ShowModal(nullptr);
    }
    EXPECT_EQ(result, 2);
    EXPECT_EQ(seen, std::vector<std::string>{"You have to select a file."});
    // No filters: no Filter button.
    EXPECT_EQ(dialog->FilterButton, nullptr);
}

TEST_F(FileDialogTest, SaveModeTakesAClickedNameWithoutTheFilterExtension) {
    Make({"index.htm", "TAKE.HTM", "other.txt"});
    Open(true, {"HTM files:htm"});
    EXPECT_EQ(Listed(), "index.htm|TAKE.HTM");
    ClickEntry("TAKE.HTM");
    EXPECT_EQ(Utf8(dialog->FileNameEdit->GetText()), "TAKE");
    EXPECT_EQ(dialog->FileNameEdit->selectionStart, 0);
    EXPECT_EQ(dialog->FileNameEdit->selectionEnd, NControl::Unbounded);
    ClickEntry("index.htm");
    EXPECT_EQ(Utf8(dialog->FileNameEdit->GetText()), "index");
    EXPECT_EQ(dialog->GetFilePath(), Path("index.htm"));
    // The one filter shows on the disabled button.
    ASSERT_NE(dialog->FilterButton, nullptr);
    EXPECT_FALSE(dialog->FilterButton->GetFlag(NControlFlag::Enabled));
    EXPECT_EQ(Utf8(dialog->FilterButton->GetContent()->GetText()), "HTM files (htm)");
}

TEST_F(FileDialogTest, SaveModeTakesTheNameOfAFileReachedByTheKeys) {
    Make({"alpha.wav", "beta.wav", "gamma.wav"});
    Open(true, {"Audio files:wav"});
    ClickEntry("alpha.wav");
    ASSERT_EQ(Utf8(dialog->FileNameEdit->GetText()), "alpha");
    ASSERT_TRUE(list->HasFocus());
    for (const char* expected : {"beta", "gamma"}) {
        Key(system, dialog.get(), NKeyCode::Down);
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(Utf8(dialog->FileNameEdit->GetText()), expected);
        EXPECT_EQ(dialog->FileNameEdit->selectionStart, 0);
        EXPECT_EQ(dialog->FileNameEdit->selectionEnd, NControl::Unbounded);
    }
    EXPECT_EQ(dialog->GetFilePath(), Path("gamma.wav"));
}

TEST_F(FileDialogTest, AClickedFolderLeavesTheNameAndAFilterWithoutExtensionKeepsIt) {
    Make({"take.wav", "folder/"});
    Open(true, {"Audio files:wav", "All files:"});
    list->showDirectories = true;
    dialog->Selector->RefreshFileList(NString());
    ClickEntry("take.wav");
    EXPECT_EQ(Utf8(dialog->FileNameEdit->GetText()), "take");
    ClickEntry("folder");
    EXPECT_EQ(Utf8(dialog->FileNameEdit->GetText()), "take");
    dialog->OnFilterChosen(1);
    ClickEntry("take.wav");
    EXPECT_EQ(Utf8(dialog->FileNameEdit->GetText()), "take.wav");
    EXPECT_EQ(dialog->GetFilePath(), Path("take.wav"));
    dialog->OnFilterChosen(-1);  // no choice: nothing changes
    EXPECT_EQ(dialog->FilterIndex, 1);
}

TEST_F(FileDialogTest, TypedNamesInSaveMode) {
    Make({"sub/"});
    Open(true, {"HTM files:htm"});
    const std::string absolute = Utf8(Path("sub/abs"));
    const struct {
        std::string typed;
        std::string expected;
    } cases[] = {
        {"NEW.HTM", Utf8(Path("NEW.HTM"))},           {"new", Utf8(Path("new.htm"))},
        {"new.htm", Utf8(Path("new.htm"))},           {"new.txt", Utf8(Path("new.txt.htm"))},
        {"sub/deeper", Utf8(Path("sub/deeper.htm"))}, {absolute, absolute + ".htm"},
    };
    for (const auto& c : cases) {
        dialog->FileNameEdit->SetText(NString::CopyText(c.typed.c_str()));
        EXPECT_EQ(Utf8(dialog->GetFilePath()), c.expected) << c.typed;
    }
    // Without filters the typed name is taken as it is.
    Open(true, {});
    dialog->FileNameEdit->SetText(NString("plain"));
    EXPECT_EQ(dialog->GetFilePath(), Path("plain"));
}

TEST_F(FileDialogTest, SaveOverAnExistingFileAsksFirst) {
    Make({"index.htm"});
    Open(true, {"HTM files:htm"}, false);
    std::vector<std::string> seen;
    int32_t result = 0;
    {
        Script script(system, {[&] {
                                   dialog->FileNameEdit->SetText(NString("index"));
                                   ClickOk();
                               },
                               AnswerBox(seen, NModalValue::No),
                               [&] {
                                   // Still open after No; an empty name is refused.
                                   dialog->FileNameEdit->SetText(NString());
                                   ClickOk();
                               },
                               AnswerBox(seen, NModalValue::Ok),
                               [&] {
                                   dialog->FileNameEdit->SetText(NString("index"));
                                   ClickOk();
                               },
                               AnswerBox(seen, NModalValue::Yes)});
        result = dialog->ShowModal(nullptr);
    }
    EXPECT_EQ(result, 1);
    const std::string question = "Are you sure you want to rewrite file \"" + Utf8(Path("index.htm")) + "\"?";
    EXPECT_EQ(seen, (std::vector<std::string>{question, "You have to select a file.", question}));
    EXPECT_EQ(dialog->GetFilePath(), Path("index.htm"));
}

// Enter on the rewrite question answers its default, No: the existing file is kept and the dialog stays open.
TEST_F(FileDialogTest, EnterOnTheRewriteQuestionKeepsTheFile) {
    Make({"index.htm"});
    Open(true, {"HTM files:htm"}, false);
    std::vector<std::string> seen;
    bool stillOpen = false;
    int32_t result = 0;
    {
        Script script(system, {[&] {
                                   dialog->FileNameEdit->SetText(NString("index"));
                                   ClickOk();
                               },
                               [&] {
                                   NMessageDialogWindow* box = OpenBox();
                                   ASSERT_NE(box, nullptr);
                                   seen.push_back(Utf8(box->infoControl->GetContent()->GetText()));
                                   Key(system, box, NKeyCode::Enter);
                                   ASSERT_TRUE(Drain(system));
                                   system.Wake();
                               },
                               [&] {
                                   stillOpen = OpenBox() == nullptr && dialog->modalResult == 0;
                                   system.AdvanceClock(1000);
                                   ClickOn(dialog->CancelButton);
                                   ASSERT_TRUE(Drain(system));
                               }});
        result = dialog->ShowModal(nullptr);
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], "Are you sure you want to rewrite file \"" + Utf8(Path("index.htm")) + "\"?");
    EXPECT_TRUE(stillOpen) << "Enter must not choose Yes";
    EXPECT_EQ(result, 2);
}

TEST_F(FileDialogTest, SaveToANewFileClosesWithoutAQuestion) {
    Open(true, {"HTM files:htm"}, false);
    int32_t result = 0;
    {
        Script script(system, {[&] {
                          dialog->FileNameEdit->SetText(NString("fresh"));
                          ClickOk();
                      }});
        result = dialog->ShowModal(nullptr);
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(dialog->GetFilePath(), Path("fresh.htm"));
}

TEST_F(FileDialogTest, OpenModeRefusesAMissingFile) {
    Make({"a.txt"});
    Open(false, {}, false);
    std::vector<std::string> seen;
    {
        Script script(system, {[&] {
                                   NFile::Delete(Path("a.txt"));  // gone while listed
                                   ClickOk();
                               },
                               AnswerBox(seen, NModalValue::Ok)});
        dialog->ShowModal(nullptr);  // the script's end quits the loop
    }
    EXPECT_EQ(seen, std::vector<std::string>{"You have to select a file."});
}

TEST_F(FileDialogTest, FiltersSwitchThroughTheMenu) {
    Make({"a.wav", "b.mp3", "c.txt", "d.WAV"});
    Open(false, {"Audio files:wav;mp3", "Text files:txt", "All files:"});
    EXPECT_TRUE(dialog->FilterButton->GetFlag(NControlFlag::Enabled));
    EXPECT_EQ(Utf8(dialog->FilterButton->GetContent()->GetText()), "Audio files (mp3;wav)");
    EXPECT_EQ(Listed(), "a.wav|b.mp3|d.WAV");
    dialog->Selector->SelectFile(NString("D.wav"));
    std::vector<std::string> rows;
    // The menu is shown and ShowFilterMenu returns; the choice is made afterwards and applied when the
    // menu closes.
    auto choose = [&](int32_t row) {
        dialog->ShowFilterMenu();
        ASSERT_NE(dialog->FilterMenu, nullptr);
        ASSERT_TRUE(dialog->FilterMenu->GetFlag(NControlFlag::WindowShown));
        const int32_t before = dialog->FilterIndex;
        rows.clear();
        for (int32_t i = 0; i < dialog->FilterMenu->GetCount(); ++i)
            rows.push_back(Utf8(dialog->FilterMenu->GetItemAt(i)->GetContent()->GetText()));
        if (row < 0) {
            dialog->FilterMenu->Cancel();
        } else {
            dialog->FilterMenu->SetSelectedIndex(row, false);
            dialog->FilterMenu->ActivateCurrentItem();
        }
        ASSERT_TRUE(Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        EXPECT_FALSE(dialog->FilterMenu->GetFlag(NControlFlag::WindowShown));
        if (row < 0) {
            EXPECT_EQ(dialog->FilterIndex, before);
        }
    };
    choose(-1);
    EXPECT_EQ(rows, (std::vector<std::string>{"Audio files (mp3;wav)", "Text files (txt)", "All files"}));
    EXPECT_EQ(dialog->FilterIndex, 0);
    choose(2);
    EXPECT_EQ(dialog->FilterIndex, 2);
    EXPECT_EQ(Utf8(dialog->FilterButton->GetContent()->GetText()), "All files");
    EXPECT_EQ(Listed(), "a.wav|b.mp3|c.txt|d.WAV");
    EXPECT_EQ(Utf8(list->GetCurrentItemText()), "d.WAV");  // still passes: kept
    choose(1);
    EXPECT_EQ(Listed(), "c.txt");
    EXPECT_EQ(dialog->GetFilterText(1), NString("Text files (txt)"));
    EXPECT_EQ(dialog->GetFilterText(3), NString());
}

TEST_F(FileDialogTest, FoldersAreEnteredByPathTreeAndList) {
    Make({"top.txt", "sub/", "sub/inner.txt", "sub/deep/", "sub/deep/x.txt"});
    Open(false, {});
    EXPECT_EQ(Listed(), "top.txt");
    // A relative path typed into the path edit and Enter.
    dialog->PathEdit->SetText(NString("sub"));
    NOnNotifyParams enter;
    enter.sender = dialog->PathEdit;
    dialog->PathEdit->enterEvent.CallNow(enter);
    EXPECT_EQ(Listed(), "inner.txt");
    EXPECT_EQ(dialog->PathEdit->GetText(), Path("sub"));
    // An absolute one, and one that climbs back.
    dialog->SetPath(Path("sub/deep"), false);
    EXPECT_EQ(Listed(), "x.txt");
    // A missing folder: the error box, the folder stays.
    std::vector<std::string> seen;
    {
        Script script(system, {AnswerBox(seen, NModalValue::Ok), AnswerBox(seen, NModalValue::Ok)});
        dialog->SetPath(NString("missing"), false);
        dialog->SetPath(NString(".."), false);  // the root's parent lies outside the tree
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"Sorry, this directory is not accessible.",
                                              "Sorry, this directory is not accessible."}));
    EXPECT_EQ(Listed(), "x.txt");
    EXPECT_EQ(dialog->GetCurrentPath(), Path("sub/deep"));

    // A click on the tree's root row lists the root and shows it in the path edit.
    NRect row;
    ASSERT_GE(tree->GetItemRect(tree->root, row), 0);
    system.AdvanceClock(1000);
    Click(system, dialog.get(), tree->windowX + (row.left + row.right) / 2, tree->windowY + (row.top + row.bottom) / 2);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(dialog->GetCurrentPath(), root);
    EXPECT_EQ(dialog->PathEdit->GetText(), root);
    EXPECT_EQ(Listed(), "top.txt");

    // A folder entry of a list that shows folders is entered by a double click.
    list->showDirectories = true;
    dialog->Selector->RefreshFileList(NString());
    EXPECT_EQ(Listed(), "top.txt|sub");
    ClickEntry("sub", true);
    EXPECT_EQ(dialog->GetCurrentPath(), Path("sub"));
    EXPECT_EQ(Listed(), "inner.txt|deep");
}

TEST_F(FileDialogTest, TheStateKeepsFolderFilterAndFileName) {
    Make({"sub/", "sub/one.htm", "sub/two.txt"});
    Open(true, {"HTM files:htm", "Text files:txt"});
    dialog->OnFilterChosen(1);
    dialog->SetPath(NString("sub"), false);
    dialog->SetFileName(NString("two.txt"), false);
    EXPECT_EQ(Utf8(dialog->FileNameEdit->GetText()), "two");
    NXMLItem state;
    EXPECT_TRUE(dialog->SaveState(&state));
    EXPECT_EQ(state.GetAttributeOrDefault(NString("filterindex"), NString()), NString("1"));
    EXPECT_EQ(state.GetAttributeOrDefault(NString("Path"), NString()), Path("sub"));
    EXPECT_EQ(state.GetAttributeOrDefault(NString("FileName"), NString()), NString("two.txt"));
    EXPECT_NE(state.FindSubItem(NString("Selector")), nullptr);
    EXPECT_NE(state.FindSubItem(NString("Custom")), nullptr);

    // A second dialog of the name opens where the first was left.
    Open(true, {"HTM files:htm", "Text files:txt"});
    EXPECT_EQ(dialog->GetCurrentPath(), root);
    dialog->LoadState(&state);
    EXPECT_EQ(dialog->FilterIndex, 1);
    EXPECT_EQ(dialog->GetCurrentPath(), Path("sub"));
    EXPECT_EQ(Listed(), "two.txt");
    EXPECT_EQ(Utf8(dialog->FileNameEdit->GetText()), "two");
    EXPECT_EQ(dialog->GetFilePath(), Path("sub/two.txt"));
    // The restored file name is not remembered as chosen by the caller: the selector's state is not read
    // again.
    EXPECT_FALSE(dialog->Selector->GetFlag(NControlFlag::StateSavingEnabled));

    // Stored indices outside the list keep the current filter; one filter writes none.
    const char* const indices[] = {"5", "-1", "x"};
    for (const char* index : indices) {
        Open(true, {"HTM files:htm", "Text files:txt"});
        state.SetAttribute(NString("filterindex"), NString(index));
        dialog->LoadState(&state);
        EXPECT_EQ(dialog->FilterIndex, 0) << index;
    }
    Open(true, {"HTM files:htm"});
    NXMLItem single;
    dialog->SaveState(&single);
    EXPECT_FALSE(single.HasAttribute(NString("filterindex")));
    EXPECT_TRUE(single.HasAttribute(NString("Path")));
    EXPECT_TRUE(single.HasAttribute(NString("FileName")));
}

TEST_F(FileDialogTest, ACallersStartFolderYieldsToTheRememberedOne) {
    Make({"start/", "remembered/", "remembered/r.txt"});
    Open(false, {});
    dialog->SetPath(NString("remembered"), false);
    NXMLItem state;
    dialog->SaveState(&state);
    Open(false, {});
    dialog->SetPath(NString("start"), false);
    dialog->LoadState(&state);
    EXPECT_EQ(dialog->GetCurrentPath(), Path("remembered"));
    EXPECT_EQ(dialog->PathEdit->GetText(), Path("remembered"));
}

}  // namespace

namespace {

class FileDialogChooseTest : public NFileDialogsTestSupport::FolderSession {};

TEST_F(FileDialogChooseTest, TheChoosersRunADialogOfOneSortedFilter) {
    std::string faceText;
    bool filterEnabled = true;
    std::string dialogId;
    NString path("unchanged");
    {
        Script script(system, {[&] {
                          auto* dialog = OpenTop<NFileDialog>();
                          ASSERT_NE(dialog, nullptr);
                          dialogId = Utf8(dialog->id);
                          faceText = Utf8(dialog->FilterButton->GetContent()->GetText());
                          filterEnabled = dialog->FilterButton->GetFlag(NControlFlag::Enabled);
                          EXPECT_EQ(dialog->FileNameEdit, nullptr);
                          NWindow::Close(dialog, 2);
                      }});
        EXPECT_FALSE(NFileDialog::ChooseAudioFile(nullptr, NString("Load custom sample"), NString("Audio files"),
                                                  NString("wav;;MP3;flac"), path));
    }
    EXPECT_EQ(path, NString("unchanged"));
    EXPECT_EQ(dialogId, "AudioFileAnalysis");
    EXPECT_EQ(faceText, "Audio files (flac;MP3;wav)");
    EXPECT_FALSE(filterEnabled);

    // Saving to a typed absolute name.
    {
        Script script(system, {[&] {
                          auto* dialog = OpenTop<NFileDialog>();
                          ASSERT_NE(dialog, nullptr);
                          dialogId = Utf8(dialog->id);
                          dialog->FileNameEdit->SetText(Path("presets"));
                          system.AdvanceClock(1000);
                          ClickOn(dialog->OkButton);
                          ASSERT_TRUE(Drain(system));
                      }});
        EXPECT_TRUE(NFileDialog::ChoosePresetFile(nullptr, true, NString("Export preset directory"),
                                                  NString("Preset directories"), NString("npresets"), path));
    }
    EXPECT_EQ(dialogId, "ExportPresets");
    EXPECT_EQ(path, Path("presets.npresets"));

    // Importing remembers its folder under the same name as exporting.
    dialogId.clear();
    {
        Script script(system, {[&] {
                          auto* dialog = OpenTop<NFileDialog>();
                          ASSERT_NE(dialog, nullptr);
                          dialogId = Utf8(dialog->id);
                          NWindow::Close(dialog, 2);
                      }});
        EXPECT_FALSE(NFileDialog::ChoosePresetFile(nullptr, false, NString("Import preset directory"),
                                                   NString("Preset directories"), NString("npresets"), path));
    }
    EXPECT_EQ(dialogId, "ExportPresets");
}

}  // namespace
