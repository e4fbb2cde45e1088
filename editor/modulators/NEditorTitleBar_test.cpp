#include "editor/modulators/NEditorTitleBar.h"

#include <gtest/gtest.h>

#include <memory>

#include "effect/NAdapterTestSupport.h"
#include "gui/NCaptionButton.h"
#include "gui/NGuiTestSupport.h"
#include "gui/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;

// Counts the bypass reports a host adapter receives.
class EditorTitleBarTestHost : public NAudioPluginAdapter {
public:
    int64_t SendAutomation(int32_t, double) override { return 0; }
    void SendBypassAutomation() override { ++bypassReports; }
    void GenerateMIDIEvent(int32_t, const uint8_t*) override {}
    void LatencyChanged(int32_t) override {}
    bool ChangeEditorSize(int32_t, int32_t) override { return true; }
    int32_t bypassReports = 0;
};

NControl* EditorTitleBarTestActive = nullptr;
NControl* EditorTitleBarTestActivePresets(NAudioEffectPluginToAudioPluginAdapter&, NControl*) {
    return EditorTitleBarTestActive;
}

TEST(EditorTitleBar, BypassSwitchesThePluginWithOrWithoutAHostAndTheAnswerFollowsTheActivePresets) {
    Session session(new NTestStyle);
    NAdapterTestSupport::TestAdapter adapter;
    adapter.productName = NString(u"Quindrel");
    const NEditorTitleBarHooks saved = GetEditorTitleBarHooks();
    GetEditorTitleBarHooks().createActivePresetsEditor = &EditorTitleBarTestActivePresets;
    auto root = std::make_unique<NWindow>(nullptr, NString(u"editor"));
    NWindow::InitializeWindow(root.get(), nullptr, NString(), false, 0, 0, 400, 100, 0);
    auto other = std::make_unique<NWindow>(nullptr, NString(u"active"));
    NEditorBypassSwitch bypass(adapter);

    for (NControl* active : {static_cast<NControl*>(nullptr), static_cast<NControl*>(other.get())}) {
        EditorTitleBarTestActive = active;
        NControl* answer = CreateTitleBarButtons(adapter, root.get(), bypass);
        EXPECT_EQ(answer, active != nullptr ? active : root.get());
    }
    EXPECT_EQ(root->GetCaption(), NString(u"Quindrel"));
    ASSERT_NE(bypass.button, nullptr);
    EXPECT_EQ(bypass.button->id, NString(u"Bypass"));

    // No host adapter attached: the flag switches, nothing is reported.
    bypass.button->SetSwitched(true);
    bypass.OnClick(nullptr);
    EXPECT_TRUE(adapter.Bypass());
    EditorTitleBarTestHost host;
    adapter.SetAdapter(&host);
    bypass.button->SetSwitched(false);
    bypass.OnClick(nullptr);
    EXPECT_FALSE(adapter.Bypass());
    EXPECT_EQ(host.bypassReports, 1);
    adapter.SetAdapter(nullptr);

    root.reset();
    other.reset();
    GetEditorTitleBarHooks() = saved;
}

}  // namespace
