#pragma once
// NAudioEffectPluginToAudioPluginAdapter::ControllerEditor: the "MIDI settings" window. It edits, in place,
// the adapter's 32 MIDI controller slots and 32 note controller slots, their two master switches and the
// previous/next preset controller: each list shows one row per slot (check box = the slot's Enabled switch,
// text = its target parameter ID), and the controls beside a list are bound to the fields of the slot
// selected in it, so that every edit is one store into the slot.
//
// MIDI learn: the window keeps a learn flag per slot and one for the preset controller (all off in a new
// window). A learned controller or note (OnControllerLearned, OnNoteLearned; delivered on the GUI thread by
// NMIDILearnRelay) writes its channel and number into every slot whose flag is set; a flag stays set until
// the user switches its "Learn" off.
//
// The adapter keeps the window: OpenMIDISettings replaces the previous window by a new one, closing only
// hides it (the adapter forgets the open window), and the adapter's holder deletes the last one.
//
// Threads: GUI thread only. The audio thread reads the slots while handling MIDI, without a lock: the value
// controls edit copies of the selected slots, and every change is published whole (EditController /
// EditNote), as are the lists' check marks.

#include <cstdint>
#include <memory>

#include "core/NException.h"
#include "core/text/NStringList.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "gui/control/NControl.h"
#include "presets/NAdapterPresets.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"
#include "values/NValueEnum.h"
#include "values/NValueList.h"
#include "values/NValueNumber.h"
#include "values/units/NValueUnits.h"

class NButton;
class NCaptionButton;
class NCheckBox;
class NSwitcher;
class NTracker;
class NXMLItem;
class NAudioPlugin;
template <class Item>
class NControllerListBox;

// A chooser of the window whose item names are shown translated, as every text of the window is but the
// controller numbers and their names. Typed texts and menu choices are matched against the translated names.
template <class Base>
class NControllerEditorTranslatedItems : public Base {
public:
    using Base::Base;
    NString ItemText(int32_t index) const override { return TranslateText(Base::ItemText(index)); }
};

class NAudioEffectPluginToAudioPluginAdapter::ControllerEditor : public NWindow, public NPresetView {
public:
    using ChannelValue = NControllerEditorTranslatedItems<NValueList<const char*, const char* const*, int>>;
    using RangeModeValue = NControllerEditorTranslatedItems<NValueEnum<NRangeMode>>;
    using NoteModeValue = NControllerEditorTranslatedItems<NValueEnum<NNoteControllerMode>>;
    using ControllerValue = NValueList<NString, const NStringList&, int>;
    using NumberValue = NValueNumber<double, double, 0, 0>;
    using ControllerListBox = NControllerListBox<NControllerListBoxItem>;
    using NoteListBox = NControllerListBox<NNoteControllerListBoxItem>;

    // The chooser of a target parameter: the parameter index the user picked for the plug-in, starting from
    // current, or a negative number when cancelled. Installed by the editor; without one the "Parameter"
    // buttons do nothing. Also known as ShowParameterSelector.
    using ParameterSelector = int32_t (*)(NControl* owner, NAudioPlugin& plugin, int32_t current);
    static ParameterSelector parameterSelector;
    // Adds the window's preset buttons (the "Controllers" preset manager) to its title bar; called once by
    // the constructor when installed.
    using PresetBarBuilder = void (*)(ControllerEditor& window);
    static PresetBarBuilder presetBarBuilder;
    // Hands the adapter's learned sources on to its open window, at the window's own tick: the editor's
    // tick, which hands them on otherwise, stops while the host has the editor hidden, and the window goes
    // on learning then. Installed by the product; without one only the editor's tick hands them on.
    using LearnDelivery = void (*)(NAudioEffectPluginToAudioPluginAdapter& adapter);
    static LearnDelivery learnDelivery;
    static constexpr int32_t LearnTickInterval = 50;

    // The 17 channel names: "All", "1" ... "16".
    static const char* const ChannelNames[17];
    // The 132 names of the "Controller" choosers: "0 - Bank select", "3", ..., "Aftertouch", "Pitch-bend",
    // "Velocity (on & off)", "Velocity (on)" (the last four translated).
    static NStringList MakeControllerNames();

    // The whole window for the adapter (which must outlive it), bound to row 0 of both lists. Every
    // controller slot whose parameter ID is empty takes the ID of its parameter index first, and so does
    // every note slot.
    explicit ControllerEditor(NAudioEffectPluginToAudioPluginAdapter* owner);
    ~ControllerEditor() override;

    // The slots selected in the two lists (0..31).
    int32_t SelectedControllerSlot() const;
    int32_t SelectedNoteSlot() const;
    // Binds the controls to the slots selected in the two lists and has the value controls show them.
    void Actualise();
    // A learned source (channel 1..16; controller number, 128 aftertouch, 129 pitch bend, 131 note
    // velocity): every learning controller slot, and the preset controller while it learns, takes it.
    // Also known as OnMIDIControllerEvent.
    void OnControllerLearned(int32_t channel, int32_t number);
    // A learned note: every learning note slot takes channel and note. Also known as OnMIDINoteEvent.
    void OnNoteLearned(int32_t channel, int32_t note);
    // Each panel looks active exactly when its switch is on (its caption's switch stays usable); the window
    // is refreshed.
    void OnEnableSwitchesChanged();
    // The window's presets: the 64 slots in their stored form, through the hooks the window's preset
    // manager runs. Saving asks the new preset's name first (index and parent as for
    // NPresetManagerBase::AskNewPresetName; quiet: no question) and answers false, writing nothing, when
    // that is declined. Loading refreshes the window and rebinds the controls.
    bool SavePreset(NXMLItem& preset, int32_t index, void* parent, bool quiet);
    bool LoadPreset(NXMLItem& preset);
    // A preset of the window's manager was applied to the slots: the lists and value controls show them.
    void RefreshPresetView() override;

