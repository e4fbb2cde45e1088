#include "editor/multiparameters/NMultiParameterEditor.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/edit/NEdit.h"
#include "controls/lists/NListBoxItem.h"
#include "controls/lists/NListBoxT.h"
#include "controls/values/NKnob.h"
#include "controls/values/NSwitcher.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "controls/values/NValueEditorControl.h"
#include "core/NException.h"
#include "core/threads/NLock.h"
#include "dialogs/NMessageDialogWindow.h"
#include "editor/modulators/NTargetShapeCopy.h"
#include "editor/multiparameters/NMultiParameterControls.h"
#include "shapes/gui/envelopes/NEnvelopeEditor.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "plugin/NAudioPlugin.h"
#include "plugin/gui/NParameterSelector.h"
#include "plugin/modulation/NModulationLocks.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"
#include "values/units/NValueUnits.h"

namespace {

using NMultiParameterEditorNumber = NValueNumber<double, double, 0, 0>;

// Standard icons.
constexpr int32_t NMultiParameterEditorAddIcon = 4;
constexpr int32_t NMultiParameterEditorDeleteIcon = 8;
constexpr int32_t NMultiParameterEditorEnableIcon = 31;
constexpr int32_t NMultiParameterEditorCopyIcon = 36;
constexpr int32_t NMultiParameterEditorPasteIcon = 37;
constexpr uint8_t NMultiParameterEditorTextFlags = 24;

NString NMultiParameterEditorText(const char* text) { return TranslateText(NString(text)); }

NSharedContent NMultiParameterEditorLabel(const char* text) {
    return NContentData::CreateSharedFromString(NMultiParameterEditorText(text), NMultiParameterEditorTextFlags);
}

double NMultiParameterEditorUnit(double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; }

// A number 0..1 of its own, with the standard increments of its range (a thousandth, ten times that).
NOwnerPointer<NMultiParameterEditorNumber> NMultiParameterEditorTargetNumber(double initial) {
    auto value = NMakeOwned<NMultiParameterEditorNumber>(NValueLink<double>(initial), 0.0, 1.0);
    value->defaultValue = initial;
    return value;
}

int32_t NMultiParameterEditorDefaultMode(NAudioEffectPluginToAudioPluginAdapter& adapter) {
    return adapter.defaultEditorMode;
}

// The default parameter chooser: the plug-in's parameter selector (a host that is no plug-in has nothing to
// choose from).
int32_t NMultiParameterEditorChooseParameter(NControl* owner, NModulationHost& host, int32_t current) {
    auto* plugin = dynamic_cast<NAudioPlugin*>(&host);
    return plugin != nullptr ? ShowParameterSelector(*plugin, owner, current) : -1;
}

struct NMultiParameterEditorHelp {
    const char16_t* id;
    const char* text;
};

const NMultiParameterEditorHelp NMultiParameterEditorHelps[] = {
    {u"Name",
     "<name>Name</name> specifies name of the parameter, which is shown on the multiparameter button. The name is also "
     "used for active presets - if the name is specified, then the multiparameter serves as a parameter for the active "
     "preset. However if the first character is *, then the parameter is hidden. This is useful if you need some "
     "internal multiparameters, which you don't want to show."},
    {u"Group",
     "<name>Group</name> can be used to put some multiparameters into the same group, which results in placing them in "
     "the same panel on the active preset editor."},
    {u"Info", "<name>Info</name> may contain additional information about the multiparameter."},
    {u"Mode",
     "<name>Mode</name> controls the behaviour of the multiparameter. <value>Normal</value> mode makes the "
     "multiparameter work like any other slider. <value>Switch</value> mode hides the slider and shows a button "
     "instead. The button has 2 states. By pushing the button the multiparameter, the multiparameter value goes from "
     "0% to 100% over a specified time interval. By unpushing the button the value goes back to 0%. You could do the "
     "same thing having the multiparameter in normal mode and moving the slider from left to right and then back, but "
     "this performs that manually and maintains the time interval. <value>Trigger</value> mode is similar to switch "
     "mode, but the button has only a single state and when you push it, the value automatically goes from 0% to 100% "
     "and then back without any need to push the button again."},
    {u"ValueMode",
     "<name>Value mode</name> controls units displayed on the multiparameter. <value>Percents</value> mode lets the "
     "plugin display percents from 0% to 100%. <value>By first parameter</value> mode uses the current value of the "
     "first parameter controlled by the multiparameter. For example, if you want to control a plugin gain, but also in "
     "addition to the changed gain control other parameters, you may still want to call the multiparameter gain and "
     "the units should be decibels as usual, not percents which do not make much sense for that parameter."},
    {u"SwitchTime",
     "<name>Switch time</name> defines time needed to switch from the minimum value to the maximum one, or conversely. "
     "It is used only in <value>switch</value> and <value>trigger</value> modes."},
    {u"SetDefault",
     "<name>Set current value as defaut</name> stores current value as default one for the multiparameter."},
    {u"MultiParamParameters",
     "<name>Parameters panel</name> configures how the multiparameter assignes values to the target parameters."},
    {u"add",
     "<name><img icon=add> button</name> adds a parameter to the list of controlled parameters. Alternativelly you can "
     "use the learn feature available by right clicking the multiparameter button for example."},
    {u"delete",
     "<name><img icon=delete> button</name> deletes the selected parameter from the list of controlled parameters."},
    {u"Parameter",
     "<name>Parameter</name> defines target parameter being controlled. The set contains all automatable parameters."},
    {u"RangeMode",
     "<name>Range mode</name> defines how the parameter range is deduced. <p><value>Up and down</value> mode makes the "
     "values go above and below selected <reference>Value</reference>, which is considered the center. The interval "
     "is compressed if necessary. For example, when value is 10% and range 100%, possible outputs are going from 0% to "
     "20%, thus maximal interval around 10%.<p><value>Full range mode</value> is similar, except the interval is never "
     "compressed, so the selected value may not be the center anymore. For example, when value is 10% and range 50%, "
     "possible outputs are going from 0% to 50%. But if value is 50%, then the interval is from 25% to 75%.<p><value>"
     "Up/down only modes</value> goes from the selected value up/down only. For example, when value is 10% and range "
     "50%, possible outputs are going from 10% to 60% in up only mode.<p><value>Interval mode</value> is the most "
     "simple and goes between specified value and maximal value."},
    {u"Value", "<name>Value</name> defines center value of the modulation."},
    {u"MaxValue", "<name>Maximal value</name> defines limit when <reference>interval mode</reference> is being used."},
    {u"Depth",
     "<name>Depth</name> defines modulation range, size of the interval from which the values are used. Higher depth "
     "causes higher modulation and more audible effect."},
    {u"Invert", "<name>Invert</name> checkbox inverts the modulator shape, so minimum becomes maximum etc."},
    {u"UseFirstRange",
     "<name>Use first parameter's range</name> makes the parameter use the same range as the first parameter in the "
     "list. This is often useful if want to control the range somehow and apply the range to multiple parameters."},
    {u"Shape",
     "<name>Shape graph</name> lets you tweak the shape of the curve used to control selected parameter. X axis shows "
     "the original values, Y axis defines the results. Note that this takes some CPU, therefore you have to enable it "
     "using the <img icon=enable> button in the caption."},
};

}  // namespace

