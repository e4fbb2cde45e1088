// The settings commands: copy and paste through the clipboard, the style command with its configuration file
// and frame size, the preset selector's change and the channel-mode button's text.

#include "editor/settings/NSettingsCommands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "editor/settings/NChannelModeHelp.h"
#include "core/NException.h"
#include "editor/settings/NSettingsTestSupport.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NSettingsTestSupport;

// A host adapter that records the frame sizes asked for.
class NSettingsCommandsHost : public NAudioPluginAdapter {
public:
    int64_t SendAutomation(int32_t, double) override { return 0; }
    void SendBypassAutomation() override {}
    void GenerateMIDIEvent(int32_t, const uint8_t[4]) override {}
    void LatencyChanged(int32_t) override {}
    bool ChangeEditorSize(int32_t width, int32_t height) override {
        sizes.push_back(std::to_string(width) + "x" + std::to_string(height));
        return true;
    }
    std::vector<std::string> sizes;
};

// A style whose configuration window the user leaves with Cancel.
class NSettingsCommandsStyle : public NTestStyle {
public:
    bool ShowConfiguration(NControl* owner) override {
        shownFor = owner;
        ++shown;
        return false;
    }
    NControl* shownFor = nullptr;
    int32_t shown = 0;
};

std::vector<std::string>& NSettingsCommandsSaved() {
    static std::vector<std::string> saved;
    return saved;
}

class NSettingsCommandsTest : public ::testing::Test {
protected:
    NSettingsCommandsTest()
        : session(style = new NSettingsCommandsStyle), link(plugin, multiBand, files.configuration) {}
    ~NSettingsCommandsTest() override {
        plugin.SetAdapter(nullptr);
        StyleConfigurationSaver() = nullptr;
        NSettingsCommandsSaved().clear();
    }

    static uint32_t Format() { return RegisterClipboardFormatName(NString(SettingsClipboardName)); }
    static void PutOnClipboard(const std::string& bytes) {
        NDataBlockHolder block(NDataBlock::Create());
        block->Allocate(static_cast<int32_t>(bytes.size()));
        std::memcpy(block->data, bytes.data(), bytes.size());
        NClipboard::SetData(Format(), std::move(block));
    }

    NSettingsCommandsStyle* style = nullptr;
    NGuiTestSupport::Session session;
    Files files;
    CountingAdapter plugin;
    NAudioEffectPluginToAudioPluginMultiBandAdapter multiBand;
    RecordingLink link;
    RecordedDialogs dialogs;
};

TEST_F(NSettingsCommandsTest, CopyThenPasteBringsTheSettingsBack) {
    plugin.modulatorsEnabled = false;
    plugin.currentPresetIndex = 7;
    OnCopySettings(link);
    NXMLItem copied;
    NXMLItem::LoadFromClipboard(Format(), copied);
    EXPECT_EQ(Utf8(copied.name), "NAudioPluginSettings");
    ASSERT_NE(copied.FindSubItem(NString("LFOs")), nullptr);

    plugin.modulatorsEnabled = true;
    plugin.currentPresetIndex = 2;
    OnPasteSettings(link);
    EXPECT_FALSE(plugin.modulatorsEnabled);
    EXPECT_EQ(plugin.currentPresetIndex, 7);
    EXPECT_TRUE(dialogs.log.entries.empty());
}

// What is under the format but is no settings document changes nothing and shows nothing.
TEST_F(NSettingsCommandsTest, PasteOfAnythingElseChangesNothing) {
    plugin.modulatorsEnabled = false;
    plugin.currentPresetIndex = 5;
    for (const char* bytes :
         {"no markup at all", "<Other><LFOs Enabled=\"1\"/></Other>", "<NAudioPluginSettings", "\xff\xfe\x00<<>>"}) {
        PutOnClipboard(bytes);
        OnPasteSettings(link);
        EXPECT_FALSE(plugin.modulatorsEnabled) << "[" << bytes << "]";
        EXPECT_EQ(plugin.currentPresetIndex, 5) << bytes;
    }
    EXPECT_TRUE(dialogs.log.entries.empty());
}

// The configuration is stored also when the user cancels the style window, and the frame takes the
// editor's (expanded) size.
TEST_F(NSettingsCommandsTest, TheStyleCommandStoresStyleCfgAndSizesTheFrame) {
    NSettingsCommandsHost host;
    plugin.SetAdapter(&host);
    auto editor = NGuiTestSupport::MakeWindow(u"editor", 0, 0, 640, 480);
    link.editor = editor.get();
    StyleConfigurationSaver() = [](NStyle&, const NString& path) { NSettingsCommandsSaved().push_back(Utf8(path)); };
    OnEditStyle(link, *style);
    EXPECT_EQ(style->shown, 1);
    EXPECT_EQ(style->shownFor, editor.get());
    EXPECT_EQ(NSettingsCommandsSaved(),
              std::vector<std::string>{Utf8(CombinePaths(files.configuration.GetOwnDataPath(), NString("Style.cfg")))});
    EXPECT_EQ(host.sizes,
              std::vector<std::string>{std::to_string(editor->width) + "x" + std::to_string(editor->height)});

    // A save that fails ends the command silently: no box, no resize.
    StyleConfigurationSaver() = [](NStyle&, const NString&) { NThrowGeneral(NString("disk full")); };
    OnEditStyle(link, *style);
    EXPECT_EQ(host.sizes.size(), 1u);
    EXPECT_TRUE(dialogs.log.entries.empty());
}

TEST_F(NSettingsCommandsTest, ThePresetSelectorSwitchesThePreset) {
    OnActivePresetSelect(link);
    EXPECT_EQ(link.calls, std::vector<std::string>{"preset"});
}

TEST(NSettingsCommandsShortNames, OneForEachChannelMode) {
    std::vector<std::string> names;
    for (int32_t i = -1; i <= 8; ++i) names.push_back(Utf8(GetChannelModeShortName(i)));
    EXPECT_EQ(names, (std::vector<std::string>{"", "L+R", "L", "R", "M", "S", "M+S", "L+R-", "7.1", ""}));
}

}  // namespace
