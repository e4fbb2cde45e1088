#pragma once
// NAudioEffectPluginToAudioPluginAdapter::LFOEditor: the top-level window in which the user edits one of the
// adapter's four modulators: the mode pages (Normal, Follower, Envelope, Random, Pitch) beside the
// "LFOParameters" panel with the target list and the selected target's mapping, and in the caption bar the
// random step with its one-step undo, copy and paste of the whole modulator, the preset bar and the two
// automation switches.
//
// Threads: GUI thread only. Plain value edits write the modulator's fields directly (single fields the audio
// thread reads as they come); every change of the target list takes the plug-in's processing lock and then
// the modulator lock, with the modulator's switch cleared meanwhile, so no block sees a half-changed list.
// UpdateParameterList takes the modulator lock itself: commands release their locks before calling it.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "shapes/NEnvelope.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "gui/control/NControl.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"
#include "plugin/parameters/NSpecialHostParameters.h"
#include "streams/xml/NXMLItem.h"
#include "values/NValueEnum.h"
#include "values/NValueNumber.h"
#include "values/units/NValueUnits.h"

class NADSREditor;
class NAdvancedDetectorSettingsSlot;
class NButton;
class NCaptionButton;
class NCheckBox;
class NControlValue;
class NEnvelopeEditorControl;
class NSelector;
class NSignalGeneratorEditor;
class NSwitcher;
class NSyncPanel;
class NTabSet;
struct NStringListBoxItem;
template <class Item>
class NListBoxT;

// What the modulator editor needs of parts of the plug-in editor that live elsewhere. Process-wide, set once
// by the plug-in editor's start-up (tests set and restore them); every member may be null.
struct NModulatorEditorHooks {
    using Adapter = NAudioEffectPluginToAudioPluginAdapter;
    // Modal choice of a plug-in parameter for owner: its index, or a negative number when cancelled. Null:
    // every choice counts as cancelled.
    int32_t (*selectParameter)(Adapter& adapter, NControl* owner, int32_t preselected) = nullptr;
    // Mixes random settings into modulator index from its presets; the modulator's preset notification
    // follows when it changed. Null: the adapter's preset stepper does it.
    void (*randomize)(Adapter& adapter, int32_t index) = nullptr;
    // Appends the modulator's preset bar to the editor's caption bar (after the copy and paste buttons).
    void (*addPresetBar)(Adapter::LFOEditor& editor) = nullptr;
    // The editor mode: 0 sliders, 1 knobs, 2 value buttons. Null: the plug-in's default editor mode.
    int32_t (*editorMode)(Adapter& adapter) = nullptr;
};
NModulatorEditorHooks& GetModulatorEditorHooks() noexcept;

class NAudioEffectPluginToAudioPluginAdapter::LFOEditor : public NWindow {
public:
    using Adapter = NAudioEffectPluginToAudioPluginAdapter;
    // The clipboard format of a copied modulator.
    static constexpr const char16_t* ClipboardFormatName = u"OrvendelModulator";
    // The tab order of the "Mode" tab set equals NLFOMode.
    static constexpr int32_t PageCount = 5;

    // Builds the whole window for modulator index (0..3) of adapter, which must outlive it; the window is
    // not shown. The target list is built and the controls follow the modulator.
    LFOEditor(int32_t index, NLFO& modulator, Adapter& adapter);
    // The undo snapshot, the advanced detector window and the target values go; the window base deletes the
    // control tree.
    ~LFOEditor() override;
    LFOEditor(const LFOEditor&) = delete;
    LFOEditor& operator=(const LFOEditor&) = delete;

    // What the modulator's "Shape" and "Envelope" host parameters see of the shape editor and of the ADSR
    // editor (the modulator keeps them while the window is its open editor): a refresh, and the editor's
    // change event, through which the user's edits reach the host.
    template <class Editor>
    class EditorView final : public NParameterEditorView {
    public:
        // editor: the window's pointer to the sub-editor, null while it has none.
        explicit EditorView(Editor* const& editor) : editor_(editor) {}
        void Actualise() override;
        NEvent<NOnNotifyParams>& ChangeEvent() override;

