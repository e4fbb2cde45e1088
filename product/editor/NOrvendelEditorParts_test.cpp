// The product's editor as a host opens it: the header with the plug-in's preset bar, the multiband contents
// with their six band panels, the modulator and multiparameter rows, the active presets panel; a modulator
// button opens that modulator's editor with its own preset bar; the plug-in takes it all down.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/menus/NMenu.h"
#include "controls/values/NKnob.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "editor/multiparameters/NMultiParameterEditor.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "gui/control/NKeyCodes.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "plugin/gui/NAudioPluginEditor.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "product/editor/NOrvendelEditor.h"
#include "product/editor/NOrvendelEditorLinks.h"

namespace {

using namespace NGuiTestSupport;

bool OrvendelEditorPartsHasCaptionButton(const NControl* window, const char* id) {
    for (NCaptionButton* button : window->captionButtons)
        if (button != nullptr && button->id == NString(id)) return true;
    return false;
}

NControl* OrvendelEditorPartsFind(NControl* root, const NString& id) {
    if (root->id == id) return root;
    for (NControl* child : root->children)
        if (NControl* found = OrvendelEditorPartsFind(child, id)) return found;
    return nullptr;
}

// The host parameters the plug-in reports as automation.
class OrvendelEditorPartsHost : public NAudioPluginAdapter {
public:
    int64_t SendAutomation(int32_t index, double) override {
        automated.push_back(index);
        return 0;
    }
    void SendBypassAutomation() override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
    void LatencyChanged(int32_t) override {}
    bool ChangeEditorSize(int32_t, int32_t) override { return false; }
    std::vector<int32_t> automated;
};

class OrvendelEditorPartsTest : public ::testing::Test {
protected:
    OrvendelEditorPartsTest() : session(new NTestStyle), system(session.System()) {}
    void SetUp() override {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-parts-test-%08x%08x", random(), random()));
        NFile::CreatePath(root);
        configuration = NPluginConfiguration(root, NString("Orvendel Quindrel"));
        // On the heap: the object is far larger than a thread's stack under Windows.
        plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
        ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
        // With an entry the active presets panel is built.
        plugin->activePresets.push_back({NString("Soft"), NString("00")});
    }
    void TearDown() override {
        plugin.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }
    NControl* Open() {
        EXPECT_TRUE(plugin->CreateEditor());
        plugin->OpenEditor();
        Settle();
        return GetPluginEditor(*plugin);
    }
    // Shows the editor as a host does, and the complete editor below the active presets (their "Edit" button).
    void ShowComplete() {
        int32_t width = 0, height = 0;
        ASSERT_TRUE(plugin->EditorServices()->GetEditorSize(*plugin, width, height));
        ASSERT_TRUE(plugin->EditorServices()->ShowEditor(*plugin, nullptr));
        Settle();
        ASSERT_NE(plugin->EditorParts(), nullptr);
        ClickLeft(plugin->EditorParts()->activePresetsPanel.editButton);
    }
    // A left click through the window system on the middle of the button.
    void ClickLeft(NButton* button) {
        system.AdvanceClock(1000);
        Click(system, button->topWindow, button->windowX + button->width / 2, button->windowY + button->height / 2);
        Settle();
    }
    void Settle() {
        EXPECT_TRUE(Drain(system));
        for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
    }

