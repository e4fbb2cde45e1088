#include "editor/midi/NModulationNotifications.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editor/midi/NControllerEditor.h"
#include "effect/NAdapterTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "plugin/parameters/NHostParameters.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "plugin/modulation/controllers/NMultiParameter.h"

namespace {

using namespace NGuiTestSupport;

// Counts the refreshes of the open modulator editors.
class NModulationNotificationsAdapter : public NAdapterTestSupport::TestAdapter {
public:
    void ActualiseModulatorEditors() override { ++actualised; }
    int32_t actualised = 0;
};

std::vector<std::string> NModulationNotificationsLog;

class ModulationNotifications : public ::testing::Test {
protected:
    ModulationNotifications() : session(new NTestStyle) {
        NModulationNotificationsLog.clear();
        notifications.refreshSyncPanels = [](NAudioEffectPluginToAudioPluginAdapter&) {
            NModulationNotificationsLog.push_back("sync");
        };
        notifications.actualiseMultiParameterEditors = [](NAudioEffectPluginToAudioPluginAdapter&) {
            NModulationNotificationsLog.push_back("multiparameter editors");
        };
        notifications.refreshMultiParameterControls = [](NAudioEffectPluginToAudioPluginAdapter&, int32_t index) {
            NModulationNotificationsLog.push_back("multiparameter " + std::to_string(index));
        };
    }
    ~ModulationNotifications() override {
        adapter.reset();
        ExecuteQueuedEvents(GetGlobalEventProcessor());
    }
    // A change event connected to the handler, fired with the parameter as its object.
    void Fire(NModulationParameterHandlers::Handler handler, NObject* parameter = nullptr) {
        NEvent<NOnNotifyParams> changed;
        notifications.ConnectHandler(changed, handler);
        NOnNotifyParams params;
        params.sender = parameter;
        params.object = parameter;
        changed.CallNow(params);
    }

    Session session;
    std::unique_ptr<NModulationNotificationsAdapter> adapter = std::make_unique<NModulationNotificationsAdapter>();
    NModulationNotifications notifications{adapter.get()};
};

TEST_F(ModulationNotifications, EachHandlerReachesItsRefresh) {
    using H = NModulationParameterHandlers;
    NAdapterTestSupport::TestEditor editor;
    adapter->SetEditorView(&editor);
    adapter->modulators[1].enabled.v.s.value = 1;
    adapter->modulators[2].requestedOn = true;

    Fire(H::ModulatorEnableChanged);
    EXPECT_TRUE(adapter->modulators[1].requestedOn);
    EXPECT_FALSE(adapter->modulators[2].requestedOn);
    EXPECT_EQ(editor.invalidations, 1);

    Fire(H::ActualiseModulatorEditors);
    EXPECT_EQ(adapter->actualised, 1);
    Fire(H::ActualiseModulatorEditorsAndSync);
    EXPECT_EQ(adapter->actualised, 2);
    Fire(H::PrepareModulators);
    EXPECT_EQ(adapter->actualised, 3);
    Fire(H::ActualiseMultiParameterEditors);
    EXPECT_EQ(NModulationNotificationsLog, (std::vector<std::string>{"sync", "multiparameter editors"}));
    adapter->SetEditorView(nullptr);
}

TEST_F(ModulationNotifications, MultiParameterFoundByItsHostParameter) {
    ParameterBaseCustom* created =
        CreateCustomParameter(*adapter, adapter->multiParameters[2].value, NString(u"MultiParameters"), 0);
    adapter->multiParameters[2].hostParameter = created;
    Fire(NModulationParameterHandlers::MultiParameterValueChanged, created);
    NModulationNotificationsLog.push_back("|");
    Fire(NModulationParameterHandlers::MultiParameterValueChanged, nullptr);  // no parameter: nothing
    EXPECT_EQ(NModulationNotificationsLog, (std::vector<std::string>{"multiparameter 2", "|"}));
}

TEST_F(ModulationNotifications, ControllerParametersRefreshAnOpenMIDISettingsWindow) {
    Fire(NModulationParameterHandlers::RefreshMIDISettingsWindow);  // none open: nothing
    auto* window = adapter->OpenMIDISettings();
    adapter->controllerSlots.controllers[0].value.v.f.value = 0.75;
    Fire(NModulationParameterHandlers::RefreshMIDISettingsWindow);
    EXPECT_EQ(window->controllerValueValue->Get(), 0.75);
}

}  // namespace