NMultiParameterEditor::ParameterChooser NMultiParameterEditor::parameterChooser = &NMultiParameterEditorChooseParameter;
int32_t (*NMultiParameterEditor::editorModeSource)(NAudioEffectPluginToAudioPluginAdapter&) =
    &NMultiParameterEditorDefaultMode;
NString (*NMultiParameterEditor::documentation)(const NString& topic) = nullptr;

NMultiParameterEditor::MultiParameterEditor(int32_t editedIndex, NMultiParameter& edited,
                                            NAudioEffectPluginToAudioPluginAdapter& owner,
                                            NMultiParameterControls* panels)
    : NWindow(nullptr, u"MultiParameterEditor"),
      index(editedIndex),
      multiparameter(edited),
      adapter(owner),
      controls(panels) {
    NWindow::InitializeWindow(this, nullptr,
                              NMultiParameterEditorText("Multiparameter ") + NString::FormatInteger(index + 1, 10),
                              true, 0, 0, 640, 480, 0);
    minimalClientWidth = 300;
    if (documentation) SetHelp(documentation(NString("FMultiParameter")));
    const int32_t mode = editorModeSource != nullptr ? std::clamp(editorModeSource(adapter), 0, 2) : 0;

    auto* copy = new NCaptionButton(u"Copy", NContentData::CreateSharedWithStdIcon(NMultiParameterEditorCopyIcon, 0));
    InsertCaptionButton(captionButtons.Count(), copy);  // owned by the window
    NEventBase::ConnectMember(&copy->OnCaptionButtonClick, this, &NMultiParameterEditor::OnCopy);
    auto* paste =
        new NCaptionButton(u"Paste", NContentData::CreateSharedWithStdIcon(NMultiParameterEditorPasteIcon, 0));
    InsertCaptionButton(captionButtons.Count(), paste);
    NEventBase::ConnectMember(&paste->OnCaptionButtonClick, this, &NMultiParameterEditor::OnPaste);

    BuildGlobalPanel(mode);
    BuildParametersPanel(mode);
    for (const NMultiParameterEditorHelp& help : NMultiParameterEditorHelps) {
        for (NControl* c : {static_cast<NControl*>(nameEdit), static_cast<NControl*>(groupEdit),
                            static_cast<NControl*>(infoEdit), static_cast<NControl*>(modeSwitcher),
                            static_cast<NControl*>(valueModeSwitcher), static_cast<NControl*>(switchTimeTracker),
                            static_cast<NControl*>(setDefaultButton), static_cast<NControl*>(parametersPanel),
                            static_cast<NControl*>(addButton), static_cast<NControl*>(deleteButton),
                            static_cast<NControl*>(parameterButton), static_cast<NControl*>(rangeModeSwitcher),
                            static_cast<NControl*>(valueControl), static_cast<NControl*>(maxValueControl),
                            static_cast<NControl*>(depthControl), static_cast<NControl*>(invertCheck),
                            static_cast<NControl*>(useFirstRangeCheck), static_cast<NControl*>(shapeEditor)})
            if (c->id == NString(help.id)) c->SetHelp(NMultiParameterEditorText(help.text));
    }
    // The controls show the model, which the plug-in saves: a restored window state would show stale values.
    SetFlag(NControlFlag::StateSavingEnabled, false);
    UpdateParameterList();
}

