#include "editor/midi/NControllerEditor.h"

#include <cmath>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/values/NControlValue.h"
#include "controls/values/NSwitcher.h"
#include "controls/values/NTracker.h"
#include "core/NException.h"
#include "dialogs/NDialogSizing.h"
#include "editor/midi/NControllerListBox.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/content/NContentData.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

using NControllerEditorWindow = NAudioEffectPluginToAudioPluginAdapter::ControllerEditor;

NControllerEditorWindow::ParameterSelector NControllerEditorWindow::parameterSelector = nullptr;
NControllerEditorWindow::PresetBarBuilder NControllerEditorWindow::presetBarBuilder = nullptr;
NControllerEditorWindow::LearnDelivery NControllerEditorWindow::learnDelivery = nullptr;

const char* const NControllerEditorWindow::ChannelNames[17] = {"All", "1",  "2",  "3",  "4",  "5",  "6",  "7", "8",
                                                               "9",   "10", "11", "12", "13", "14", "15", "16"};

namespace {

constexpr uint8_t NControllerEditorFaceFlags = 24;
constexpr int32_t NControllerEditorControllerNames = 132;

struct NControllerEditorNamedController {
    int32_t number;
    const char* name;
};

const NControllerEditorNamedController NControllerEditorNamed[] = {
    {0, "Bank select"},
    {1, "Modulation wheel"},
    {2, "Breath controller"},
    {4, "Foot controller"},
    {5, "Portamento time"},
    {6, "Data entry MSB"},
    {7, "Main volume"},
    {8, "Balance"},
    {10, "Pan"},
    {12, "Effect control 1"},
    {13, "Effect control 2"},
    {16, "General purpose 1"},
    {17, "General purpose 2"},
    {18, "General purpose 3"},
    {19, "General purpose 4"},
    {64, "Damper pedal"},
    {65, "Portamento"},
    {66, "Sostenuto"},
    {67, "Soft pedal"},
    {68, "Legato footswitch"},
    {69, "Hold 2"},
    {70, "Sound variation"},
    {71, "Timbre/harmonic content"},
    {72, "Release time"},
    {73, "Attack time"},
    {74, "Brightness"},
    {80, "General purpose 5"},
    {81, "General purpose 6"},
    {82, "General purpose 7"},
    {83, "General purpose 8"},
    {84, "Portamento control"},
    {91, "Effects 1 depth"},
    {92, "Effects 2 depth"},
    {93, "Effects 3 depth"},
    {94, "Effects 4 depth"},
    {95, "Effects 5 depth"},
    {96, "Data increment"},
    {97, "Data decrement"},
    {121, "Reset controllers"},
    {122, "Local control"},
    {123, "All notes off"},
    {124, "Omni off"},
    {125, "Omni on"},
    {126, "Mono on"},
    {127, "Poly on"},
};

const char* const NControllerEditorHelpControllers =
    "<name>Controllers panel</name> contains settings of MIDI controllers.";
const char* const NControllerEditorHelpParameter =
    "<name>Parameter button</name> lets you choose the parameter being controlled. The set contains all "
    "automatable parameters.";
const char* const NControllerEditorHelpLearn = "<name>Learn</name> enables or disables MIDI learn.";
const char* const NControllerEditorHelpChannel = "<name>Channel</name> defines controller MIDI channel.";
const char* const NControllerEditorHelpController = "<name>Controller</name> defines source controller.";
const char* const NControllerEditorHelpValue =
    "<name>Value</name> defines center value (or minimum in case <reference>interval mode</reference> is used).";
const char* const NControllerEditorHelpMaxValue =
    "<name>Max value</name> defines maximum value in case <reference>interval mode</reference> is used.";
const char* const NControllerEditorHelpDepth =
    "<name>Depth</name> defines the value range, size of the interval from which the values are used.";
const char* const NControllerEditorHelpRangeMode =
    "<name>Range mode</name> defines how the parameter range is deduced. <p><value>Up and down</value> mode makes "
    "the values go above and below selected <reference>Value</reference>, which is considered the center. The "
    "interval is compressed if necessary. For example, when value is 10% and range 100%, possible outputs are "
    "going from 0% to 20%, thus maximal interval around 10%.<p><value>Full range mode</value> is similar, except "
    "the interval is never compressed, so the selected value may not be the center anymore. For example, when "
    "value is 10% and range 50%, possible outputs are going from 0% to 50%. But if value is 50%, then the interval "
    "is from 25% to 75%.<p><value>Up/down only modes</value> goes from the selected value up/down only. For "
    "example, when value is 10% and range 50%, possible outputs are going from 10% to 60% in up only mode."
    "<p><value>Interval mode</value> is the most simple and goes between specified value and maximal value.";
const char* const NControllerEditorHelpInvert =
    "<name>Invert</name> checkbox inverts the controller shape, so minimum becomes maximum etc.";
const char* const NControllerEditorHelpNotes =
    "<name>Notes panel</name> contains settings of MIDI note controllers, thus if you want to control parameters "
    "using MIDI keys.";
const char* const NControllerEditorHelpNote =
    "<name>Note</name> defines controller's target MIDI note. It is used only in On/off mode.";
const char* const NControllerEditorHelpMode =
    "<name>Mode</name> controls how the controller works. <value>Logarithmic</value> scale is useful for "
    "oscillator frequencies, however may not be useful for general parameters. <value>On/off</value> modes react "
    "only to single notes and can be used for triggers. <value>Switch</value> modes are similar, but only "
    "recognize when a note is pressed. In all octaves mode it doesn't matter which octave is used. So this is "
    "useful, when you for example want use any note C to switch something on and off.";
const char* const NControllerEditorHelpMinValue =
    "<name>Min value</name> defines minimum value for the target parameter.";
const char* const NControllerEditorHelpNoteMaxValue =
    "<name>Max value</name> defines maximum value for the target parameter.";
const char* const NControllerEditorHelpTrigger =
    "<name>Preset switch trigger panel</name> lets you select a MIDI controller, which will switch presets. It "
    "provides the same action as clicking the arrows next to the main preset button. When the controller value "
    "gets below 33%, previous preset is loaded. When the controller value gets above 66%, next preset is loaded.";
const char* const NControllerEditorHelpWindow =
    "<name>MIDI settings</name> window lets you configure, how the plugin reacts to various MIDI messages. You "
    "can use MIDI controllers, MIDI notes and you can also configure a controller to switch between presets, "
    "which is especially useful for realtime performances.";

NString NControllerEditorText(const char* text) { return TranslateText(NString(text)); }

NSharedContent NControllerEditorFace(const NString& text) {
    return NContentData::CreateSharedFromString(text, NControllerEditorFaceFlags);
}

NSharedContent NControllerEditorLabel(const char* text) {
    return NContentData::CreateSharedFromString(NControllerEditorText(text), NControlValue::LabelTextFlags);
}

// The context of a parameter-valued tracker's text: whose selected slot's target speaks for the value.
// Also known as ControllerEditor::ParameterTag.
class NControllerEditorParameterTag : public NObject {
public:
    NControllerEditorParameterTag(NControllerEditorWindow* window, bool notes) : editor(window), noteSlots(notes) {}
    int32_t TargetIndex() const {
        if (noteSlots) {
            return editor->adapter->controllerSlots.notes[editor->SelectedNoteSlot()].parameterIndex;
        }
        return editor->adapter->controllerSlots.controllers[editor->SelectedControllerSlot()].parameterIndex;
    }
    NControllerEditorWindow* editor;
    bool noteSlots;
};

// A switched panel's contents follow its switch; the panel itself stays enabled, so that its caption's
// "Enable" still takes clicks.
void NControllerEditorSetContentEnabled(NPanel* panel, bool on) { panel->SetContentEnabled(on); }

// A framed panel with a caption, put into a new top layout of parent: one of the window's three switched panels
// (the window's own), or a plain panel inside one of them, whose minimal size its layouts give.
NPanel* NControllerEditorPanel(NControl* parent, const char16_t* id, const char* caption, NCaptionType type) {
    NPanel* panel = new NPanel(parent, NString(id));  // owned by parent
    panel->SetCaption(NControllerEditorText(caption), type);
    panel->SetFlag(NControlFlag::UseStyleDefaultSize, false);
    (new NLayoutTop(parent))->AddControl(panel);
    return panel;
}

// A toggle caption button bound to flag, appended to the panel's caption.
NCaptionButton* NControllerEditorCaptionToggle(NControl* panel, const char16_t* id, const char* text, bool* flag) {
    auto* button = new NCaptionButton(NString(id), NControllerEditorFace(NControllerEditorText(text)), true,
                                      NValueLink<bool>(flag));
    panel->InsertCaptionButton(panel->captionButtons.Count(), button);  // owned by the panel
    return button;
}

// The control's value is made here, its pointer kept for the editor, and it stays in a holder until the
// control owns it.
template <class Control, class Value, class... Args>
Control* NControllerEditorLabelled(NControl* parent, const char16_t* id, const char* label, const char* help,
                                   Value*& kept, Args&&... valueArguments) {
    auto value = NMakeOwned<Value>(std::forward<Args>(valueArguments)...);
    kept = value.Get();
    auto* control = new Control(parent, NString(id), std::move(value));  // owned by parent, owning the value
    control->SetHelp(NControllerEditorText(help));
    NControl::AddLabel(parent, NControllerEditorLabel(label), control);
    return control;
}

// The "Channel" and "Controller" switchers of a controller source (a slot or the preset trigger), bound to
// its channel and controller number, with their values kept for the editor.
struct NControllerEditorSourceControls {
    NSwitcher* channel;
    NSwitcher* controller;
};
NControllerEditorSourceControls NControllerEditorSource(NControl* parent, int32_t& channel, int32_t& controller,
                                                        const NStringList& controllerNames,
                                                        NControllerEditorWindow::ChannelValue*& channelValue,
                                                        NControllerEditorWindow::ControllerValue*& controllerValue) {
    NControllerEditorSourceControls controls{};
    controls.channel =
        NControllerEditorLabelled<NSwitcher>(parent, u"Channel", "Channel", NControllerEditorHelpChannel, channelValue,
                                             NValueLink<int32_t>(&channel), NControllerEditorWindow::ChannelNames, 17);
    controls.controller = NControllerEditorLabelled<NSwitcher>(
        parent, u"Controller", "Controller", NControllerEditorHelpController, controllerValue,
        NValueLink<int32_t>(&controller), controllerNames, NControllerEditorControllerNames);
    return controls;
}

// Points a caption toggle at another flag and redraws it.
void NControllerEditorRebind(NCaptionButton* button, bool* flag) { button->switched.Apply(NValueLink<bool>(flag)); }

// The parts the controllers and notes panels share: the switched panel with its "Enable" toggle, the slot
// list (made by makeList inside the panel), the "Parameter" button, and the "MIDI" sub-panel with its
// "Learn" toggle and the "Values" sub-panel, each with its empty grid.
struct NControllerEditorListPanel {
    NPanel* panel;
    NCaptionButton* enable;
    NButton* parameter;
    NPanel* midi;
    NCaptionButton* learn;
    NPanel* values;
};

template <class MakeList>
NControllerEditorListPanel NControllerEditorBuildListPanel(NControl* window, const char16_t* id, const char* caption,
                                                           const char* help, bool* enabled, bool* firstLearn,
                                                           MakeList makeList) {
    NControllerEditorListPanel parts{};
    parts.panel = NControllerEditorPanel(window, id, caption, NCaptionType::Normal);
    parts.panel->SetHelp(NControllerEditorText(help));
    parts.enable = NControllerEditorCaptionToggle(parts.panel, u"Enable", "Enable", enabled);
    NControl* list = makeList(parts.panel);
    list->minimalClientWidth = 150;
    // Wide enough for the parameter names, whatever the style's default size of lists.
    list->SetFlag(NControlFlag::UseStyleDefaultSize, false);
    list->SetSize(150, 200);
    (new NLayoutLeft(parts.panel))->AddControl(list);
    parts.parameter = new NButton(parts.panel, NString(u"Parameter"), NControllerEditorFace(NString()));
    parts.parameter->SetHelp(NControllerEditorText(NControllerEditorHelpParameter));
    (new NLayoutTop(parts.panel))->AddControl(parts.parameter);

    parts.midi = NControllerEditorPanel(parts.panel, u"MIDI", "MIDI", NCaptionType::Small);
    parts.learn = NControllerEditorCaptionToggle(parts.midi, u"Learn", "Learn", firstLearn);
    parts.learn->help = NControllerEditorText(NControllerEditorHelpLearn);
    new NLayoutGrid(parts.midi, 4, 0);  // owned by the panel
    parts.values = NControllerEditorPanel(parts.panel, u"Values", "Values", NCaptionType::Small);
    new NLayoutGrid(parts.values, 2, 0);  // owned by the panel
    return parts;
}

}  // namespace