    Session session;
    NWindowSystemOffscreen& system;
    NString root;
    NPluginConfiguration configuration{NString("unused")};
    std::unique_ptr<NOrvendelAudioEffectPlugin> plugin;
};

TEST_F(OrvendelEditorPartsTest, TheEditorHoldsEveryPart) {
    NControl* editor = Open();
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(plugin->EditorHeader(), nullptr);
    NOrvendelEditorParts* parts = plugin->EditorParts();
    ASSERT_NE(parts, nullptr);

    for (const char* id : {"presetbutton", "presetprevious", "presetnext", "Bypass", "CollapseMultiband"})
        EXPECT_TRUE(OrvendelEditorPartsHasCaptionButton(editor, id)) << id;
    EXPECT_NE(plugin->Presets().Plugin.PresetButton, nullptr);

    ASSERT_NE(parts->multiBand, nullptr);
    for (int32_t b = 0; b < NOrvendelAudioEffectPlugin::BandCount; ++b)
        EXPECT_NE(parts->multiBand->bandPanels[b], nullptr) << b;
    for (int32_t m = 0; m < NModulatorEditorSlots::Count; ++m) {
        EXPECT_NE(parts->modulatorSlots.modulatorButtons[m], nullptr) << m;
        EXPECT_NE(parts->multiParameterControls.buttons[m], nullptr) << m;
    }
    EXPECT_NE(parts->modulatorSlots.modulatorsMenuButton, nullptr);
    EXPECT_NE(parts->activePresetsPanel.selector, nullptr);
    EXPECT_EQ(parts->activePresetsPanel.collapseMultibandButton, parts->multiBand->collapseButton);
    EXPECT_NE(OrvendelEditorPartsFind(editor, NString("ActivePresetsEditor")), nullptr);
    EXPECT_NE(OrvendelEditorPartsFind(editor, NString("MultiBand")), nullptr);
    EXPECT_NE(OrvendelEditorPartsFind(editor, NString("LFOs")), nullptr);
    EXPECT_NE(OrvendelEditorPartsFind(editor, NString("MultiParameters")), nullptr);
    // The band area was fitted to its strips once the window had its style.
    EXPECT_GT(parts->multiBand->multiBandPanel->height, 0);
    EXPECT_GE(parts->multiBand->multiBandPanel->height, parts->multiBand->multiBandPanel->minimalHeight);
}

// The text of the module's documentation file reaches the active presets' "Edit" caption button and the
// window a multiparameter button opens.
TEST_F(OrvendelEditorPartsTest, TheActivePresetsEditButtonAndTheMultiparameterWindowTakeTheirHelp) {
    // The seams go back as they were however the test ends.
    struct Restore {
        NOrvendelEditorSeams saved = OrvendelEditorSeams();
        ~Restore() { OrvendelEditorSeams() = saved; }
    } restore;
    OrvendelEditorSeams().documentation = [](const NString& key) { return NString("doc ") + key; };
    NControl* editor = Open();
    ASSERT_NE(editor, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(plugin->EditorServices()->GetEditorSize(*plugin, width, height));
    ASSERT_TRUE(plugin->EditorServices()->ShowEditor(*plugin, nullptr));
    Settle();
    NCaptionButton* edit = nullptr;
    for (NCaptionButton* button : editor->captionButtons)
        if (button != nullptr && button->id == NString("EditButton")) edit = button;
    NOrvendelEditorParts* parts = plugin->EditorParts();
    ASSERT_NE(parts, nullptr);
    // The multiparameter buttons sit on the complete editor, which the page's "Edit" button shows.
    for (NButton* button : {parts->activePresetsPanel.editButton, parts->multiParameterControls.buttons[1]}) {
        ASSERT_NE(button, nullptr);
        Click(system, editor->topWindow, button->windowX + 2, button->windowY + 2);
        Settle();
    }
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->help, NString("doc FActivePresets"));
    NControl* window = parts->multiParameterControls.openEditors[1];
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->help, NString("doc FMultiParameter"));
}

// The window a multiparameter button opens builds its value controls in the editor mode the user chose.
TEST_F(OrvendelEditorPartsTest, TheMultiparameterWindowFollowsTheEditorMode) {
    const struct {
        int32_t mode;
        bool (*kind)(NControl*);
    } cases[] = {
        {0, [](NControl* c) { return dynamic_cast<NTracker*>(c) != nullptr; }},
        {1, [](NControl* c) { return dynamic_cast<NKnob*>(c) != nullptr; }},
        {2, [](NControl* c) { return dynamic_cast<NValueButton*>(c) != nullptr; }},
    };
    ASSERT_NE(Open(), nullptr);
    ShowComplete();
    NOrvendelEditorParts* parts = plugin->EditorParts();
    ASSERT_NE(parts, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        plugin->editorMode = c.mode;  // as the main menu's editor mode sets it
        NButton* button = parts->multiParameterControls.buttons[1];
        system.AdvanceClock(1000);
        Click(system, button->topWindow, button->windowX + 2, button->windowY + 2);
        Settle();
        NMultiParameterEditor* window = parts->multiParameterControls.openEditors[1];
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(c.kind(window->valueControl));
        EXPECT_TRUE(c.kind(window->depthControl));
    }
}

TEST_F(OrvendelEditorPartsTest, AModulatorButtonOpensItsEditorWithItsPresetBar) {
    ASSERT_NE(Open(), nullptr);
    ShowComplete();
    NOrvendelEditorParts* parts = plugin->EditorParts();
    ASSERT_NE(parts, nullptr);
    NButton* button = parts->modulatorSlots.modulatorButtons[2];
    ASSERT_NE(button, nullptr);
    ClickLeft(button);
    NAudioEffectPluginToAudioPluginAdapter::LFOEditor* opened = parts->modulatorSlots.OpenEditor(2);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->modulatorIndex, 2);
    EXPECT_TRUE(OrvendelEditorPartsHasCaptionButton(opened, "presetbutton"));
    EXPECT_NE(plugin->Presets().Modulator[2].PresetButton, nullptr);
    EXPECT_EQ(parts->modulatorSlots.OpenEditor(1), nullptr);
}

// The modulator row answers the keyboard as it answers the mouse: Enter on the button that Tab gave the
// focus to opens the modulator's editor, its learn menu or the modulators menu.
TEST_F(OrvendelEditorPartsTest, EnterPressesTheModulatorRowsButtons) {
    ASSERT_NE(Open(), nullptr);
    ShowComplete();
    NOrvendelEditorParts* parts = plugin->EditorParts();
    ASSERT_NE(parts, nullptr);
    NModulatorEditorSlots& slots = parts->modulatorSlots;
    NOrvendelEditorLinks& links = plugin->EditorLinks();
    ASSERT_TRUE(KeyOnTabbedTo(system, slots.modulatorButtons[1], NKeyCode::Enter));
    Settle();
    EXPECT_NE(slots.OpenEditor(1), nullptr);
    ASSERT_TRUE(KeyOnTabbedTo(system, slots.menuButtons[3], NKeyCode::Enter));
    Settle();
    EXPECT_NE(links.learnMenus.modulatorMenus[3].Menu(), nullptr);
    ASSERT_TRUE(KeyOnTabbedTo(system, slots.modulatorsMenuButton, NKeyCode::Enter));
    Settle();
    EXPECT_NE(links.modulatorsMenu.menu.Get(), nullptr);
}