NMultiParameterEditor::~MultiParameterEditor() {
    // The shape editor shows the window's own shape copy, which goes before the window base deletes the editor.
    if (shapeEditor != nullptr) shapeEditor->SetExternalItemList(nullptr);
}

void NMultiParameterEditor::BuildGlobalPanel(int32_t mode) {
    (void)mode;
    NMultiParameter& m = multiparameter;
    auto* global = new NPanel(this, u"global", false);
    (new NLayoutTop(this))->AddControl(global);
    auto* globalGrid = new NLayoutGrid(global, 4, 0);  // owned by the panel

    nameEdit = new NEdit(global, u"Name", m.name);
    AddLabel(global, NMultiParameterEditorLabel("Name"), nameEdit);
    groupEdit = new NEdit(global, u"Group", m.group);
    AddLabel(global, NMultiParameterEditorLabel("Group"), groupEdit);
    infoEdit = new NMultiLineEdit(global, u"Info", m.info);
    infoEdit->SetMultiLine(true);
    infoEdit->minimalClientHeight = 80;
    AddLabel(global, NMultiParameterEditorLabel("Information"), infoEdit);
    // Three grid columns, the rest of its row: the next label starts a row rather than landing under it.
    globalGrid->SetControlSpan(infoEdit, 3, true);

    // Each value is held until its control takes it; the editor keeps a pointer to read it back.
    auto ownedMode = NMakeOwned<NValueEnum<NMultiParameterMode>>(NValueLink<int32_t>(m.mode));
    modeValue = ownedMode.Get();
    modeSwitcher = new NSwitcher(global, u"Mode", std::move(ownedMode));
    AddLabel(global, NMultiParameterEditorLabel("Mode"), modeSwitcher);
    auto ownedValueMode = NMakeOwned<NValueEnum<NMultiParameterValueMode>>(NValueLink<int32_t>(m.valueMode));
    valueModeValue = ownedValueMode.Get();
    valueModeSwitcher = new NSwitcher(global, u"ValueMode", std::move(ownedValueMode));
    AddLabel(global, NMultiParameterEditorLabel("Value mode"), valueModeSwitcher);

    const double time = m.switchTime.v.f.value;
    auto ownedSwitchTime = NMakeOwned<NValueTimeMS>(NValueLink<double>(std::isfinite(time) ? time : 1.0), 0.0, 60.0);
    switchTimeValue = ownedSwitchTime.Get();
    switchTimeValue->increment = static_cast<double>(0.001f);
    switchTimeValue->maximalIncrement = static_cast<double>(0.01f);
    switchTimeValue->defaultValue = 1.0;
    switchTimeTracker = new NTracker(global, u"SwitchTime", std::move(ownedSwitchTime));
    AddLabel(global, NMultiParameterEditorLabel("Switch time"), switchTimeTracker);

    setDefaultButton = new NButton(global, u"SetDefault", NMultiParameterEditorLabel("Set current value as defaut"));
    global->layouts[global->layouts.Count() - 1]->AddControl(setDefaultButton);
    setDefaultButton->layoutSpace = 2;
    new NLayoutOccupyBorder(global, 0, 4, 0, 0);  // owned by the panel

    for (NControl* c :
         {static_cast<NControl*>(nameEdit), static_cast<NControl*>(groupEdit), static_cast<NControl*>(infoEdit),
          static_cast<NControl*>(modeSwitcher), static_cast<NControl*>(valueModeSwitcher)})
        NEventBase::ConnectMember(&c->changed, this, &NMultiParameterEditor::OnTextsChanged);
    NEventBase::ConnectMember(&switchTimeTracker->changed, this, &NMultiParameterEditor::OnSwitchTimeChanged);
    NEventBase::ConnectMember(&setDefaultButton->clickEvent, this, &NMultiParameterEditor::OnSetDefault);
}

