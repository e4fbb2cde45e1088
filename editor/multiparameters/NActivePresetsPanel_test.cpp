#include "editor/multiparameters/NActivePresetsPanel.h"

#include <gtest/gtest.h>

#include <memory>

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/tabs/NSelector.h"
#include "core/text/NStringTestSupport.h"
#include "controls/menus/NMenu.h"
#include "editor/header/NEditorHeader.h"
#include "editor/multiparameters/NMultiParameterControls.h"
#include "effect/NAdapterTestSupport.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "streams/NMemoryStream.h"
#include "streams/codecs/NHexaStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;

// The channel bars a meter shows.
int32_t NActivePresetsPanelShownBars(const NPeakMeter8::Item& meter) {
    int32_t shown = 0;
    for (const NBarMeter* bar : meter.bars) shown += bar->GetFlag(NControlFlag::Visible) ? 1 : 0;
    return shown;
}

// The settings of an adapter whose multiparameter 0 is named, as active-preset text (compressed or plain).
NString NActivePresetsPanelSettings(const char* name, int32_t currentActivePreset, bool compressed) {
    NAdapterTestSupport::TestAdapter source;
    source.multiParameters[0].name = NString(name);
    source.multiParameters[0].TargetAt(0).enabled = true;  // a multiparameter without targets is not stored
    source.currentActivePreset = currentActivePreset;
    source.activePresetEdit = true;
    NXMLItem root(NString("Settings"));
    source.StoreSettings(NStorage{true, &root});
    NMemoryStream bytes;
    if (compressed)
        NXMLItem::SaveCompressed(root, bytes, NString("UTF-8"));
    else
        root.Save(bytes, true, NString("UTF-8"));
    NString text;
    return StreamToHexText(bytes, text, true);
}

// The test adapter with a processed channel count that a test may set (0: the adapter's own).
class NActivePresetsPanelAdapter : public NAdapterTestSupport::TestAdapter {
public:
    int32_t GetModeProcessedChannels() override {
        return processed > 0 ? processed : NAdapterTestSupport::TestAdapter::GetModeProcessedChannels();
    }
    int32_t processed = 0;
};

