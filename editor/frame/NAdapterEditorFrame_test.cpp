#include "editor/frame/NAdapterEditorFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/text/NStringTestSupport.h"
#include "editor/frame/NAdapterParameterPanel.h"
#include "effect/NAdapterTestSupport.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutSide.h"
#include "plugin/gui/NAudioPluginEditor.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

// A host listener that counts the bypass reports.
class AdapterEditorFrameHost : public NAudioPluginAdapter {
public:
    int64_t SendAutomation(int32_t, double) override { return 0; }
    void SendBypassAutomation() override { ++bypassReports; }
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
    void LatencyChanged(int32_t) override {}
    bool ChangeEditorSize(int32_t, int32_t) override { return false; }
    int32_t bypassReports = 0;
};

class AdapterEditorFrameTest : public ::testing::Test {
protected:
    AdapterEditorFrameTest() : session(new NTestStyle), system(session.System()) {
        window = MakeWindow(u"editor", 0, 0, 700, 500);
        adapter = std::make_unique<NAdapterTestSupport::TestAdapter>();
        adapter->productName = NString("Quindrel");
        NAdapterEditorSeams& seams = AdapterEditorSeams();
        seams.documentation = [](const NString& key) { return NString("doc ") + key; };
        const auto record = [this](const char* what) {
            return [this, what](NAdapterEditorSeams::Adapter&, NControl* parent) {
                log.push_back(std::string(what) + " " + Utf8(parent->id));
            };
        };
        seams.createMultiParameterButtons = record("multiparameters");
        seams.createModulatorButtons = record("modulators");
    }
    ~AdapterEditorFrameTest() override {
        adapter->BeforeEditorDeletion();
        window.reset();
        adapter.reset();
        AdapterEditorSeams() = NAdapterEditorSeams();
    }
    void Show() {
        window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    std::unique_ptr<NAdapterTestSupport::TestAdapter> adapter;
    std::vector<std::string> log;
};

std::vector<std::string> AdapterEditorFrameIds(const NList<NControl*>& controls) {
    std::vector<std::string> ids;
    for (NControl* c : controls) ids.push_back(Utf8(c->id));
    return ids;
}

// The frame names the window, puts the preset buttons and "Bypass" into its title bar and answers where the
// contents go: the active-presets part when there is one, else the window. Bypass reaches the plug-in and,
// when one listens, the host.
TEST_F(AdapterEditorFrameTest, FrameAndBypass) {
    NCaptionButton* presets = nullptr;
    NAdapterEditorSeams& seams = AdapterEditorSeams();
    seams.addPresetCaptionButtons = [&](NAdapterEditorSeams::Adapter&, NControl* w) {
        presets = new NCaptionButton(NString("presetbutton"));
        w->InsertCaptionButton(0, presets);
        return presets;
    };
    EXPECT_EQ(adapter->CreateEditorFrame(window.get()), window.get());
    EXPECT_EQ(Utf8(window->caption), "Quindrel");
    ASSERT_EQ(window->captionButtons.Count(), 2);
    EXPECT_EQ(window->captionButtons[0], presets);
    EXPECT_EQ(Utf8(presets->help), "doc FPresets");
    NCaptionButton* bypass = adapter->bypassButton;
    ASSERT_EQ(window->captionButtons[1], bypass);
    EXPECT_EQ(Utf8(bypass->id), "Bypass");
    EXPECT_TRUE(bypass->IsToggle());
    EXPECT_FALSE(bypass->IsSwitched());

    AdapterEditorFrameHost host;
    for (bool listening : {false, true}) {
        adapter->SetAdapter(listening ? &host : nullptr);
        bypass->SetSwitched(!bypass->IsSwitched());
        NOnItemParams<NCaptionButton*> params;
        params.sender = window.get();
        params.item = bypass;
        bypass->OnCaptionButtonClick.CallNow(params);
        EXPECT_EQ(adapter->Bypass(), bypass->IsSwitched());
        EXPECT_EQ(host.bypassReports, listening ? 1 : 0);
    }
    adapter->SetAdapter(nullptr);

    auto second = MakeWindow(u"second", 0, 0, 200, 200);
    auto* inner = new NContainer(second.get(), NString("ActivePresetsEditor"));
    seams.createActivePresetsEditor = [inner](NAdapterEditorSeams::Adapter&, NControl*) { return inner; };
    EXPECT_EQ(adapter->CreateEditorFrame(second.get()), inner);
    adapter->BeforeEditorDeletion();
    EXPECT_EQ(adapter->bypassButton, nullptr);
}

// The control index tag: one per control, replaced by the next, read back; none (or a control without one)
// reads -1.
TEST_F(AdapterEditorFrameTest, ControlIndexTag) {
    auto* control = new NContainer(window.get(), NString("tagged"));
    EXPECT_EQ(NEditorControlIndex::Of(control), -1);
    EXPECT_EQ(NEditorControlIndex::Of(nullptr), -1);
    NEditorControlIndex::Set(control, 2);
    EXPECT_EQ(NEditorControlIndex::Of(control), 2);
    NEditorControlIndex::Set(control, 0);
    EXPECT_EQ(NEditorControlIndex::Of(control), 0);
}

// The generic editor: "UserControls" in the top layout, "PluginParametersContainer" as the window's client
// holding the parameter panel, and the two rows in bottom layouts of their own, multiparameters first.
TEST_F(AdapterEditorFrameTest, GenericEditorTree) {
    NControl* panelMade = nullptr;
    AdapterEditorSeams().createParameterPanel = [&](NAdapterEditorSeams::Adapter&, NControl* parent) {
        panelMade = new NContainer(parent, NString("MainPluginParameters"));
        return panelMade;
    };
    adapter->CreateEditor(window.get());
    Show();
    EXPECT_EQ(AdapterEditorFrameIds(window->children),
              (std::vector<std::string>{"UserControls", "PluginParametersContainer"}));
    NControl* parameters = window->children[1];
    EXPECT_EQ(window->clientControl, parameters);
    EXPECT_EQ(adapter->userControls, window->children[0]);
    EXPECT_NE(dynamic_cast<NLayoutTop*>(adapter->userControls->owningLayout), nullptr);
    EXPECT_EQ(AdapterEditorFrameIds(parameters->children),
              (std::vector<std::string>{"MainPluginParameters", "MultiParameters", "LFOs"}));
    EXPECT_EQ(parameters->clientControl, panelMade);
    ASSERT_EQ(parameters->layouts.Count(), 2);
    EXPECT_EQ(parameters->children[1]->owningLayout, parameters->layouts[0]);
    EXPECT_EQ(parameters->children[2]->owningLayout, parameters->layouts[1]);
    EXPECT_EQ(log, (std::vector<std::string>{"multiparameters MultiParameters", "modulators LFOs"}));
    adapter->BeforeEditorDeletion();
    EXPECT_EQ(adapter->userControls, nullptr);
}

// The host's request for an editor fills the new root with the generic editor of the effect.
TEST_F(AdapterEditorFrameTest, HostEditorRequestBuildsTheGenericEditor) {
    adapter->SetEditorServices(&PluginEditorServices());
    ASSERT_TRUE(adapter->CreateEditor());
    NControl* root = GetPluginEditor(*adapter);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(AdapterEditorFrameIds(root->children),
              (std::vector<std::string>{"UserControls", "PluginParametersContainer"}));
    NControl* parameters = root->children[1];
    EXPECT_EQ(AdapterEditorFrameIds(parameters->children),
              (std::vector<std::string>{"MainPluginParameters", "MultiParameters", "LFOs"}));
    EXPECT_NE(dynamic_cast<NAudioEffectPluginToAudioPluginAdapter::PluginParametersExt*>(parameters->clientControl),
              nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"multiparameters MultiParameters", "modulators LFOs"}));
    adapter->DestroyEditor();
    adapter->SetEditorServices(nullptr);
}

// A failure while the editor is built stops the build quietly and keeps what was built.
TEST_F(AdapterEditorFrameTest, FailureStopsTheBuildQuietly) {
    AdapterEditorSeams().createParameterPanel = [](NAdapterEditorSeams::Adapter&, NControl*) -> NControl* {
        throw NException(NString(), NString("No panel."));
    };
    adapter->CreateEditor(window.get());
    EXPECT_EQ(AdapterEditorFrameIds(window->children),
              (std::vector<std::string>{"UserControls", "PluginParametersContainer"}));
    EXPECT_TRUE(window->children[1]->children.IsEmpty());
    EXPECT_TRUE(log.empty());
    EXPECT_NE(adapter->bypassButton, nullptr);
}

}  // namespace