void NMultiParameterEditor::BuildParametersPanel(int32_t mode) {
    parametersPanel = new NPanel(this, u"MultiParamParameters", true);
    parametersPanel->SetCaption(NMultiParameterEditorText("Parameters"), NCaptionType::Normal);
    parametersPanel->minimalClientWidth = 150;
    SetClientControl(parametersPanel);

    list = new TargetList(parametersPanel, u"List");
    list->options |= NListBoxBase::ItemChecks;
    list->minimalClientWidth = 150;
    (new NLayoutLeft(parametersPanel))->AddControl(list);
    auto* listButtons = new NLayoutTop(list);
    addButton = new NButton(list, u"add", NContentData::CreateSharedWithStdIcon(NMultiParameterEditorAddIcon, 0));
    listButtons->AddControl(addButton);
    deleteButton =
        new NButton(list, u"delete", NContentData::CreateSharedWithStdIcon(NMultiParameterEditorDeleteIcon, 0));
    listButtons->AddControl(deleteButton);
    NEventBase::ConnectMember(&list->OnEnterKey, this, &NMultiParameterEditor::OnTargetSelected);
    NEventBase::ConnectMember(&list->leftDoubleClick, this, &NMultiParameterEditor::OnChangeTarget);
    NEventBase::ConnectMember(&list->OnSelectionChange, this, &NMultiParameterEditor::OnTargetSelected);
    NEventBase::ConnectMember(&list->OnItemCheck, this, &NMultiParameterEditor::OnItemCheck);
    NEventBase::ConnectMember(&addButton->clickEvent, this, &NMultiParameterEditor::OnAddTarget);
    NEventBase::ConnectMember(&deleteButton->clickEvent, this, &NMultiParameterEditor::OnDeleteTarget);

    auto* grid = new NPanel(parametersPanel, u"Target", false);
    (new NLayoutClient(parametersPanel, 1))->AddControl(grid);
    new NLayoutGrid(grid, mode != 0 ? 6 : 2, 0);  // owned by the panel

    parameterButton = new NButton(grid, u"Parameter");
    AddLabel(grid, NMultiParameterEditorLabel("Parameter"), parameterButton);
    NEventBase::ConnectMember(&parameterButton->clickEvent, this, &NMultiParameterEditor::OnChangeTarget);

    // Each value is held until its control takes it; the editor keeps a pointer to read it back.
    auto ownedRangeMode = NMakeOwned<NValueEnum<NRangeMode>>(NValueLink<int32_t>(0));
    rangeModeValue = ownedRangeMode.Get();
    rangeModeValue->id = u"value";
    rangeModeSwitcher = new NSwitcher(grid, u"RangeMode", std::move(ownedRangeMode));
    AddLabel(grid, NMultiParameterEditorLabel("Range mode"), rangeModeSwitcher);
    NEventBase::ConnectMember(&rangeModeSwitcher->changed, this, &NMultiParameterEditor::OnTargetSettingChanged);

    auto ownedValue = NMultiParameterEditorTargetNumber(0.5);
    targetValue = ownedValue.Get();
    targetValue->SetTextHook(&NMultiParameterEditor::TargetValueText, this, false);
    valueControl =
        CreateValueEditorControl(grid, mode, NMultiParameterEditorLabel("Value"), u"Value", std::move(ownedValue));
    auto ownedMaxValue = NMultiParameterEditorTargetNumber(0.5);
    targetMaxValue = ownedMaxValue.Get();
    targetMaxValue->SetTextHook(&NMultiParameterEditor::TargetValueText, this, false);
    maxValueControl = CreateValueEditorControl(grid, mode, NMultiParameterEditorLabel("Maximal value"), u"MaxValue",
                                               std::move(ownedMaxValue));
    auto ownedDepth = NMakeOwned<NValuePercents>(NValueLink<double>(1.0), 0.0, 1.0);
    targetDepth = ownedDepth.Get();
    depthControl =
        CreateValueEditorControl(grid, mode, NMultiParameterEditorLabel("Depth"), u"Depth", std::move(ownedDepth));
    for (NControl* c : {static_cast<NControl*>(valueControl), static_cast<NControl*>(maxValueControl),
                        static_cast<NControl*>(depthControl)})
        NEventBase::ConnectMember(&c->changed, this, &NMultiParameterEditor::OnTargetValueChanged);

    auto* checks = new NLayoutTop(grid);
    invertCheck =
        new NCheckBox(grid, u"Invert", NMultiParameterEditorLabel("Invert"), NValueLink<int8_t>(&invertState));
    checks->AddControl(invertCheck);
    useFirstRangeCheck =
        new NCheckBox(grid, u"UseFirstRange", NMultiParameterEditorLabel("Use first parameter's range"),
                      NValueLink<int8_t>(&useFirstRangeState));
    checks->AddControl(useFirstRangeCheck);
    NEventBase::ConnectMember(&invertCheck->changed, this, &NMultiParameterEditor::OnTargetValueChanged);
    NEventBase::ConnectMember(&useFirstRangeCheck->changed, this, &NMultiParameterEditor::OnTargetSettingChanged);

    // Below the target's rows, beside the list: the list and the targets' panel leave the parameters panel no
    // room of its own.
    shapeEditor = new NEnvelopeEditorControl(grid, u"Shape", nullptr);
    shapeEditor->controlType = static_cast<NControlType>(3);
    (new NLayoutVertical(grid))->AddControl(shapeEditor);
    shapeEditor->SetCaption(NMultiParameterEditorText("Shape"), NCaptionType::Small);
    shapeEnabledButton =
        new NCaptionButton(u"ShapeEnabled", NContentData::CreateSharedWithStdIcon(NMultiParameterEditorEnableIcon, 0),
                           true, NValueLink<bool>(&shapeEnabledState));
    shapeEditor->InsertCaptionButton(shapeEditor->captionButtons.Count(), shapeEnabledButton);  // owned by the graph
    NEventBase::ConnectMember(&shapeEnabledButton->OnCaptionButtonClick, this, &NMultiParameterEditor::OnShapeEnabled);
    NEventBase::ConnectMember(&shapeEditor->changed, this, &NMultiParameterEditor::RebuildTargetShape);
}

