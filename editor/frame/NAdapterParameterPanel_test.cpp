#include "editor/frame/NAdapterParameterPanel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/values/NControlValue.h"
#include "core/text/NStringTestSupport.h"
#include "editor/frame/NAdapterEditorFrame.h"
#include "effect/NAdapterTestSupport.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;
using AdapterParameterPanel = NAudioEffectPluginToAudioPluginAdapter::PluginParametersExt;

// A host listener that records the automation it is sent.
class AdapterParameterPanelHost : public NAudioPluginAdapter {
public:
    int64_t SendAutomation(int32_t index, double value) override {
        sent.push_back({index, value});
        return 0;
    }
    void SendBypassAutomation() override {}
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
    void LatencyChanged(int32_t) override {}
    bool ChangeEditorSize(int32_t, int32_t) override { return false; }
    struct Sent {
        int32_t index;
        double value;
    };
    std::vector<Sent> sent;
};

class AdapterParameterPanelTest : public ::testing::Test {
protected:
    AdapterParameterPanelTest() : session(new NTestStyle), system(session.System()) {
        AdapterEditorSeams() = NAdapterEditorSeams();
        window = MakeWindow(u"editor", 0, 0, 700, 500);
        adapter = std::make_unique<NAdapterTestSupport::TestAdapter>();
        adapter->SetAdapter(&host);
        adapter->CreateEditor(window.get());
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        NControl* parameters = window->clientControl;
        panel = parameters != nullptr ? dynamic_cast<AdapterParameterPanel*>(parameters->clientControl) : nullptr;
    }
    ~AdapterParameterPanelTest() override {
        adapter->BeforeEditorDeletion();
        window.reset();
        adapter->SetAdapter(nullptr);
        adapter.reset();
    }
    // The automation sent for the effect parameter named name.
    std::vector<double> SentFor(const char* name) {
        std::vector<double> values;
        for (const auto& s : host.sent)
            if (Utf8(adapter->GetParameterName(s.index)) == name) values.push_back(s.value);
        return values;
    }
    double Shown(int32_t index) {
        auto* control = static_cast<NControlValue*>(panel->ParameterControl(index));
        return static_cast<NValueNumber<double, double, 0, 0>*>(control->GetValue())->Get();
    }
    static void PutOnClipboard(const char* bytes) {
        NDataBlockHolder block(NDataBlock::Create());
        block->Allocate(static_cast<int32_t>(std::strlen(bytes)));
        std::memcpy(block->data, bytes, std::strlen(bytes));
        NClipboard::SetData(AdapterParameterPanel::ClipboardFormat(), std::move(block));
    }
    static std::string ClipboardText() {
        NDataBlockHolder block;
        NClipboard::GetData(AdapterParameterPanel::ClipboardFormat(), block);
        return std::string(reinterpret_cast<const char*>(block->data), static_cast<size_t>(block->size));
    }

    Session session;
    NWindowSystemOffscreen& system;
    AdapterParameterPanelHost host;
    std::unique_ptr<NWindow> window;
    std::unique_ptr<NAdapterTestSupport::TestAdapter> adapter;
    AdapterParameterPanel* panel = nullptr;  // owned by the window
};

// Without a panel of the product's, the editor shows the effect's own panel, attached to the effect and
// known to the adapter; BeforeEditorDeletion empties it and the adapter forgets it.
TEST_F(AdapterParameterPanelTest, EditorMakesTheEffectPanel) {
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Utf8(panel->id), "MainPluginParameters");
    EXPECT_EQ(panel->EffectHost(), adapter->EffectHost());
    EXPECT_EQ(panel->effect, adapter->Effect());
    EXPECT_EQ(adapter->ParameterPanel(), &panel->view);
    EXPECT_EQ(Utf8(panel->ParameterControl(0)->id), "Gain");
    ASSERT_NE(panel->copyButton, nullptr);
    EXPECT_EQ(panel->captionButtons[panel->captionButtons.Count() - 1], panel->copyButton);

    adapter->BeforeEditorDeletion();
    EXPECT_EQ(panel->EffectHost(), nullptr);
    EXPECT_EQ(adapter->ParameterPanel(), nullptr);
}

// A control moved changes the effect's parameter and the host sees the automation of its host parameter;
// a change the effect reports reaches the control after the posted notification, and the host as well.
TEST_F(AdapterParameterPanelTest, ChangesTravelBothWays) {
    ASSERT_NE(panel, nullptr);
    static_cast<NControlValue*>(panel->ParameterControl(0))->SetPosition(0.25, false);
    ASSERT_TRUE(Drain(system));
    EXPECT_DOUBLE_EQ(adapter->Gain().parameters_[0].v.f.value, 0.25);
    EXPECT_EQ(SentFor("Gain"), std::vector<double>{0.25});
    EXPECT_TRUE(SentFor("Shift").empty());

    adapter->Gain().parameters_[1].v.f.value = 0.75;
    NHostCallArgs args;
    args.SetValue(0, 1);
    adapter->Gain().HostCallback()(adapter->Gain().HostHandle(), 3, args);
    EXPECT_DOUBLE_EQ(Shown(1), 0.5);
    ASSERT_TRUE(Drain(system));
    EXPECT_DOUBLE_EQ(Shown(1), 0.75);
    EXPECT_EQ(SentFor("Shift"), std::vector<double>{0.75});

    // A host parameter's change refreshes the control through the adapter's panel slot.
    adapter->Gain().parameters_[0].v.f.value = 0.125;
    adapter->ParameterPanel()->UpdateParameterControl(0);
    EXPECT_DOUBLE_EQ(Shown(0), 0.125);
}

// The copy button puts the effect's settings on the clipboard as "Settings"; without an effect it touches
// nothing.
TEST_F(AdapterParameterPanelTest, CopyButtonPutsTheSettingsOnTheClipboard) {
    ASSERT_NE(panel, nullptr);
    PutOnClipboard("before");
    panel->effect = nullptr;
    NOnItemParams<NCaptionButton*> click;
    click.sender = panel;
    click.item = panel->copyButton;
    panel->copyButton->OnCaptionButtonClick.CallNow(click);
    EXPECT_EQ(ClipboardText(), "before");

    panel->effect = adapter->Effect();
    adapter->Gain().parameters_[0].v.f.value = 0.375;
    panel->copyButton->OnCaptionButtonClick.CallNow(click);
    NXMLItem item;
    NXMLItem::LoadFromClipboard(AdapterParameterPanel::ClipboardFormat(), item);
    EXPECT_EQ(Utf8(item.name), "Settings");
    NAdapterTestSupport::GainEffect copy;
    ASSERT_TRUE(copy.LoadParameters(&item));
    EXPECT_DOUBLE_EQ(copy.parameters_[0].v.f.value, 0.375);
    EXPECT_DOUBLE_EQ(copy.parameters_[1].v.f.value, 0.5);
}

}  // namespace
