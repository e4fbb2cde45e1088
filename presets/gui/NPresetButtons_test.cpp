// The preset button row of an editor's caption, the preset menu and opening the preset window: what a
// click does with and without Ctrl, the arrows, the menu's rows and choices, and the window's life
// beside its manager and its owner.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/menus/NMenu.h"
#include "core/text/NStringTestSupport.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "presets/PresetsTestSupport.h"
#include "presets/gui/NPresetWindow.h"

namespace {

using PresetButtonsTestWindow = NPresetManagerT<PresetsTestSupport::Synth>::PresetWindow;

class PresetButtonsTest : public PresetsTestSupport::PresetFolder {
protected:
    PresetButtonsTest() : session(new NTestStyle), system(session.System()) {}
    void SetUp() override {
        PresetFolder::SetUp();
        owner = NGuiTestSupport::MakeWindow(NString("editor"), 10, 10, 400, 300);
    }
    void TearDown() override {
        system.SetIdleHandler(nullptr);
        PresetFolder::TearDown();
    }
    // Root presets p0 (value 10), p1 (11), a folder with p2 (12), and "PRESET" caps (13).
    void WriteFile() {
        using PresetsTestSupport::PresetText;
        std::string text = "<NTestSynthpresets>" + PresetText("p0", 10, 0, 0, 0) + PresetText("p1", 11, 0, 0, 0) +
                           "<Directory Name=\"D\">" + PresetText("p2", 12, 0, 0, 0) + "</Directory>" +
                           PresetText("caps", 13, 0, 0, 0) + "</NTestSynthpresets>";
        const size_t last = text.rfind("<preset");
        text.replace(last, 7, "<PRESET");
        PresetsTestSupport::WriteBytes(path, text);
    }
    void Click(NCaptionButton* button) {
        NOnItemParams<NCaptionButton*> params;
        params.sender = owner.get();
        params.item = button;
        button->OnCaptionButtonClick.CallNow(params);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }
    NCaptionButton* Button(int32_t index) const { return owner->captionButtons[index]; }
    // The preset windows the GUI root lists.
    int32_t PresetWindows() const {
        int32_t n = 0;
        for (NControl* window : session.Root().topLevelWindows)
            if (dynamic_cast<PresetButtonsTestWindow*>(window) != nullptr) ++n;
        return n;
    }
    // Answers the next preset menu: records its rows as "text=value" and chooses the row at choice
    // (-1: cancels it).
    void AnswerMenu(int32_t choice) {
        menuRows.clear();
        system.SetIdleHandler([this, choice] {
            for (NControl* window : session.Root().topLevelWindows) {
                auto* menu = dynamic_cast<NMenu*>(window);
                if (menu == nullptr || !menu->GetFlag(NControlFlag::WindowShown) || menu->modalResult != 0) continue;
                for (int32_t i = 0; i < menu->GetCount(); ++i) {
                    NMenuItem* item = menu->GetItemAt(i);
                    menuRows.push_back(
                        NStringTestSupport::Utf8(item->GetContent() ? item->GetContent()->GetText() : NString()) + "=" +
                        std::to_string(int64_t(item->value)));
                }
                if (choice < 0) {
                    menu->Cancel();
                } else {
                    menu->current = choice;
                    menu->ActivateCurrentItem();
                }
                return;
            }
        });
    }

    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> owner;
    std::vector<std::string> menuRows;
};

TEST_F(PresetButtonsTest, RowOfThreeCaptionButtons) {
    NCaptionButton* preset = manager.CreatePresetButtons(owner.get(), true, false);
    ASSERT_EQ(owner->captionButtons.Count(), 3);
    EXPECT_EQ(preset, manager.PresetButton);
    EXPECT_EQ(Button(0), preset);
    EXPECT_EQ(Button(0)->id, NString("presetbutton"));
    EXPECT_EQ(Button(1)->id, NString("presetprevious"));
    EXPECT_EQ(Button(2)->id, NString("presetnext"));
    EXPECT_EQ(NStringTestSupport::Utf8(Button(0)->face->GetText()).find("Presets") != std::string::npos, true);
    EXPECT_NE(Button(2)->flags & NCaptionButton::GapBefore, 0);
    EXPECT_EQ(Button(0)->flags & NCaptionButton::GapBefore, 0);
    EXPECT_EQ(NStringTestSupport::Utf8(Button(1)->help), "<name><img icon=left> button</name> loads previous preset.");
    EXPECT_FALSE(Button(0)->help.IsEmpty());
}

// The arrows step through the collected list and wrap; Ctrl+click applies a random preset and opens
// no window; a plain click opens the window, replacing the one opened before.
TEST_F(PresetButtonsTest, ClicksOfTheRow) {
    WriteFile();
    manager.CreatePresetButtons(owner.get(), true, false);
    manager.CurrentPresetIndex = 0;
    struct Step {
        int32_t button;
        int32_t index;
        double value;
    };
    for (const Step& s : {Step{2, 1, 11}, Step{2, 2, 13}, Step{2, 3, 12}, Step{2, 0, 10}, Step{1, 3, 12}}) {
        Click(Button(s.button));
        EXPECT_EQ(manager.CurrentPresetIndex, s.index);
        EXPECT_EQ(synth.values[0], s.value);
    }
    system.SetInputState(NSystemEvent::Ctrl);
    const int32_t loads = synth.loads;
    Click(Button(0));
    system.SetInputState(0);
    EXPECT_EQ(synth.loads, loads + 1);
    EXPECT_EQ(manager.Window, nullptr);
    EXPECT_EQ(PresetWindows(), 0);

    Click(Button(0));
    PresetButtonsTestWindow* first = manager.Window;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->GetFlag(NControlFlag::WindowShown));
    EXPECT_EQ(first->Manager, &manager);
    Click(Button(0));
    EXPECT_NE(manager.Window, nullptr);
    EXPECT_EQ(PresetWindows(), 1);
}