// ---- Refresh ---------------------------------------------------------------------------------------------------

void NMultiParameterEditor::RefreshTitles() {
    if (controls != nullptr)
        controls->UpdateMultiParameterTitles();
    else
        adapter.UpdateMultiParameterTitles();
}

void NMultiParameterEditor::ReadSelectedTarget() {
    // Copied under the multiparameters' lock (the audio thread takes it every block), shown after it.
    double value = 0.0, maxValue = 0.0, range = 0.0;
    int32_t rangeMode = 0;
    bool invert = false, useFirstRange = false, shapeEnabled = false;
    // The shape editor edits a copy of the shape, never the entry itself. The copy's points are made before
    // the lock and the texts released after it, so that nothing is allocated or freed while the audio thread
    // may wait.
    NEnvelopeReader shape;
    NString parameterID;
    for (;;) {
        shape.Prepare();
        NSynchronizerHolder hold(GetMultiParameterLock());
        const bool inside = selectedTarget >= 0 && selectedTarget < multiparameter.TargetCount();
        shownPosition_ = inside ? selectedTarget : -1;
        if (!inside) return;
        const NParameterToEdit& t = multiparameter.TargetAt(selectedTarget);
        if (!shape.Read(t.shape)) continue;  // the shape changed size meanwhile: sized again
        shownParameter_ = t.parameterIndex;
        parameterID = t.parameterID;
        value = t.value.v.f.value;
        maxValue = t.maxValue.v.f.value;
        range = t.range.v.f.value;
        rangeMode = t.rangeMode;
        invert = t.invert;
        useFirstRange = t.useFirstRange;
        shapeEnabled = t.shapeEnabled;
        break;
    }
    shownParameterID_ = parameterID;
    shape.MoveTo(shownShape_);
    targetValue->Set(NMultiParameterEditorUnit(value));
    targetMaxValue->Set(NMultiParameterEditorUnit(maxValue));
    targetDepth->Set(NMultiParameterEditorUnit(range));
    rangeModeValue->Set(std::clamp<int32_t>(rangeMode, 0, RangeModeCount - 1));
    invertState = invert ? 1 : 0;
    useFirstRangeState = useFirstRange ? 1 : 0;
    shapeEnabledState = shapeEnabled;
}

NParameterToEdit* NMultiParameterEditor::FindShownTarget() noexcept {
    return multiparameter.FindTarget(shownPosition_, shownParameter_, shownParameterID_);
}

void NMultiParameterEditor::ApplyEnabledRules() {
    const bool own = selectedTarget == 0 || useFirstRangeState == 0;
    const bool interval = rangeModeValue->Get() == Interval;
    useFirstRangeCheck->SetEnabled(selectedTarget > 0);
    valueControl->SetEnabled(own);
    rangeModeSwitcher->SetEnabled(own);
    maxValueControl->SetEnabled(own && interval);
    depthControl->SetEnabled(own && !interval);
}