    private:
        Editor* const& editor_;
        NEvent<NOnNotifyParams> none_;  // while the window has no such editor
    };
    EditorView<NSignalGeneratorEditor> shapeView{signalEditor};
    EditorView<NADSREditor> envelopeView{adsrEditor};

    // The sub-editors, the enabled states and the panels' content-enabled flags follow the modulator (the
    // refresh of the modulation layer's change notices).
    void Actualise();
    // Every value control re-reads its value, then Actualise.
    void UpdateControls();
    // Under the modulator lock: with rebuild the list rows are made again from the targets (an empty target
    // name is filled from the plug-in) and the selection is clamped into the list; the selected row is
    // selected, and the selected target's settings are copied into the target controls' own values (the
    // controls never point into the entries, which a load on a host thread may replace at any time).
    // Throws "Could not acquire mutex." when the lock fails.
    void UpdateParameterList(bool rebuild);
    // The list, the controls and the mode tab follow a modulator that changed as a whole (paste, undo,
    // preset), and the window is redrawn. Also known as LFOEditor::OnModulatorReplaced.
    void OnModulatorPresetLoaded(NOnNotifyParams* params = nullptr);

    // ---- Caption bar ------------------------------------------------------------------------------------
    // The "Random" button. Without Shift: the settings are kept as the undo snapshot and the randomizer
    // runs (the randomize hook, else the adapter's preset stepper mixing the modulator's presets into its
    // settings). With Shift: the snapshot is read back once (nothing without one). The three caption
    // commands report a failure (NException) in an error box over the window.
    // Also known as LFOEditor::OnRandom.
    void OnModulatorRandomButton(NOnItemParams<NCaptionButton*>* params);
    void Randomize(bool undo);
    // The modulator with its targets as a "Modulator" document on the clipboard under "OrvendelModulator".
    void OnCopy(NOnItemParams<NCaptionButton*>* params);
    void Copy();
    // Reads a copied modulator back with its targets. Clipboard content that is not an XML document of that
    // format throws NException and leaves the modulator as it was (OnPaste reports it).
    void OnPaste(NOnItemParams<NCaptionButton*>* params);
    void Paste();
    // The selected tab becomes the modulator's mode.
    void OnModeTab(NOnNotifyParams* params);

    // ---- Target panel -----------------------------------------------------------------------------------
    // Also known as LFOEditor::OnTargetSelected (the list's selection; a click on "ShapeEnabled" ends there too).
    void OnSelectTarget(NOnNotifyParams* params);
    // The "ShapeEnabled" click: OnSelectTarget, after writing the button's state into the shown target. The
    // button keeps its own state rather than a binding into the entry, which a load on a host thread may
    // free meanwhile (a write through the binding would land in freed memory).
    void OnShapeEnabledClick(NOnItemParams<NCaptionButton*>* params);
    void OnTargetCheck(NOnItemParams<NStringListBoxItem*>* params);
    void OnAddTarget(NOnClickParams* params);
    // Refuses to delete the only target with an information box; otherwise removes the selected target (its
    // parameter gets its restore value back; the first entry object survives).
    void OnDeleteTarget(NOnClickParams* params);
    void DeleteSelectedTarget();
    // The target's parameter chosen anew (also known as LFOEditor::OnChangeTarget).
    void OnChooseTargetParameter(NOnClickParams* params);
    // With OnTargetFlagChange for "UseFirstRange", also known as LFOEditor::OnTargetSettingChanged.
    void OnTargetRangeChange(NOnNotifyParams* params);
    // Value, Maximal value or Depth edited: written into the shown target.
    void OnTargetValueChange(NOnNotifyParams* params);
    // Invert or UseFirstRange changed: written into the shown target (the boxes keep their own state, as the
    // ShapeEnabled button does); UseFirstRange then runs OnTargetRangeChange.
    void OnTargetFlagChange(NOnNotifyParams* params);
    // Also known as LFOEditor::RebuildTargetShape.
    void OnTargetShapeChange(NOnNotifyParams* params);