void NControllerEditorWindow::SlotValueText(NString& out, NValue& value, const NString& in) {
    auto& number = static_cast<NControllerEditorWindow::NumberValue&>(value);
    auto* tag = static_cast<NControllerEditorParameterTag*>(static_cast<NObject*>(value.tag.Payload()));
    if (tag == nullptr || tag->editor->controllerList == nullptr || tag->editor->noteList == nullptr) {
        out = in.IsEmpty() ? number.FormatValue() : NString();
        return;
    }
    NAudioEffectPluginToAudioPluginAdapter& adapter = *tag->editor->adapter;
    const int32_t index = tag->TargetIndex();
    if (in.IsEmpty()) {
        out = adapter.GetParameterValueNameFrom01(index, number.Get());
        return;
    }
    out = NString();
    const double parsed = adapter.ParseParameterValueName(index, in);
    // A text the parameter reads as no number answers NaN, which the limits below would store as it is:
    // the slot keeps its value.
    if (!std::isfinite(parsed)) return;
    number.Set(parsed < 0.0 ? 0.0 : (parsed > 1.0 ? 1.0 : parsed));
}

NStringList NControllerEditorWindow::MakeControllerNames() {
    NStringList names;
    size_t named = 0;
    for (int32_t k = 0; k < 128; ++k) {
        NString text = NString::FormatInteger(k, 10);
        if (named < std::size(NControllerEditorNamed) && NControllerEditorNamed[named].number == k)
            text = text + NString(" - ") + NString(NControllerEditorNamed[named++].name);
        names.Add(text);
    }
    for (const char* source : {"Aftertouch", "Pitch-bend", "Velocity (on & off)", "Velocity (on)"})
        names.Add(NControllerEditorText(source));
    return names;
}