void NMultiParameterEditor::Actualise() {
    // A host change of targets 2 to 4 reaches their entries first, so the controls read it.
    multiparameter.SyncValues();
    double time = 0.0;
    {
        NSynchronizerHolder hold(GetMultiParameterLock());
        if (multiparameter.TargetCount() > 0)
            selectedTarget = std::clamp(selectedTarget, 0, multiparameter.TargetCount() - 1);
        time = multiparameter.switchTime.v.f.value;
    }
    ReadSelectedTarget();
    if (std::isfinite(time)) switchTimeValue->Set(time);
    for (NControlValue* c :
         {valueControl, maxValueControl, depthControl, static_cast<NControlValue*>(switchTimeTracker)})
        c->Actualise();
}

void NMultiParameterEditor::UpdateParameterList() {
    NMultiParameter& m = multiparameter;
    // The audio thread takes the multiparameters' lock every block: it is held here only to copy the rows
    // and to find the selected entry; the list and the controls are worked on after.
    std::vector<NParameterToEditListBase::TargetRow> rows;
    m.CopyTargetRows(rows);
    {
        auto window = LockExclusive();
        list->DeleteAllItems();
        list->EnsureItemList();
        for (const NParameterToEditListBase::TargetRow& target : rows) {
            auto row = std::make_unique<NStringListBoxItem>(
                target.parameterID.IsEmpty() ? adapter.GetParameterID(target.parameterIndex) : target.parameterID);
            row->flags = static_cast<uint8_t>((row->flags & ~NListBoxItemBaseWithFeatures::CheckMask) |
                                              (target.enabled ? 1 : 0));
            list->items->AddPointer(row.get());
            row.release();
            list->Actualise();
        }
    }
    {
        NSynchronizerHolder hold(GetMultiParameterLock());
        selectedTarget = std::max(0, std::min(selectedTarget, m.TargetCount() - 1));
    }
    if (selectedTarget < list->GetCount() && selectedTarget != list->current) {
        list->SetSelectedIndex(selectedTarget, false);
        list->EnsureVisible(selectedTarget);
    }
    ReadSelectedTarget();
    if (shownPosition_ < 0) return;
    parameterButton->SetSharedContent(
        NContentData::CreateSharedFromString(shownParameterID_, NMultiParameterEditorTextFlags));
    invertCheck->SetCheck(NValueLink<int8_t>(&invertState));
    useFirstRangeCheck->SetCheck(NValueLink<int8_t>(&useFirstRangeState));
    invertCheck->Invalidate();
    useFirstRangeCheck->Invalidate();
    ApplyEnabledRules();
    shapeEditor->SetExternalItemList(&shownShape_);
    // The graph only: the "ShapeEnabled" caption button that switches it back on stays clickable.
    shapeEditor->SetContentEnabled(shapeEnabledState);
    shapeEditor->Refresh();
    // The values' texts come from the host parameters, whose lock is taken before the multiparameters'
    // lock everywhere else: they are formatted without it.
    for (NControlValue* c :
         {valueControl, maxValueControl, depthControl, static_cast<NControlValue*>(rangeModeSwitcher)})
        c->Actualise();
    parametersPanel->Refresh();
}

// ---- Value changes ---------------------------------------------------------------------------------------------

void NMultiParameterEditor::OnSwitchTimeChanged(NOnNotifyParams*) {
    NSynchronizerHolder hold(GetMultiParameterLock());
    multiparameter.switchTime.v.f.value = switchTimeValue->Get();
}

void NMultiParameterEditor::OnTargetValueChanged(NOnNotifyParams* params) {
    // Only the edited setting is written: the others may have changed in the model meanwhile.
    const NObject* sender = params != nullptr ? params->sender : nullptr;
    {
        NSynchronizerHolder hold(GetMultiParameterLock());
        NParameterToEdit* shown = FindShownTarget();
        if (shown == nullptr) return;  // replaced meanwhile: the notice of that change shows the new target
        NParameterToEdit& t = *shown;
        if (sender == valueControl)
            t.value.v.f.value = targetValue->Get();
        else if (sender == maxValueControl)
            t.maxValue.v.f.value = targetMaxValue->Get();
        else if (sender == depthControl)
            t.range.v.f.value = targetDepth->Get();
        else if (sender == invertCheck)
            t.invert = invertCheck->GetState() != 0;
    }
    Refresh();
}

void NMultiParameterEditor::OnTargetSettingChanged(NOnNotifyParams* params) {
    const NObject* sender = params != nullptr ? params->sender : nullptr;
    {
        NSynchronizerHolder hold(GetMultiParameterLock());
        NParameterToEdit* shown = FindShownTarget();
        if (shown == nullptr) return;
        NParameterToEdit& t = *shown;
        if (sender == rangeModeSwitcher)
            t.rangeMode = rangeModeValue->Get();
        else if (sender == useFirstRangeCheck)
            t.useFirstRange = useFirstRangeCheck->GetState() != 0 && selectedTarget > 0;
    }
    UpdateParameterList();
    Refresh();
}

