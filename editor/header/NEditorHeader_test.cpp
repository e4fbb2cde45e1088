#include "editor/header/NEditorHeader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/menus/NMenu.h"
#include "controls/tabs/NSelector.h"
#include "controls/values/NSwitcher.h"
#include "core/text/NStringTestSupport.h"
#include "effect/NAdapterTestSupport.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/layout/NLayout.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutSide.h"
#include "values/NValueNumber.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

// An adapter that counts its re-initialisations.
class EditorHeaderTestPlugin : public NAdapterTestSupport::TestAdapter {
public:
    void InitProcessing() override {
        ++initialisations;
        TestAdapter::InitProcessing();
    }
    int32_t initialisations = 0;
};

class EditorHeaderTest : public ::testing::Test {
protected:
    EditorHeaderTest() : session(new NTestStyle), system(session.System()) {
        window = MakeWindow(u"editor", 0, 0, 600, 400);
        plugin = std::make_unique<EditorHeaderTestPlugin>();
        bindings.productName = NString("Quindrel");
        bindings.version = NString("7.06");
        bindings.documentation = [](const NString& key) { return NString("doc ") + key; };
        bindings.channelModeDescription = [](int32_t mode) {
            return NString("<p><b>mode ") + NString(std::to_string(mode).c_str()) + NString("</b>");
        };
        bindings.surroundEnabled = [this] { return surround; };
        bindings.upsampling = &upsampling;
        bindings.agc = &agc;
        bindings.onUpsamplingChange = [this] { log.push_back("upsampling"); };
        bindings.onAGCChange = [this] { log.push_back(agc ? "agc on" : "agc off"); };
        bindings.onChangePreset = [this](int32_t slot) { log.push_back("preset " + std::to_string(slot)); };
        bindings.previousActivePresetSlot = [this] { return previousSlot; };
        bindings.onRandom = [this] { log.push_back("random"); };
        bindings.onMorph = [this] { log.push_back("morph"); };
        bindings.onCopySettings = [this] { log.push_back("copy"); };
        bindings.onPasteSettings = [this] { log.push_back("paste"); };
        commands.webSiteHost = NString("www.example.org");
        commands.supportAddress = NString("support@example.org");
        commands.openMIDISettings = [this] { log.push_back("midi"); };
        commands.editStyle = [this] { log.push_back("style"); };
        commands.openWebPage = [this](const NString& a) { log.push_back("www " + Utf8(a)); };
        commands.openContactForm = [this] { log.push_back("contact"); };
        commands.mailSupport = [this] { log.push_back("mail"); };
        commands.sendPreset = [this] { log.push_back("submit"); };
        commands.checkForUpdates = [this] { log.push_back("updates"); };
        commands.createSettingsWindow = [this](NControl*) {
            log.push_back("settings window");
            return std::unique_ptr<NControl>(MakeWindow(u"settingswindow", 10, 10, 100, 100).release());
        };
        commands.onSettingsWindowClosed = [this] { log.push_back("settings closed"); };
        commands.saveEditorSizeAsDefault = [this] { log.push_back("size"); };
        commands.setDefaultSettings = [this] { log.push_back("defaults"); };
        commands.editorMode = [this] { return editorMode; };
        commands.setEditorMode = [this](int32_t m) { log.push_back("mode " + std::to_string(m)); };
        commands.rebuildEditor = [this] { log.push_back("rebuild"); };
        commands.showInformation = [this](const NString& t, NControl*) { log.push_back("info " + Utf8(t)); };
        commands.showError = [this](const NString& t, NControl*) { log.push_back("error " + Utf8(t)); };
    }
    ~EditorHeaderTest() override {
        window.reset();
        plugin.reset();
    }