NControllerEditorWindow::ControllerEditor(NAudioEffectPluginToAudioPluginAdapter* owner)
    : NWindow(nullptr, NString(u"MIDISettings")), adapter(owner), controllerNames(MakeControllerNames()) {
    NWindow::InitializeWindow(this, nullptr, NControllerEditorText("MIDI settings"), true, 0, 0, 1, 1, 0);
    SetHelp(NControllerEditorText(NControllerEditorHelpWindow));
    SetFlag(NControlFlag::SaveSubControlState, false);
    minimalClientWidth = 600;
    if (presetBarBuilder != nullptr) presetBarBuilder(*this);

    NControllerSlots& slots = adapter->controllerSlots;
    controllerEdit = slots.controllers[0];
    noteEdit = slots.notes[0];
    NController& firstController = controllerEdit;
    NNoteController& firstNote = noteEdit;
    auto hold = LockExclusive();

    // ---- Controllers ----
    const NControllerEditorListPanel controllerParts = NControllerEditorBuildListPanel(
        this, u"Controllers", "Controllers", NControllerEditorHelpControllers, &slots.controllersEnabled,
        &controllerLearn[0], [&](NPanel* panel) {
            return controllerList = new ControllerListBox(panel, NString(u"Controllers"), adapter);  // owned by panel
        });
    controllersPanel = controllerParts.panel;
    controllersEnableButton = controllerParts.enable;
    controllerParameterButton = controllerParts.parameter;
    controllerLearnButton = controllerParts.learn;
    NPanel* midi = controllerParts.midi;
    NPanel* values = controllerParts.values;
    const NControllerEditorSourceControls controllerSource =
        NControllerEditorSource(midi, firstController.channel, firstController.controller, controllerNames,
                                controllerChannelValue, controllerNumberValue);
    controllerChannel = controllerSource.channel;
    controllerNumber = controllerSource.controller;

    controllerValue =
        NControllerEditorLabelled<NTracker>(values, u"Value", "Value", NControllerEditorHelpValue, controllerValueValue,
                                            NValueLink<double>(&firstController.value.v.f.value), 0.0, 1.0);
    controllerMaxValue = NControllerEditorLabelled<NTracker>(
        values, u"MaxValue", "Max value", NControllerEditorHelpMaxValue, controllerMaxValueValue,
        NValueLink<double>(&firstController.maxValue.v.f.value), 0.0, 1.0);
    controllerDepth =
        NControllerEditorLabelled<NTracker>(values, u"Depth", "Depth", NControllerEditorHelpDepth, controllerDepthValue,
                                            NValueLink<double>(&firstController.range.v.f.value), 0.0, 1.0);
    controllerRangeMode =
        NControllerEditorLabelled<NSwitcher>(values, u"Range mode", "Range mode", NControllerEditorHelpRangeMode,
                                             controllerRangeModeValue, NValueLink<int32_t>(&firstController.rangeMode));
    controllerInvert = new NCheckBox(values, NString(u"Invert"), NControllerEditorFace(NControllerEditorText("Invert")),
                                     NValueLink<int8_t>(reinterpret_cast<int8_t*>(&firstController.invert.v.s.value)));
    controllerInvert->SetHelp(NControllerEditorText(NControllerEditorHelpInvert));
    (new NLayoutTop(values))->AddControl(controllerInvert);

    // ---- Notes ----
    const NControllerEditorListPanel noteParts = NControllerEditorBuildListPanel(
        this, u"Notes", "Notes", NControllerEditorHelpNotes, &slots.noteControllersEnabled, &noteLearn[0],
        [&](NPanel* panel) {
            return noteList = new NoteListBox(panel, NString(u"NoteControllers"), adapter);  // owned by panel
        });
    notesPanel = noteParts.panel;
    notesEnableButton = noteParts.enable;
    noteParameterButton = noteParts.parameter;
    noteLearnButton = noteParts.learn;
    NPanel* noteMidi = noteParts.midi;
    NPanel* noteValues = noteParts.values;
    noteChannel = NControllerEditorLabelled<NSwitcher>(noteMidi, u"Channel", "Channel", NControllerEditorHelpChannel,
                                                       noteChannelValue, NValueLink<int32_t>(&firstNote.channel),
                                                       ChannelNames, 17);
    noteNumber = NControllerEditorLabelled<NSwitcher>(noteMidi, u"Note", "Note", NControllerEditorHelpNote, noteValue,
                                                      NValueLink<int>(&firstNote.note), 0, 127);

    noteMode = NControllerEditorLabelled<NSwitcher>(noteValues, u"Mode", "Mode", NControllerEditorHelpMode,
                                                    noteModeValue, NValueLink<int32_t>(&firstNote.mode));
    noteMinValue = NControllerEditorLabelled<NTracker>(noteValues, u"MinValue", "Min value",
                                                       NControllerEditorHelpMinValue, noteMinValueValue,
                                                       NValueLink<double>(&firstNote.value.v.f.value), 0.0, 1.0);
    noteMaxValue = NControllerEditorLabelled<NTracker>(noteValues, u"MaxValue", "Max value",
                                                       NControllerEditorHelpNoteMaxValue, noteMaxValueValue,
                                                       NValueLink<double>(&firstNote.maxValue.v.f.value), 0.0, 1.0);

    // ---- Preset switch trigger ----
    PresetController& trigger = adapter->previousNextPresetController;
    presetTriggerPanel =
        NControllerEditorPanel(this, u"PresetSwitchTrigger", "Preset switch trigger", NCaptionType::Normal);
    presetTriggerPanel->SetHelp(NControllerEditorText(NControllerEditorHelpTrigger));
    presetTriggerEnableButton =
        NControllerEditorCaptionToggle(presetTriggerPanel, u"Enable", "Enable", &trigger.enabled);
    presetTriggerLearnButton =
        NControllerEditorCaptionToggle(presetTriggerPanel, u"Learn", "Learn", &presetTriggerLearn);
    presetTriggerLearnButton->help = NControllerEditorText(NControllerEditorHelpLearn);
    new NLayoutGrid(presetTriggerPanel, 2, 0);  // owned by the panel
    const NControllerEditorSourceControls triggerSource =
        NControllerEditorSource(presetTriggerPanel, trigger.channel, trigger.controller, controllerNames,
                                presetTriggerChannelValue, presetTriggerControllerValue);
    presetTriggerChannel = triggerSource.channel;
    presetTriggerController = triggerSource.controller;

    AddOkCancelButtons(this, false);

    // Slots of both lists without a target name take the name of the parameter they point at, so that the
    // rows show it.
    for (NController& slot : slots.controllers)
        if (slot.parameterID.IsEmpty()) slot.parameterID = adapter->GetParameterID(slot.parameterIndex);
    for (NNoteController& slot : slots.notes)
        if (slot.parameterID.IsEmpty()) slot.parameterID = adapter->GetParameterID(slot.parameterIndex);

    for (NumberValue* value : {controllerValueValue, controllerMaxValueValue, noteMinValueValue, noteMaxValueValue})
        value->SetTextHook(
            &NControllerEditorWindow::SlotValueText,
            new NControllerEditorParameterTag(this, value == noteMinValueValue || value == noteMaxValueValue), true);
    // The six switchers are re-read as well: their values are pointed at the newly selected slot too, and
    // left out they would go on showing the previous row's channel, source, range mode, note and mode.
    for (NControl* control : {static_cast<NControl*>(controllerValue), static_cast<NControl*>(controllerMaxValue),
                              static_cast<NControl*>(controllerDepth), static_cast<NControl*>(controllerInvert),
                              static_cast<NControl*>(noteMinValue), static_cast<NControl*>(noteMaxValue),
                              static_cast<NControl*>(controllerChannel), static_cast<NControl*>(controllerNumber),
                              static_cast<NControl*>(controllerRangeMode), static_cast<NControl*>(noteChannel),
                              static_cast<NControl*>(noteNumber), static_cast<NControl*>(noteMode)})
        valueControls.Add(control);

    for (NCaptionButton* button : {controllersEnableButton, notesEnableButton, presetTriggerEnableButton})
        NEventBase::ConnectMember(&button->OnCaptionButtonClick, this, &NControllerEditorWindow::OnEnableClicked);
    NEventBase::ConnectMember(&controllerList->OnSelectionChange, this, &NControllerEditorWindow::OnListSelect);
    NEventBase::ConnectMember(&noteList->OnSelectionChange, this, &NControllerEditorWindow::OnListSelect);
    NEventBase::ConnectMember(&controllerParameterButton->clickEvent, this, &NControllerEditorWindow::OnChangeTarget);
    NEventBase::ConnectMember(&noteParameterButton->clickEvent, this, &NControllerEditorWindow::OnChangeNoteTarget);
    for (NControl* control : {static_cast<NControl*>(controllerChannel), static_cast<NControl*>(controllerNumber),
                              static_cast<NControl*>(controllerValue), static_cast<NControl*>(controllerMaxValue),
                              static_cast<NControl*>(controllerDepth), static_cast<NControl*>(controllerRangeMode),
                              static_cast<NControl*>(controllerInvert)})
        NEventBase::ConnectMember(&control->changed, this, &NControllerEditorWindow::OnControllerValueChanged);
    for (NControl* control :
         {static_cast<NControl*>(noteChannel), static_cast<NControl*>(noteNumber), static_cast<NControl*>(noteMode),
          static_cast<NControl*>(noteMinValue), static_cast<NControl*>(noteMaxValue)})
        NEventBase::ConnectMember(&control->changed, this, &NControllerEditorWindow::OnNoteValueChanged);

    Actualise();
    OnEnableSwitchesChanged();
    // The panels take the room their contents need rather than the style's default panel size: the inner
    // ones first, as the outer ones are measured from them.
    NDialogGrowToMinimalSize(this);
    for (NPanel* panel : {midi, values, noteMidi, noteValues, controllersPanel, notesPanel, presetTriggerPanel})
        panel->SetSize(panel->minimalWidth, panel->minimalHeight);
    NDialogGrowToMinimalSize(this);
}