void NMultiParameterEditor::OnShapeEnabled(NOnItemParams<NCaptionButton*>* params) {
    {
        NSynchronizerHolder hold(GetMultiParameterLock());
        if (NParameterToEdit* t = FindShownTarget()) t->shapeEnabled = shapeEnabledButton->IsSwitched();
    }
    (void)params;
    OnTargetSelected(nullptr);
}

void NMultiParameterEditor::RebuildTargetShape(NOnNotifyParams*) {
    // Built before the lock; the target's previous shape goes with the writer, after it.
    NTargetShapeWriter shape(shownShape_);
    NSynchronizerHolder hold(GetMultiParameterLock());
    if (NParameterToEdit* t = FindShownTarget()) shape.Install(*t);
}

void NMultiParameterEditor::OnItemCheck(NOnItemParams<NStringListBoxItem*>* params) {
    if (params == nullptr) return;
    int32_t row = -1;
    int32_t state = 0;
    {
        auto window = LockShared();
        if (list->items != nullptr)
            for (int32_t i = 0; i < list->items->Count() && row < 0; ++i)
                if ((*list->items)[i] == params->item) row = i;
        if (row >= 0) state = params->item->GetCheckState();
    }
    if (row < 0) return;
    NSynchronizerHolder hold(GetMultiParameterLock());
    multiparameter.ApplyTargetCheck(row, state);
}

void NMultiParameterEditor::TargetValueText(NString& out, NValue& value, const NString& in) {
    auto* editor = dynamic_cast<NMultiParameterEditor*>(static_cast<NObject*>(value.tag.Payload()));
    auto& number = static_cast<NMultiParameterEditorNumber&>(value);
    out = NString();
    // The shown target's parameter as copied: the list itself may be being replaced on a host thread.
    if (editor == nullptr || editor->shownPosition_ < 0) {
        if (in.IsEmpty()) out = number.FormatValue();
        return;
    }
    const int32_t parameter = editor->shownParameter_;
    if (in.IsEmpty()) {
        out = editor->adapter.GetParameterValueNameFrom01(parameter, number.Get());
        return;
    }
    const double v = editor->adapter.ParseParameterValueName(parameter, in);
    // A text the parameter reads as no number answers NaN, which the clamp would store as it is: the
    // value stays.
    if (std::isfinite(v)) number.Set(std::clamp(v, 0.0, 1.0));
}

// ---- Commands ----------------------------------------------------------------------------------------------

void NMultiParameterEditor::OnTargetSelected(NOnNotifyParams*) {
    const int32_t row = list->current;
    if (row >= 0 && row < list->GetCount()) selectedTarget = row;
    UpdateParameterList();
}

void NMultiParameterEditor::OnAddTarget(NOnClickParams*) {
    const int32_t chosen = parameterChooser ? parameterChooser(this, adapter, 0) : -1;
    if (chosen < 0 || chosen >= adapter.GetParameterCount()) return;
    // The entry and the list's room are made before the lock, which the blocks wait on; a list that moved to
    // the new room leaves its old storage in room, freed after it. The parameter's value is read before it too:
    // the read takes the processing lock, which the blocks hold while they take this one.
    NMultiParameter& m = multiparameter;
    auto entry = std::make_unique<NParameterToEdit>();
    entry->parameterIndex = chosen;
    entry->parameterID = adapter.GetParameterID(chosen);
    entry->restoreValue = adapter.GetParameter(chosen);
    NMultiParameter::TargetStorage room;
    int32_t needed = 0;
    for (;;) {
        if (needed > 0) room = NMultiParameter::RoomFor(needed);
        NSynchronizerHolder hold(GetMultiParameterLock());
        if (!m.CanInsertTarget(room)) {
            needed = m.TargetCount() + 1;  // the list grew meanwhile: sized again
            continue;
        }
        selectedTarget = std::min(selectedTarget + 1, m.TargetCount());
        m.InsertTargetInRoom(selectedTarget, std::move(entry), room);
        break;
    }
    UpdateParameterList();
    Refresh();
}

void NMultiParameterEditor::OnChangeTarget(NOnClickParams*) {
    int32_t current = 0;
    {
        NSynchronizerHolder hold(GetMultiParameterLock());
        NParameterToEdit* t = FindShownTarget();
        if (t == nullptr) return;
        current = t->parameterIndex;
    }
    const int32_t chosen = parameterChooser ? parameterChooser(this, adapter, current) : -1;
    if (chosen < 0 || chosen >= adapter.GetParameterCount()) return;
    {
        // Made before the lock; the old ID goes with it after the lock. The value is read before it too: the
        // read takes the processing lock, which the blocks hold while they take this one.
        NString id = adapter.GetParameterID(chosen);
        const double restoreValue = adapter.GetParameter(chosen);
        NSynchronizerHolder hold(GetMultiParameterLock());
        // The target list may have changed while the chooser was open.
        NParameterToEdit* t = FindShownTarget();
        if (t == nullptr) return;
        t->parameterIndex = chosen;
        std::swap(t->parameterID, id);
        t->restoreValue = restoreValue;
    }
    UpdateParameterList();
    Refresh();
}

