#include "editor/frame/NAdapterEditorFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/values/NTracker.h"
#include "core/text/NStringTestSupport.h"
#include "effect/NAdapterTestSupport.h"
#include "gui/NCaptionButton.h"
#include "gui/NGuiTestSupport.h"
#include "gui/NTestStyle.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"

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
            return [this, what](NAdapterEditorSeams::Adapter&, int32_t index, NControl* sender) {
                log.push_back(std::string(what) + " " + std::to_string(index) + " " + Utf8(sender->id));
            };
        };
        seams.onModulatorButtonClicked = record("modulator");
        seams.onModulatorMenuRequested = record("learn");
        seams.onModulatorEnableChanged = record("enable");
        seams.showModulatorsMenu = [this](NAdapterEditorSeams::Adapter&) { log.push_back("modulators menu"); };
        seams.onMultiParameterButton = record("multiparameter");
        seams.onMultiParameterLearnButton = record("mp learn");
        seams.onMultiParameterValue = record("mp value");
        seams.onMultiParameterSwitch = record("mp switch");
        seams.updateMultiParameterTitles = [this](NAdapterEditorSeams::Adapter&) { log.push_back("mp titles"); };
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
    void Click(NButton* button) {
        button->Click(0, 0);
        ASSERT_TRUE(Drain(system));
    }
    void RightClick(NControl* control) {
        NOnClickParams params;
        params.sender = control;
        control->rightClick.CallNow(params);
        ASSERT_TRUE(Drain(system));
    }
    static std::string Face(NButton* button) { return Utf8(button->content->GetText()); }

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

// The modulator row: four buttons titled "Modulator 1" .. 4 ("REC" in bold while recording), each with its
// pencil and enable box carrying the modulator's index, and the modulators menu button last.
TEST_F(AdapterEditorFrameTest, ModulatorRow) {
    auto* row = new NContainer(window.get(), NString("LFOs"));
    adapter->modulators[2].recording = true;
    adapter->CreateModulatorButtons(row);
    Show();
    EXPECT_EQ(AdapterEditorFrameIds(row->children),
              (std::vector<std::string>{"lfo0", "lfo1", "lfo2", "lfo3", "LFOMenu"}));
    ASSERT_EQ(row->layouts.Count(), 1);
    for (int32_t m = 0; m < 4; ++m) {
        NButton* button = adapter->modulatorButtons[m];
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->owningLayout, row->layouts[0]);
        EXPECT_EQ(NEditorControlIndex::Of(button), m);
        EXPECT_EQ(AdapterEditorFrameIds(button->children),
                  (std::vector<std::string>{"Menu", "enable" + std::to_string(m)}));
        for (NControl* child : button->children) EXPECT_EQ(NEditorControlIndex::Of(child), m);
    }
    EXPECT_EQ(Face(adapter->modulatorButtons[0]), "Modulator 1");
    EXPECT_EQ(Face(adapter->modulatorButtons[2]), "REC");
    EXPECT_EQ(adapter->modulatorButtons[2]->content->font, 1);
    adapter->modulators[2].recording = false;
    adapter->UpdateModulatorTitles();
    EXPECT_EQ(Face(adapter->modulatorButtons[2]), "Modulator 3");

    NButton* third = adapter->modulatorButtons[2];
    Click(third);
    RightClick(third);
    auto* pencil = static_cast<NButton*>(third->children[0]);
    Click(pencil);
    RightClick(pencil);
    auto* enable = static_cast<NCheckBox*>(third->children[1]);
    const uint8_t before = adapter->modulators[2].enabled.v.s.value;
    enable->Toggle();
    ASSERT_TRUE(Drain(system));
    EXPECT_NE(adapter->modulators[2].enabled.v.s.value, before);
    Click(static_cast<NButton*>(row->children[4]));
    EXPECT_EQ(log, (std::vector<std::string>{"modulator 2 lfo2", "learn 2 lfo2", "learn 2 Menu", "learn 2 Menu",
                                             "enable 2 enable2", "modulators menu"}));
}

// The multiparameter buttons: "multiparam0" .. 3, each with its pencil and an "Editors" container switching
// between the value slider (bound to the multiparameter's value) and the switch; every control carries the
// index, and the titles are asked for at the end.
TEST_F(AdapterEditorFrameTest, MultiParameterButtons) {
    auto* column = new NContainer(window.get(), NString("MultiParameters"));
    adapter->CreateMultiParameterButtons(column);
    Show();
    EXPECT_TRUE(adapter->multiParameterButtonsExist);
    EXPECT_EQ(log, std::vector<std::string>{"mp titles"});
    log.clear();
    EXPECT_EQ(AdapterEditorFrameIds(column->children),
              (std::vector<std::string>{"multiparam0", "multiparam1", "multiparam2", "multiparam3"}));
    for (int32_t m = 0; m < 4; ++m) {
        NButton* button = adapter->multiParameterButtons[m];
        EXPECT_EQ(AdapterEditorFrameIds(button->children), (std::vector<std::string>{"Menu", "Editors"}));
        EXPECT_EQ(button->GetFlag(NControlFlag::IncludedInHelp), m == 0);
        NControl* editors = button->children[1];
        EXPECT_EQ(AdapterEditorFrameIds(editors->children), (std::vector<std::string>{"value", "switch"}));
        ASSERT_EQ(editors->layouts.Count(), 1);
        EXPECT_NE(dynamic_cast<NLayoutSwitch*>(editors->layouts[0]), nullptr);
        EXPECT_EQ(adapter->multiParameterValueControls[m], editors->children[0]);
        EXPECT_EQ(adapter->multiParameterSwitchButtons[m], editors->children[1]);
        EXPECT_EQ(NEditorControlIndex::Of(editors->children[0]), m);
    }
    NButton* second = adapter->multiParameterButtons[1];
    Click(second);
    RightClick(second);
    Click(static_cast<NButton*>(second->children[0]));
    adapter->multiParameterValueControls[1]->SetPosition(0.25, false);
    ASSERT_TRUE(Drain(system));
    EXPECT_DOUBLE_EQ(adapter->multiParameters[1].value.v.f.value, 0.25);
    EXPECT_EQ(Utf8(adapter->multiParameterValueControls[1]->GetValue()->GetDisplayText()),
              Utf8(adapter->multiParameters[1].FormatKnobValue()));
    Click(adapter->multiParameterSwitchButtons[1]);
    EXPECT_EQ(log, (std::vector<std::string>{"multiparameter 1 multiparam1", "mp learn 1 multiparam1",
                                             "mp learn 1 Menu", "mp value 1 value", "mp switch 1 switch"}));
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
    EXPECT_NE(adapter->modulatorButtons[3], nullptr);
    EXPECT_NE(adapter->multiParameterButtons[3], nullptr);
    adapter->BeforeEditorDeletion();
    EXPECT_EQ(adapter->modulatorButtons[3], nullptr);
    EXPECT_EQ(adapter->multiParameterButtons[3], nullptr);
    EXPECT_FALSE(adapter->multiParameterButtonsExist);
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
    EXPECT_EQ(adapter->modulatorButtons[0], nullptr);
    EXPECT_NE(adapter->bypassButton, nullptr);
}

}  // namespace