// The menu lists the top-level presets (any case of "preset"), then Add, Edit and Close.
TEST_F(PresetButtonsTest, PresetMenuRowsAndChoices) {
    WriteFile();
    AnswerMenu(-1);
    EXPECT_FALSE(manager.RunPresetMenu(owner.get(), NString("edit info"), NString("close info")));
    ASSERT_EQ(menuRows.size(), 6u);
    EXPECT_EQ(menuRows[0], "p0=0");
    EXPECT_EQ(menuRows[1], "p1=1");
    EXPECT_EQ(menuRows[2], "caps=2");
    // "Add", "Edit" and "Close" are rich-text rows with icon and info.
    EXPECT_EQ(menuRows[3].substr(menuRows[3].size() - 7), "=100001");
    EXPECT_EQ(menuRows[4].substr(menuRows[4].size() - 7), "=100000");
    EXPECT_EQ(menuRows[5].substr(menuRows[5].size() - 3), "=-1");
    EXPECT_EQ(synth.loads, 0);

    struct Case {
        int32_t choice;
        bool result;
        double value;  // synth's first value afterwards
        int32_t presets;
    };
    const Case cases[] = {{1, false, 11, 4}, {5, false, 0, 4}, {4, true, 0, 4}, {3, false, 0, 5}};
    for (const Case& c : cases) {
        synth.values[0] = 0;
        AnswerMenu(c.choice);
        EXPECT_EQ(manager.RunPresetMenu(owner.get(), NString("e"), NString("c")), c.result) << c.choice;
        EXPECT_EQ(synth.values[0], c.value) << c.choice;
        NXMLItem document;
        NPresetManagerBase::ReadPresetDocument(path, document);
        NList<NXMLItem*> presets;
        NPresetManagerBase::CollectPresets(document, presets);
        EXPECT_EQ(presets.Count(), c.presets) << c.choice;
    }
    EXPECT_EQ(manager.Window, nullptr);
}

// Menu mode: "Edit" opens the window; a missing file opens it without a menu.
TEST_F(PresetButtonsTest, MenuButtonOpensTheWindow) {
    manager.CreatePresetButtons(owner.get(), false, true);
    AnswerMenu(-1);
    Click(Button(0));
    EXPECT_TRUE(menuRows.empty());
    ASSERT_NE(manager.Window, nullptr);
    NWindow::Close(manager.Window, 2);
    WriteFile();
    AnswerMenu(4);
    PresetButtonsTestWindow* before = manager.Window;
    Click(Button(0));
    EXPECT_EQ(menuRows.size(), 6u);
    EXPECT_NE(manager.Window, before);
    EXPECT_EQ(PresetWindows(), 1);
}

