// The product's editor connections on the off-screen window system, with the real plug-in: the main menu's
// commands, the online exchange's boxes, the GUI link's learned sources and preset steps, the learn and
// modulators menus and what a hidden editor drops.
#include "product/editor/NOrvendelEditorLinks.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "editor/header/NEditorHeader.h"
#include "editor/midi/NControllerEditor.h"
#include "editor/modulators/NLFOEditor.h"
#include "editor/modulators/NModulatorEditorSlots.h"
#include "editor/multiparameters/NMultiParameterControls.h"
#include "editor/settings/NSettingsTestSupport.h"
#include "editor/settings/NSettingsWindow.h"
#include "controls/buttons/NButton.h"
#include "controls/values/NControlValue.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "plugin/gui/NAudioPluginEditor.h"
#include "plugin/modulation/ModulationValues.h"
#include "presets/NActivePresetsFile.h"
#include "presets/NPluginPresetHooks.h"
#include "presets/NPresetExchange.h"
#include "presets/PresetsTestSupport.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "product/editor/NOrvendelEditor.h"
#include "product/editor/QuindrelEditorTestSupport.h"
#include "product/NProductSeams.h"
#include "shapes/NSignalGenerator.h"
#include "streams/NMemoryStream.h"
#include "streams/net/NWebForm.h"
#include "streams/xml/NXMLItem.h"