    NEditorHeader& Build() {
        header = NEditorHeader::AttachTo(window.get(), std::make_unique<NEditorHeader>(*plugin, bindings, commands));
        header->Build(window.get());
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        return *header;
    }
    static std::string FaceText(const NCaptionButton* button) { return Utf8(button->face->GetText()); }
    // Chooses row index of a shown menu (a negative index cancels it) and lets the close run.
    void Choose(NMenu* menu, int32_t index) {
        ASSERT_TRUE(Drain(system));
        if (index < 0) {
            menu->Cancel();
        } else {
            menu->current = index;
            menu->ActivateCurrentItem();
        }
        ASSERT_TRUE(Drain(system));
    }
    void ClickCaption(NCaptionButton* button) {
        NOnItemParams<NCaptionButton*> params;
        params.sender = window.get();
        params.item = button;
        button->OnCaptionButtonClick.CallNow(params);
        ASSERT_TRUE(Drain(system));
    }
    void ClickButton(NButton* button) {
        button->Click(0, 0);
        ASSERT_TRUE(Drain(system));
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    std::unique_ptr<EditorHeaderTestPlugin> plugin;
    NValueNumber<int, int, 1, 0> upsampling{NValueLink<int>(1), 1, 16};
    bool agc = false;
    bool surround = false;
    int32_t previousSlot = -1;
    int32_t editorMode = 0;
    NEditorHeaderBindings bindings;
    NEditorMainMenuCommands commands;
    NEditorHeader* header = nullptr;
    std::vector<std::string> log;
};

std::vector<std::string> EditorHeaderIds(const NList<NControl*>& controls) {
    std::vector<std::string> ids;
    for (NControl* c : controls) ids.push_back(Utf8(c->id));
    return ids;
}

// The caption buttons end as random first, then channel mode and settings; the right column holds the
// switcher in a bottom layout placed first, then the stacked controls; help comes from the documentation.
TEST_F(EditorHeaderTest, BuildsTheHeaderControls) {
    plugin->SetChannelMode(7);
    NEditorHeader& h = Build();
    EXPECT_EQ(NEditorHeader::Of(window.get()), &h);
    ASSERT_EQ(window->captionButtons.Count(), 3);
    EXPECT_EQ(Utf8(window->captionButtons[0]->id), "random");
    EXPECT_EQ(Utf8(window->captionButtons[1]->id), "ChannelMode");
    EXPECT_EQ(Utf8(window->captionButtons[2]->id), "settings");
    EXPECT_EQ(FaceText(h.channelModeButton), "7.1");
    EXPECT_EQ(FaceText(h.settingsButton), "Settings");
    EXPECT_EQ(FaceText(h.randomButton), "Random");
    EXPECT_TRUE((h.settingsButton->flags & NCaptionButton::GapBefore) != 0);
    EXPECT_EQ(Utf8(h.channelModeButton->help), "doc FChannelMode");
    EXPECT_EQ(Utf8(h.settingsButton->help), "doc FPluginSettings");
    EXPECT_EQ(Utf8(h.randomButton->help), "doc FPluginRandom");
    EXPECT_EQ(Utf8(window->help), "doc Quindrel");
    ASSERT_TRUE(static_cast<bool>(window->captionContent));
    EXPECT_NE(window->captionContent->GetSTML(), nullptr);

    ASSERT_GE(window->layouts.Count(), 1);
    EXPECT_NE(dynamic_cast<NLayoutRight*>(window->layouts[0]), nullptr);
    EXPECT_EQ(h.container->owningLayout, window->layouts[0]);
    EXPECT_EQ(EditorHeaderIds(h.container->children),
              (std::vector<std::string>{"upsampling", "AGC", "presets", "AH", "Morph", "copy", "paste"}));
    ASSERT_EQ(h.container->layouts.Count(), 2);
    EXPECT_NE(dynamic_cast<NLayoutBottom*>(h.container->layouts[0]), nullptr);
    EXPECT_EQ(h.upsamplingSwitcher->owningLayout, h.container->layouts[0]);
    for (NControl* c : {static_cast<NControl*>(h.agcButton), static_cast<NControl*>(h.presetsSelector),
                        static_cast<NControl*>(h.abButton), static_cast<NControl*>(h.morphButton),
                        static_cast<NControl*>(h.copyButton), static_cast<NControl*>(h.pasteButton)})
        EXPECT_EQ(c->owningLayout, h.container->layouts[1]) << Utf8(c->id);
    EXPECT_EQ(h.presetsSelector->GetCount(), 8);
    EXPECT_TRUE((h.presetsSelector->selectorFlags & NSelector::Vertical) != 0);
    EXPECT_EQ(Utf8(h.upsamplingSwitcher->help), "doc FUpsampling");
    EXPECT_EQ(Utf8(h.agcButton->help), "doc FAGC");
    EXPECT_EQ(Utf8(h.presetsSelector->help), "doc FAHPresets");
    EXPECT_EQ(Utf8(h.morphButton->help), "doc FAHMorphing");
    for (NButton* b : {h.agcButton, h.abButton, h.morphButton, h.copyButton, h.pasteButton}) {
        EXPECT_EQ(b->layoutRatioY, 0);
        EXPECT_EQ(b->minimalClientHeight, 24);
    }
}

// Every button reaches its handler; AGC toggles the bound switch; A/B selects the previous slot, "B" when
// there is none, and the slot change reaches the plug-in.
TEST_F(EditorHeaderTest, ButtonsReachTheirHandlers) {
    NEditorHeader& h = Build();
    ClickCaption(h.randomButton);
    ClickButton(h.agcButton);
    ClickButton(h.morphButton);
    ClickButton(h.copyButton);
    ClickButton(h.pasteButton);
    h.upsamplingSwitcher->StepUp(nullptr);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(upsampling.Get(), 2);
    ClickButton(h.abButton);
    EXPECT_EQ(h.activePresetSlot, 1);
    previousSlot = 5;
    ClickButton(h.abButton);
    EXPECT_EQ(h.activePresetSlot, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"random", "agc on", "morph", "copy", "paste", "upsampling", "preset 1",
                                             "preset 5"}));
    EXPECT_TRUE(agc);
}