NControllerEditorWindow::~ControllerEditor() {
    if (adapter->openMIDISettings == this) adapter->openMIDISettings = nullptr;
    // The controls still reach the window's names list through their values: they go first.
    DeleteChildren(0);
}

namespace {

int32_t NControllerEditorClampSlot(int32_t row) {
    return row < 0 ? 0 : (row >= NControllerSlots::Count ? NControllerSlots::Count - 1 : row);
}

}  // namespace

int32_t NControllerEditorWindow::SelectedControllerSlot() const {
    return NControllerEditorClampSlot(controllerList->current);
}

int32_t NControllerEditorWindow::SelectedNoteSlot() const { return NControllerEditorClampSlot(noteList->current); }

void NControllerEditorWindow::Actualise() {
    auto hold = LockExclusive();
    NControllerSlots& slots = adapter->controllerSlots;
    const int32_t c = SelectedControllerSlot();
    const int32_t n = SelectedNoteSlot();
    controllerEdit = slots.controllers[c];
    controllerEditSlot = c;
    noteEdit = slots.notes[n];
    noteEditSlot = n;
    NController& controller = controllerEdit;
    NNoteController& note = noteEdit;

    controllerParameterButton->SetSharedContent(NControllerEditorFace(controller.parameterID));
    controllerChannelValue->Bind(NValueLink<int32_t>(&controller.channel));
    controllerNumberValue->Bind(NValueLink<int32_t>(&controller.controller));
    NControllerEditorRebind(controllerLearnButton, &controllerLearn[c]);
    controllerValueValue->Bind(NValueLink<double>(&controller.value.v.f.value));
    controllerMaxValueValue->Bind(NValueLink<double>(&controller.maxValue.v.f.value));
    controllerDepthValue->Bind(NValueLink<double>(&controller.range.v.f.value));
    controllerRangeModeValue->Bind(NValueLink<int32_t>(&controller.rangeMode));
    controllerInvert->SetCheck(NValueLink<int8_t>(reinterpret_cast<int8_t*>(&controller.invert.v.s.value)));

    noteParameterButton->SetSharedContent(NControllerEditorFace(note.parameterID));
    noteChannelValue->Bind(NValueLink<int32_t>(&note.channel));
    noteValue->Bind(NValueLink<int>(&note.note));
    NControllerEditorRebind(noteLearnButton, &noteLearn[n]);
    noteModeValue->Bind(NValueLink<int32_t>(&note.mode));
    noteMinValueValue->Bind(NValueLink<double>(&note.value.v.f.value));
    noteMaxValueValue->Bind(NValueLink<double>(&note.maxValue.v.f.value));

    for (NControl* control : valueControls)
        if (auto* valueControl = dynamic_cast<NControlValue*>(control)) valueControl->Actualise();
    // The "Learn" captions and the box show other flags now.
    controllersPanel->Invalidate();
    notesPanel->Invalidate();
}