// The mouse on the modulator row: a left or right click on a modulator's pencil, and a right click on the
// modulator button, open that modulator's learn menu and no editor.
TEST_F(OrvendelEditorPartsTest, TheMouseOpensTheLearnMenusOfTheModulatorRow) {
    ASSERT_NE(Open(), nullptr);
    ShowComplete();
    NOrvendelEditorParts* parts = plugin->EditorParts();
    ASSERT_NE(parts, nullptr);
    NModulatorEditorSlots& slots = parts->modulatorSlots;
    const struct {
        NButton* button;
        uint32_t down, up;
        uint8_t held;
    } cases[] = {
        {slots.menuButtons[0], NSystemEvent::LeftDown, NSystemEvent::LeftUp, NSystemEvent::LeftButton},
        {slots.modulatorButtons[1], NSystemEvent::RightDown, NSystemEvent::RightUp, NSystemEvent::RightButton},
        {slots.menuButtons[2], NSystemEvent::RightDown, NSystemEvent::RightUp, NSystemEvent::RightButton},
    };
    for (int32_t m = 0; m < 3; ++m) {
        SCOPED_TRACE(m);
        NButton* button = cases[m].button;
        ASSERT_NE(button, nullptr);
        const int32_t x = button->windowX + button->width / 2, y = button->windowY + button->height / 2;
        system.AdvanceClock(1000);
        Mouse(system, button->topWindow, cases[m].down, x, y, cases[m].held);
        Mouse(system, button->topWindow, cases[m].up, x, y);
        Settle();
        NMenu* menu = plugin->EditorLinks().learnMenus.modulatorMenus[m].Menu();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(slots.OpenEditor(m), nullptr);
        // Closed again as the user closes it, so that the next click reaches the row.
        Key(system, menu, NKeyCode::Escape);
        Settle();
    }
    EXPECT_EQ(plugin->EditorLinks().learnMenus.modulatorMenus[3].Menu(), nullptr);
}

TEST_F(OrvendelEditorPartsTest, ClosingTheEditorDropsTheContentsAndAReopenBuildsThemAgain) {
    ASSERT_NE(Open(), nullptr);
    ShowComplete();
    NOrvendelEditorParts* parts = plugin->EditorParts();
    ASSERT_NE(parts, nullptr);
    ClickLeft(parts->modulatorSlots.modulatorButtons[0]);
    ASSERT_NE(parts->modulatorSlots.OpenEditor(0), nullptr);

    plugin->DestroyEditor();
    EXPECT_EQ(plugin->EditorParts(), parts);  // the modulator windows stay with the plug-in
    EXPECT_EQ(parts->multiBand, nullptr);
    EXPECT_EQ(parts->modulatorSlots.modulatorButtons[0], nullptr);
    EXPECT_EQ(plugin->EditorHeader(), nullptr);

    ASSERT_NE(Open(), nullptr);
    EXPECT_NE(parts->multiBand, nullptr);
    EXPECT_NE(parts->modulatorSlots.modulatorButtons[0], nullptr);
    // The plug-in goes with its editor and a modulator window open (TearDown).
}

// A band panel's edit reaches the host as that band's host parameter; a whole band's change (-1) as every
// parameter of that band alone (Link off); an unknown band or parameter as nothing.
TEST_F(OrvendelEditorPartsTest, BandEditsReachTheHostAsTheBandsParameters) {
    OrvendelEditorPartsHost host;
    plugin->SetAdapter(&host);
    const auto bandOf = [this](int32_t index) { return plugin->GetParameterID(index).Mid(0, 6); };
    plugin->OnBandParameterEdited(1, 0);
    ASSERT_FALSE(host.automated.empty());
    for (int32_t index : host.automated) EXPECT_EQ(bandOf(index), NString("Band 2")) << index;

    host.automated.clear();
    plugin->OnBandParameterEdited(1, -1);
    EXPECT_GT(host.automated.size(), 1u);
    for (int32_t index : host.automated) EXPECT_EQ(bandOf(index), NString("Band 2")) << index;

    host.automated.clear();
    for (const auto& edit :
         {std::pair{-1, 0}, std::pair{NOrvendelAudioEffectPlugin::BandCount, -1}, std::pair{0, 100000}})
        plugin->OnBandParameterEdited(edit.first, edit.second);
    EXPECT_TRUE(host.automated.empty());
    plugin->SetAdapter(nullptr);
}

}  // namespace