namespace {

using NStringTestSupport::Utf8;

// The exchange script as a list of reply bodies ("!open": the connection fails) and the hosts posted to.
std::deque<std::string> orvendelEditorLinksReplies;
std::vector<std::string> orvendelEditorLinksPostHosts;

class OrvendelEditorLinksConnection final : public NPresetExchangeConnection {
public:
    void OpenPost(const NString& host, const NString& path, const NList<NAttribute>&, uint16_t port) override {
        std::string reply = "!open";
        if (!orvendelEditorLinksReplies.empty()) {
            reply = orvendelEditorLinksReplies.front();
            orvendelEditorLinksReplies.pop_front();
        }
        if (reply == "!open") NThrowStreamFailure(NString("Could not connect."));
        orvendelEditorLinksPostHosts.push_back(Utf8(host) + ":" + std::to_string(port) + Utf8(path));
        reply_.Write(reply.data(), static_cast<int32_t>(reply.size()));
        reply_.Seek(0, NStream::FromStart);
    }
    void SendRequest(int32_t) override {}
    NStream& Reply() override { return reply_; }

private:
    NMemoryStream reply_;
};

std::unique_ptr<NPresetExchangeConnection> OrvendelEditorLinksConnect() {
    return std::make_unique<OrvendelEditorLinksConnection>();
}

// An offer of the exchange script: the plain document as hexadecimal text.
std::string OrvendelEditorLinksOffer(const std::string& xml) {
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (unsigned char c : xml) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

bool OrvendelEditorLinksHasCaptionButton(NControl* window, const char* id) {
    for (NCaptionButton* b : window->captionButtons)
        if (b->id == NString(id)) return true;
    return false;
}

class OrvendelEditorLinksTest : public ::testing::Test {
protected:
    OrvendelEditorLinksTest() : session(new NTestStyle), system(session.System()) {}
    void SetUp() override {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-links-test-%08x%08x", random(), random()));
        NFile::CreatePath(root);
        configuration = NPluginConfiguration(root, NString("Orvendel Quindrel"));
        // The header's own boxes are recorded; every other seam is the product's.
        OrvendelEditorSeams().showInformation = [this](const NString& t, NControl*) { boxes.push_back(Utf8(t)); };
        OrvendelEditorSeams().showError = [this](const NString& t, NControl*) { boxes.push_back("error " + Utf8(t)); };
        plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
        ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
    }
    void TearDown() override {
        plugin.reset();
        OrvendelEditorSeams() = savedSeams;
        NPresetExchange::makeConnection = savedConnect;
        orvendelEditorLinksReplies.clear();
        orvendelEditorLinksPostHosts.clear();
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }
    // The product's editor, made, prepared and shown as a host does.
    NControl* OpenEditor() {
        EXPECT_TRUE(plugin->CreateEditor());
        plugin->OpenEditor();
        plugin->SetEditorOpen(true);
        EXPECT_TRUE(NGuiTestSupport::Drain(system));
        return GetPluginEditor(*plugin);
    }
    // The whole plug-in's preset file with one preset of the settings as they are now.
    void WritePreset(const char* name) {
        NXMLItem document(plugin->Presets().Plugin.NewDocumentName());
        NXMLItem* preset = document.AddSubItem(NString("preset"));
        preset->SetAttribute(NString("name"), NString(name));
        ASSERT_TRUE(NPresetHooks<NAudioEffectPluginToAudioPluginAdapter>::Save(*plugin, *preset, 0, nullptr, true));
        NPresetManagerBase::WritePresetDocument(document, plugin->Presets().Plugin.GetPresetFilePath());
    }

    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    NSettingsTestSupport::RecordedDialogs dialogs;
    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    NString root;
    NPluginConfiguration configuration{NString("unused")};
    // The product's seams as its start-up filled them, put back after each test.
    NOrvendelEditorSeams savedSeams = OrvendelEditorSeams();
    std::unique_ptr<NOrvendelAudioEffectPlugin> plugin;
    std::vector<std::string> boxes;
    std::unique_ptr<NPresetExchangeConnection> (*savedConnect)() = NPresetExchange::makeConnection;
};

// Each command of the main menu reaches its window or its command through the product's seams.
TEST_F(OrvendelEditorLinksTest, MainMenuCommandsReachTheirWindowsAndCommands) {
    NControl* editor = OpenEditor();
    ASSERT_NE(editor, nullptr);
    struct Case {
        int64_t id;
        std::function<void()> check;
    };
    const Case cases[] = {
        {0,
         [&] {
             // "MIDI settings": the window opens with the controllers' preset buttons.
             ASSERT_NE(plugin->openMIDISettings, nullptr);
             EXPECT_TRUE(OrvendelEditorLinksHasCaptionButton(plugin->openMIDISettings, "presetbutton"));
             EXPECT_EQ(plugin->openMIDISettings->presets->Manager.View, plugin->openMIDISettings);
         }},
        {20,
         [&] {
             EXPECT_NE(dynamic_cast<NOrvendelAudioEffectPlugin::SettingsWindow*>(
                           plugin->EditorHeader()->settingsWindow.get()),
                       nullptr);
         }},
        {11, [&] { EXPECT_EQ(dialogs.log.entries.size(), 1u) << "the contact form runs modally"; }},
        {12,
         [&] {
             ASSERT_FALSE(dialogs.log.entries.empty());
             EXPECT_EQ(dialogs.log.entries.back().rfind("mail: ", 0), 0u);
         }},
        {14,
         [&] {
             // "Submit preset": the submission window runs modally.
             ASSERT_EQ(dialogs.log.entries.size(), 1u);
             EXPECT_EQ(dialogs.log.entries[0], "modal SendPreset");
         }},
        {21,
         [&] {
             int32_t width = 0, height = 0;
             configuration.GetDefaultEditorSize(NString("Quindrel"), width, height);
             EXPECT_EQ(width, editor->width);
             EXPECT_EQ(height, editor->height);
             EXPECT_EQ(boxes.back(), "Default editor size has successfuly been set.");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        dialogs.log.entries.clear();
        plugin->OnMainMenuCommand(c.id);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        c.check();
    }
}

// An editor mode from the menu rebuilds the contents at the editor's next tick, not inside the menu's
// handler: a new header with the same caption buttons.
TEST_F(OrvendelEditorLinksTest, EditorModeRebuildsTheContentsAtTheNextTick) {
    NControl* editor = OpenEditor();
    std::vector<std::string> before;
    for (NCaptionButton* b : editor->captionButtons) before.push_back(Utf8(b->id));
    NEditorHeader* header = plugin->EditorHeader();
    plugin->OnMainMenuCommand(31);
    EXPECT_EQ(plugin->EditorHeader(), header);
    plugin->ProcessUpdate();
    ASSERT_NE(plugin->EditorHeader(), nullptr);
    std::vector<std::string> after;
    for (NCaptionButton* b : editor->captionButtons) after.push_back(Utf8(b->id));
    EXPECT_EQ(after, before);
    EXPECT_EQ(plugin->editorMode, 1);
}

// "Exchange now!" of the settings window exchanges the whole plug-in's presets with the web-form settings'
// exchange address and tells how it went.
TEST_F(OrvendelEditorLinksTest, ExchangeNowShowsTheOutcome) {
    NPresetExchange::makeConnection = &OrvendelEditorLinksConnect;
    const NString savedAddress = WebFormSettings().presetExchangeAddress;
    WebFormSettings().presetExchangeAddress = NString("http://presets.test:8080/nonlinepresetexchange.php");
    struct Case {
        std::vector<std::string> replies;
        std::string box;
    };
    const Case cases[] = {
        {{OrvendelEditorLinksOffer("<presets><preset name=\"Bell\" ExchangeIndex=\"1\" a=\"1\"/>"
                                   "<preset name=\"Pad\" ExchangeIndex=\"2\" a=\"1\"/></presets>"),
          "OK", "OK"},
         "info: 2 presets have been added."},
        // An offered preset without an exchange index stays out.
        {{OrvendelEditorLinksOffer("<presets><preset name=\"Old\" a=\"1\"/></presets>"), "OK", "OK"},
         "info: There are no new presets available. Note that presets are managed by our administrators and this "
         "is done usually once a week."},
        {{"!open"}, "error: Could not access the preset exchange server."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        NXMLItem document(plugin->Presets().Plugin.NewDocumentName());
        NPresetManagerBase::WritePresetDocument(document, plugin->Presets().Plugin.GetPresetFilePath());
        orvendelEditorLinksReplies.assign(c.replies.begin(), c.replies.end());
        orvendelEditorLinksPostHosts.clear();
        dialogs.log.entries.clear();
        NOrvendelAudioEffectPlugin::SettingsWindow window(plugin->EditorLinks().settings);
        window.OnExchangeNow();
        ASSERT_EQ(dialogs.log.entries.size(), 1u);
        EXPECT_EQ(dialogs.log.entries[0], c.box);
        // The count of presets added is shown in a box of its own, over no window.
        if (c.box == "info: 2 presets have been added.") {
            EXPECT_EQ(dialogs.log.parents[0], nullptr);
        }
        if (!orvendelEditorLinksPostHosts.empty()) {
            EXPECT_EQ(orvendelEditorLinksPostHosts[0], "presets.test:8080/nonlinepresetexchange.php");
        }
    }
    WebFormSettings().presetExchangeAddress = savedAddress;
}

// The exchange switch of the settings window is the whole plug-in's preset manager's exchange address.
TEST_F(OrvendelEditorLinksTest, TheExchangeAddressIsThePluginPresetManagers) {
    NOrvendelSettingsLink& link = plugin->EditorLinks().settings;
    link.SetExchangeAddress(WebFormSettings().presetExchangeAddress);
    EXPECT_EQ(plugin->Presets().Plugin.ExchangeId, WebFormSettings().presetExchangeAddress);
    plugin->Presets().Plugin.ExchangeId = NString();
    EXPECT_TRUE(link.ExchangeAddress().IsEmpty());
}

// With the exchange switched on, the editor gives the plug-in's presets the web-form settings' address.
TEST_F(OrvendelEditorLinksTest, SwitchedOnExchangeTakesTheWebFormAddress) {
    configuration.SetOnlinePresetExchange(true);
    OpenEditor();
    EXPECT_EQ(plugin->Presets().Plugin.ExchangeId, WebFormSettings().presetExchangeAddress);
}

// Learned sources reach the open "MIDI settings" window only when a tick delivers them, here the editor's.
TEST_F(OrvendelEditorLinksTest, LearnedControllersFillTheOpenMidiWindowAtTheTick) {
    OpenEditor();
    plugin->OnMainMenuCommand(0);
    auto* window = plugin->openMIDISettings;
    ASSERT_NE(window, nullptr);
    window->controllerLearn[2] = true;
    window->noteLearn[4] = true;
    NOrvendelGUILink& link = plugin->EditorLinks().gui;
    link.ControllerLearned(5, 74);
    link.NoteLearned(3, 60);
    EXPECT_NE(plugin->controllerSlots.controllers[2].controller, 74) << "nothing before the tick";
    plugin->ProcessUpdate();
    EXPECT_EQ(plugin->controllerSlots.controllers[2].channel, 5);
    EXPECT_EQ(plugin->controllerSlots.controllers[2].controller, 74);
    EXPECT_EQ(plugin->controllerSlots.notes[4].channel, 3);
    EXPECT_NE(plugin->controllerSlots.controllers[1].controller, 74);
}

// A preset step asked for through the GUI link is done at the editor's tick, on the GUI thread.
TEST_F(OrvendelEditorLinksTest, PresetStepsRunAtTheTick) {
    OpenEditor();
    NAudioEffectPluginToAudioPluginMultiBandAdapter& bands = plugin->MultiBand();
    bands.Link = true;
    bands.OnGlobalChange(false);
    WritePreset("Linked");
    bands.Link = false;
    bands.OnGlobalChange(false);
    plugin->EditorLinks().gui.PresetStepRequested(1);
    EXPECT_FALSE(bands.Link);
    plugin->ProcessUpdate();
    EXPECT_TRUE(bands.Link);
    EXPECT_EQ(plugin->Presets().Plugin.CurrentPresetIndex, 0);
}

// The modulator row's pencils and "LFOMenu" open the learn and modulators menus, the multiparameters'
// learn buttons theirs; the modulators menu's presets entry opens the modulators' preset window. A hidden
// editor drops the multiparameter windows, the preset window and the GUI link.
TEST_F(OrvendelEditorLinksTest, MenusOpenFromTheirButtonsAndAHiddenEditorDropsItsWindows) {
    NControl* editor = OpenEditor();
    NOrvendelEditorLinks& links = plugin->EditorLinks();
    NModulatorEditorSlots slots(*plugin);
    slots.CreateModulatorButtons(editor);
    NMultiParameterControls controls(*plugin);
    links.ConnectMultiParameterControls(controls);
    controls.CreateMultiParameterButtons(editor);

    NOnClickParams pencil;
    pencil.sender = slots.menuButtons[1];
    slots.OnModulatorMenuRequested(&pencil);
    EXPECT_NE(links.learnMenus.modulatorMenus[1].Menu(), nullptr);
    EXPECT_EQ(links.learnMenus.modulatorMenus[0].Menu(), nullptr);

    NOnClickParams learn;
    learn.sender = controls.buttons[2];
    controls.OnMultiParameterLearnButton(&learn);
    EXPECT_NE(links.learnMenus.multiParameterMenus[2].Menu(), nullptr);

    NOnClickParams lfoMenu;
    lfoMenu.sender = slots.modulatorsMenuButton;
    slots.OnModulatorsMenu(&lfoMenu);
    ASSERT_NE(links.modulatorsMenu.menu.Get(), nullptr);
    links.modulatorsMenu.ExecuteCommand(NModulatorsMenu::PresetsCommand);
    EXPECT_NE(plugin->Presets().Modulators.Window, nullptr);

    controls.OpenMultiParameterEditor(0);
    ASSERT_NE(controls.ownedEditors[0].Get(), nullptr);
    EXPECT_TRUE(plugin->MetersShown());
    plugin->SetEditorOpen(false);
    EXPECT_EQ(controls.ownedEditors[0].Get(), nullptr);
    EXPECT_EQ(controls.openEditors[0], nullptr);
    EXPECT_EQ(plugin->Presets().Modulators.Window, nullptr);
    EXPECT_FALSE(plugin->MetersShown()) << "no GUI link while hidden";
    plugin->SetEditorOpen(true);
    EXPECT_TRUE(plugin->MetersShown());

    plugin->BeforeEditorDeletion();
    slots.ForgetModulatorButtons();
    controls.ForgetControls();
}

// The modulators menu, opened from the editor's "LFOMenu" button: each entry changes what it names.
// "Randomize" and "Randomize (only enabled)" give a switched-on modulator new settings, and each band
// entry spreads its kind of band parameter over the modulators.
TEST_F(OrvendelEditorLinksTest, ModulatorsMenuEntriesChangeWhatTheyName) {
    plugin->MultiBand().CreateDefaultBands(3, true);
    NControl* editor = OpenEditor();
    NOrvendelEditorLinks& links = plugin->EditorLinks();
    NModulatorEditorSlots slots(*plugin);
    slots.CreateModulatorButtons(editor);
    auto choose = [&](int64_t value) {
        NOnClickParams click;
        click.sender = slots.modulatorsMenuButton;
        slots.OnModulatorsMenu(&click);
        NMenu* menu = links.modulatorsMenu.menu.Get();
        ASSERT_NE(menu, nullptr);
        menu->resultValue = value;
        NWindow::Close(menu, 1);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    };
    auto settings = [&](int32_t m) {
        NXMLItem item(NString("LFO"));
        plugin->modulators[m].Store(NStorage{true, &item}, true);
        NMemoryStream bytes;
        item.Save(bytes, true, NString("utf-8"));
        return std::string(reinterpret_cast<const char*>(bytes.Block()->data), static_cast<size_t>(bytes.GetSize()));
    };
    auto switchOn = [&](int32_t m) {
        SetSwitch(plugin->modulators[m].enabled, true);
        plugin->modulators[m].requestedOn = true;
    };

    // "Randomize": rounds that leave modulator 0 on give it new settings.
    int32_t roundsOn = 0;
    for (int32_t round = 0; round < 12; ++round) {
        switchOn(0);
        const std::string before = settings(0);
        choose(NModulatorsMenu::RandomizeCommand);
        if (!plugin->modulators[0].IsOn()) continue;
        ++roundsOn;
        EXPECT_TRUE(settings(0) != before) << "round " << round;
    }
    EXPECT_GT(roundsOn, 0);

    // "Randomize (only enabled)": modulator 0 (on) changes, modulator 1 (off) stays.
    for (NLFO& m : plugin->modulators) SetSwitch(m.enabled, false);
    switchOn(0);
    const std::string on = settings(0);
    const std::string off = settings(1);
    choose(NModulatorsMenu::RandomizeEnabledCommand);
    EXPECT_TRUE(settings(0) != on);
    EXPECT_TRUE(settings(1) == off);

    // The band entries: some modulator targets the kind's band parameters afterwards.
    const struct {
        int64_t value;
        const char* prefix;
    } bands[] = {{10, "Band limit "}, {11, "Band limit "}, {12, "Band gain "}, {13, "Band panorama "}};
    for (const auto& entry : bands) {
        SCOPED_TRACE(entry.value);
        choose(entry.value);
        int32_t found = 0;
        NSynchronizerHolder list(NLFOParameter::ListLock());
        for (NLFO& m : plugin->modulators)
            for (int32_t i = 0; i < m.TargetCount(); ++i)
                if (Utf8(m.TargetAt(i).parameterID).rfind(entry.prefix, 0) == 0) ++found;
        EXPECT_GT(found, 0);
    }

    plugin->BeforeEditorDeletion();
    slots.ForgetModulatorButtons();
}

// With the GUI's start-up seams installed, a full randomization of a band's effect mixes its signal shapes
// from the signal-shape presets on disk.
TEST_F(OrvendelEditorLinksTest, FullRandomizationMixesTheShapesFromTheirPresets) {
    InstallGuiSeams();
    QuindrelWriteHarmonicShapePresets();
    auto* effect = dynamic_cast<VelmoraAudioEffectPlugin*>(plugin->MultiBand().BandEffect(0));
    ASSERT_NE(effect, nullptr);
    for (int32_t k = 0; k < VelmoraAudioEffectPlugin::OscillatorCount; ++k) ASSERT_EQ(effect->Oscillator(k).Mode, 0);
    effect->RandomizeParameters(1.0);
    for (int32_t k = 0; k < VelmoraAudioEffectPlugin::OscillatorCount; ++k)
        EXPECT_EQ(effect->Oscillator(k).Mode, 1) << k;
    SetShapeRandomizer(nullptr);
}

// A new plug-in reads the product's active presets file into its list once its default settings are applied.
// Without stored default settings it clears the edit flag (the simple page shows) and loads entry 0; a damaged
// entry 0 or an empty list loads nothing. With stored default settings the entries wait for the user's choice.
TEST_F(OrvendelEditorLinksTest, ANewPluginReadsTheActivePresetsFile) {
    PresetsTestSupport::TemporaryPresetFolder presetFolder;
    // The settings of a plug-in of five bands, as an active preset keeps them.
    plugin->MultiBand().CreateDefaultBands(5, true);
    NXMLItem five(NString("Settings"));
    plugin->StoreSettings(NStorage{true, &five});
    NXMLItem fiveText;
    NXMLItem::WriteXMLAsBinary(fiveText, five, true);
    plugin->MultiBand().CreateDefaultBands(3, true);
    EXPECT_FALSE(plugin->activePresetEdit) << "made without default settings";
    plugin->activePresetEdit = true;

    struct Case {
        const char* name;
        bool defaults;      // default settings stored (the current ones: three bands, editing)
        const char* first;  // the settings text of entry 0, null: no file
        bool edit;
        int32_t bands;
        size_t entries;
    };
    const std::string fiveHex = Utf8(fiveText.text);
    const Case cases[] = {
        {"no default settings", false, fiveHex.c_str(), false, 5, 2},
        {"no default settings, entry 0 damaged", false, "0102", false, 3, 2},
        {"no default settings, no file", false, nullptr, false, 3, 0},
        {"default settings", true, fiveHex.c_str(), true, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.defaults) {
            ASSERT_TRUE(configuration.SetDefaultSettingsToCurrent([&](const NStorage& s) { plugin->Store(s); }));
        }
        const NString path = ActivePresetsFilePath(NString("Quindrel"));
        if (c.first != nullptr) {
            PresetsTestSupport::WriteBytes(path, "<ActivePresets><preset Name=\"Soft\">" + std::string(c.first) +
                                                     "</preset><preset Name=\"Hard\">ABCD</preset></ActivePresets>");
        } else if (NFile::Exists(path)) {
            NFile::Delete(path);
        }
        auto other = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
        EXPECT_TRUE(other->activePresets.empty()) << "read once the plug-in is made";
        ASSERT_TRUE(other->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
        ASSERT_EQ(other->activePresets.size(), c.entries);
        if (c.entries == 2) {
            EXPECT_EQ(Utf8(other->activePresets[1].name), "Hard");
            EXPECT_EQ(Utf8(other->activePresets[1].settings), "ABCD");
        }
        EXPECT_EQ(other->activePresetEdit, c.edit);
        EXPECT_EQ(other->currentActivePreset, 0);
        EXPECT_EQ(other->MultiBand().BandCount, c.bands);
    }
    EXPECT_TRUE(plugin->activePresets.empty()) << "made before the file existed";
}

}  // namespace

// A state a host loads on a thread of its own while the editor is shown changes no control on that thread:
// the modulator row follows at the editor's next tick, on the GUI thread.
TEST_F(OrvendelEditorLinksTest, AStateLoadedOnAHostThreadReachesTheControlsAtTheTick) {
    OpenEditor();
    ASSERT_NE(plugin->EditorParts(), nullptr);
    NModulatorEditorSlots& slots = plugin->EditorParts()->modulatorSlots;
    auto title = [&] { return slots.modulatorButtons[0]->GetContent()->GetText(); };
    NXMLItem state(NString("Settings"));
    plugin->Store(NStorage{true, &state});
    plugin->modulators[0].StartRecording(false);
    plugin->UpdateModulatorTitles();
    ASSERT_EQ(title(), NString(u"REC"));

    std::thread([&] { plugin->Store(NStorage{false, &state}); }).join();
    EXPECT_FALSE(plugin->modulators[0].recording);
    EXPECT_EQ(title(), NString(u"REC")) << "nothing changes before the tick";
    plugin->ProcessUpdate();
    EXPECT_EQ(title(), NString(u"Modulator 1"));
    EXPECT_EQ(plugin->PendingEditorNotices(), 0u);
}

// A state loaded on a host thread replaces the modulators' target entries: an open modulator editor is
// rebound at the editor's next tick, so its target controls never write into entries that are gone.
TEST_F(OrvendelEditorLinksTest, AStateLoadedOnAHostThreadRebindsTheOpenModulatorEditors) {
    OpenEditor();
    ASSERT_NE(plugin->EditorParts(), nullptr);
    NModulatorEditorSlots& slots = plugin->EditorParts()->modulatorSlots;
    NLFO& m = plugin->modulators[0];
    NXMLItem state(NString("Settings"));
    plugin->Store(NStorage{true, &state});
    const int32_t before = m.TargetCount();
    m.AddTarget(m.TargetCount(), 1);
    m.AddTarget(m.TargetCount(), 2);
    NAudioEffectPluginToAudioPluginAdapter::LFOEditor* editor = slots.OpenModulatorEditor(0);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    editor->targetList->SetSelectedIndex(m.TargetCount() - 1, false);
    editor->OnSelectTarget(nullptr);
    ASSERT_EQ(editor->SelectedTarget(), m.TargetCount() - 1);

    std::thread([&] { plugin->Store(NStorage{false, &state}); }).join();
    ASSERT_EQ(m.TargetCount(), before);
    EXPECT_NE(plugin->PendingEditorNotices() & NAudioEffectPluginToAudioPluginAdapter::ModulatorEditorsNotice, 0u);
    plugin->ProcessUpdate();
    EXPECT_EQ(plugin->PendingEditorNotices(), 0u);
    ASSERT_LT(editor->SelectedTarget(), m.TargetCount());
    // An edit of the depth control reaches the entry the modulator holds now.
    editor->UpdateControls();
    editor->targetDepth.Set(0.375);
    NOnNotifyParams edited;
    edited.sender = editor->depthControl;
    editor->depthControl->changed.CallNow(edited);
    EXPECT_DOUBLE_EQ(m.TargetAt(editor->SelectedTarget()).range.v.f.value, 0.375);
}