class NActivePresetsPanelTest : public ::testing::Test {
protected:
    NActivePresetsPanelTest()
        : session(new NTestStyle), system(session.System()), controls(adapter), panel(adapter, controls) {
        window = MakeWindow(u"Editor", 0, 0, 900, 600);
    }
    ~NActivePresetsPanelTest() override {
        panel.ForgetControls();
        controls.ForgetControls();
        window.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    void Settle() {
        EXPECT_TRUE(Drain(system));
        for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    void AddPresets() {
        adapter.activePresets.push_back({NString("Soft"), NActivePresetsPanelSettings("Alpha", 0, true)});
        // This entry's settings carry another current index, which loading must not keep.
        adapter.activePresets.push_back({NString("Hard"), NActivePresetsPanelSettings("Beta", 0, false)});
        adapter.activePresets.push_back({NString("Broken"), NString("3C3F786D6CZZ")});
    }

    NActivePresetsPanelAdapter adapter;
    Session session;
    NWindowSystemOffscreen& system;
    NMultiParameterControls controls;
    NActivePresetsPanel panel;
    std::unique_ptr<NWindow> window;
};

TEST_F(NActivePresetsPanelTest, NothingWithoutActivePresets) {
    EXPECT_EQ(panel.CreateActivePresetsPanel(window.get()), nullptr);
    EXPECT_TRUE(window->children.IsEmpty());
    EXPECT_TRUE(window->captionButtons.IsEmpty());
    EXPECT_EQ(panel.selector, nullptr);
}

TEST_F(NActivePresetsPanelTest, PagesFollowTheEditFlag) {
    AddPresets();
    adapter.activePresetEdit = true;
    NControl* editorPage = panel.CreateActivePresetsPanel(window.get());
    ASSERT_NE(editorPage, nullptr);
    EXPECT_EQ(editorPage->id, NString("ActivePresetsEditor"));
    ASSERT_NE(panel.editCaptionButton, nullptr);
    EXPECT_TRUE(panel.editCaptionButton->IsSwitched());
    EXPECT_TRUE(editorPage->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(panel.presetsPage->GetFlag(NControlFlag::Visible));
    EXPECT_EQ(panel.selector->GetCount(), 3);
    EXPECT_NE(panel.meterGroup.meters[NAudioEffectPluginToAudioPluginAdapter::InputMeter], nullptr);
    EXPECT_NE(panel.meterGroup.meters[NAudioEffectPluginToAudioPluginAdapter::OutputMeter], nullptr);
    EXPECT_EQ(panel.meterGroup.meters[NAudioEffectPluginToAudioPluginAdapter::GainReductionMeter], nullptr);
    EXPECT_EQ(panel.meterGroup.channelsPerView, 2);

    // The "Edit" button toggles the flag it is bound to; the simple page then shows the named multiparameters.
    adapter.multiParameters[1].name = NString("Drive");
    window->Show(nullptr);
    Settle();
    panel.editButton->Click(0, 0);
    Settle();
    EXPECT_FALSE(adapter.activePresetEdit);
    EXPECT_FALSE(editorPage->GetFlag(NControlFlag::Visible));
    EXPECT_TRUE(panel.presetsPage->GetFlag(NControlFlag::Visible));
    EXPECT_FALSE(panel.editCaptionButton->IsSwitched());
    EXPECT_NE(controls.panelControls[1], nullptr);
    EXPECT_EQ(panel.shownEdit, false);
}

TEST_F(NActivePresetsPanelTest, ChoosingAPresetLoadsItAndLeavesEditMode) {
    AddPresets();
    adapter.activePresetEdit = true;
    ASSERT_NE(panel.CreateActivePresetsPanel(window.get()), nullptr);
    window->Show(nullptr);
    Settle();

    struct Case {
        int32_t index;
        const char* name;  // multiparameter 0's name afterwards
    };
    const Case cases[] = {{1, "Beta"}, {0, "Alpha"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        adapter.activePresetEdit = true;
        panel.ApplyActivePresetsEdit();
        panel.selector->SetValue(NValueLink<int32_t>(c.index), true);
        Settle();
        EXPECT_EQ(adapter.multiParameters[0].name, NString(c.name));
        EXPECT_EQ(adapter.currentActivePreset, c.index);
        EXPECT_EQ(panel.selector->GetSelected(), c.index);
        EXPECT_FALSE(adapter.activePresetEdit);
        EXPECT_TRUE(panel.presetsPage->GetFlag(NControlFlag::Visible));
        // The panel shows the loaded multiparameters.
        ASSERT_NE(controls.panelControls[0], nullptr);
        EXPECT_EQ(controls.panelControls[0]->id, NString(c.name));
    }

    // A damaged entry changes nothing and keeps the pages as they were.
    adapter.activePresetEdit = true;
    panel.ApplyActivePresetsEdit();
    adapter.currentActivePreset = 2;
    panel.LoadActivePreset();
    EXPECT_EQ(adapter.multiParameters[0].name, NString("Alpha"));
    EXPECT_TRUE(adapter.activePresetEdit);
    EXPECT_TRUE(panel.editorPage->GetFlag(NControlFlag::Visible));

    // An index outside the list loads nothing.
    adapter.currentActivePreset = 7;
    panel.LoadActivePreset();
    EXPECT_EQ(adapter.multiParameters[0].name, NString("Alpha"));
}

TEST_F(NActivePresetsPanelTest, GainReductionMeterComesFirst) {
    AddPresets();
    adapter.gainReductionMeterEnabled = true;
    ASSERT_NE(panel.CreateActivePresetsPanel(window.get()), nullptr);
    ASSERT_NE(panel.meters, nullptr);
    NControl* reduction = panel.meterGroup.meters[NAudioEffectPluginToAudioPluginAdapter::GainReductionMeter];
    ASSERT_NE(reduction, nullptr);
    // scale, "R", spacer, scale, "In", spacer, "Out": no scale after the output meter.
    const NList<NControl*>& row = panel.meters->children;
    ASSERT_EQ(row.Count(), 7);
    EXPECT_EQ(row[1], reduction);
    EXPECT_EQ(row[2]->id, NString("Spacer"));
    EXPECT_EQ(row[4], panel.meterGroup.meters[NAudioEffectPluginToAudioPluginAdapter::InputMeter]);
    EXPECT_EQ(row[6], panel.meterGroup.meters[NAudioEffectPluginToAudioPluginAdapter::OutputMeter]);
}

TEST_F(NActivePresetsPanelTest, MetersShowAtMostEightChannels) {
    AddPresets();
    struct Case {
        int32_t channels, shown;
    };
    for (const Case& c : {Case{12, 8}, Case{1, 1}}) {
        SCOPED_TRACE(c.channels);
        adapter.processed = c.channels;
        panel.ForgetControls();
        controls.ForgetControls();
        window = MakeWindow(u"Editor", 0, 0, 900, 600);
        ASSERT_NE(panel.CreateActivePresetsPanel(window.get()), nullptr);
        EXPECT_EQ(panel.meterGroup.channelCount, c.channels);
        EXPECT_EQ(panel.meterGroup.channelsPerView, c.shown);
        EXPECT_EQ(panel.meterGroup.firstShownChannel, 0);
        for (int32_t m : {NAudioEffectPluginToAudioPluginAdapter::InputMeter,
                          NAudioEffectPluginToAudioPluginAdapter::OutputMeter}) {
            EXPECT_EQ(panel.meterGroup.meters[m]->channelCount, c.shown);
            EXPECT_EQ(NActivePresetsPanelShownBars(*panel.meterGroup.meters[m]), c.shown);
        }
    }
}

// With active presets, the simple page's meters follow the channel mode the user picks from the
// channel-mode menu, and show at the editor's tick what the blocks fed them.
TEST_F(NActivePresetsPanelTest, MetersFollowTheChannelModeAndShowTheBlocksLevels) {
    using Adapter = NAudioEffectPluginToAudioPluginAdapter;
    AddPresets();
    NAdapterTestSupport::TestGUILink gui;
    adapter.SetGUILink(&gui);
    ASSERT_NE(panel.CreateActivePresetsPanel(window.get()), nullptr);
    NPeakMeter8::Item* input = panel.meterGroup.meters[Adapter::InputMeter];
    NPeakMeter8::Item* output = panel.meterGroup.meters[Adapter::OutputMeter];
    ASSERT_TRUE(input != nullptr && output != nullptr);
    for (NPeakMeter8::Item* meter : {input, output}) ASSERT_EQ(NActivePresetsPanelShownBars(*meter), 2);
    window->Show(nullptr);
    Settle();

    // The editor header's channel-mode menu, as its caption button opens it; the user clicks "Left" (one
    // channel processed) in it.
    NEditorHeader header(adapter, NEditorHeaderBindings{}, NEditorMainMenuCommands{});
    header.window = window.get();
    ASSERT_EQ(header.ShowChannelModeMenu(), 1);
    Settle();
    NMenu* menu = header.channelModeMenu.get();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItemAt(1)->value, 1u);
    const NRect row = menu->GetItemRect(1);
    ASSERT_FALSE(row.IsEmpty());
    for (const uint32_t type : {NSystemEvent::LeftDown, NSystemEvent::LeftUp}) {
        Mouse(system, menu, type, (row.left + row.right) / 2, (row.top + row.bottom) / 2,
              type == NSystemEvent::LeftDown ? NSystemEvent::LeftButton : 0);
        Settle();
    }
    ASSERT_EQ(adapter.ChannelMode(), 1);
    adapter.InitProcessingGUI();  // what the GUI thread runs once processing was initialised
    for (NPeakMeter8::Item* meter : {input, output}) {
        EXPECT_EQ(meter->channelCount, 1);
        EXPECT_TRUE(meter->bars[0]->GetFlag(NControlFlag::Visible));
        EXPECT_FALSE(meter->bars[1]->GetFlag(NControlFlag::Visible));
    }

    NAdapterTestSupport::Buffers blocks(256, 0.5f, -0.75f);
    for (int32_t b = 0; b < 4; ++b) adapter.ProcessAudio(blocks.In(), blocks.Out(), 256, true);
    adapter.ProcessUpdate();  // the editor's tick
    for (NPeakMeter8::Item* meter : {input, output})
        EXPECT_GT(*meter->levelRange2[0].endLink.pointer, 0.0) << NStringTestSupport::Utf8(meter->id);
}

}  // namespace
