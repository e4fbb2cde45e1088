#pragma once
// The editor window of one multiparameter: its texts, modes, switch time and default value in the "global"
// panel, and its target parameters in the "MultiParamParameters" panel (a checked list, the chosen target's
// parameter, range mode, value, maximal value, depth, invert, first-range switch and shape curve).
//
// Threads: GUI thread. The audio thread reads the multiparameter and walks its target list while blocks
// run, so the controls keep values of their own and every edit goes into the model under the
// multiparameter lock (and the processing lock where a value the block reads directly changes).

#include <cstdint>
#include <functional>

#include "core/text/NString.h"
#include "shapes/NEnvelope.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "gui/control/NControl.h"
#include "plugin/modulation/modulators/NModulatorEnums.h"
#include "values/NValueEnum.h"
#include "values/NValueNumber.h"

class NButton;
class NCaptionButton;
class NCheckBox;
class NControlValue;
class NEdit;
class NEnvelopeEditorControl;
class NMultiParameterControls;
class NSwitcher;
class NTracker;
class NValuePercents;
class NValueTimeMS;
struct NOnClickParams;
struct NStringListBoxItem;
template <class Item>
class NListBoxT;
template <class Item>
struct NOnItemParams;

class NAudioEffectPluginToAudioPluginAdapter::MultiParameterEditor : public NWindow {
public:
    using TargetList = NListBoxT<NStringListBoxItem>;
    // Chooses a parameter of host for the window (owner); current is preselected. The chosen index, or a
    // negative number when the user cancels.
    using ParameterChooser = std::function<int32_t(NControl* owner, NModulationHost& host, int32_t current)>;
    // The chooser of the add and change commands; by default the plug-in's parameter selector
    // (ShowParameterSelector).
    static ParameterChooser parameterChooser;
    // The editor mode for the value controls (0 sliders, 1 knobs, 2 value buttons); by default the plug-in's
    // default mode, until the product installs the mode its main menu sets. A plain pointer, as the
    // documentation below, so that the product's static installation is never wiped.
    static int32_t (*editorModeSource)(NAudioEffectPluginToAudioPluginAdapter& adapter);
    // The help text of the window from its documentation topic ("FMultiParameter"); by default none. A plain
    // pointer, set before any dynamic initialisation: the product installs it from a static initialiser of
    // its own, which a holder constructed later would wipe.
    static NString (*documentation)(const NString& topic);

    // The top-level window "MultiParameterEditor", captioned "Multiparameter " + (index + 1), editing
    // multiparameter (index 0..3) of adapter. controls, when given, gets the caption and value changes
    // (otherwise the adapter's own notice does).
    MultiParameterEditor(int32_t index, NMultiParameter& multiparameter,
                         NAudioEffectPluginToAudioPluginAdapter& adapter, NMultiParameterControls* controls = nullptr);
    ~MultiParameterEditor() override;

    // The working values and their controls show the model again.
    void Actualise();
    // Rebuilds the target rows under the multiparameter lock, keeps the selection inside the list, and shows
    // the selected target's settings (copies: nothing here points into the entries, which a load on a host
    // thread may replace at any time) with the enabled rules.
    void UpdateParameterList();

    // ---- Commands --------------------------------------------------------------------------------------------
    void OnTargetSelected(NOnNotifyParams* params);
    void OnAddTarget(NOnClickParams* params);
    void OnChangeTarget(NOnClickParams* params);
    // Refused with an information box while only one target is left.
    void OnDeleteTarget(NOnClickParams* params);
    void OnTextsChanged(NOnNotifyParams* params);
    void OnSetDefault(NOnClickParams* params);
    // The multiparameter onto the clipboard as "OrvendelMultiParameter" XML, and back.
    void OnCopy(NOnItemParams<NCaptionButton*>* params);
    void OnPaste(NOnItemParams<NCaptionButton*>* params);
    // The shape curve changed: the target's evaluator is rebuilt under the lock.
    void RebuildTargetShape(NOnNotifyParams* params);

    // The texts of the selected target's Value and MaxValue: its parameter's text at the value; a typed
    // text is read as that parameter's value, limited to 0..1. The one hook is also TargetMaxValueText: it
    // works on the value it is handed, so Value and MaxValue need no routine each.
    static void TargetValueText(NString& out, NValue& value, const NString& in);

    int32_t index;
    NMultiParameter& multiparameter;
    NAudioEffectPluginToAudioPluginAdapter& adapter;
    NMultiParameterControls* controls;
    int32_t selectedTarget = 0;

    // Working values, owned by their controls.
    NValueTimeMS* switchTimeValue = nullptr;
    NValueNumber<double, double, 0, 0>* targetValue = nullptr;
    NValueNumber<double, double, 0, 0>* targetMaxValue = nullptr;
    NValuePercents* targetDepth = nullptr;
    NValueEnum<NRangeMode>* rangeModeValue = nullptr;
    NValueEnum<NMultiParameterMode>* modeValue = nullptr;
    NValueEnum<NMultiParameterValueMode>* valueModeValue = nullptr;
    int8_t invertState = 0;
    int8_t useFirstRangeState = 0;
    bool shapeEnabledState = false;

    // Controls (owned by the window).
    NEdit* nameEdit = nullptr;
    NEdit* groupEdit = nullptr;
    NEdit* infoEdit = nullptr;
    NSwitcher* modeSwitcher = nullptr;
    NSwitcher* valueModeSwitcher = nullptr;
    NTracker* switchTimeTracker = nullptr;
    NButton* setDefaultButton = nullptr;
    NPanel* parametersPanel = nullptr;
    TargetList* list = nullptr;
    NButton* addButton = nullptr;
    NButton* deleteButton = nullptr;
    NButton* parameterButton = nullptr;
    NSwitcher* rangeModeSwitcher = nullptr;
    NControlValue* valueControl = nullptr;
    NControlValue* maxValueControl = nullptr;
    NControlValue* depthControl = nullptr;
    NCheckBox* invertCheck = nullptr;
    NCheckBox* useFirstRangeCheck = nullptr;
    NEnvelopeEditorControl* shapeEditor = nullptr;
    NCaptionButton* shapeEnabledButton = nullptr;

private:
    void BuildGlobalPanel(int32_t mode);
    void BuildParametersPanel(int32_t mode);
    // The selected target's fields into the working values and the shown target (under the multiparameter
    // lock, which it takes).
    void ReadSelectedTarget();
    // The entry of the shown target while it is still that target, else null. The multiparameter lock is held.
    NParameterToEdit* FindShownTarget() noexcept;
    void ApplyEnabledRules();
    void RefreshTitles();
    void OnSwitchTimeChanged(NOnNotifyParams* params);
    void OnTargetValueChanged(NOnNotifyParams* params);
    void OnTargetSettingChanged(NOnNotifyParams* params);
    void OnShapeEnabled(NOnItemParams<NCaptionButton*>* params);
    void OnItemCheck(NOnItemParams<NStringListBoxItem*>* params);

    // The target the target controls show, kept by value: its position and parameter identify it again, and
    // an edit reaches the entry only while the entry found there is still that target.
    int32_t shownPosition_ = -1;  // -1: none shown
    int32_t shownParameter_ = 0;
    NString shownParameterID_;
    NEnvelope shownShape_;  // the copy of the shown target's shape that the shape editor edits
};

// The name the window is known by in the editor library.
using NMultiParameterEditor = NAudioEffectPluginToAudioPluginAdapter::MultiParameterEditor;
