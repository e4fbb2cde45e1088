#include "editor/modulators/NLFOEditor.h"

#include <memory>
#include <algorithm>
#include <cmath>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/lists/NListBoxItem.h"
#include "controls/lists/NListBoxT.h"
#include "controls/tabs/NSelector.h"
#include "controls/tabs/NTabSet.h"
#include "controls/values/NControlValue.h"
#include "controls/values/NKnob.h"
#include "controls/values/NSwitcher.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "controls/values/NValueEditorControl.h"
#include "core/NException.h"
#include "core/threads/NLock.h"
#include "dialogs/help/NDocumentationGenerator.h"
#include "dialogs/NMessageDialogWindow.h"
#include "editor/modulators/NTargetShapeCopy.h"
#include "shapes/NSignalGeneratorHolder.h"
#include "shapes/gui/envelopes/NADSREditor.h"
#include "shapes/gui/envelopes/NEnvelopeEditor.h"
#include "shapes/gui/NSignalGeneratorEditor.h"
#include "effect/gui/NDynamicsProcessorAdvancedSettings.h"
#include "effect/gui/NSyncPanel.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "plugin/modulation/ModulationValues.h"
#include "plugin/modulation/NModulationLocks.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"
#include "values/NValueChoice.h"
#include "values/NValueList.h"
#include "values/units/NValueScale.h"

namespace {

using LFOEditorNumber = NValueNumber<double, double, 0, 0>;

// The key of a control's automation link in its data table.
constexpr int32_t LFOEditorAutomationKey = NSystemDataKey('A', 'p', 'c', 'h');

// The automation link: the setting whose host parameter a control's change is sent to.
struct LFOEditorAutomationLink : NObject {
    explicit LFOEditorAutomationLink(NParameterInfo& s) noexcept : setting(s) {}
    NParameterInfo& setting;
};

NString LFOEditorText(const char* text) { return TranslateText(NString(text), NString()); }

NSharedContent LFOEditorFace(const NString& text) { return NContentData::CreateSharedFromString(text, 24); }

NSharedContent LFOEditorIcon(NStdIcon icon) {
    return NContentData::CreateSharedWithStdIcon(static_cast<int32_t>(icon), 0);
}

// The four projection panels in the order of LFOEditor::projectionPanels.
enum LFOEditorProjection : int32_t { LFOEditorFollower, LFOEditorEnvelope, LFOEditorRandom, LFOEditorAutoTune };

// The switch behind each projection panel.
bool& LFOEditorProjectionFlag(NLFO& m, int32_t which) {
    switch (which) {
    case LFOEditorFollower: return m.follower.project;
    case LFOEditorEnvelope: return m.envelope.project;
    case LFOEditorRandom: return m.randomizer.project;
    default: return m.pitch.autoTuneEnabled;
    }
}

// The float block of a description as a number value's storage.
NValueLink<double> LFOEditorLink(NParameterInfo& info) { return NValueLink<double>(&info.v.f.value); }

// An owned value on a square or fourth-power scale; the wrapper takes the inner value's holder over.
template <class Scale>
NOwnerPointer<NValue> LFOEditorScaled(NOwnerPointer<NValue> inner) {
    return NMakeOwned<Scale>(std::move(inner));
}

// Time in seconds shown in milliseconds on a square-law scale.
NOwnerPointer<NValue> LFOEditorTime(NParameterInfo& info, double maximum, double defaultValue) {
    auto time = NMakeOwned<NValueTimeMS>(LFOEditorLink(info), 0.0, maximum);
    time->increment = static_cast<double>(0.001f);
    time->maximalIncrement = static_cast<double>(0.01f);
    time->defaultValue = defaultValue;
    return LFOEditorScaled<NValueScaleSqr>(std::move(time));
}

// The steps of a level in dB: 0.0004 and 0.1, or a hundredth of a narrower range and ten times that.
void LFOEditorLevelSteps(NValueVolume& level) {
    double step = static_cast<double>(0.0004f), maximal = static_cast<double>(0.1f);
    if ((level.maximum - level.minimum) * 0.01 < step) {
        step = (level.maximum - level.minimum) * 0.01;
        maximal = step * 10.0;
    }
    level.increment = step;
    level.maximalIncrement = maximal;
}

// A linear gain 0..1 shown in dB on a square-law scale.
NOwnerPointer<NValue> LFOEditorLevel(NParameterInfo& info) {
    auto level = NMakeOwned<NValueVolume>(LFOEditorLink(info), 0.0, 1.0);
    LFOEditorLevelSteps(*level.Get());
    level->defaultValue = info.v.f.defaultValue;
    return LFOEditorScaled<NValueScaleSqr>(std::move(level));
}

NOwnerPointer<NValue> LFOEditorPercent(NParameterInfo& info, double minimum, double maximum, double defaultValue) {
    auto percent = NMakeOwned<NValuePercents>(LFOEditorLink(info), minimum, maximum);
    percent->defaultValue = defaultValue;
    return percent;
}

NOwnerPointer<NValue> LFOEditorAngle(NParameterInfo& info, double maximum, double defaultValue) {
    auto angle = NMakeOwned<NValueDegreesFrom01>(LFOEditorLink(info), 0.0, maximum);
    angle->defaultValue = defaultValue;
    return angle;
}

constexpr double LFOEditorLog20 = 1.3010299956639813;
constexpr double LFOEditorLog20000 = 4.301029995663981;

NOwnerPointer<NValue> LFOEditorLogFrequency(NParameterInfo& info, double defaultValue) {
    auto frequency = NMakeOwned<NValueFrequencyLog>(LFOEditorLink(info), LFOEditorLog20, LFOEditorLog20000);
    frequency->defaultValue = defaultValue;
    return frequency;
}

NOwnerPointer<NValue> LFOEditorDecibels(NParameterInfo& info, double defaultValue) {
    auto level = NMakeOwned<LFOEditorNumber>(LFOEditorLink(info), -120.0, 0.0);
    level->format = NString("{+0.2} dB");
    level->defaultValue = defaultValue;
    return level;
}

// Clears the modulator's committed switch for the scope and puts it back however the scope ends.
class LFOEditorSwitchOff {
public:
    explicit LFOEditorSwitchOff(NLFO& modulator) : modulator_(modulator), wasOn_(modulator.IsOn()) {
        SetSwitch(modulator_.enabled, false);
    }
    ~LFOEditorSwitchOff() { SetSwitch(modulator_.enabled, wasOn_); }
    LFOEditorSwitchOff(const LFOEditorSwitchOff&) = delete;
    LFOEditorSwitchOff& operator=(const LFOEditorSwitchOff&) = delete;

private:
    NLFO& modulator_;
    bool wasOn_;
};

// The "Interval" of the Envelope and Random pages' projections.
const char* const LFOEditorProjectionIntervalHelp =
    "<name>Interval</name> defines size of the interval from the oscillator shape in addition to "
    "<control>Phase</control>. As a result, phase defines where you start on the shape and interval specifies "
    "size of the window on the shape. Default value is 50% as for example sine grows from minimum to maximum on "
    "50% of the period.";

// A caption command that failed says so in an error box over the editor; a failure dropped here would leave
// the user believing the copy, paste or random step was done.
void LFOEditorReport(NControl* editor, const NException& e) {
    NMessageDialogWindow::ShowError(LFOEditorFace(e.Message()), editor, NString());
}

uint32_t LFOEditorClipboardFormat() {
    return RegisterClipboardFormatName(NString(NAudioEffectPluginToAudioPluginAdapter::LFOEditor::ClipboardFormatName));
}

}  // namespace

NModulatorEditorHooks& GetModulatorEditorHooks() noexcept {
    static NModulatorEditorHooks hooks;
    return hooks;
}

// ---- Target values ---------------------------------------------------------------------------------------

NAudioEffectPluginToAudioPluginAdapter::LFOEditor::TargetNumber::TargetNumber(LFOEditor& editor, bool maximum)
    : NValueNumber(NValueLink<double>(0.5), 0.0, 1.0), editor_(editor), maximum_(maximum) {
    defaultValue = 0.5;
}

NString NAudioEffectPluginToAudioPluginAdapter::LFOEditor::TargetNumber::FormatNumber(double v) const {
    // The shown target's parameter as copied: the list itself may be being replaced on a host thread.
    if (editor_.shown_.position < 0) return NValueNumber::FormatNumber(v);
    return editor_.adapter.GetParameterValueNameFrom01(editor_.shown_.parameterIndex, v);
}

bool NAudioEffectPluginToAudioPluginAdapter::LFOEditor::TargetNumber::ParseNumber(const NString& text,
                                                                                  double& out) const {
    if (editor_.shown_.position < 0) return NValueNumber::ParseNumber(text, out);
    const double parsed = editor_.adapter.ParseParameterValueName(editor_.shown_.parameterIndex, text);
    // A text the parameter cannot read is no number, rather than a silent jump to a limit.
    if (!std::isfinite(parsed)) return false;
    out = std::clamp(parsed, 0.0, 1.0);
    (void)maximum_;
    return true;
}

// ---- Construction -----------------------------------------------------------------------------------------

