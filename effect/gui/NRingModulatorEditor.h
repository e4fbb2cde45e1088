#pragma once
// The GUI half of the ring modulator's editor: each oscillator's signal-shape editor ("signaleditor0",
// "signaleditor1") in the effect's part of its parameter panel, bound to the oscillator's generator, and the
// oscillator's "Enable" switch as a caption button of the oscillator's group in the panel. The product
// installs the builder once (InstallRingModulatorEditor); the effect calls it from its editor operation.
//
// Threads: GUI thread. The builder runs under the effect's state lock (the effect takes it); the handlers
// write the Enable switch under the same lock and leave the recomputation to the effect.

#include <cstdint>

#include "shapes/gui/NSignalGeneratorEditor.h"
#include "effect/VelmoraAudioEffectPlugin.h"
#include "plugin/parameters/NSpecialHostParameters.h"

class NCaptionButton;

// One oscillator's shape editor. It tells the effect of every change of the shape, and keeps the group's
// Enable caption button in step with the effect's switch whenever its layout is updated (a refresh after a
// preset, a paste or a reset). The effect keeps it as the editor of the oscillator's shape parameter, whose
// host parameter refreshes it and listens to its changes.
class NRingModulatorShapeEditor : public NSignalGeneratorEditor, public NParameterEditorView {
public:
    // Oscillator k's (0, 1) editor in parent, with value controls of the editor mode (0 sliders, 1 knobs,
    // 2 value buttons).
    NRingModulatorShapeEditor(NControl* parent, VelmoraAudioEffectPlugin& effect, int32_t oscillator, int32_t mode);

    void UpdateLayout() override;
    // NParameterEditorView: the shape parameter's view of the editor.
    void Actualise() override { NSignalGeneratorEditor::Actualise(); }
    NEvent<NOnNotifyParams>& ChangeEvent() override { return changed; }

    // The editor's change: the effect hears that a shape was edited.
    void OnShapeChanged(NOnNotifyParams* params);
    // The Enable caption button was clicked (its own state already flipped): the switch whose index the
    // button keeps as its user value takes it, then the effect hears of the edit.
    void OnEnableClicked(NOnItemParams<NCaptionButton*>* params);

    VelmoraAudioEffectPlugin& effect;
    const int32_t oscillator;
    // Owned by the oscillator's group control; null when the panel made no group for the oscillator.
    NCaptionButton* enableButton = nullptr;
};

class NRingModulatorEditor final : public NRingModulatorEditorBuilder {
public:
    // parent is the address of the panel's control pointer for the effect's own controls (the effect
    // dispatch's argument). For oscillator 0 a top-side layout is made on that control; both editors go
    // into it. Answers the shape editor as the shape parameter's NParameterEditorView.
    void* BuildOscillatorEditor(VelmoraAudioEffectPlugin& effect, void* parent, int32_t oscillator,
                                int32_t mode) override;
};

// Installs the process-wide builder of the ring modulator's editor (once; later calls change nothing).
void InstallRingModulatorEditor();