// Closed, the window stays the manager's until replaced; its owner may go first; the manager deletes
// it; a window deleted elsewhere is forgotten.
TEST_F(PresetButtonsTest, WindowLifeBesideManagerAndOwner) {
    WriteFile();
    {
        NPresetManagerT<PresetsTestSupport::Synth> local;
        local.Kind = "NTestSynth";
        local.Target = &synth;
        local.OpenPresetWindow(owner.get());
        ASSERT_NE(local.Window, nullptr);
        NWindow::Close(local.Window, 2);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        EXPECT_NE(local.Window, nullptr);
        EXPECT_FALSE(local.Window->GetFlag(NControlFlag::WindowShown));
        local.OpenPresetWindow(owner.get());
        EXPECT_EQ(PresetWindows(), 1);
        owner.reset();
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        EXPECT_EQ(PresetWindows(), 1);
        local.Window->Actualise();
    }
    EXPECT_EQ(PresetWindows(), 0);

    manager.OpenPresetWindow(nullptr);
    std::unique_ptr<PresetButtonsTestWindow> elsewhere(manager.Window);
    elsewhere.reset();
    EXPECT_EQ(manager.Window, nullptr);

    // A window the manager does not own stays when the next one opens.
    manager.OwnsWindow = false;
    manager.OpenPresetWindow(nullptr);
    std::unique_ptr<PresetButtonsTestWindow> kept(manager.Window);
    manager.OpenPresetWindow(nullptr);
    std::unique_ptr<PresetButtonsTestWindow> second(manager.Window);
    EXPECT_EQ(PresetWindows(), 2);
}

// A build that throws leaves the previous window in place.
TEST_F(PresetButtonsTest, FailedOpeningKeepsThePreviousWindow) {
    manager.OpenPresetWindow(owner.get());
    PresetButtonsTestWindow* first = manager.Window;
    PresetsTestSupport::WriteBytes(path, "<NTestSynthpresets><Directory/></NTestSynthpresets>");
    EXPECT_THROW(manager.OpenPresetWindow(owner.get()), NException);
    EXPECT_EQ(manager.Window, first);
    EXPECT_EQ(PresetWindows(), 1);
}

}  // namespace

namespace {

// A manager that does not own its windows may go first: every window built for it, the current one
// and one it has replaced, forgets it, still lists its presets by name and loads or adds nothing.
TEST_F(PresetButtonsTest, WindowsOutliveAManagerThatDoesNotOwnThem) {
    WriteFile();
    auto local = std::make_unique<NPresetManagerT<PresetsTestSupport::Synth>>();
    local->Kind = "NTestSynth";
    local->Target = &synth;
    local->OwnsWindow = false;
    local->OpenPresetWindow(owner.get());
    std::unique_ptr<PresetButtonsTestWindow> replaced(local->Window);
    local->OpenPresetWindow(owner.get());
    std::unique_ptr<PresetButtonsTestWindow> current(local->Window);
    ASSERT_NE(replaced.get(), current.get());
    local.reset();

    const std::string before = PresetsTestSupport::ReadBytes(path);
    for (PresetButtonsTestWindow* window : {replaced.get(), current.get()}) {
        EXPECT_EQ(window->Manager, nullptr);
        window->Actualise();
        ASSERT_EQ(window->RowPresets.Count(), 3);
        window->SelectPreset(window->RowPresets[1]);
        window->OnLoadPreset();
        window->OnAddPreset();
        EXPECT_TRUE(window->GetFlag(NControlFlag::WindowShown));
    }
    EXPECT_EQ(synth.loads, 0);
    EXPECT_EQ(PresetsTestSupport::ReadBytes(path), before);
    replaced.reset();
    current.reset();
    EXPECT_EQ(PresetWindows(), 0);
}

}  // namespace