void NMultiParameterEditor::OnDeleteTarget(NOnClickParams*) {
    NMultiParameter& m = multiparameter;
    bool refused;
    {
        // The entry that leaves the list is freed after the lock.
        std::unique_ptr<NParameterToEdit> removed;
        NSynchronizerHolder hold(GetMultiParameterLock());
        refused = m.TargetCount() <= 1;
        if (!refused) {
            const uint8_t enabled = m.enabled.v.s.value;
            m.enabled.v.s.value = 0;
            removed = m.TakeOutTarget(std::clamp(selectedTarget, 0, m.TargetCount() - 1));
            m.enabled.v.s.value = enabled;
        }
    }
    // The list and the controls are rebuilt without the lock: their texts come from the host parameters, whose
    // lock is taken before this one everywhere else, so rebuilding under it could deadlock with a host thread.
    if (!refused) UpdateParameterList();
    if (refused) {
        NSharedContent text = NContentData::CreateSharedFromString(
            NMultiParameterEditorText("There must be at least one parameter for each modulator."), 24);
        NMessageDialogWindow::ShowInformation(text, this, NString());
    }
}

void NMultiParameterEditor::OnTextsChanged(NOnNotifyParams*) {
    {
        // The texts are taken before the locks and exchanged under them; the old ones go after them.
        NString name = nameEdit->GetText();
        NString group = groupEdit->GetText();
        NString info = infoEdit->GetText();
        // The block reads the mode directly: the change waits for it.
        NSynchronizerHolder processing(adapter.ProcessingLock());
        NSynchronizerHolder hold(GetMultiParameterLock());
        std::swap(multiparameter.name, name);
        std::swap(multiparameter.group, group);
        std::swap(multiparameter.info, info);
        multiparameter.mode = modeValue->Get();
        multiparameter.valueMode = valueModeValue->Get();
    }
    RefreshTitles();
}

void NMultiParameterEditor::OnSetDefault(NOnClickParams*) {
    multiparameter.value.v.f.defaultValue = multiparameter.value.v.f.value;
    RefreshTitles();
}

void NMultiParameterEditor::OnCopy(NOnItemParams<NCaptionButton*>*) {
    NCatchAll("MultiParameterEditor::OnCopy", [&] {
        // Store copies the multiparameter under its lock and writes the document after it.
        const uint32_t format = RegisterClipboardFormatName(NString("OrvendelMultiParameter"));
        NXMLItem item(NString("MultiParameter"));
        multiparameter.Store(NStorage{true, &item});
        NXMLItem::SaveToClipboard(format, item);
    });
}

void NMultiParameterEditor::OnPaste(NOnItemParams<NCaptionButton*>*) {
    const bool read = NCatchAll("MultiParameterEditor::OnPaste", [&] {
        const uint32_t format = RegisterClipboardFormatName(NString("OrvendelMultiParameter"));
        NXMLItem item(NString("MultiParameter"));
        NXMLItem::LoadFromClipboard(format, item);
        // Data without markup loads as an empty item, which would clear the multiparameter.
        if (item.AttributeCount() == 0 && item.SubItemCount() == 0)
            NThrowStreamFailure(TranslateText(NString("No data present in clipboard. ")));
        // The targets are read before the locks, which the blocks wait on; the replaced ones go after them.
        NMultiParameter::ReadTargets targets = multiparameter.ReadTargetsAside(NStorage{false, &item});
        // The block reads the value and the switch state: the read waits for it.
        NSynchronizerHolder processing(adapter.ProcessingLock());
        NSynchronizerHolder hold(GetMultiParameterLock());
        multiparameter.Store(NStorage{false, &item}, &targets);
    });
    if (!read) return;
    nameEdit->SetText(multiparameter.name);
    groupEdit->SetText(multiparameter.group);
    infoEdit->SetText(multiparameter.info);
    modeValue->Set(std::clamp<int32_t>(multiparameter.mode, 0, MultiParameterModeCount - 1));
    valueModeValue->Set(std::clamp<int32_t>(multiparameter.valueMode, 0, MultiParameterValueModeCount - 1));
    modeSwitcher->Actualise();
    valueModeSwitcher->Actualise();
    Actualise();
    UpdateParameterList();
    Refresh();
    RefreshTitles();
}