NAudioEffectPluginToAudioPluginAdapter::LFOEditor::LFOEditor(int32_t index, NLFO& modulator, Adapter& adapter)
    : NWindow(nullptr, NString(u"ModulatorEditor")),
      modulatorIndex(index),
      modulator(modulator),
      adapter(adapter),
      // CreateValueEditorControl makes nothing for a mode outside 0-2.
      editorMode(std::clamp(GetModulatorEditorHooks().editorMode != nullptr
                                ? GetModulatorEditorHooks().editorMode(adapter)
                                : adapter.defaultEditorMode,
                            0, 2)),
      targetValue(*this, false),
      targetMaxValue(*this, true),
      targetDepth(NValueLink<double>(1.0), 0.0, 1.0),
      targetRangeMode(NValueLink<int32_t>(0)) {
    NString number;
    NWindow::InitializeWindow(this, nullptr, LFOEditorText("Modulator ") + NString::FromInteger(number, index + 1, 10),
                              true, 0, 0, 1, 1, 0);
    {
        auto hold = LockExclusive();
        SetFlag(NControlFlag::SaveSubControlState, false);
        // Everything shown here is the modulator's and saved by it: a restored window state would show stale
        // values.
        SetFlag(NControlFlag::StateSavingEnabled, false);
        minimalClientWidth = 300;
        // Made at 1 x 1: the first showing fits the window to its contents.
        SetFlag(NControlFlag::AdaptSizesOnShow);
        if (NDocumentationGenerator::loadDocumentation != nullptr) {
            const NString documentation = NDocumentationGenerator::loadDocumentation(NString(u"FModulator"));
            if (!documentation.IsEmpty()) SetHelp(documentation);
        }
        BuildCaptionBar();
        BuildTargetPanel();
        BuildModeColumn();
        auto* layout = new NLayoutHorizontal(this);
        layout->AddControl(modeTabs->parent);
        layout->AddControl(parametersPanel);
        parametersPanel->layoutRatioY = 100;
    }
    ShowModulatorMode();
    UpdateParameterList(true);
    UpdateControls();
}

