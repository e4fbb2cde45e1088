#pragma once
// The header's commands that change the whole plug-in's settings at once and undo through a snapshot of
// them: the Morph command (blend the preset slots A to D in an NABCDEditor, then keep or undo the blend)
// and the random button (random settings; Shift puts back the settings from before the last click).
//
// The plug-in is reached through the effect adapter (its settings store and parameters) and, for what
// belongs to the product (the preset slots, the header's slot selector), through the functions of the
// links. GUI thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "gui/content/NContentData.h"

class NABCDEditor;
class NAudioEffectPluginToAudioPluginAdapter;
class NControl;
class NXMLItem;

struct NPresetMorphLink {
    NAudioEffectPluginToAudioPluginAdapter* plugin = nullptr;
    NControl* editorWindow = nullptr;  // the owner of the windows the command shows
    std::function<int32_t()> currentSlot;
    // Writes the live settings into the current slot.
    std::function<void()> refreshCurrentSlot;
    // A copy of slot i's settings.
    std::function<void(int32_t slot, NXMLItem& into)> copySlot;
    // Makes slot i current (and requested) without storing or loading any slot; the selector shows it.
    std::function<void(int32_t slot)> moveToSlot;
    // Shows the editor modally and answers its modal result; empty: NControl::ShowModal.
    std::function<int32_t(NABCDEditor& editor)> showModal;
    // Asks a Yes/No question; empty: NMessageDialogWindow::AskQuestion.
    std::function<bool(const NSharedContent& question, NControl* parent)> askQuestion;
};

// The question asked after OK while slot (0..3) is current, translated and filled with its letter.
NString PresetMorphQuestion(int32_t slot);

// The Morph command: refreshes the current slot, shows the morphing editor over slots A to D; on OK keeps
// the blend (offering to move to slot E while one of A to D is current), otherwise reads the settings
// from before back. An NException ends it silently, any other failure after a report ("OnPresetMorph").
void RunPresetMorph(const NPresetMorphLink& link) noexcept;

struct NRandomButtonLink {
    NAudioEffectPluginToAudioPluginAdapter* plugin = nullptr;
    NControl* editorWindow = nullptr;  // refreshed after a randomization; may be null
    // The settings before the last randomization and whether they may be put back; kept by the plug-in.
    NXMLItem* snapshot = nullptr;
    bool* snapshotSet = nullptr;
    // Every host parameter's value beside the snapshot (null: none kept): the settings store rounds
    // values to its text (12 significant digits), so the undo sets these back after reading the
    // settings, to the bit.
    std::vector<double>* parameterSnapshot = nullptr;
    // Full randomization by an amount 0..1.
    std::function<void(double amount)> generateRandomSettings;
    // Randomization from existing material; n: a further full one follows when a draw modulo n is 0
    // (every time for 0).
    std::function<int32_t()> generateRandomSettingsSmart;
    // Random values for the multiparameters alone.
    std::function<void(double amount)> generateRandomSettingsForMultiParameters;
};

// The random button's click with the modifier keys (NSystemEvent bits): Shift restores the snapshot once;
// otherwise the snapshot is taken and the settings are randomized (amount 0.1 with Ctrl, else 1.0): the
// multiparameters alone while active presets are listed and not being edited, else a full randomization
// with Ctrl or Alt, else the smart one. Failures propagate (the snapshot flag stays as it was when taking
// the snapshot fails).
void RunRandomButton(const NRandomButtonLink& link, uint8_t modifiers);