void NControllerEditorWindow::OnControllerValueChanged(NOnNotifyParams*) {
    const NController& edited = controllerEdit;
    adapter->controllerSlots.EditController(controllerEditSlot, [&](NController& slot) {
        slot.channel = edited.channel;
        slot.controller = edited.controller;
        slot.value.v.f.value = edited.value.v.f.value;
        slot.maxValue.v.f.value = edited.maxValue.v.f.value;
        slot.range.v.f.value = edited.range.v.f.value;
        slot.rangeMode = edited.rangeMode;
        slot.invert.v.s.value = edited.invert.v.s.value;
    });
}

void NControllerEditorWindow::OnNoteValueChanged(NOnNotifyParams*) {
    const NNoteController& edited = noteEdit;
    adapter->controllerSlots.EditNote(noteEditSlot, [&](NNoteController& slot) {
        slot.channel = edited.channel;
        slot.note = edited.note;
        slot.mode = edited.mode;
        slot.value.v.f.value = edited.value.v.f.value;
        slot.maxValue.v.f.value = edited.maxValue.v.f.value;
    });
}

void NControllerEditorWindow::OnControllerLearned(int32_t channel, int32_t number) {
    bool changed = false;
    for (int32_t k = 0; k < NControllerSlots::Count; ++k) {
        if (!controllerLearn[k]) continue;
        // Channel and source change together: a block never pairs the new channel with the old source.
        adapter->controllerSlots.EditController(k, [&](NController& slot) {
            slot.channel = channel;
            slot.controller = number;
        });
        changed = true;
    }
    if (changed) {
        Actualise();
        Refresh();
    }
    if (presetTriggerLearn) {
        adapter->previousNextPresetController.channel = channel;
        adapter->previousNextPresetController.controller = number;
        presetTriggerChannel->Actualise();
        presetTriggerController->Actualise();
        presetTriggerPanel->Refresh();
    }
}

