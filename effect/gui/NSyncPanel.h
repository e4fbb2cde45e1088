#pragma once
// NSyncPanel: the framed "Synchronization" panel of the modulator editor, which shows and edits a
// modulator's tempo synchronisation: the "enabled" switch in its caption and the rows "Length"
// ("synclength"), "Type" ("synctype") and "Phase" ("syncphase").
// Also known as NSyncSettings::CreatePanel and BuildSynchronizationPanel (its constructor fills the panel).
//
// Threads: GUI thread. The audio thread reads the modulator's sync record while it runs, so the controls
// keep values of their own and every edit goes into the modulator through NLFO::SetSyncSettings, which
// writes under the processing lock.

#include <cstdint>

#include "core/threads/NEvent.h"
#include "gui/control/NControl.h"

class NCaptionButton;
class NLFO;
class NSwitcher;
class NTracker;
class NValueChoice;
class NValueDegreesFrom01;

class NSyncPanel : public NPanel {
public:
    // A panel named "Sync" in parent showing the modulator's settings (which must outlive the panel); the
    // controls inside are enabled only while synchronisation is on. A stored length or type outside its list
    // is shown clamped and the clamped index is written back into the modulator; nothing is announced.
    NSyncPanel(NControl* parent, NLFO& modulator);
    ~NSyncPanel() override;

    // A value of the three controls changed, or the switch was clicked: that setting goes into the modulator
    // (the note factor follows), then OnSyncChange's handlers are called.
    void OnChanged(NOnNotifyParams* params);
    // After a click of the switch: the controls inside follow it, the panel is repainted and OnSyncChange's
    // handlers are called.
    void OnEnabledClicked(NOnItemParams<NCaptionButton*>* params);

    // Called at once (not queued) after every edit with the parameters of the event that caused it (a value
    // control's change record; for the switch, its click's sender, else the panel); a click of the switch
    // calls it twice, once for the new values and once for the new enabled state.
    NEvent<NOnNotifyParams> OnSyncChange;

    NLFO& modulator;
    // Owned by the panel (the button by its caption-button list, the others by the control tree).
    NCaptionButton* enabledButton = nullptr;
    NSwitcher* lengthSwitcher = nullptr;
    NSwitcher* typeSwitcher = nullptr;
    NTracker* phaseTracker = nullptr;

private:
    void OnEnabledChanged(NOnItemParams<NCaptionButton*>* params);
    // Writes the setting of the control that sent the change (the switch for any other sender).
    void Commit(const NObject* sender);
    // OnSyncChange with the cause's sender (the panel without one).
    void Announce(const NEventParams* cause);

    // The values the controls show and edit (owned by their controls).
    NValueChoice* lengthValue_ = nullptr;
    NValueChoice* typeValue_ = nullptr;
    NValueDegreesFrom01* phaseValue_ = nullptr;
};
