#include "effect/gui/NRingModulatorEditor.h"

#include "core/text/format/NFormatter.h"
#include "core/threads/NLock.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "gui/style/NStyleTypes.h"
#include "gui/layout/NLayoutSide.h"

namespace {

const char* const NRingModulatorEditorIds[VelmoraAudioEffectPlugin::OscillatorCount] = {"signaleditor0",
                                                                                        "signaleditor1"};

// The help texts name the oscillator from 1.
NString NRingModulatorEditorNumbered(const char* format, int32_t oscillator) {
    return NFormatter(TranslateText(NString(format))).AddInteger(oscillator + 1).GetResult();
}

}  // namespace

NRingModulatorShapeEditor::NRingModulatorShapeEditor(NControl* parentControl, VelmoraAudioEffectPlugin& edited,
                                                     int32_t k, int32_t mode)
    : NSignalGeneratorEditor(parentControl, NString(NRingModulatorEditorIds[k]),
                             NSignalGeneratorHolder(edited.Oscillator(k)), mode, 0),
      effect(edited),
      oscillator(k) {
    NEventBase::ConnectMember(&changed, this, &NRingModulatorShapeEditor::OnShapeChanged);
    // A small caption bar without a title, which carries the presets of the shape.
    SetCaptionType(NCaptionType::Small);
    SetHelp(NRingModulatorEditorNumbered("<name>Oscillator {0} shape</name> defines shape of an oscillator.", k));

    const int32_t index = VelmoraAudioEffectPlugin::EnableIndex(k);
    auto* group = static_cast<NControl*>(effect.Parameter(VelmoraAudioEffectPlugin::GroupIndex(k)).groupControl);
    if (group == nullptr) return;
    enableButton = new NCaptionButton(
        NString("Enable"),
        NContentData::CreateSharedWithTextAndIcon(TranslateText(NString("Enable")),
                                                  static_cast<int32_t>(NStdIcon::Enable), NContentData::PictureLeft),
        true, NValueLink<bool>(effect.Parameter(index).v.s.value != 0));
    enableButton->help =
        TranslateText(NString("<name><img icon=enable> button</name> enables or disables the oscillator."));
    enableButton->SetUserValue(index);
    group->InsertCaptionButton(group->captionButtons.Count(), enableButton);  // owned by the group
    NEventBase::ConnectMember(&enableButton->OnCaptionButtonClick, this, &NRingModulatorShapeEditor::OnEnableClicked);
}

void NRingModulatorShapeEditor::UpdateLayout() {
    NSignalGeneratorEditor::UpdateLayout();
    if (enableButton == nullptr) return;
    bool on = false;
    {
        NSynchronizerHolder hold(effect.StateLock());
        on = effect.Parameter(VelmoraAudioEffectPlugin::EnableIndex(oscillator)).v.s.value != 0;
    }
    enableButton->SetSwitched(on);
}

void NRingModulatorShapeEditor::OnShapeChanged(NOnNotifyParams*) { effect.OnShapeEdited(); }

void NRingModulatorShapeEditor::OnEnableClicked(NOnItemParams<NCaptionButton*>* params) {
    NCaptionButton* button = params != nullptr ? params->item : nullptr;
    if (button == nullptr) return;
    // The switch the button stands for, as it was given the index when it was made.
    const int32_t index = button->GetUserValue();
    if (index < 0 || index >= VelmoraAudioEffectPlugin::ParameterCount) return;
    {
        NSynchronizerHolder hold(effect.StateLock());
        effect.Parameter(index).v.s.value = button->IsSwitched() ? 1 : 0;
    }
    effect.OnEnableButton(index);
}

void* NRingModulatorEditor::BuildOscillatorEditor(VelmoraAudioEffectPlugin& effect, void* parent, int32_t oscillator,
                                                  int32_t mode) {
    NControl* container = parent != nullptr ? *static_cast<NControl**>(parent) : nullptr;
    if (container == nullptr || oscillator < 0 || oscillator >= VelmoraAudioEffectPlugin::OscillatorCount)
        return nullptr;
    // The second editor joins the row the first one started: the last layout of the container.
    NLayout* row = oscillator == 0 || container->layouts.IsEmpty() ? new NLayoutTop(container)
                                                                   : container->layouts[container->layouts.Count() - 1];
    auto* editor = new NRingModulatorShapeEditor(container, effect, oscillator, mode);  // owned by the container
    row->AddControl(editor);
    return static_cast<NParameterEditorView*>(editor);
}

void InstallRingModulatorEditor() {
    static NRingModulatorEditor builder;
    VelmoraAudioEffectPlugin::SetEditorBuilder(&builder);
}