    // Handlers.
    void OnEnableClicked(NOnItemParams<NCaptionButton*>* params);
    // A list's selection changed: Actualise, then Refresh. Also known as NControl::ActualiseAndRefresh on
    // the window.
    void OnListSelect(NOnNotifyParams* params);
    // The "Parameter" buttons: the selected controller or note slot takes the parameter the chooser gives
    // and its ID (cancelled: nothing changes). Also known as OnControllerParameterClicked and
    // OnNoteParameterClicked.
    void OnChangeTarget(NOnClickParams* params);
    void OnChangeNoteTarget(NOnClickParams* params);
    // A value control of a panel changed its copy of the selected slot: the copy's edited fields are
    // published into the slot it was taken from.
    void OnControllerValueChanged(NOnNotifyParams* params);
    void OnNoteValueChanged(NOnNotifyParams* params);
    // The text hook of the four parameter-valued trackers (the controller slot's Value and MaxValue, the
    // note slot's Value and MaxValue): the selected slot's target parameter's text at the value; a typed text
    // is read as that parameter's value, limited to 0..1 (a text it cannot read leaves the value). One hook
    // serves all four, the value's tag telling which list: it is also SlotMaxValueText, NoteSlotValueText and
    // NoteSlotMaxValueText, and is known as well as ControllerValueText, ControllerMaxValueText,
    // NoteMinValueText and NoteMaxValueText.
    static void SlotValueText(NString& out, NValue& value, const NString& in);
    // The adapter forgets the window (closing only hides it), then the closed handlers run. Called
    // directly rather than through the window's own closed event, which also fires while the window dies:
    // the handler would then run on a window whose own members are already destroyed.
    // Its tick also ends: a closed window learns nothing.
    void FireClosed() override;
    void OnMIDISettingsClosed(NOnNotifyParams* params);
    // Shown: the window's tick starts (learnDelivery). Its native window must exist.
    void StartLearnTicks();
    // The window's tick: the learned sources are handed on (learnDelivery). Nothing is repainted.
    void Redraw() override;

    NAudioEffectPluginToAudioPluginAdapter* adapter;
    // Children, owned by the window's tree.
    ControllerListBox* controllerList = nullptr;
    NButton* controllerParameterButton = nullptr;
    NCaptionButton* controllerLearnButton = nullptr;
    NSwitcher* controllerChannel = nullptr;
    NSwitcher* controllerNumber = nullptr;
    NTracker* controllerValue = nullptr;
    NTracker* controllerMaxValue = nullptr;
    NTracker* controllerDepth = nullptr;
    NSwitcher* controllerRangeMode = nullptr;
    NCheckBox* controllerInvert = nullptr;
    NoteListBox* noteList = nullptr;
    NButton* noteParameterButton = nullptr;
    NCaptionButton* noteLearnButton = nullptr;
    NSwitcher* noteChannel = nullptr;
    NSwitcher* noteNumber = nullptr;
    NSwitcher* noteMode = nullptr;
    NTracker* noteMinValue = nullptr;
    NTracker* noteMaxValue = nullptr;
    NPanel* controllersPanel = nullptr;
    NPanel* notesPanel = nullptr;
    NPanel* presetTriggerPanel = nullptr;
    NCaptionButton* controllersEnableButton = nullptr;
    NCaptionButton* notesEnableButton = nullptr;
    NCaptionButton* presetTriggerEnableButton = nullptr;
    NCaptionButton* presetTriggerLearnButton = nullptr;
    NSwitcher* presetTriggerChannel = nullptr;
    NSwitcher* presetTriggerController = nullptr;

    bool controllerLearn[NControllerSlots::Count] = {};
    bool noteLearn[NControllerSlots::Count] = {};
    bool presetTriggerLearn = false;
    // Declared before the values that read it.
    NStringList controllerNames;
    // The copies of the selected slots the value controls are bound to, and the slots they came from. Bound to
    // the slots themselves, the controls would write the fields the audio thread reads behind the slot's
    // sequence count (a data race: a block could take a half-written slot as whole); a copy's change is
    // published whole (EditController / EditNote).
    NController controllerEdit;
    NNoteController noteEdit;
    int32_t controllerEditSlot = 0;
    int32_t noteEditSlot = 0;
    // The values of the slot controls, owned by their controls (bound to the copies' fields).
    ChannelValue* controllerChannelValue = nullptr;
    ControllerValue* controllerNumberValue = nullptr;
    NumberValue* controllerValueValue = nullptr;
    NumberValue* controllerMaxValueValue = nullptr;
    NValuePercents* controllerDepthValue = nullptr;
    RangeModeValue* controllerRangeModeValue = nullptr;
    ChannelValue* noteChannelValue = nullptr;
    NValueMIDINote* noteValue = nullptr;
    NoteModeValue* noteModeValue = nullptr;
    NumberValue* noteMinValueValue = nullptr;
    NumberValue* noteMaxValueValue = nullptr;
    // The preset controller's channel and source as the choosers keep them (int: the adapter's fields).
    ChannelValue* presetTriggerChannelValue = nullptr;
    ControllerValue* presetTriggerControllerValue = nullptr;
    // The controls re-read on every rebinding.
    NList<NControl*> valueControls;
    // The "Controllers" presets, made by presetBarBuilder (null without one); the window is their view.
    std::unique_ptr<NControllerPresets> presets;
};