void NControllerEditorWindow::OnNoteLearned(int32_t channel, int32_t note) {
    bool changed = false;
    for (int32_t k = 0; k < NControllerSlots::Count; ++k) {
        if (!noteLearn[k]) continue;
        adapter->controllerSlots.EditNote(k, [&](NNoteController& slot) {
            slot.channel = channel;
            slot.note = note;
        });
        changed = true;
    }
    if (changed) {
        Actualise();
        Refresh();
    }
}

void NControllerEditorWindow::OnEnableSwitchesChanged() {
    NControllerEditorSetContentEnabled(controllersPanel, adapter->controllerSlots.controllersEnabled);
    NControllerEditorSetContentEnabled(notesPanel, adapter->controllerSlots.noteControllersEnabled);
    NControllerEditorSetContentEnabled(presetTriggerPanel, adapter->previousNextPresetController.enabled);
    Refresh();
}

void NControllerEditorWindow::OnEnableClicked(NOnItemParams<NCaptionButton*>*) { OnEnableSwitchesChanged(); }

// The window's own Actualise, then Refresh, as the window's construction connects each list: binding the
// controls to the newly selected slot is the layout update a list change needs.
void NControllerEditorWindow::OnListSelect(NOnNotifyParams*) {
    Actualise();
    Refresh();
}

