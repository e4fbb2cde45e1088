#pragma once
// NModulatorEditorSlots: the plug-in editor's row of four modulator buttons (title, on/off box, smart-learn
// pencil) with the modulators menu button, and the modulator editor windows those buttons open: at most one
// window per modulator, kept after it is closed and replaced by the next one opened for that modulator.
// One per adapter, living as long as the adapter's editor may open windows (its destructor deletes them).
// Also known as the adapter's modulator row: NAudioEffectPluginToAudioPluginAdapter::CreateModulatorButtons,
// OnModulatorButtonClicked, OnModulatorEditorClosed, OnModulatorMenuRequested and UpdateModulatorTitles, with
// the adapter's four modulator editor holders (KeptEditor) and open modulator editors (OpenEditor), moved here.
//
// Threads: GUI thread only.

#include <cstdint>
#include <memory>

#include "editor/modulators/NLFOEditor.h"
#include "gui/control/NControl.h"

class NButton;
class NCheckBox;

// The parts of the modulator row that other components of the plug-in editor build. Each may be null.
struct NModulatorButtonHooks {
    using Adapter = NAudioEffectPluginToAudioPluginAdapter;
    // The smart-learn menu of modulator index, for the control that was clicked.
    void (*showLearnMenu)(Adapter& adapter, int32_t index, NControl* control) = nullptr;
    // The modulators menu (presets and randomisation of all four), for its button.
    void (*showModulatorsMenu)(Adapter& adapter, NControl* control) = nullptr;
};
NModulatorButtonHooks& GetModulatorButtonHooks() noexcept;

class NModulatorEditorSlots : public NEventTarget {
public:
    using Adapter = NAudioEffectPluginToAudioPluginAdapter;
    using LFOEditor = Adapter::LFOEditor;
    static constexpr int32_t Count = Adapter::ModulatorCount;

    explicit NModulatorEditorSlots(Adapter& adapter) : adapter(adapter) {}
    // Deletes the windows it keeps, after clearing the modulators' notes of their editors.
    ~NModulatorEditorSlots() override;
    NModulatorEditorSlots(const NModulatorEditorSlots&) = delete;
    NModulatorEditorSlots& operator=(const NModulatorEditorSlots&) = delete;

    // Builds the row in a new top layout of parent: "lfo0" .. "lfo3" each with its "Menu" pencil and its
    // "enable0" .. "enable3" box, then "LFOMenu"; then the titles.
    void CreateModulatorButtons(NControl* parent);
    // The buttons are gone with their editor (before the editor is deleted): nothing refers to them any more.
    void ForgetModulatorButtons() noexcept;

    // A modulator button: while its modulator records targets the recording ends; otherwise its editor
    // opens.
    void OnModulatorButtonClicked(NOnClickParams* params);
    // A new editor window for modulator index replaces the one kept for it and is shown. Failures while it
    // is shown are dropped (NException) or reported; the window stays kept. Null when the window could not
    // be built.
    LFOEditor* OpenModulatorEditor(int32_t index);
    // The window is no longer the open editor of its modulator; it stays kept.
    void OnModulatorEditorClosed(NOnNotifyParams* params);
    // The editor switch of a modulator: takes the box's state as the requested state and commits it
    // (NLFO::CommitSwitch). The host's "Enabled" parameter goes the other way, through
    // NModulationNotifications::OnModulatorEnableChanged. Also known as the enable box's
    // OnModulatorEnableChanged.
    void OnModulatorEnabledChanged(NOnNotifyParams* params);
    // A pencil clicked (either button) or a modulator button right-clicked: that modulator's learn menu,
    // through the hooks' showLearnMenu. Also known as OnModulatorLearnButton.
    void OnModulatorMenuRequested(NOnClickParams* params);
    void OnModulatorsMenu(NOnClickParams* params);

    // Each enable box shows its modulator's committed switch (the host, a state, a preset or a randomisation
    // may have changed it); a box that changes is redrawn, nothing is committed. The editor's tick.
    void ShowModulatorSwitches();
    // "Modulator 1" .. "Modulator 4", or "REC" in bold while that modulator records.
    void UpdateModulatorTitles();
    // Every open editor follows its modulator: its target list is rebound and its enabled states follow.
    void ActualiseModulatorEditors();
    // Every open editor shows its modulator again as a whole (list, controls, mode tab): after the plug-in's
    // state or a preset of the modulators was read.
    void RefreshModulatorEditors();

    // The open editor of a modulator (null when closed) and the window kept for it (open or not).
    LFOEditor* OpenEditor(int32_t index) const noexcept { return open_[index]; }
    LFOEditor* KeptEditor(int32_t index) const noexcept { return kept_[index].get(); }

    Adapter& adapter;
    // Children of the editor; null before CreateModulatorButtons.
    NButton* modulatorButtons[Count] = {};
    NButton* menuButtons[Count] = {};
    NCheckBox* enableBoxes[Count] = {};
    NButton* modulatorsMenuButton = nullptr;

private:
    // The modulator a control of the row stands for; -1 for another control.
    // Also known as the sender's user value under key 0 (the modulator index).
    int32_t IndexOf(const NObject* control) const noexcept;
    void ClearNotes(int32_t index) noexcept;

    std::unique_ptr<LFOEditor> kept_[Count];
    LFOEditor* open_[Count] = {};
};
