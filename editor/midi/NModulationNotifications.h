#pragma once
// NModulationNotifications: the editor's answers to changes of the modulation layer's host parameters. The
// parameter creators (CreateModulatorParameters, CreateMultiParameterParameters, CreateControllerParameters)
// connect each parameter's change event through this object; the change event runs on the GUI thread (a
// parameter queues itself for an editor refresh, and the refresh posts the event), so every handler here may
// touch windows. Each handler touches only what is open.
//
// The modulator and multiparameter windows are other components' business: their refreshes are reached through
// the adapter's ActualiseModulatorEditors and the installable functions below (none: nothing happens).

#include <cstdint>

#include "core/threads/NEvent.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "plugin/modulation/NModulationHostParameters.h"

class NModulationNotifications : public NEventTarget, public NModulationParameterHandlers {
public:
    // Refreshes of windows other components build.
    using AdapterRefresh = void (*)(NAudioEffectPluginToAudioPluginAdapter& adapter);
    using MultiParameterRefresh = void (*)(NAudioEffectPluginToAudioPluginAdapter& adapter, int32_t index);
    // Draws the "Sync" panels of the open modulator editors again.
    AdapterRefresh refreshSyncPanels = nullptr;
    // The open multiparameter editors.
    AdapterRefresh actualiseMultiParameterEditors = nullptr;
    // The knob or switch buttons of one multiparameter.
    MultiParameterRefresh refreshMultiParameterControls = nullptr;

    explicit NModulationNotifications(NAudioEffectPluginToAudioPluginAdapter* owner) : adapter(owner) {}

    void ConnectHandler(NEvent<NOnNotifyParams>& changeEvent, Handler handler) override;

    // Every modulator's requested switch follows its committed one; the editor is repainted.
    void OnModulatorEnableChanged(NOnNotifyParams* params);
    // Also known as the handler ActualiseModulatorEditors.
    void OnActualiseModulatorEditors(NOnNotifyParams* params);
    // The same, then the "Sync" panels are drawn again. Also known as the handler ActualiseModulatorEditorsAndSync.
    void OnActualiseModulatorEditorsAndSync(NOnNotifyParams* params);
    // The editors, then every modulator prepared again (NModulators::PrepareModulators).
    // Also known as the handler PrepareModulators.
    void OnPrepareModulators(NOnNotifyParams* params);
    // The controls of the multiparameter whose host parameter changed (found by the parameter). Also known as
    // OnMultiParameterHostValueChanged.
    void OnMultiParameterValueChanged(NOnNotifyParams* params);
    void OnActualiseMultiParameterEditors(NOnNotifyParams* params);
    void OnRefreshMIDISettingsWindow(NOnNotifyParams* params);

    NAudioEffectPluginToAudioPluginAdapter* adapter;
};
