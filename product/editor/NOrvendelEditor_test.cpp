// The product's editor contents on the off-screen window system: the header around the multiband
// contents, the online-exchange key, and the menus acting on the plug-in and its configuration.
#include "product/editor/NOrvendelEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "controls/menus/NMenu.h"
#include "controls/tabs/NSelector.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "editor/header/NEditorHeader.h"
#include "effect/NAdapterTestSupport.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "streams/net/NWebForm.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

class OrvendelEditorTest : public ::testing::Test {
protected:
    OrvendelEditorTest() : session(new NTestStyle), system(session.System()) {}
    void SetUp() override {
        std::random_device random;
        root = CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-editor-test-%08x%08x", random(), random()));
        NFile::CreatePath(root);
        configuration = NPluginConfiguration(root, NString("Orvendel Quindrel"));
        NOrvendelEditorSeams& seams = OrvendelEditorSeams();
        seams.buildMultiBandContents = [this](NOrvendelAudioEffectPlugin&, NControl* w) {
            log.push_back("multiband " + std::to_string(w->captionButtons.Count()));
            w->InsertCaptionButton(w->captionButtons.Count(), new NCaptionButton(NString("CollapseMultiband")));
        };
        seams.documentation = [](const NString& key) { return NString("doc ") + key; };
        seams.setOnlineExchangeAddress = [this](NOrvendelAudioEffectPlugin&, const NString& a) {
            log.push_back("exchange " + Utf8(a));
        };
        seams.rebuildEditor = [this](NOrvendelAudioEffectPlugin&) { log.push_back("rebuild"); };
        seams.showInformation = [this](const NString& t, NControl*) { log.push_back("info " + Utf8(t)); };
        seams.showError = [this](const NString& t, NControl*) { log.push_back("error " + Utf8(t)); };
        plugin = std::make_unique<NOrvendelAudioEffectPlugin>(configuration);
        ASSERT_TRUE(plugin->Initialize("Quindrel", "Orvendel", &VelmoraAudioEffectPluginInterface, 660, 0));
        window = MakeWindow(u"editor", 0, 0, 700, 500);
    }
    void TearDown() override {
        if (plugin != nullptr) plugin->BeforeEditorDeletion();
        window.reset();
        plugin.reset();
        OrvendelEditorSeams() = savedSeams;
        if (NFile::Exists(root)) NFile::ForEachInTree(root, NFile::DeleteTreeEntry, 0, false);
    }
    NEditorHeader& Build() {
        plugin->BuildEditorContents(window.get());
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        return *plugin->EditorHeader();
    }
    void Choose(NMenu* menu, int32_t row) {
        ASSERT_TRUE(Drain(system));
        menu->current = row;
        menu->ActivateCurrentItem();
        ASSERT_TRUE(Drain(system));
    }
    int32_t ExchangeKey() {
        NXMLItem document;
        configuration.LoadPluginConfiguration(document);
        return document.HasAttribute("OnlinePresetExchange") ? int32_t(document.GetAttribute().ToInteger(10)) : -1;
    }

    Session session;
    NWindowSystemOffscreen& system;
    NString root;
    NPluginConfiguration configuration{NString("unused")};
    // The product's seams as its start-up filled them, put back after each test.
    NOrvendelEditorSeams savedSeams = OrvendelEditorSeams();
    std::unique_ptr<NOrvendelAudioEffectPlugin> plugin;
    std::unique_ptr<NWindow> window;
    std::vector<std::string> log;
};

// The multiband contents come first; the header's caption buttons go around theirs; the first build writes
// OnlinePresetExchange="0" and leaves the exchange off.
TEST_F(OrvendelEditorTest, BuildsTheHeaderAroundTheMultibandContents) {
    EXPECT_EQ(ExchangeKey(), -1);
    NEditorHeader& header = Build();
    EXPECT_EQ(log, std::vector<std::string>{"multiband 0"});
    std::vector<std::string> ids;
    for (NCaptionButton* b : window->captionButtons) ids.push_back(Utf8(b->id));
    EXPECT_EQ(ids, (std::vector<std::string>{"random", "CollapseMultiband", "ChannelMode", "settings"}));
    EXPECT_EQ(Utf8(header.channelModeButton->face->GetText()), "L+R");
    EXPECT_EQ(Utf8(window->help), "doc Quindrel");
    EXPECT_EQ(ExchangeKey(), 0);
    EXPECT_EQ(header.presetsSelector->GetCount(), 8);
}