void NControllerEditorWindow::OnChangeTarget(NOnClickParams*) {
    if (parameterSelector == nullptr) return;
    const int32_t i = SelectedControllerSlot();
    const int32_t chosen = parameterSelector(this, *adapter, adapter->controllerSlots.controllers[i].parameterIndex);
    if (chosen < 0) return;
    const NString id = adapter->GetParameterID(chosen);
    adapter->controllerSlots.EditController(i, [&](NController& slot) {
        slot.parameterIndex = chosen;
        slot.parameterID = id;
    });
    Actualise();
    Refresh();
}

void NControllerEditorWindow::OnChangeNoteTarget(NOnClickParams*) {
    if (parameterSelector == nullptr) return;
    const int32_t i = SelectedNoteSlot();
    const int32_t chosen = parameterSelector(this, *adapter, adapter->controllerSlots.notes[i].parameterIndex);
    if (chosen < 0) return;
    const NString id = adapter->GetParameterID(chosen);
    adapter->controllerSlots.EditNote(i, [&](NNoteController& slot) {
        slot.parameterIndex = chosen;
        slot.parameterID = id;
    });
    Actualise();
    Refresh();
}

void NControllerEditorWindow::FireClosed() {
    OnMIDISettingsClosed(nullptr);
    KillTimer();
    NWindow::FireClosed();
}