struct EditorHeaderMenuRow {
    std::string caption;
    int32_t icon;
    int64_t id;
};

// The main menu's entries in order; the size entry only for a resizable editor; the editor mode marked.
TEST_F(EditorHeaderTest, MainMenuEntries) {
    struct Case {
        bool resizable;
        int32_t mode;
    };
    const int32_t process = int32_t(NStdIcon::Process), on = int32_t(NStdIcon::CheckBoxOn),
                  off = int32_t(NStdIcon::CheckBoxOff);
    for (const Case c : {Case{true, 1}, Case{false, 0}}) {
        SCOPED_TRACE(c.resizable);
        window->SetFlag(NControlFlag::ResizableHorizontally, c.resizable);
        window->SetFlag(NControlFlag::ResizableVertically, false);
        editorMode = c.mode;
        NEditorHeader& h = header != nullptr ? *header : Build();
        ASSERT_EQ(h.ShowMainMenu(), 1);
        std::vector<EditorHeaderMenuRow> expected = {{"Settings", process, 20},
                                                     {"MIDI settings", process, 0},
                                                     {"Style", int32_t(NStdIcon::Eye), 1},
                                                     {"", 0, -1}};
        if (c.resizable) expected.push_back({"Set default editor size", process, 21});
        expected.insert(expected.end(), {{"Set default settings", process, 22},
                                         {"", 0, -1},
                                         {"Sliders", c.mode == 0 ? on : off, 30},
                                         {"Knobs", c.mode == 1 ? on : off, 31},
                                         {"Buttons", off, 32},
                                         {"", 0, -1},
                                         {"Check for updates", process, 15},
                                         {"Home", int32_t(NStdIcon::Www), 10},
                                         {"Audio tutorials", int32_t(NStdIcon::Www), 13},
                                         {"Contact support", int32_t(NStdIcon::Pencil), 11},
                                         {"Mail support", int32_t(NStdIcon::Mail), 12},
                                         {"Submit preset", int32_t(NStdIcon::Mail), 14}});
        ASSERT_EQ(h.mainMenuEntries.Count(), int32_t(expected.size()));
        ASSERT_EQ(h.mainMenu->items->Count(), int32_t(expected.size()));
        EXPECT_EQ(Utf8(h.mainMenu->id), "MixerModeMenu");
        for (int32_t i = 0; i < h.mainMenuEntries.Count(); ++i) {
            const NEditorHeader::MenuEntry& e = h.mainMenuEntries[i];
            EXPECT_EQ(Utf8(e.caption), expected[size_t(i)].caption) << i;
            EXPECT_EQ(e.id, expected[size_t(i)].id) << i;
            if (e.id >= 0) {
                EXPECT_EQ(e.icon, expected[size_t(i)].icon) << i;
                EXPECT_EQ(int64_t(h.mainMenu->GetItemAt(i)->value), e.id) << i;
            }
        }
        EXPECT_EQ(Utf8(h.mainMenuEntries[h.mainMenuEntries.Count() - 5].info), "Opens www.example.org");
        EXPECT_EQ(Utf8(h.mainMenuEntries[h.mainMenuEntries.Count() - 2].info),
                  "Opens support@example.org in your mail client.");
        EXPECT_EQ(Utf8(h.mainMenuEntries[h.mainMenuEntries.Count() - 1].info), "Sends the current preset to Orvendel.");
        Choose(h.mainMenu.get(), -1);
    }
    EXPECT_TRUE(log.empty());
}