    // ---- Mode pages -------------------------------------------------------------------------------------
    // Also known as LFOEditor::OnMIDIResetEnabled.
    void OnMIDIResetSwitch(NOnItemParams<NCaptionButton*>* params);
    // Also known as LFOEditor::OnProjectionEnabled.
    void OnProjectionSwitch(NOnItemParams<NCaptionButton*>* params);
    // Attack, Release or Hold changed; with the advanced window's change handler
    // (NAdvancedDetectorSettingsSlot::OnSettingsChanged) also known as LFOEditor::ApplyDetectorSettings.
    // Takes the plug-in lock (the adapter's initialisation lock), then the processing lock.
    void OnFollowerTiming(NOnNotifyParams* params);
    // With NAdvancedDetectorSettingsSlot::Open, also known as LFOEditor::OpenAdvancedDetectorSettings.
    void OnAdvancedDetectorSettings(NOnClickParams* params);
    // The High-speed, Maximize and side-chain boxes show copies of the modulator's flags and write them here:
    // a box bound to a flag would store its byte state (0..2) into a bool, which holds only 0 or 1.
    void OnHighSpeed(NOnNotifyParams* params);
    // The sync group and the MIDI reset channel: the user's choice goes into the modulator.
    void OnPhaseSyncGroup(NOnNotifyParams* params);
    void OnResetChannel(NOnNotifyParams* params);
    void OnSideChain(NOnNotifyParams* params);
    void OnMaximize(NOnNotifyParams* params);
    // Also known as LFOEditor::UpdateControls as the handler of the synchronization settings' change and of
    // the Envelope page's Mode switcher.
    void OnEnvelopeMode(NOnNotifyParams* params);
    // A control bound to a setting that the host automates: the setting's host parameter is sent.
    void OnSendParameterAutomation(NOnNotifyParams* params);

    int32_t SelectedTarget() const noexcept { return selectedTarget_; }
    bool UndoAvailable() const noexcept { return undoAvailable_; }

    const int32_t modulatorIndex;
    NLFO& modulator;
    Adapter& adapter;
    const int32_t editorMode;

    // The selected target's Value or MaxValue, shown and typed in the units of the target's parameter. Its
    // text conversion is also known as LFOEditor::TargetValueText (TargetMaxValueText for MaxValue).
    class TargetNumber : public NValueNumber<double, double, 0, 0> {
    public:
        TargetNumber(LFOEditor& editor, bool maximum);

    protected:
        NString FormatNumber(double v) const override;
        bool ParseNumber(const NString& text, double& out) const override;

    private:
        LFOEditor& editor_;
        bool maximum_;
    };

    // The working values of the selected target (the editor owns them and their storage; UpdateParameterList
    // copies the target's settings in, edits are written back to the target).
    TargetNumber targetValue;
    TargetNumber targetMaxValue;
    // A percent value (a number value 0..1 shown and typed in percent): the window's own construction makes it
    // one, and that holds over the plain number the working values are otherwise described with.
    NValuePercents targetDepth;
    NValueEnum<NRangeMode> targetRangeMode;