// With the exchange switched on, the plug-in's preset manager receives the exchange address, the one the
// web forms use.
TEST_F(OrvendelEditorTest, SwitchedOnExchangeGetsTheAddress) {
    ASSERT_TRUE(savedSeams.setOnlineExchangeAddress);
    OrvendelEditorSeams().setOnlineExchangeAddress = savedSeams.setOnlineExchangeAddress;
    configuration.SetOnlinePresetExchange(true);
    Build();
    EXPECT_EQ(log, (std::vector<std::string>{"multiband 0"}));
    EXPECT_EQ(Utf8(plugin->Presets().Plugin.ExchangeId), "http://www.orvendel.com/nonlinepresetexchange.php");
    EXPECT_EQ(plugin->Presets().Plugin.ExchangeId, WebFormSettings().presetExchangeAddress);
    EXPECT_EQ(ExchangeKey(), 1);
}

// The channel-mode menu switches the plug-in's mode and the button; "Surround" follows the configuration.
TEST_F(OrvendelEditorTest, ChannelModeMenuSwitchesThePlugin) {
    NEditorHeader& header = Build();
    ASSERT_EQ(plugin->ShowChannelModeMenu(), 1);
    EXPECT_FALSE(header.channelModeMenu->GetItemAt(7)->IsEnabled());
    Choose(header.channelModeMenu.get(), 5);
    EXPECT_EQ(plugin->ChannelMode(), 5);
    EXPECT_EQ(Utf8(header.channelModeButton->face->GetText()), "M+S");
    configuration.SetSurroundEnabled(true);
    ASSERT_EQ(plugin->ShowChannelModeMenu(), 1);
    EXPECT_TRUE(header.channelModeMenu->GetItemAt(7)->IsEnabled());
    plugin->OnChannelModeMenuChoice(-1);
    EXPECT_EQ(plugin->ChannelMode(), 5);
    plugin->OnChannelModeMenuChoice(7);
    EXPECT_EQ(Utf8(header.channelModeButton->face->GetText()), "7.1");
}

// An upsampling change shows in the open editor: on the editor's thread the caption follows at once; from
// a load on another thread the refresh waits for the editor's tick.
TEST_F(OrvendelEditorTest, AnUpsamplingChangeRefreshesTheCaptionOnTheEditorsThread) {
    NEditorHeader& header = Build();
    NAdapterTestSupport::TestEditor view;
    plugin->SetEditorView(&view);
    plugin->SetChannelMode(5);  // the caption is told nothing
    ASSERT_NE(Utf8(header.channelModeButton->face->GetText()), "M+S");
    plugin->upsamplingValue.Set(2);
    plugin->UpdateUpsamplingFactor();
    EXPECT_EQ(plugin->UpsamplingFactor(), 2);
    EXPECT_EQ(Utf8(header.channelModeButton->face->GetText()), "M+S");

    plugin->SetChannelMode(0);
    std::thread load([&] {
        plugin->upsamplingValue.Set(1);
        plugin->UpdateUpsamplingFactor();
    });
    load.join();
    EXPECT_EQ(Utf8(header.channelModeButton->face->GetText()), "M+S") << "no control touched off its thread";
    EXPECT_EQ(view.refreshes, 0);
    plugin->DeliverEditorNotices();
    EXPECT_EQ(view.refreshes, 1);
    plugin->SetEditorView(nullptr);
}

// The editor-mode entries store the mode in the plug-in and the global configuration, then rebuild; the
// default settings are stored where new instances read them.
TEST_F(OrvendelEditorTest, MainMenuCommandsReachThePluginAndItsConfiguration) {
    Build();
    plugin->OnMainMenuCommand(32);
    EXPECT_EQ(plugin->editorMode, 2);
    EXPECT_EQ(configuration.GetEditorMode(0), 2);
    plugin->OnMainMenuCommand(22);
    EXPECT_TRUE(configuration.LoadDefaultSettings([](const NStorage&) {}));
    EXPECT_EQ(log,
              (std::vector<std::string>{"multiband 0", "rebuild", "info Default settings have successfuly been set."}));
    EXPECT_EQ(plugin->ShowMainMenu(), 1);
}

// A slot chosen in the selector becomes the plug-in's current slot.
TEST_F(OrvendelEditorTest, SlotSelectorSwitchesPresets) {
    NEditorHeader& header = Build();
    header.presetsSelector->SetValue(NValueLink<int32_t>(3), true);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(plugin->PresetSlots().Current(), 3);
}

// Once the editor is going, the plug-in forgets its header and the menus do nothing.
TEST_F(OrvendelEditorTest, NoHeaderWithoutEditor) {
    Build();
    plugin->BeforeEditorDeletion();
    EXPECT_EQ(plugin->EditorHeader(), nullptr);
    EXPECT_EQ(plugin->ShowMainMenu(), 0);
    EXPECT_EQ(plugin->ShowChannelModeMenu(), 0);
    plugin->UpdateChannelModeButton();
    window.reset();
}

}  // namespace
