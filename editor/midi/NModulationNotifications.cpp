#include "editor/midi/NModulationNotifications.h"

#include "plugin/parameters/NHostParameters.h"
#include "plugin/modulation/modulators/NLFO.h"
#include "plugin/modulation/controllers/NMultiParameter.h"

void NModulationNotifications::ConnectHandler(NEvent<NOnNotifyParams>& changeEvent, Handler handler) {
    using Self = NModulationNotifications;
    void (Self::*method)(NOnNotifyParams*) = nullptr;
    switch (handler) {
    case ModulatorEnableChanged: method = &Self::OnModulatorEnableChanged; break;
    case ActualiseModulatorEditors: method = &Self::OnActualiseModulatorEditors; break;
    case ActualiseModulatorEditorsAndSync: method = &Self::OnActualiseModulatorEditorsAndSync; break;
    case PrepareModulators: method = &Self::OnPrepareModulators; break;
    case MultiParameterValueChanged: method = &Self::OnMultiParameterValueChanged; break;
    case ActualiseMultiParameterEditors: method = &Self::OnActualiseMultiParameterEditors; break;
    case RefreshMIDISettingsWindow: method = &Self::OnRefreshMIDISettingsWindow; break;
    default: return;
    }
    NEventBase::ConnectMember(&changeEvent, this, method);
}

void NModulationNotifications::OnModulatorEnableChanged(NOnNotifyParams*) {
    for (NLFO& m : adapter->modulators) m.requestedOn = m.IsOn();
    if (NAdapterEditorView* editor = adapter->EditorView()) editor->Invalidate();
}

void NModulationNotifications::OnActualiseModulatorEditors(NOnNotifyParams*) { adapter->ActualiseModulatorEditors(); }

void NModulationNotifications::OnActualiseModulatorEditorsAndSync(NOnNotifyParams*) {
    adapter->ActualiseModulatorEditors();
    if (refreshSyncPanels != nullptr) refreshSyncPanels(*adapter);
}

void NModulationNotifications::OnPrepareModulators(NOnNotifyParams*) {
    NModulators::PrepareModulators(*adapter, adapter->modulators,
                                   NAudioEffectPluginToAudioPluginAdapter::ModulatorCount);
}

void NModulationNotifications::OnMultiParameterValueChanged(NOnNotifyParams* params) {
    if (refreshMultiParameterControls == nullptr || params == nullptr || params->object == nullptr) return;
    for (int32_t k = 0; k < NAudioEffectPluginToAudioPluginAdapter::MultiParameterCount; ++k)
        if (void* p = adapter->multiParameters[k].hostParameter;
            p != nullptr && static_cast<NObject*>(static_cast<ParameterBaseCustom*>(p)) == params->object)
            refreshMultiParameterControls(*adapter, k);
}

void NModulationNotifications::OnActualiseMultiParameterEditors(NOnNotifyParams*) {
    if (actualiseMultiParameterEditors != nullptr) actualiseMultiParameterEditors(*adapter);
}

void NModulationNotifications::OnRefreshMIDISettingsWindow(NOnNotifyParams*) { adapter->RefreshMIDISettingsWindow(); }