NAudioEffectPluginToAudioPluginAdapter::LFOEditor::~LFOEditor() {
    // The advanced window goes before the modulator it edits can go.
    advancedDetector_.reset();
    // The graph shows the editor's own shape copy, which goes before the window base deletes the graph.
    if (shapeGraph != nullptr) shapeGraph->SetExternalItemList(nullptr);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::BuildCaptionBar() {
    randomButton = new NCaptionButton(NString(u"random"), LFOEditorFace(LFOEditorText("Random")));
    InsertCaptionButton(captionButtons.Count(), randomButton);  // owned by the window
    randomButton->help = LFOEditorText(
        "<name>Random button</name> generates random settings. Note that unlike copy & paste, presets & "
        "randomization does NOT affect the set of parameters being modified, hence it serves to optimize "
        "adjustment of modulator behaviour assuming you already specified set of parameters to control.<p>If you "
        "hold <control>Shift</control>, the plugin will undo previous randomization.");
    NEventBase::ConnectMember(&randomButton->OnCaptionButtonClick, this, &LFOEditor::OnModulatorRandomButton);

    copyButton = new NCaptionButton(NString(u"ModulatorCopy"), LFOEditorIcon(NStdIcon::ClipboardCopy));
    InsertCaptionButton(captionButtons.Count(), copyButton);
    pasteButton = new NCaptionButton(NString(u"ModulatorPaste"), LFOEditorIcon(NStdIcon::ClipboardPaste));
    InsertCaptionButton(captionButtons.Count(), pasteButton);
    // The random button, the clipboard pair, the preset bar and the automation pair are groups apart: the
    // flag ends a group (the gap falls at the flagged button's right), and the preset bar ends its own.
    randomButton->flags = static_cast<uint16_t>(randomButton->flags | NCaptionButton::GapBefore);
    pasteButton->flags = static_cast<uint16_t>(pasteButton->flags | NCaptionButton::GapBefore);
    NEventBase::ConnectMember(&copyButton->OnCaptionButtonClick, this, &LFOEditor::OnCopy);
    NEventBase::ConnectMember(&pasteButton->OnCaptionButtonClick, this, &LFOEditor::OnPaste);

    if (GetModulatorEditorHooks().addPresetBar != nullptr) GetModulatorEditorHooks().addPresetBar(*this);

    automationReadButton = new NCaptionButton(NString(u"AutomationR"), LFOEditorFace(NString(u" R ")), true,
                                              NValueLink<bool>(&modulator.automationRead));
    InsertCaptionButton(captionButtons.Count(), automationReadButton);
    automationReadButton->help = LFOEditorText(
        "<name>R button</name> enables automation read. This way you can actually automate the modulation value. "
        "First you use <reference>W button</reference> to record the modulator value. After that you can modify it "
        "anyhow and enable automation read to override the normal modulator behaviour. Note that the results may be "
        "different when automation is used with potentially lower audio quality and slower respose.");
    automationWriteButton = new NCaptionButton(NString(u"AutomationW"), LFOEditorFace(NString(u" W ")), true,
                                               NValueLink<bool>(&modulator.automationWrite));
    InsertCaptionButton(captionButtons.Count(), automationWriteButton);
    automationWriteButton->help = LFOEditorText(
        "<name>W button</name> enables automation write. This way you can actually automate the modulation value. "
        "Use the button to record the modulator value. After that you can modify it anyhow and enable automation "
        "read to override the normal modulator behaviour. Note that the results may be different when automation "
        "is used with potentially lower audio quality and slower respose.");
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::BuildTargetPanel() {
    parametersPanel = new NPanel(this, NString(u"LFOParameters"), true);
    parametersPanel->SetCaption(LFOEditorText("Parameters"), NCaptionType::Normal);
    parametersPanel->SetHelp(LFOEditorText(
        "<name>Parameters panel</name> configures how the modulator assignes values to the target parameters."));
    restoreWhenDisabledButton =
        new NCaptionButton(NString(u"RestoreWhenDisabled"), LFOEditorFace(LFOEditorText("Restore when disabled")), true,
                           NValueLink<bool>(&modulator.restoreWhenDisabled));
    parametersPanel->InsertCaptionButton(parametersPanel->captionButtons.Count(), restoreWhenDisabledButton);
    restoreWhenDisabledButton->help = LFOEditorText(
        "<name>Restore when disabled button</name> makes the LFO restore the original parameter values when "
        "disabled by automation or modulation. Normally when you manually disable the LFO, the original values are "
        "restored as it is usually desired. However when you control the LFO enable state by automation or "
        "modulation, you may or may not want this to happen.");

    targetList = new NListBoxT<NStringListBoxItem>(parametersPanel, NString(u"List"));
    targetList->minimalClientWidth = 150;
    targetList->layoutRatioY = 0;
    targetList->options = static_cast<uint8_t>(targetList->options | NListBoxBase::ItemChecks);
    targetList->minimumVisibleRows = 8;
    NEventBase::ConnectMember(&targetList->OnSelectionChange, this, &LFOEditor::OnSelectTarget);
    NEventBase::ConnectMember(&targetList->OnItemCheck, this, &LFOEditor::OnTargetCheck);
    NEventBase::ConnectMember(&targetList->leftDoubleClick, this, &LFOEditor::OnChooseTargetParameter);

    auto* buttonRow = new NLayoutTop(targetList);
    addButton = new NButton(targetList, NString(u"add"), LFOEditorIcon(NStdIcon::Add));
    addButton->SetHelp(LFOEditorText(
        "<name><img icon=add> button</name> adds a parameter to the list of controlled parameters. Alternativelly "
        "you can use the learn feature available by right clicking the modulator button for example."));
    deleteButton = new NButton(targetList, NString(u"delete"), LFOEditorIcon(NStdIcon::Delete));
    deleteButton->SetHelp(
        LFOEditorText("<name><img icon=delete> button</name> deletes the selected parameter from the list of "
                      "controlled parameters."));
    buttonRow->AddControl(addButton);
    buttonRow->AddControl(deleteButton);
    NEventBase::ConnectMember(&addButton->clickEvent, this, &LFOEditor::OnAddTarget);
    NEventBase::ConnectMember(&deleteButton->clickEvent, this, &LFOEditor::OnDeleteTarget);

    auto* column = new NLayoutVertical(parametersPanel);
    column->AddControl(targetList);

    auto* settings = new NPanel(parametersPanel, NString(u"ParameterSettings"), false);
    settings->layoutRatioY = 0;
    column->AddControl(settings);
    new NLayoutGrid(settings, 2, 0);
    parameterButton = new NButton(settings, NString(u"Parameter"), LFOEditorFace(NString()));
    NControl::AddLabel(settings, LFOEditorFace(LFOEditorText("Parameter")), parameterButton);
    parameterButton->SetHelp(LFOEditorText(
        "<name>Parameter</name> defines target parameter being modulated. The set contains all automatable "
        "parameters."));
    NEventBase::ConnectMember(&parameterButton->clickEvent, this, &LFOEditor::OnChooseTargetParameter);
    rangeModeSwitcher = new NSwitcher(settings, NString(u"RangeMode"), &targetRangeMode, false);
    NControl::AddLabel(settings, LFOEditorFace(LFOEditorText("Range mode")), rangeModeSwitcher);
    rangeModeSwitcher->SetHelp(LFOEditorText(
        "<name>Range mode</name> defines how the parameter range is deduced. <p><value>Up and down</value> mode "
        "makes the values go above and below selected <reference>Value</reference>, which is considered the "
        "center. The interval is compressed if necessary. For example, when value is 10% and range 100%, possible "
        "outputs are going from 0% to 20%, thus maximal interval around 10%.<p><value>Full range mode</value> is "
        "similar, except the interval is never compressed, so the selected value may not be the center anymore. "
        "For example, when value is 10% and range 50%, possible outputs are going from 0% to 50%. But if value is "
        "50%, then the interval is from 25% to 75%.<p><value>Up/down only modes</value> goes from the selected "
        "value up/down only. For example, when value is 10% and range 50%, possible outputs are going from 10% to "
        "60% in up only mode.<p><value>Interval mode</value> is the most simple and goes between specified value "
        "and maximal value."));
    NEventBase::ConnectMember(&rangeModeSwitcher->changed, this, &LFOEditor::OnTargetRangeChange);
    if (editorMode != 0) new NLayoutGrid(settings, 6, 0);
    auto addTargetValue = [&](const char* id, const char* label, NValue* value, const char* help) {
        // The target values are the editor's own.
        NControlValue* control = CreateValueEditorControl(settings, editorMode, LFOEditorFace(LFOEditorText(label)),
                                                          NString(id), NOwnerPointer<NValue>(value, false));
        control->SetHelp(LFOEditorText(help));
        valueControls.push_back(control);
        NEventBase::ConnectMember(&control->changed, this, &LFOEditor::OnTargetValueChange);
        return control;
    };
    valueControl =
        addTargetValue("Value", "Value", &targetValue, "<name>Value</name> defines center value of the modulation.");
    maxValueControl = addTargetValue(
        "MaxValue", "Maximal value", &targetMaxValue,
        "<name>Maximal value</name> defines limit when <reference>interval mode</reference> is being used.");
    depthControl = addTargetValue("Depth", "Depth", &targetDepth,
                                  "<name>Depth</name> defines modulation range, size of the interval from which the "
                                  "values are used. Higher depth causes higher modulation and more audible effect.");

    auto* flagsRow = new NLayoutTop(settings);
    invertCheck = new NCheckBox(settings, NString(u"Invert"), LFOEditorFace(LFOEditorText("Invert")));
    invertCheck->SetHelp(
        LFOEditorText("<name>Invert</name> checkbox inverts the modulator shape, so minimum becomes maximum etc."));
    useFirstRangeCheck =
        new NCheckBox(settings, NString(u"UseFirstRange"), LFOEditorFace(LFOEditorText("Use first parameter's range")));
    useFirstRangeCheck->SetHelp(LFOEditorText(
        "<name>Use first parameter's range</name> makes the parameter use the same range as the first parameter in "
        "the list. This is often useful if want to control the range somehow and apply the range to multiple "
        "parameters."));
    flagsRow->AddControl(invertCheck);
    flagsRow->AddControl(useFirstRangeCheck);
    NEventBase::ConnectMember(&invertCheck->changed, this, &LFOEditor::OnTargetFlagChange);
    NEventBase::ConnectMember(&useFirstRangeCheck->changed, this, &LFOEditor::OnTargetFlagChange);

    shapeGraph = new NEnvelopeEditorControl(parametersPanel, NString(u"Shape"), &shownShape_);
    shapeGraph->SetCaption(LFOEditorText("Shape"), NCaptionType::Small);
    shapeGraph->controlType = NControlType::Panel;
    shapeGraph->SetHelp(LFOEditorText(
        "<name>Shape graph</name> lets you tweak the shape of the curve used to control selected parameter. X axis "
        "shows the original values, Y axis defines the results. Note that this takes some CPU, therefore you have "
        "to enable it using the <img icon=enable> button in the caption."));
    column->AddControl(shapeGraph);
    NEventBase::ConnectMember(&shapeGraph->changed, this, &LFOEditor::OnTargetShapeChange);
    shapeEnabledButton = new NCaptionButton(NString(u"ShapeEnabled"), LFOEditorIcon(NStdIcon::Enable), true);
    shapeGraph->InsertCaptionButton(shapeGraph->captionButtons.Count(), shapeEnabledButton);
    NEventBase::ConnectMember(&shapeEnabledButton->OnCaptionButtonClick, this, &LFOEditor::OnShapeEnabledClick);
}

NControl* NAudioEffectPluginToAudioPluginAdapter::LFOEditor::AddPage(NControl* modePanel, const char* id,
                                                                     const char* help) {
    auto* page = new NPanel(modePanel, NString(id), false);
    page->SetHelp(LFOEditorText(help));
    modePanel->layouts[0]->AddControl(page);
    modeTabs->AddTab(LFOEditorFace(LFOEditorText(id)), page, 0);
    return page;
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::BuildModeColumn() {
    auto* column = new NPanel(this, NString(u"CRight"), false);
    auto* layout = new NLayoutVertical(column);
    // The modes share the row, all in view at once: no scrolling, no scroll buttons, no tab menu.
    modeTabs = new NTabSet(column, NString(u"Mode"), true);
    modeTabs->font = 4;
    modeTabs->layoutRatioY = 0;
    modeTabs->SetHelp(LFOEditorText(
        "<name>Mode</name> defines the way the modulator works. <value>Normal</value> mode uses a standard "
        "oscillator to drive the parameters. <value>Follower</value> mode uses level of input signal. "
        "<value>Envelope</value> generates an envelope using MIDI notes or following input signal level. "
        "<value>Random</value> generates randomized output which is however the same everytime you render the "
        "song. <value>Pitch</value> detects and follows pitch of the input."));
    layout->AddControl(modeTabs);
    auto* modePanel = new NPanel(column, NString(u"ModePanel"), true);
    layout->AddControl(modePanel);
    new NLayoutSwitch(modePanel);

    pages[LFONormal] =
        AddPage(modePanel, "Normal",
                "<name>Normal mode</name> makes the modulator work as a traditional low-frequency oscillator (LFO).");
    BuildNormalPage(pages[LFONormal]);
    pages[LFOEnvelope] =
        AddPage(modePanel, "Follower", "<name>Follower mode</name> makes the modulator follow the input level.");
    BuildFollowerPage(pages[LFOEnvelope]);
    pages[LFOMIDIEnvelope] = AddPage(modePanel, "Envelope",
                                     "<name>Envelope mode</name> makes the modulator generate arbitrary envelopes "
                                     "from input MIDI or by analyzing audio input level.");
    BuildEnvelopePage(pages[LFOMIDIEnvelope]);
    pages[LFORandom] =
        AddPage(modePanel, "Random", "<name>Random mode</name> makes the modulator generate pseudorandom sequence.");
    BuildRandomPage(pages[LFORandom]);
    pages[LFOPitch] = AddPage(modePanel, "Pitch", "<name>Pitch mode</name> makes the modulator detect input pitch.");
    BuildPitchPage(pages[LFOPitch]);
    NEventBase::ConnectMember(&modeTabs->changed, this, &LFOEditor::OnModeTab);
}

NControlValue* NAudioEffectPluginToAudioPluginAdapter::LFOEditor::AddValue(NControl* parent, const char* id,
                                                                           const char* label,
                                                                           NOwnerPointer<NValue> value,
                                                                           const char* help,
                                                                           NParameterInfo* automated) {
    NControlValue* control = CreateValueEditorControl(parent, editorMode, LFOEditorFace(LFOEditorText(label)),
                                                      NString(id), std::move(value));
    if (help != nullptr) control->SetHelp(LFOEditorText(help));
    valueControls.push_back(control);
    if (automated != nullptr) LinkAutomation(control, *automated);
    return control;
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::LinkAutomation(NControl* control, NParameterInfo& setting) {
    control->systemData.Attach(LFOEditorAutomationKey, new LFOEditorAutomationLink(setting), true);
    NEventBase::ConnectMember(&control->changed, this, &LFOEditor::OnSendParameterAutomation);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::ConnectSyncAutomation(NControl* control,
                                                                              NParameterInfo& setting) {
    if (setting.hostParameter == nullptr) return;
    LinkAutomation(control, setting);
}

NPanel* NAudioEffectPluginToAudioPluginAdapter::LFOEditor::AddSubPanel(NControl* page, const char* id,
                                                                       const char* caption, bool translated,
                                                                       const char* help) {
    new NLayoutOccupyBorder(page, 0, 12, 0, 0);
    auto* panel = new NPanel(page, NString(id), true);
    panel->SetCaption(translated ? LFOEditorText(caption) : NString(caption), NCaptionType::Small);
    panel->layoutRatioY = 0;
    if (help != nullptr) panel->SetHelp(LFOEditorText(help));
    (new NLayoutTop(page))->AddControl(panel);
    return panel;
}

NPanel* NAudioEffectPluginToAudioPluginAdapter::LFOEditor::AddProjectionPanel(NControl* page, int32_t which, bool& on,
                                                                              NParameterInfo& phase,
                                                                              NParameterInfo& interval,
                                                                              const char* panelHelp,
                                                                              const char* intervalHelp) {
    NPanel* panel =
        AddSubPanel(page, which == LFOEditorAutoTune ? "Auto-tune" : "Project",
                    which == LFOEditorAutoTune ? "Auto-tune" : "Project onto the LFO shape", false, panelHelp);
    auto* button =
        new NCaptionButton(NString(u"enabled"), LFOEditorIcon(NStdIcon::Enable), true, NValueLink<bool>(&on));
    panel->InsertCaptionButton(panel->captionButtons.Count(), button);  // owned by the panel
    button->help = LFOEditorText(which == LFOEditorAutoTune
                                     ? "<name><img icon=enable> button</name> enables or disables the auto-tuner."
                                     : "<name><img icon=enable> button</name> enables or disables the projection onto "
                                       "the LFO oscillator shape.");
    NEventBase::ConnectMember(&button->OnCaptionButtonClick, this, &LFOEditor::OnProjectionSwitch);
    new NLayoutGrid(panel, editorMode != 0 ? 4 : 2, 0);
    if (which == LFOEditorAutoTune) {
        AddValue(panel, "Speed", "Speed", LFOEditorPercent(phase, 0.0, 1.0, 0.5),
                 "<name>Speed</name> defines how quickly the plugin adjusts, when a note has been changed. Higher "
                 "speed makes the results immediately in tune, but can cause less natural results.",
                 &phase);
        AddValue(panel, "Depth", "Depth", LFOEditorPercent(interval, 0.0, 1.0, 0.5),
                 "<name>Depth</name> defines how accurate the output should be. With 100% depth the output of the "
                 "dector shall be exactly in tune. With lower depth the plugin tolerates more deviations.",
                 &interval);
    } else {
        AddValue(panel, "Phase", "Phase", LFOEditorAngle(phase, 1.0, 0.75),
                 "<name>Phase</name> defines offset of zero on the signal curve. By default it is 75%, because when "
                 "you look at common oscillator shapes, such as a sine or triangle, at position 75% its value is "
                 "minimal. Then when you look at the right side, the value is growing up to the 25%, where it "
                 "becomes maximum.",
                 &phase);
        AddValue(panel, "Interval", "Interval", LFOEditorAngle(interval, 2.0, 0.5), intervalHelp, &interval);
    }
    projectionPanels[which] = panel;
    projectionButtons[which] = button;
    return panel;
}

NCheckBox* NAudioEffectPluginToAudioPluginAdapter::LFOEditor::AddSideChainCheckBox(NControl* parent) {
    // The second input group is the side-chain input; a plug-in without one offers no choice.
    if (adapter.GetInputGroupCount() < 2) return nullptr;
    auto* check = new NCheckBox(parent, NString(u"SideChain"), LFOEditorFace(LFOEditorText("Use side-chain")),
                                NValueLink<int8_t>(int8_t(modulator.sideChain.v.s.value != 0 ? 1 : 0)));
    check->SetHelp(
        LFOEditorText("<name>Use side-chain</name> makes the any detection in follower or envelope modes "
                      "use side-chain instead of regular input."));
    (new NLayoutTop(parent))->AddControl(check);
    NEventBase::ConnectMember(&check->changed, this, &LFOEditor::OnSideChain);
    return check;
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::BuildNormalPage(NControl* page) {
    NLFO& m = modulator;
    signalEditor =
        new NSignalGeneratorEditor(page, NString(u"SignalGenerator"), NSignalGeneratorHolder(m.shape), editorMode, 0);
    signalEditor->SetCaption(LFOEditorText("Modulator shape"), NCaptionType::Normal);
    signalEditor->controlType = NControlType::Panel;
    signalEditor->layoutRatioY = 0;
    signalEditor->SetHelp(LFOEditorText("<name>Signal generator</name> defines modulation LFO shape."));
    (new NLayoutTop(page))->AddControl(signalEditor);

    NPanel* frequencyPanel = AddSubPanel(page, "Frequency", "Frequency", true,
                                         "<name>Frequency panel</name> controls the LFO frequency and is available "
                                         "only when the to-host synchronization is off.");
    frequencyPanel->SetCaptionType(NCaptionType::Normal);
    auto* grid = new NLayoutGrid(frequencyPanel, 3, 0);
    auto frequency = NMakeOwned<NValueFrequency>(LFOEditorLink(m.frequency), 0.001, 1.0);
    frequency->defaultValue = 0.1;
    frequency->increment = 0.00999;
    frequency->maximalIncrement = 0.0999;
    frequencyControl = AddValue(frequencyPanel, "Frequency", "Frequency", std::move(frequency),
                                "<name>Frequency</name> defines modulation speed.", &m.frequency);
    frequencyControl->minimalClientWidth = 250;
    highSpeedCheck = new NCheckBox(frequencyPanel, NString(u"High-speed"), LFOEditorFace(LFOEditorText("High-speed")),
                                   NValueLink<int8_t>(int8_t(m.hiSpeed ? 1 : 0)));
    highSpeedCheck->layoutRatioX = 0;
    highSpeedCheck->SetHelp(LFOEditorText("<name>High-speed</name> checkbox makes the modulator 10x faster."));
    grid->AddControl(highSpeedCheck);
    NEventBase::ConnectMember(&highSpeedCheck->changed, this, &LFOEditor::OnHighSpeed);
    phaseSyncGroupSelector = new NSelector(frequencyPanel, NString(u"PhaseSyncGroup"));
    NControl::AddLabel(frequencyPanel, LFOEditorFace(LFOEditorText("Sync group")), phaseSyncGroupSelector);
    grid->SetControlSpan(phaseSyncGroupSelector, 2, true);
    phaseSyncGroupSelector->AddItem(LFOEditorFace(LFOEditorText("Disabled")));
    for (const char16_t* group : {u"1", u"2", u"3", u"4"})
        phaseSyncGroupSelector->AddItem(LFOEditorFace(NString(group)));
    // A copy, clamped for the showing only: bound, the clamp would rewrite a stored group outside 0..4 (the
    // modulator's saved setting) by merely opening the window; the field is written on the user's choice alone.
    phaseSyncGroupSelector->SetValue(NValueLink<int32_t>(std::clamp(m.phaseSyncGroup, 0, NLFO::MaxPhaseSyncGroup)),
                                     false);
    NEventBase::ConnectMember(&phaseSyncGroupSelector->changed, this, &LFOEditor::OnPhaseSyncGroup);
    phaseSyncGroupSelector->SetHelp(LFOEditorText(
        "<name>Sync group</name> lets you synchronize the modulators between each other and potentially with other "
        "parts of the plugin. It can be controlled only when to-host synchronization is disabled, because in that "
        "case it doesn't make sense to use it. By using the same group for all modulators you ensure they will "
        "always be in-sync despite no other synchronization is used. This can be useful, for example, when you "
        "want to modulate different parameters with different shapes or using some more advanced method, such as "
        "using a follower. When the synchronization is enabled, it works on the 'first is the leader' basis, hence "
        "the first modulator controls the rest of them."));

    new NLayoutOccupyBorder(page, 0, 12, 0, 0);
    syncPanel = new NSyncPanel(page, m);
    syncPanel->layoutRatioY = 0;
    (new NLayoutTop(page))->AddControl(syncPanel);
    syncPanel->SetCaptionType(NCaptionType::Small);
    NEventBase::ConnectMember(&syncPanel->OnSyncChange, this, &LFOEditor::OnEnvelopeMode);
    ConnectSyncAutomation(syncPanel->lengthSwitcher, m.syncLength);
    ConnectSyncAutomation(syncPanel->typeSwitcher, m.syncType);
    ConnectSyncAutomation(syncPanel->phaseTracker, m.syncPhase);

    midiResetPanel = AddSubPanel(page, "MIDIReset", "MIDI reset", true,
                                 "<name>MIDI reset panel</name> configures MIDI reset feature, which will reset "
                                 "modulator when a MIDI note is received. This way you can make the modulator "
                                 "\"in-sync\" with your playing. Note that once you enable it, the modulator will "
                                 "not be in phase-sync with the host (tempo will remain synchronized though).");
    midiResetButton = new NCaptionButton(NString(u"enabled"), LFOEditorIcon(NStdIcon::Enable), true,
                                         NValueLink<bool>(&m.midiResetEnabled));
    midiResetPanel->InsertCaptionButton(midiResetPanel->captionButtons.Count(), midiResetButton);
    NEventBase::ConnectMember(&midiResetButton->OnCaptionButtonClick, this, &LFOEditor::OnMIDIResetSwitch);
    new NLayoutGrid(midiResetPanel, 2, 0);
    auto* velocity = new NTracker(midiResetPanel, NString(u"Velocity"),
                                  NMakeOwned<NValuePercents>(NValueLink<double>(&m.minVelocity), 0.0, 1.0),
                                  NMakeOwned<NValuePercents>(NValueLink<double>(&m.maxVelocity), 0.0, 1.0));
    NControl::AddLabel(midiResetPanel, LFOEditorFace(LFOEditorText("Velocity range")), velocity);
    velocity->SetHelp(
        LFOEditorText("<name>Velocity range</name> defines velocity range of notes, that would reset the modulator."));
    static const char* const channels[17] = {"All", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                             "9",   "10", "11", "12", "13", "14", "15", "16"};
    // A copy, clamped for the showing only (as the sync group, so that opening the window changes no setting).
    auto* channel = new NSwitcher(midiResetPanel, NString(u"Channel"),
                                  NMakeOwned<NValueList<const char*, const char* const*, int>>(
                                      NValueLink<int32_t>(std::clamp(m.resetChannel, 0, 16)), channels, 17));
    resetChannelSwitcher = channel;
    NEventBase::ConnectMember(&channel->changed, this, &LFOEditor::OnResetChannel);
    NControl::AddLabel(midiResetPanel, LFOEditorFace(LFOEditorText("Channel")), channel);
    channel->SetHelp(LFOEditorText("<name>Channel</name> defines note MIDI channel to reset the modulator."));
    auto* phase = new NTracker(midiResetPanel, NString(u"Phase"),
                               NMakeOwned<NValueDegreesFrom01>(NValueLink<double>(&m.resetPhase), 0.0, 1.0));
    NControl::AddLabel(midiResetPanel, LFOEditorFace(LFOEditorText("Phase")), phase);
    phase->SetHelp(LFOEditorText("<name>Phase</name> defines initial modulator phase after reset."));
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::BuildFollowerPage(NControl* page) {
    NLFO::FollowerBlock& f = modulator.follower;
    auto* grid = new NLayoutGrid(page, editorMode != 0 ? 4 : 2, 0);
    for (auto [id, label, info, defaultValue, help] :
         {std::tuple{"Attack", "Attack", &f.attack, 0.01,
                     "<name>Attack</name> defines level follower attack time, thus how quickly the level can rise."},
          std::tuple{"Release", "Release", &f.release, 0.1,
                     "<name>Release</name> defines level follower release time, thus how quickly the level can "
                     "fall."},
          std::tuple{"Hold", "Hold", &f.hold, 0.0,
                     "<name>Hold</name> defines level follower hold time, thus how long the maximum input level "
                     "should be held. It is useful to stabilize the level and keep it high longer even after the "
                     "actual level falls."}}) {
        NControlValue* control = AddValue(page, id, label, LFOEditorTime(*info, 1.0, defaultValue), help, info);
        NEventBase::ConnectMember(&control->changed, this, &LFOEditor::OnFollowerTiming);
    }
    AddValue(page, "RMSLength", "RMS length", LFOEditorTime(f.rmsLength, 0.1, 0.01),
             "<name>RMS length</name> defines window length used for smoothing the input. In most cases the input "
             "waveform contains lots of separate peaks and short transients. RMS can be used to smoothen them out.",
             &f.rmsLength);
    AddValue(page, "LevelMin", "Level min", LFOEditorDecibels(f.levelMin, -50.0),
             "<name>Level min</name> defines the minimum input level transformed into 0%. For example when you set "
             "the range to -50dB..-20dB, then input level of -50dB or lower results in value 0% and input level at "
             "-20dB or above results in 100%.",
             &f.levelMin);
    AddValue(page, "LevelMax", "Level max", LFOEditorDecibels(f.levelMax, 0.0),
             "<name>Level max</name> defines the maximum input level transformed into 100%. For example when you set "
             "the range to -50dB..-20dB, then input level of -50dB or lower results in value 0% and input level at "
             "-20dB or above results in 100%.",
             &f.levelMax);
    auto* advanced =
        new NButton(page, NString(u"Advanced"), LFOEditorFace(LFOEditorText("Advanced detector settings")));
    grid->AddControl(advanced);
    grid->SetControlSpan(advanced, 2, true);
    NEventBase::ConnectMember(&advanced->clickEvent, this, &LFOEditor::OnAdvancedDetectorSettings);
    AddValue(page, "LFOAmount", "LFO modulation", LFOEditorPercent(f.lfoModulation, 0.0, 1.0, 0.0),
             "<name>LFO modulation</name> defines the amount of LFO modulation in addition to the follower. With 0% "
             "the modulator uses only the follower, with 100% the modulator does the same job as being in "
             "<value>Normal</value> mode. Switch to normal mode temporarily to set LFO features.",
             &f.lfoModulation);
    sideChainChecks[0] = AddSideChainCheckBox(page);

    NPanel* advancedPanel =
        AddSubPanel(page, "Advanced", "Advanced", false,
                    "<name>Advanced panel</name> contains some more advanced features of the level follower.");
    new NLayoutGrid(advancedPanel, 2, 0);
    f.followerMode = std::clamp(f.followerMode, 0, static_cast<int32_t>(FollowerModeCount) - 1);
    auto* mode = new NSwitcher(advancedPanel, NString(u"Mode"),
                               NMakeOwned<NValueEnum<NLFOFollowerMode>>(NValueLink<int32_t>(&f.followerMode)));
    NControl::AddLabel(advancedPanel, LFOEditorFace(LFOEditorText("Mode")), mode);
    mode->SetHelp(LFOEditorText(
        "<name>Mode</name> controls the way the audio level is treated. <value>Linear</value> mode takes the audio "
        "level and uses it directly. This often tends to result in very low values. <value>Squared</value> mode "
        "treats the squared levels. This is some kind of compromise between linear and logarithmic modes. "
        "<value>Logarithmic</value> mode is the most aggressive one and usually also the most natural as it "
        "emulates the human logarithmic audition system behaviour.<p><value>Direct</value> mode is quite different "
        "as it doesn't really follow the level but instead takes the audio directly without any attack/release "
        "processing. It always takes the average value, (min + max)/2, from each audio block. This is mostly useful "
        "for control signals.<p><example>For example, let's say your audio level is now -40dB. Then in linear mode "
        "it is treated as 1%, because the value of -40dB equals 0.01. In squared mode it becomes 10%. And finally in "
        "logarithmic mode it is 33%, because -40dB is in 33% from -60dB to 0dB.</example>"));
    maximizeCheck = new NCheckBox(advancedPanel, NString(u"Maximize"), LFOEditorFace(LFOEditorText("Maximize")),
                                  NValueLink<int8_t>(int8_t(f.maximize ? 1 : 0)));
    maximizeCheck->layoutRatioX = 0;
    static_cast<NLayoutGrid*>(advancedPanel->layouts[0])->AddControl(maximizeCheck);
    NEventBase::ConnectMember(&maximizeCheck->changed, this, &LFOEditor::OnMaximize);
    auto* threshold = new NTracker(advancedPanel, NString(u"Threshold"), LFOEditorLevel(f.threshold));
    static_cast<NLayoutGrid*>(advancedPanel->layouts[0])->AddControl(threshold);
    threshold->SetHelp(LFOEditorText(
        "<name>Maximize</name> enables threshold-based maximization. Normally the input signal is used to drive the "
        "level follower. In this mode however each input sample is treated as 0 or 1, depending on if it is above "
        "the threshold. As a result you can get very fast and sharp transitions."));
    valueControls.push_back(threshold);

    AddProjectionPanel(page, LFOEditorFollower, f.project, f.phase, f.intervalSize,
                       "<name>Project onto the LFO shape panel</name> contains parameters of projection onto the LFO "
                       "oscillator shape, which takes the value generated by the follower and puts it onto the "
                       "oscillator shape. This features is useful for several creative effects.",
                       "<name>Interval</name> defines size of the interval from the oscillator shape in addition to "
                       "<control>Phase</control>. As a result, phase defines where you start on the shape and "
                       "interval specifies size of the window on the shape. Default value is 50% as for example sine "
                       "grows from minimum to maximum in 50% of the period.");

    NPanel* bandPass = AddSubPanel(
        page, "BandPass", "Bandpass", false,
        "<name>Bandpass panel</name> contains parameters of the follower band-pass. Using this feature you can make "
        "the follower detect level of just part of the spectrum instead of the all frequencies. For example, when "
        "using band-pass from 20Hz to 100Hz the modulator will react mainly to bass-drum.");
    new NLayoutGrid(bandPass, editorMode != 0 ? 6 : 2, 0);
    AddValue(bandPass, "Minimum", "Minimum", LFOEditorLogFrequency(f.bandPassMin, LFOEditorLog20),
             "<name>Minimum</name> defines the high-pass filter cutoff frequency. The bandpass is disabled if both "
             "frequencies are set to their limits, thus from 20Hz to 20kHz.",
             &f.bandPassMin);
    AddValue(bandPass, "Maximum", "Maximum", LFOEditorLogFrequency(f.bandPassMax, LFOEditorLog20000),
             "<name>Maximum</name> defines the low-pass filter cutoff frequency.The bandpass is disabled if both "
             "frequencies are set to their limits, thus from 20Hz to 20kHz.",
             &f.bandPassMax);
    auto q = NMakeOwned<LFOEditorNumber>(LFOEditorLink(f.bandPassQ), 0.05, 10.0);
    q->defaultValue = 0.70711;
    AddValue(bandPass, "Q", "Q", LFOEditorScaled<NValueScalePower<4>>(std::move(q)),
             "<name>Q</name> defines the bandwidth for the high-pass and low-pass filters.", &f.bandPassQ);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::BuildEnvelopePage(NControl* page) {
    NLFO::EnvelopeBlock& e = modulator.envelope;
    e.envelopeMode = std::clamp(e.envelopeMode, 0, static_cast<int32_t>(EnvelopeModeCount) - 1);
    new NLayoutGrid(page, 2, 0);
    auto* mode = new NSwitcher(page, NString(u"Mode"),
                               NMakeOwned<NValueEnum<NLFOEnvelopeMode>>(NValueLink<int32_t>(&e.envelopeMode)));
    NControl::AddLabel(page, LFOEditorFace(LFOEditorText("Mode")), mode);
    NEventBase::ConnectMember(&mode->changed, this, &LFOEditor::OnEnvelopeMode);
    if (editorMode != 0) new NLayoutGrid(page, 4, 0);
    thresholdOnControl =
        AddValue(page, "Threshold On", "Threshold On", LFOEditorLevel(e.thresholdOn),
                 "<name>Threshold On</name> defines level which, when reached, starts the envelope, thus it reacts "
                 "like note-on event.",
                 &e.thresholdOn);
    thresholdOffControl =
        AddValue(page, "Threshold Off", "Threshold Off", LFOEditorLevel(e.thresholdOff),
                 "<name>Threshold Off</name> defines note off level. When input level reaches <reference>Threshold "
                 "on</reference>, the envelope is started. Then it stays in sustain until the level goes below this "
                 "threshold off, when the release stage is initiated.",
                 &e.thresholdOff);
    envelopeRMSControl = AddValue(
        page, "RMSLength", "RMS length", LFOEditorTime(e.rmsLength, 0.1, e.rmsLength.v.f.defaultValue),
        "<name>RMS length</name> defines window length used for smoothing the input. In most cases the input "
        "waveform contains lots of separate peaks and short transients. All of them would generate note-on events "
        "and spaces between them would similarly cause note-offs. Therefore RMS is used to smoothen the input. The "
        "longer the window is, the longer interval it takes and the longer delay it exhibits. If it is too short, an "
        "unpredictable behaviour can be expected.",
        &e.rmsLength);
    AddValue(page, "LFOAmount", "LFO modulation", LFOEditorPercent(e.lfoModulation, 0.0, 1.0, 0.0),
             "<name>LFO modulation</name> defines the amount of LFO modulation in addition to the envelope. With 0% "
             "the modulator uses only the envelope, with 100% the modulator does the same job as being in "
             "<value>Normal</value> mode. Switch to normal mode temporarily to set LFO features.",
             &e.lfoModulation);
    sideChainChecks[1] = AddSideChainCheckBox(page);
    AddProjectionPanel(page, LFOEditorEnvelope, e.project, e.phase, e.intervalSize,
                       "<name>Project onto the LFO shape panel</name> contains parameters of projection onto the LFO "
                       "oscillator shape, which takes the value generated by the envelope and puts it onto the "
                       "oscillator shape. This features is useful for several creative effects.",
                       LFOEditorProjectionIntervalHelp);
    new NLayoutOccupyBorder(page, 0, 12, 0, 0);
    adsrEditor = new NADSREditor(page, NString(u"Envelope.ADSR"), NADSRHolder(&e.midiEnvelope));
    adsrEditor->controlType = NControlType::Panel;
    adsrEditor->SetCaption(LFOEditorText("Shape"), NCaptionType::Small);
    // The page's client control: the shape takes the height the values above leave.
    page->SetClientControl(adsrEditor);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::BuildRandomPage(NControl* page) {
    NLFO::RandomizerBlock& r = modulator.randomizer;
    new NLayoutGrid(page, 2, 0);
    AddValue(page, "Speed", "Speed", LFOEditorPercent(r.speed, -10.0, 10.0, 0.0),
             "<name>Speed</name> defines speed of the random changes proportional to the current tempo. 0% means the "
             "speed is the same as your song's tempo.",
             &r.speed);
    AddValue(page, "Smoothness", "Smoothness", LFOEditorPercent(r.smoothness, 0.0, 1.0, 1.0),
             "<name>Smoothness</name> defines amount of smoothing of the randomizer curve in order to minimize abrupt "
             "edges.",
             &r.smoothness);
    AddValue(page, "LFOAmount", "LFO modulation", LFOEditorPercent(r.lfoModulation, 0.0, 1.0, 0.0),
             "<name>LFO modulation</name> defines the amount of LFO modulation in addition to the random generator. "
             "With 0% the modulator uses only the randomizer, with 100% the modulator does the same job as being in "
             "<value>Normal</value> mode. Switch to normal mode temporarily to set LFO features.",
             &r.lfoModulation);
    AddProjectionPanel(page, LFOEditorRandom, r.project, r.phase, r.intervalSize,
                       "<name>Project onto the LFO shape panel</name> contains parameters of projection onto the LFO "
                       "oscillator shape, which takes the value generated by the randomizer and puts it onto the "
                       "oscillator shape. This features is useful for several creative effects.",
                       LFOEditorProjectionIntervalHelp);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::BuildPitchPage(NControl* page) {
    NLFO::PitchBlock& p = modulator.pitch;
    const int32_t columns = editorMode != 0 ? 4 : 2;
    new NLayoutGrid(page, columns, 0);
    AddValue(page, "MinFrequency", "Min frequency", LFOEditorLogFrequency(p.minFrequency, LFOEditorLog20),
             "<name>Min frequency</name> defines the frequency, which will cause the modulated parameters to have "
             "minimum value. This basically manipulates the range of the parameters, but it is based on frequency "
             "rather than parameter values.",
             &p.minFrequency);
    AddValue(page, "MaxFrequency", "Max frequency", LFOEditorLogFrequency(p.maxFrequency, LFOEditorLog20000),
             "<name>Max frequency</name> defines the frequency, which will cause the modulated parameters to have "
             "maximum value. This basically manipulates the range of the parameters, but it is based on frequency "
             "rather than parameter values.",
             &p.maxFrequency);
    AddValue(page, "LFOAmount", "LFO modulation", LFOEditorPercent(p.lfoModulation, 0.0, 1.0, 0.0),
             "<name>LFO modulation</name> defines the amount of LFO modulation in addition to the pitch detector. "
             "With 0% the modulator uses only the pitch detector, with 100% the modulator does the same job as being "
             "in <value>Normal</value> mode. Switch to normal mode temporarily to set LFO features.",
             &p.lfoModulation);
    sideChainChecks[2] = AddSideChainCheckBox(page);

    NPanel* detector = AddSubPanel(page, "Detector", "Detector", false,
                                   "<name>Detector panel</name> contains parameters affecting the pitch detection. "
                                   "These you can use to make the detector work well with your audio material.");
    new NLayoutGrid(detector, columns, 0);
    AddValue(detector, "MinFrequencyRec", "Min frequency", LFOEditorLogFrequency(p.minRecognized, 1.6989700043360187),
             "<name>Min frequency</name> defines the minimum recognizable frequency. Any frequency below this value "
             "will be considered an error an ignored. For example fundamental frequency of female vocals rarely goes "
             "below 100 Hz, so it may be useful to set this value to this limit to ensure the detector won't pick "
             "hum or vocal tract noises.",
             &p.minRecognized);
    AddValue(detector, "MaxFrequencyRec", "Max frequency", LFOEditorLogFrequency(p.maxRecognized, 3.3010299956639813),
             "<name>Max frequency</name> defines the maximum recognizable frequency. Any frequency above this value "
             "will be considered an error an ignored. For example fundamental frequency of female vocals rarely goes "
             "below 100 Hz, so it may be useful to set this value to this limit to ensure the detector won't pick "
             "hum or vocal tract noises.",
             &p.maxRecognized);
    if (editorMode != 0) new NLayoutGrid(detector, 4, 0);
    {
        const double a = p.stabilization.v.f.minimum, b = p.stabilization.v.f.maximum;
        auto stabilization = NMakeOwned<NValueTimeMS>(LFOEditorLink(p.stabilization), std::min(a, b), std::max(a, b));
        const double range = std::fabs(b - a);
        stabilization->increment = range > 0.0 ? range / 1000.0 : 1.0;
        stabilization->maximalIncrement = stabilization->increment * 10.0;
        stabilization->defaultValue = p.stabilization.v.f.defaultValue;
        AddValue(detector, "Stabilization", "Stabilization", std::move(stabilization),
                 "<name>Stabilization</name> specifies how quickly can the pitch make bigger changes. This can be "
                 "useful for more complicated material, such as voice, which often contains short pieces of "
                 "inharmonic material, which would normally make the detector jump too quickly.",
                 &p.stabilization);
    }
    AddValue(detector, "Speed", "Speed", LFOEditorPercent(p.speed, 0.0, 1.0, p.speed.v.f.defaultValue),
             "<name>Speed</name> specifies how quickly can the pitch change. By lowering this value the pitch won't be "
             "able to change quickly, which can improve audio quality when modulating parameters, which are not "
             "handling abrubt changes well. It can also be used creatively.",
             &p.speed);
    AddValue(detector, "Accuracy", "Accuracy", LFOEditorPercent(p.accuracy, 0.0, 1.0, p.accuracy.v.f.defaultValue),
             "<name>Accuracy</name> defines how quickly and accurately the detector will work at the the expense of "
             "higher CPU usage.",
             &p.accuracy);
    {
        // A level without the square-law scale, stepping as the other levels do.
        auto threshold = NMakeOwned<NValueVolume>(LFOEditorLink(p.threshold), 0.0, 1.0);
        LFOEditorLevelSteps(*threshold.Get());
        threshold->defaultValue = p.threshold.v.f.defaultValue;
        AddValue(detector, "Threshold", "Threshold", std::move(threshold),
                 "<name>Threshold</name> controls the minimum input level for the pitch to change. This is provided to "
                 "minimize artifacts caused by beginning and ending sections of vocals for example, where the pitch "
                 "usually fluctuates a lot. It also makes the detector ignore noise in between actual performances.",
                 &p.threshold);
    }

    NPanel* shift = AddSubPanel(page, "Shift", "Shift", false,
                                "<name>Shift panel</name> lets you shift the detected frequency by specified different "
                                "amounts. All parameters do basically the same thing, but in different units.");
    new NLayoutGrid(shift, editorMode != 0 ? 6 : 2, 0);
    // The shifts are whole numbers kept in the descriptions' float blocks: the controls edit the value as a
    // double with whole steps (an integer value over that storage would read and write the double's bytes as
    // an integer, corrupting the setting).
    auto wholeNumber = [](NParameterInfo& info, double limit) {
        auto number = NMakeOwned<LFOEditorNumber>(LFOEditorLink(info), -limit, limit);
        number->increment = 1.0;
        number->maximalIncrement = 1.0;
        number->format = NString("{+0}");
        number->defaultValue = 0.0;
        return number;
    };
    AddValue(shift, "Octaves", "Octaves", wholeNumber(p.shiftOctaves, 10.0),
             "<name>Octaves</name> shifts the detected pitch by specified number of octaves.", &p.shiftOctaves);
    AddValue(shift, "Semitones", "Semitones", wholeNumber(p.shiftSemitones, 24.0),
             "<name>Semitones</name> shifts the detected pitch by specified number of semitones.", &p.shiftSemitones);
    auto cents = NMakeOwned<LFOEditorNumber>(LFOEditorLink(p.shiftCents), -100.0, 100.0);
    cents->format = NString("{+0.1}");
    cents->defaultValue = 0.0;
    AddValue(shift, "Cents", "Cents", std::move(cents),
             "<name>Cents</name> shifts the detected pitch by specified number of cents of a semitone.", &p.shiftCents);

    AddProjectionPanel(page, LFOEditorAutoTune, p.autoTuneEnabled, p.autoTuneSpeed, p.autoTuneDepth,
                       "<name>Auto-tune panel</name> contains the automatic tuner parameters. When the pitch detector "
                       "computes the pitch of the input signal, it can further adjust this value the same way as an "
                       "automatic tuner plugin, such as Tonvarel, works. Note that there are no modifications in the "
                       "input signal, only the pitch is detected differently.",
                       nullptr);
}

// ---- Following the modulator --------------------------------------------------------------------------------

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::SetContentEnabled(NControl* panel, bool on) {
    if (panel == nullptr) return;
    // The panel's contents only: its own caption switch sits on its caption bar and must stay clickable.
    panel->SetContentEnabled(on);
}

namespace {

// How each sub-editor catches up with its model.
void ShowModel(NSignalGeneratorEditor& editor) { editor.Actualise(); }
void ShowModel(NADSREditor& editor) { editor.Refresh(); }

}  // namespace

template <class Editor>
void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::EditorView<Editor>::Actualise() {
    if (editor_ != nullptr) ShowModel(*editor_);
}

template <class Editor>
NEvent<NOnNotifyParams>& NAudioEffectPluginToAudioPluginAdapter::LFOEditor::EditorView<Editor>::ChangeEvent() {
    return editor_ != nullptr ? editor_->changed : none_;
}

template class NAudioEffectPluginToAudioPluginAdapter::LFOEditor::EditorView<NSignalGeneratorEditor>;
template class NAudioEffectPluginToAudioPluginAdapter::LFOEditor::EditorView<NADSREditor>;

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::Actualise() {
    NLFO& m = modulator;
    if (signalEditor != nullptr) signalEditor->Actualise();
    if (adsrEditor != nullptr) adsrEditor->Refresh();
    const bool audioDetection = m.envelope.envelopeMode == EnvelopeAudio;
    for (NControl* control : {static_cast<NControl*>(thresholdOnControl), static_cast<NControl*>(thresholdOffControl),
                              static_cast<NControl*>(envelopeRMSControl)})
        if (control != nullptr) control->SetEnabled(audioDetection);
    const bool sync = m.hostSync.Enabled != 0;
    if (syncPanel != nullptr) {
        syncPanel->enabledButton->SetSwitched(sync);
        SetContentEnabled(syncPanel, sync);
    }
    SetContentEnabled(midiResetPanel, m.midiResetEnabled);
    for (int32_t i = 0; i < 4; ++i) SetContentEnabled(projectionPanels[i], LFOEditorProjectionFlag(m, i));
    for (NControl* control : {static_cast<NControl*>(frequencyControl), static_cast<NControl*>(phaseSyncGroupSelector),
                              static_cast<NControl*>(highSpeedCheck)})
        if (control != nullptr) control->SetEnabled(!sync);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::UpdateControls() {
    NLFO& m = modulator;
    for (NControlValue* control : valueControls) control->Actualise();
    const int8_t sideChain = m.sideChain.v.s.value != 0 ? 1 : 0;
    for (NCheckBox* check : sideChainChecks)
        if (check != nullptr) check->SetCheck(NValueLink<int8_t>(sideChain));
    if (highSpeedCheck != nullptr) highSpeedCheck->SetCheck(NValueLink<int8_t>(int8_t(m.hiSpeed ? 1 : 0)));
    if (maximizeCheck != nullptr) maximizeCheck->SetCheck(NValueLink<int8_t>(int8_t(m.follower.maximize ? 1 : 0)));
    if (syncPanel != nullptr) {
        // The sync panel's controls keep copies (the modulator's sync record is written under the processing
        // lock): a modulator read as a whole (paste, undo, preset) is shown again through them.
        auto clamp = [](int32_t index, int32_t count) { return count > 0 ? std::clamp(index, 0, count - 1) : 0; };
        static_cast<NValueChoice*>(syncPanel->lengthSwitcher->GetValue())
            ->Set(clamp(m.syncLength.v.e.index, m.syncLength.v.e.itemCount));
        static_cast<NValueChoice*>(syncPanel->typeSwitcher->GetValue())
            ->Set(clamp(m.syncType.v.e.index, m.syncType.v.e.itemCount));
        if (std::isfinite(m.syncPhase.v.f.value))
            static_cast<NValueDegreesFrom01*>(syncPanel->phaseTracker->GetValue())
                ->Set(std::clamp(m.syncPhase.v.f.value, 0.0, 1.0));
        syncPanel->lengthSwitcher->Actualise();
        syncPanel->typeSwitcher->Actualise();
        syncPanel->phaseTracker->Actualise();
    }
    if (phaseSyncGroupSelector != nullptr)
        phaseSyncGroupSelector->SetValue(NValueLink<int32_t>(std::clamp(m.phaseSyncGroup, 0, NLFO::MaxPhaseSyncGroup)),
                                         false);
    if (resetChannelSwitcher != nullptr) {
        static_cast<NValueChoice*>(resetChannelSwitcher->GetValue())->Set(std::clamp(m.resetChannel, 0, 16));
        resetChannelSwitcher->Actualise();
    }
    Actualise();
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::UpdateParameterList(bool rebuild) {
    NLFO& m = modulator;
    // The audio thread takes the modulators' lock every block: it is held here only to copy the rows and the
    // selected target's settings; the list and the controls are worked on after.
    std::vector<NParameterToEditListBase::TargetRow> rows;
    if (rebuild) m.CopyTargetRows(rows);
    double value = 0.5, maxValue = 0.5, depth = 1.0;
    // The graph edits a copy of the shape, never the entry itself. The copy's points are made before the lock
    // and the texts released after it, so that nothing is allocated or freed while the audio thread may wait.
    NEnvelopeReader shape;
    NString parameterID;
    for (;;) {
        shape.Prepare();
        NSynchronizerHolder hold(GetModulatorLock());
        const int32_t count = m.TargetCount();
        selectedTarget_ = std::max(0, std::min(selectedTarget_, count - 1));
        shown_.position = count > 0 ? selectedTarget_ : -1;
        if (count > 0) {
            const NLFOParameter& t = m.TargetAt(selectedTarget_);
            if (!shape.Read(t.shape)) continue;  // the shape changed size meanwhile: sized again
            shown_.parameterIndex = t.parameterIndex;
            parameterID = t.parameterID;
            shown_.rangeMode = t.rangeMode;
            shown_.invert = t.invert;
            shown_.useFirstRange = t.useFirstRange;
            shown_.shapeEnabled = t.shapeEnabled;
            value = t.value.v.f.value;
            maxValue = t.maxValue.v.f.value;
            depth = t.range.v.f.value;
        }
        break;
    }
    if (shown_.position >= 0) {
        shown_.parameterID = parameterID;
        shape.MoveTo(shownShape_);
    }
    if (rebuild) {
        targetList->DeleteAllItems();
        for (const NParameterToEditListBase::TargetRow& row : rows) {
            auto item = std::make_unique<NStringListBoxItem>(
                row.parameterID.IsEmpty() ? adapter.GetParameterID(row.parameterIndex) : row.parameterID);
            item->flags = static_cast<uint8_t>((item->flags & ~NStringListBoxItem::CheckMask) | (row.enabled ? 1 : 0));
            targetList->AddItem(std::move(item));  // owned by the list
        }
    }
    if (selectedTarget_ < targetList->GetCount() && selectedTarget_ != targetList->current) {
        auto list = targetList->LockExclusive();
        targetList->SetSelectedIndex(selectedTarget_, false);
    }
    if (targetList->IsValidIndex(selectedTarget_)) targetList->EnsureVisible(selectedTarget_);
    if (shown_.position < 0) return;  // a modulator always keeps one target; nothing to show otherwise

    targetValue.Set(value);
    targetMaxValue.Set(maxValue);
    targetDepth.Set(depth);
    targetRangeMode.Set(shown_.rangeMode);
    parameterButton->SetSharedContent(LFOEditorFace(shown_.parameterID));
    ShowTargetFlags();

    useFirstRangeCheck->SetEnabled(selectedTarget_ > 0);
    const bool own = selectedTarget_ == 0 || !shown_.useFirstRange;
    valueControl->SetEnabled(own);
    rangeModeSwitcher->SetEnabled(own);
    maxValueControl->SetEnabled(own && shown_.rangeMode == Interval);
    depthControl->SetEnabled(own && shown_.rangeMode != Interval);
    // The values' texts come from the host parameters, whose lock is taken before the modulators' lock
    // everywhere else: they are formatted without the modulators' lock.
    for (NControl* control : {static_cast<NControl*>(valueControl), static_cast<NControl*>(maxValueControl),
                              static_cast<NControl*>(depthControl), static_cast<NControl*>(rangeModeSwitcher)})
        static_cast<NControlValue*>(control)->Actualise();

    shapeGraph->SetExternalItemList(&shownShape_);
    SetContentEnabled(shapeGraph, shown_.shapeEnabled);
    shapeGraph->Refresh();
    parametersPanel->Refresh();
}

NLFOParameter* NAudioEffectPluginToAudioPluginAdapter::LFOEditor::FindShownTarget() noexcept {
    return static_cast<NLFOParameter*>(
        modulator.FindTarget(shown_.position, shown_.parameterIndex, shown_.parameterID));
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::ShowTargetFlags() {
    invertCheck->SetCheck(NValueLink<int8_t>(int8_t(shown_.invert ? 1 : 0)));
    useFirstRangeCheck->SetCheck(NValueLink<int8_t>(int8_t(shown_.useFirstRange ? 1 : 0)));
    shapeEnabledButton->SetSwitched(shown_.shapeEnabled);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::ShowModulatorMode() {
    modeTabs->SetValue(NValueLink<int32_t>(int32_t(modulator.mode)), false);
    // The tab set switches pages only on a change of its index: a window opened on the first page would
    // otherwise show every page.
    const int32_t shown = modeTabs->GetSelected();
    for (int32_t i = 0; i < PageCount; ++i)
        if (pages[i] != nullptr && pages[i]->GetFlag(NControlFlag::Visible) != (i == shown))
            pages[i]->SetVisible(i == shown);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::RefreshWhole() {
    UpdateParameterList(true);
    UpdateControls();
    ShowModulatorMode();
    Refresh();
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnModulatorPresetLoaded(NOnNotifyParams*) { RefreshWhole(); }

// ---- Caption bar ------------------------------------------------------------------------------------------

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::LoadModulatorLocked(NXMLItem& item) {
    const NStorage storage{false, &item};
    // A load reads what allocates (the targets, envelopes, shape and curves) before the locks and frees
    // the replaced parts after them; under the locks Store only exchanges them.
    NLFO::PreparedLoad prepared = modulator.PrepareLoad(storage, true);
    NSynchronizerHolder processing(adapter.ProcessingLock());
    modulator.Store(storage, true, &prepared);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnModulatorRandomButton(NOnItemParams<NCaptionButton*>*) {
    uint8_t state = 0;
    GetMouseAndModifierState(state);
    try {
        Randomize((state & NSystemEvent::Shift) != 0);
    } catch (const NException& e) {
        LFOEditorReport(this, e);
    }
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::Randomize(bool undo) {
    if (!undo) {
        undoSnapshot_ = std::make_unique<NXMLItem>();
        modulator.SaveAside({true, undoSnapshot_.get()}, true);
        undoAvailable_ = true;
        if (GetModulatorEditorHooks().randomize != nullptr)
            GetModulatorEditorHooks().randomize(adapter, modulatorIndex);
        else if (NAdapterPresetStepper* presets = adapter.presetStepper_.load())
            // Settings only: the targets the user chose stay as they are.
            presets->GenerateRandomSettingsFromPresets(modulatorIndex);
        return;
    }
    if (!undoAvailable_ || !undoSnapshot_) return;
    undoAvailable_ = false;
    LoadModulatorLocked(*undoSnapshot_);
    RefreshWhole();
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnCopy(NOnItemParams<NCaptionButton*>*) {
    try {
        Copy();
    } catch (const NException& e) {
        LFOEditorReport(this, e);
    }
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::Copy() {
    NXMLItem item;
    item.name = NString(u"Modulator");
    modulator.SaveAside({true, &item}, true);
    NXMLItem::SaveToClipboard(LFOEditorClipboardFormat(), item);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnPaste(NOnItemParams<NCaptionButton*>*) {
    try {
        Paste();
    } catch (const NException& e) {
        // Nothing usable on the clipboard: the modulator stays as it was.
        LFOEditorReport(this, e);
    }
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::Paste() {
    // Read before any lock: the clipboard may be slow, and a failure must leave the modulator untouched.
    NXMLItem item;
    NXMLItem::LoadFromClipboard(LFOEditorClipboardFormat(), item);
    // Text without markup loads as an empty item, which would reset every setting and drop the targets.
    if (item.name.IsEmpty()) NThrowGeneral(TranslateText(NString("No data present in clipboard. "), NString()));
    LoadModulatorLocked(item);
    RefreshWhole();
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnModeTab(NOnNotifyParams*) {
    modulator.mode = std::clamp(modeTabs->GetSelected(), 0, static_cast<int32_t>(LFOModeCount) - 1);
}

// ---- Target panel -----------------------------------------------------------------------------------------

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnSelectTarget(NOnNotifyParams*) {
    selectedTarget_ = targetList->current;
    UpdateParameterList(false);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnShapeEnabledClick(NOnItemParams<NCaptionButton*>*) {
    {
        NSynchronizerHolder hold(GetModulatorLock());
        if (NLFOParameter* t = FindShownTarget()) t->shapeEnabled = shapeEnabledButton->IsSwitched();
    }
    OnSelectTarget(nullptr);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnTargetCheck(NOnItemParams<NStringListBoxItem*>* params) {
    if (params == nullptr) return;
    int32_t position = -1;
    int32_t state = 0;
    {
        auto hold = targetList->LockShared();
        for (int32_t i = 0; i < targetList->GetCount(); ++i)
            if (targetList->GetItemAt(i) == params->item) {
                position = i;
                state = params->item->GetCheckState();
            }
    }
    // Under the modulators' lock, as every other write of a target: a load may be replacing the entries.
    NSynchronizerHolder hold(GetModulatorLock());
    modulator.ApplyTargetCheck(position, state);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnAddTarget(NOnClickParams*) {
    auto* select = GetModulatorEditorHooks().selectParameter;
    const int32_t parameter = select != nullptr ? select(adapter, this, 0) : -1;
    if (parameter < 0) return;
    const int32_t position = selectedTarget_ + 1;
    modulator.AddTarget(position, parameter);
    selectedTarget_ = position;
    UpdateParameterList(true);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnChooseTargetParameter(NOnClickParams*) {
    auto* select = GetModulatorEditorHooks().selectParameter;
    int32_t current = 0;
    {
        NSynchronizerHolder hold(GetModulatorLock());
        if (NLFOParameter* t = FindShownTarget()) current = t->parameterIndex;
    }
    const int32_t parameter = select != nullptr ? select(adapter, this, current) : -1;
    if (parameter < 0) return;
    modulator.ChangeTarget(selectedTarget_, parameter);
    valueControl->Actualise();
    maxValueControl->Actualise();
    UpdateParameterList(true);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnDeleteTarget(NOnClickParams*) {
    if (modulator.TargetCount() <= 1) {
        NMessageDialogWindow::ShowInformation(
            LFOEditorFace(LFOEditorText("There must be at least one parameter for each modulator.")), this, NString());
        return;
    }
    DeleteSelectedTarget();
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::DeleteSelectedTarget() {
    {
        // The entry that leaves the list is freed after the locks.
        std::unique_ptr<NLFOParameter> removed;
        NSynchronizerHolder processing(adapter.ProcessingLock());
        NSynchronizerHolder hold(GetModulatorLock());
        // Checked again under the lock: the list may have changed since the click (a load replaces it).
        NLFOParameter* t = FindShownTarget();
        if (modulator.TargetCount() <= 1 || t == nullptr) return;
        LFOEditorSwitchOff off(modulator);
        if (t->restoreValue >= 0.0) adapter.SetParameter(t->parameterIndex, t->restoreValue, false);
        removed = modulator.TakeOutTarget(shown_.position);
    }
    UpdateParameterList(true);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnTargetRangeChange(NOnNotifyParams* params) {
    if (params != nullptr && params->sender == rangeModeSwitcher) {
        NSynchronizerHolder hold(GetModulatorLock());
        if (NLFOParameter* t = FindShownTarget()) t->rangeMode = targetRangeMode.Get();
    }
    UpdateParameterList(true);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnTargetValueChange(NOnNotifyParams* params) {
    const NObject* sender = params != nullptr ? params->sender : nullptr;
    NSynchronizerHolder hold(GetModulatorLock());
    NLFOParameter* t = FindShownTarget();
    if (t == nullptr) return;  // replaced meanwhile: the notice of that change shows the new target
    if (sender == valueControl)
        t->value.v.f.value = targetValue.Get();
    else if (sender == maxValueControl)
        t->maxValue.v.f.value = targetMaxValue.Get();
    else if (sender == depthControl)
        t->range.v.f.value = targetDepth.Get();
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnTargetFlagChange(NOnNotifyParams* params) {
    {
        NSynchronizerHolder hold(GetModulatorLock());
        NLFOParameter* t = FindShownTarget();
        if (t == nullptr) return;
        t->invert = invertCheck->GetState() == 1;
        t->useFirstRange = useFirstRangeCheck->GetState() == 1;
    }
    if (params != nullptr && params->sender == useFirstRangeCheck) OnTargetRangeChange(params);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnTargetShapeChange(NOnNotifyParams*) {
    // Built before the lock; the target's previous shape goes with the writer, after it.
    NTargetShapeWriter shape(shownShape_);
    NSynchronizerHolder hold(GetModulatorLock());
    if (NLFOParameter* t = FindShownTarget()) shape.Install(*t);
}

// ---- Mode pages -------------------------------------------------------------------------------------------

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnMIDIResetSwitch(NOnItemParams<NCaptionButton*>*) {
    SetContentEnabled(midiResetPanel, modulator.midiResetEnabled);
    midiResetPanel->Refresh();
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnProjectionSwitch(NOnItemParams<NCaptionButton*>*) {
    for (int32_t i = 0; i < 4; ++i) {
        if (projectionPanels[i] == nullptr) continue;
        SetContentEnabled(projectionPanels[i], LFOEditorProjectionFlag(modulator, i));
        projectionPanels[i]->Refresh();
    }
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnFollowerTiming(NOnNotifyParams*) {
    // The initialisation lock first, as InitProcessing takes them: no preparation runs between the steps.
    NSynchronizerHolder initialisation(adapter.InitialisationLock());
    modulator.FollowerSettingsChanged();
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnAdvancedDetectorSettings(NOnClickParams*) {
    if (!advancedDetector_)
        advancedDetector_ = std::make_unique<NAdvancedDetectorSettingsSlot>(modulator, adapter.InitialisationLock());
    advancedDetector_->Open(this);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnHighSpeed(NOnNotifyParams*) {
    modulator.hiSpeed = highSpeedCheck->GetState() == 1;
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnPhaseSyncGroup(NOnNotifyParams*) {
    modulator.phaseSyncGroup = phaseSyncGroupSelector->GetSelected();
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnResetChannel(NOnNotifyParams*) {
    modulator.resetChannel = static_cast<NValueChoice*>(resetChannelSwitcher->GetValue())->Get();
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnSideChain(NOnNotifyParams* params) {
    auto* check = params != nullptr ? dynamic_cast<NCheckBox*>(params->sender) : nullptr;
    if (check == nullptr) return;
    SetSwitch(modulator.sideChain, check->GetState() == 1);
    // One field serves three pages: the other boxes follow.
    for (NCheckBox* other : sideChainChecks)
        if (other != nullptr && other != check) other->SetCheck(NValueLink<int8_t>(check->GetState()));
    if (modulator.sideChain.hostParameter != nullptr) adapter.SendAutomation(modulator.sideChain.hostParameter);
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnMaximize(NOnNotifyParams*) {
    modulator.follower.maximize = maximizeCheck->GetState() == 1;
}

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnEnvelopeMode(NOnNotifyParams*) { UpdateControls(); }

void NAudioEffectPluginToAudioPluginAdapter::LFOEditor::OnSendParameterAutomation(NOnNotifyParams* params) {
    auto* control = params != nullptr ? dynamic_cast<NControl*>(params->sender) : nullptr;
    if (control == nullptr) return;
    const auto* link = dynamic_cast<const LFOEditorAutomationLink*>(
        static_cast<NObject*>(control->systemData.Get(LFOEditorAutomationKey)));
    if (link != nullptr && link->setting.hostParameter != nullptr) adapter.SendAutomation(link->setting.hostParameter);
}