void NControllerEditorWindow::StartLearnTicks() {
    if (learnDelivery == nullptr) return;
    SetFlag(NControlFlag::TimerRunning);
    auto hold = LockExclusive();
    if (NWindowSystem* windowSystem = GetWindowSystem()) windowSystem->SetControlTimer(this, LearnTickInterval);
}

void NControllerEditorWindow::Redraw() {
    if (learnDelivery != nullptr && adapter->openMIDISettings == this) learnDelivery(*adapter);
}

// Forgetting the window also ends its learning, before the window is destroyed: a closed window's learning
// rows, which no window shows and none can switch off (a new window starts with every "Learn" off), would
// otherwise take the channel and source of every later MIDI message, overwriting the slots' sources unseen.
void NControllerEditorWindow::OnMIDISettingsClosed(NOnNotifyParams*) {
    if (adapter->openMIDISettings == this) adapter->openMIDISettings = nullptr;
}

bool NControllerEditorWindow::SavePreset(NXMLItem& preset, int32_t index, void* parent, bool quiet) {
    NControllersPresetBase controllers{adapter};
    return NPresetHooks<NControllersPresetBase>::Save(controllers, preset, index, parent, quiet);
}

bool NControllerEditorWindow::LoadPreset(NXMLItem& preset) {
    NControllersPresetBase controllers{adapter};
    NPresetHooks<NControllersPresetBase>::Load(controllers, preset, this);
    Refresh();
    Actualise();
    return true;
}

// ---- The adapter's side ----------------------------------------------------------------------------------

NControllerEditorWindow* NAudioEffectPluginToAudioPluginAdapter::OpenMIDISettings() {
    auto* window = new NControllerEditorWindow(this);  // owned by the holder below
    openMIDISettings = window;
    midiSettingsHolder.Set(window, true);
    NCatchAll("LFOEditor", [&] {
        window->ShowWindow();
        window->StartLearnTicks();
    });
    return window;
}

void NControllerEditorWindow::RefreshPresetView() {
    Actualise();
    controllerList->Invalidate();
    noteList->Invalidate();
}

void NAudioEffectPluginToAudioPluginAdapter::RefreshMIDISettingsWindow() {
    NControllerEditorWindow* window = openMIDISettings;
    if (window == nullptr) return;
    window->controllerList->Invalidate();
    window->noteList->Invalidate();
    // The value controls show copies of the slots: taken again.
    window->Actualise();
}