    // Controls of the window's tree (owned by it), null where a page did not make one.
    NCaptionButton* randomButton = nullptr;
    NCaptionButton* copyButton = nullptr;
    NCaptionButton* pasteButton = nullptr;
    NCaptionButton* automationReadButton = nullptr;
    NCaptionButton* automationWriteButton = nullptr;
    NPanel* parametersPanel = nullptr;
    NCaptionButton* restoreWhenDisabledButton = nullptr;
    NListBoxT<NStringListBoxItem>* targetList = nullptr;
    NButton* addButton = nullptr;
    NButton* deleteButton = nullptr;
    NButton* parameterButton = nullptr;
    NSwitcher* rangeModeSwitcher = nullptr;
    NControlValue* valueControl = nullptr;
    NControlValue* maxValueControl = nullptr;
    NControlValue* depthControl = nullptr;
    NCheckBox* invertCheck = nullptr;
    NCheckBox* useFirstRangeCheck = nullptr;
    NEnvelopeEditorControl* shapeGraph = nullptr;
    NCaptionButton* shapeEnabledButton = nullptr;
    NTabSet* modeTabs = nullptr;
    NControl* pages[PageCount] = {};
    NSignalGeneratorEditor* signalEditor = nullptr;
    NControlValue* frequencyControl = nullptr;
    NSelector* phaseSyncGroupSelector = nullptr;
    NCheckBox* highSpeedCheck = nullptr;
    NSyncPanel* syncPanel = nullptr;
    NPanel* midiResetPanel = nullptr;
    NSwitcher* resetChannelSwitcher = nullptr;
    NCaptionButton* midiResetButton = nullptr;
    // The projection panels of the Follower, Envelope and Random pages, then the Pitch page's "Auto-tune".
    NPanel* projectionPanels[4] = {};
    NCaptionButton* projectionButtons[4] = {};
    NADSREditor* adsrEditor = nullptr;
    NControlValue* thresholdOnControl = nullptr;
    NControlValue* thresholdOffControl = nullptr;
    NControlValue* envelopeRMSControl = nullptr;
    NCheckBox* sideChainChecks[3] = {};  // Follower, Envelope, Pitch
    NCheckBox* maximizeCheck = nullptr;
    // Every value control the pages made, in creation order (UpdateControls refreshes them).
    std::vector<NControlValue*> valueControls;

private:
    // Reads the whole modulator with its targets under the processing and modulator locks.
    void LoadModulatorLocked(NXMLItem& item);
    void BuildCaptionBar();
    void BuildTargetPanel();
    void BuildModeColumn();
    void BuildNormalPage(NControl* page);
    void BuildFollowerPage(NControl* page);
    void BuildEnvelopePage(NControl* page);
    void BuildRandomPage(NControl* page);
    void BuildPitchPage(NControl* page);
    NControl* AddPage(NControl* modePanel, const char* id, const char* help);
    // A value control of the editor mode with its label, appended to valueControls; with a description the
    // control sends the description's automation when it changes.
    NControlValue* AddValue(NControl* parent, const char* id, const char* label, NOwnerPointer<NValue> value,
                            const char* help, NParameterInfo* automated = nullptr);
    NPanel* AddProjectionPanel(NControl* page, int32_t which, bool& on, NParameterInfo& phase, NParameterInfo& interval,
                               const char* panelHelp, const char* intervalHelp);
    NCheckBox* AddSideChainCheckBox(NControl* parent);
    // A framed sub-panel in a new top layout of page, after a 12-pixel gap.
    NPanel* AddSubPanel(NControl* page, const char* id, const char* caption, bool translated, const char* help);
    // Keeps the automated setting in the control's data table under "Apch" (the automation link) and sends the
    // setting's host parameter when the control changes (OnSendParameterAutomation reads the link back).
    void LinkAutomation(NControl* control, NParameterInfo& setting);
    // A tempo-sync setting's control: linked as above when the setting has a host parameter, else nothing.
    void ConnectSyncAutomation(NControl* control, NParameterInfo& setting);
    // The shown target's three flags into the check boxes and the caption button.
    void ShowTargetFlags();
    // The entry of the shown target while it is still that target, else null. The modulator lock is held.
    NLFOParameter* FindShownTarget() noexcept;
    // Also known as setting a panel's active mark: its contents count as enabled exactly while it is set.
    void SetContentEnabled(NControl* panel, bool on);
    // The window's Mode tab to the modulator's mode (the tab set keeps a copy).
    void ShowModulatorMode();
    void RefreshWhole();

    int32_t selectedTarget_ = 0;
    // The target the target controls show, kept by value: its position and parameter identify it again, and
    // an edit reaches the entry only while the entry found there is still that target.
    struct ShownTarget {
        int32_t position = -1;  // -1: none shown
        int32_t parameterIndex = 0;
        NString parameterID;
        int32_t rangeMode = 0;
        bool invert = false;
        bool useFirstRange = false;
        bool shapeEnabled = false;
    };
    ShownTarget shown_;
    NEnvelope shownShape_;                    // the copy of the shown target's shape that the shape graph edits
    std::unique_ptr<NXMLItem> undoSnapshot_;  // the settings before the last random step
    bool undoAvailable_ = false;
    std::unique_ptr<NAdvancedDetectorSettingsSlot> advancedDetector_;
};