// Each entry chosen in the menu runs its command when the menu closes; a dismissed menu runs nothing.
TEST_F(EditorHeaderTest, MainMenuCommandsRunWhenTheMenuCloses) {
    window->SetFlag(NControlFlag::ResizableHorizontally, true);
    NEditorHeader& h = Build();
    const struct {
        int64_t id;
        std::vector<std::string> log;
    } cases[] = {
        {0, {"midi"}},
        {1, {"style"}},
        {10, {"www http://www.example.org/harvel/quindrel.php"}},
        {13, {"www http://www.example.org/audiotutorials/"}},
        {11, {"contact"}},
        {12, {"mail"}},
        {14, {"submit"}},
        {15, {"updates"}},
        {21, {"size", "info Default editor size has successfuly been set."}},
        {22, {"defaults", "info Default settings have successfuly been set."}},
        {31, {"mode 1", "rebuild"}},
        {32, {"mode 2", "rebuild"}},
        {20, {"settings window"}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        log.clear();
        ASSERT_EQ(h.ShowMainMenu(), 1);
        int32_t row = -1;
        for (int32_t i = 0; i < h.mainMenu->items->Count(); ++i)
            if (c.id >= 0 && int64_t(h.mainMenu->GetItemAt(i)->value) == c.id && h.mainMenuEntries[i].id >= 0) row = i;
        ASSERT_TRUE(c.id < 0 || row >= 0);
        Choose(h.mainMenu.get(), row);
        EXPECT_EQ(log, c.log);
    }
    // The settings window of command 20 is kept; closing it refreshes the channel-mode button, and the next
    // command 20 replaces it.
    ASSERT_NE(h.settingsWindow, nullptr);
    NControl* first = h.settingsWindow.get();
    log.clear();
    NWindow::CloseFromUser(first);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(log, std::vector<std::string>{"settings closed"});
    EXPECT_EQ(h.settingsWindow.get(), first);
    h.RunMainMenuCommand(20);
    EXPECT_NE(h.settingsWindow, nullptr);
}

// A failing command shows its message and leaves the menu usable; a second opening replaces the menu.
TEST_F(EditorHeaderTest, MainMenuFailuresAndReplacement) {
    commands.openMIDISettings = [] { throw NException(NString(), NString("No MIDI here.")); };
    NEditorHeader& h = Build();
    h.RunMainMenuCommand(0);
    h.RunMainMenuCommand(99);
    EXPECT_EQ(log, std::vector<std::string>{"error No MIDI here."});
    // The second menu replaces the first, which is gone without running a command.
    ASSERT_EQ(h.ShowMainMenu(), 1);
    ASSERT_EQ(h.ShowMainMenu(), 1);
    Choose(h.mainMenu.get(), 1);
    EXPECT_EQ(log, (std::vector<std::string>{"error No MIDI here.", "error No MIDI here."}));
}

// The channel-mode menu lists the eight modes by their descriptions; a choice sets the mode, re-initialises
// (also for the current mode) and renames the button; a dismissal and the disabled "Surround" change nothing.
TEST_F(EditorHeaderTest, ChannelModeMenu) {
    NEditorHeader& h = Build();
    EXPECT_EQ(FaceText(h.channelModeButton), "L+R");
    const struct {
        bool surround;
        int32_t row;
        int32_t mode;
        const char* shown;
        int32_t initialisations;
    } cases[] = {
        {false, 3, 3, "M", 1}, {false, 3, 3, "M", 1},  {false, -1, 3, "M", 0},
        {false, 7, 3, "M", 0}, {true, 7, 7, "7.1", 1}, {true, 6, 6, "L+R-", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        surround = c.surround;
        plugin->initialisations = 0;
        ClickCaption(h.channelModeButton);
        ASSERT_NE(h.channelModeMenu, nullptr);
        EXPECT_EQ(Utf8(h.channelModeMenu->id), "ChannelModeMenu");
        ASSERT_EQ(h.channelModeMenu->items->Count(), 8);
        for (int32_t i = 0; i < 8; ++i) {
            EXPECT_EQ(int64_t(h.channelModeMenu->GetItemAt(i)->value), i);
            EXPECT_EQ(h.channelModeMenu->GetItemAt(i)->IsEnabled(), i < 7 || c.surround);
        }
        Choose(h.channelModeMenu.get(), c.row);
        EXPECT_EQ(plugin->ChannelMode(), c.mode);
        EXPECT_EQ(FaceText(h.channelModeButton), c.shown);
        EXPECT_EQ(plugin->initialisations, c.initialisations);
    }
}

// Choosing another editor mode rebuilds the editor at once: the window, its header and the open menu go
// while the menu's command runs.
TEST_F(EditorHeaderTest, EditorModeRebuildDeletesTheHeaderSafely) {
    commands.rebuildEditor = [this] {
        log.push_back("rebuild");
        window.reset();
    };
    NEditorHeader& h = Build();
    ASSERT_EQ(h.ShowMainMenu(), 1);
    int32_t knobs = -1;
    for (int32_t i = 0; i < h.mainMenuEntries.Count(); ++i)
        if (h.mainMenuEntries[i].id == 31) knobs = i;
    Choose(h.mainMenu.get(), knobs);
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"mode 1", "rebuild"}));
}

// The button keeps a face that differs only in case.
TEST_F(EditorHeaderTest, ChannelModeButtonIgnoresCase) {
    NEditorHeader& h = Build();
    h.channelModeButton->face = NContentData::CreateSharedFromString(NString("l+r"), 24);
    h.UpdateChannelModeButton();
    EXPECT_EQ(FaceText(h.channelModeButton), "l+r");
}

}  // namespace
