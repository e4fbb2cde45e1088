#include "editor/modulators/NModulatorEditorSlots.h"

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "core/NException.h"
#include "editor/frame/NAdapterEditorFrame.h"
#include "shapes/gui/envelopes/NADSREditor.h"
#include "shapes/gui/NSignalGeneratorEditor.h"
#include "gui/content/NContentData.h"
#include "gui/style/NStyleTypes.h"
#include "gui/layout/NLayoutSide.h"

namespace {

NString ModulatorEditorSlotsText(const char* text) { return TranslateText(NString(text), NString()); }

NString ModulatorEditorSlotsNumbered(const char16_t* prefix, int32_t n) {
    NString number;
    return NString(prefix) + NString::FromInteger(number, n, 10);
}

NSharedContent ModulatorEditorSlotsIcon(NStdIcon icon) {
    return NContentData::CreateSharedWithStdIcon(static_cast<int32_t>(icon), 0);
}

}  // namespace

NModulatorButtonHooks& GetModulatorButtonHooks() noexcept {
    static NModulatorButtonHooks hooks;
    return hooks;
}

NModulatorEditorSlots::~NModulatorEditorSlots() {
    for (int32_t m = 0; m < Count; ++m) {
        if (open_[m] != nullptr) ClearNotes(m);
        open_[m] = nullptr;
        kept_[m].reset();
    }
}

int32_t NModulatorEditorSlots::IndexOf(const NObject* control) const noexcept {
    const int32_t m = NEditorControlIndex::Of(dynamic_cast<const NControl*>(control));
    return m >= 0 && m < Count ? m : -1;
}

void NModulatorEditorSlots::ClearNotes(int32_t index) noexcept {
    NLFO& modulator = adapter.modulators[index];
    modulator.shapeEditor = nullptr;
    modulator.envelope.editor = nullptr;
}

void NModulatorEditorSlots::CreateModulatorButtons(NControl* parent) {
    auto* row = new NLayoutTop(parent);  // owned by parent
    for (int32_t m = 0; m < Count; ++m) {
        auto* button = new NButton(parent, ModulatorEditorSlotsNumbered(u"lfo", m));
        button->SetHelp(ModulatorEditorSlotsText(
            "<name>Modulator button</name> displays settings of the modulator. It also contains checkbox which you "
            "can use to enable or disable the modulator. Click on it using your right mouse button or use the "
            "<reference><img icon=pencil> button</reference> to display additional menu with learning capabilities "
            "- <reference>Learn</reference> activates the learning mode, <reference>Clear & learn</reference> also "
            "deletes all associated parameters and then activates the learning mode. After that every parameter you "
            "touch will be associated to the modulator including the range you moved. Learning mode is then stopped "
            "by clicking the modulator button."));
        NEditorControlIndex::Set(button, m);
        row->AddControl(button);
        modulatorButtons[m] = button;
        NEventBase::ConnectMember(&button->clickEvent, this, &NModulatorEditorSlots::OnModulatorButtonClicked);
        NEventBase::ConnectMember(&button->rightClick, this, &NModulatorEditorSlots::OnModulatorMenuRequested);

        auto* menu = new NButton(button, NString(u"Menu"), ModulatorEditorSlotsIcon(NStdIcon::Pencil));
        menu->SetHelp(ModulatorEditorSlotsText(
            "<name><img icon=Pencil> button</name> shows <reference>smart learn</reference> menu. You can also use "
            "right mouse button. In smart learn mode the modulator does not work and rather records your actions. "
            "You can use every automatable parameter and use it normally. When you change a parameter, the plugin "
            "associates it with the modulator and also records the interval of values you set.<p><example>For "
            "example, to record a frequency slider and make a modulator control it from 1Hz to 10Hz, just enable "
            "the smart learn mode, click the slider the move it from 1Hz to 10Hz. Then disable the learning mode by "
            "clicking on the button.</example>"));
        NEditorControlIndex::Set(menu, m);
        (new NLayoutRight(button))->AddControl(menu);
        menuButtons[m] = menu;
        NEventBase::ConnectMember(&menu->clickEvent, this, &NModulatorEditorSlots::OnModulatorMenuRequested);
        NEventBase::ConnectMember(&menu->rightClick, this, &NModulatorEditorSlots::OnModulatorMenuRequested);

        // The box shows the modulator's switch (ShowModulatorSwitches keeps it in step) but keeps a byte of its
        // own: written by the box itself, the switch would turn the modulator on for the audio thread before the
        // commit captures its targets' values (a block between them would leave modulated values as the values
        // to restore). A change is committed (targets captured or restored) under the locks.
        auto* box = new NCheckBox(button, ModulatorEditorSlotsNumbered(u"enable", m), NSharedContent(),
                                  NValueLink<int8_t>(int8_t(adapter.modulators[m].IsOn() ? 1 : 0)));
        NEditorControlIndex::Set(box, m);
        box->layoutRatioX = 0;
        box->layoutRatioY = 100;
        (new NLayoutLeft(button))->AddControl(box);
        enableBoxes[m] = box;
        NEventBase::ConnectMember(&box->changed, this, &NModulatorEditorSlots::OnModulatorEnabledChanged);
    }
    modulatorsMenuButton = new NButton(parent, NString(u"LFOMenu"), ModulatorEditorSlotsIcon(NStdIcon::Process));
    modulatorsMenuButton->SetHelp(
        ModulatorEditorSlotsText("<name><img icon=process> button</name> displays additional menu containing "
                                 "features for modulator presets and randomization."));
    modulatorsMenuButton->layoutRatioX = 0;
    row->AddControl(modulatorsMenuButton);
    NEventBase::ConnectMember(&modulatorsMenuButton->clickEvent, this, &NModulatorEditorSlots::OnModulatorsMenu);
    UpdateModulatorTitles();
}

void NModulatorEditorSlots::ForgetModulatorButtons() noexcept {
    for (int32_t m = 0; m < Count; ++m) {
        modulatorButtons[m] = nullptr;
        menuButtons[m] = nullptr;
        enableBoxes[m] = nullptr;
    }
    modulatorsMenuButton = nullptr;
}

void NModulatorEditorSlots::OnModulatorButtonClicked(NOnClickParams* params) {
    const int32_t m = IndexOf(params != nullptr ? params->sender : nullptr);
    if (m < 0) return;
    NLFO& modulator = adapter.modulators[m];
    if (modulator.recording) {
        // Takes the modulators' lock itself, and draws no title under it.
        modulator.StopRecording();
        UpdateModulatorTitles();
        return;
    }
    OpenModulatorEditor(m);
}

NModulatorEditorSlots::LFOEditor* NModulatorEditorSlots::OpenModulatorEditor(int32_t index) {
    if (index < 0 || index >= Count) return nullptr;
    auto editor = std::make_unique<LFOEditor>(index, adapter.modulators[index], adapter);
    LFOEditor* window = editor.get();
    NEditorControlIndex::Set(window, index);
    NLFO& modulator = adapter.modulators[index];
    modulator.shapeEditor = &window->shapeView;
    modulator.envelope.editor = &window->envelopeView;
    open_[index] = window;
    // The modulator's shape and envelope parameters hear of the user's edits in the new window.
    for (NAudioPlugin::AutomationAdapter* parameter : adapter.Parameters())
        if (parameter != nullptr) parameter->ConnectEditor();
    // The earlier window of this modulator goes; the windows of the other modulators stay.
    kept_[index] = std::move(editor);
    NCatchAll("LFOEditor", [&] {
        NEventBase::ConnectMember(&window->closed, this, &NModulatorEditorSlots::OnModulatorEditorClosed);
        window->ShowWindow();
    });
    return window;
}

void NModulatorEditorSlots::OnModulatorEditorClosed(NOnNotifyParams* params) {
    const int32_t m = IndexOf(params != nullptr ? params->sender : nullptr);
    // A replaced window of the same modulator closes as it goes: the open one keeps its notes.
    if (m < 0 || open_[m] == nullptr || params->sender != static_cast<NObject*>(open_[m])) return;
    ClearNotes(m);
    open_[m] = nullptr;
}

void NModulatorEditorSlots::OnModulatorEnabledChanged(NOnNotifyParams* params) {
    const int32_t m = IndexOf(params != nullptr ? params->sender : nullptr);
    if (m < 0 || enableBoxes[m] == nullptr) return;
    NLFO& modulator = adapter.modulators[m];
    modulator.requestedOn = enableBoxes[m]->GetState() == 1;
    modulator.CommitSwitch();
}

void NModulatorEditorSlots::ShowModulatorSwitches() {
    for (int32_t m = 0; m < Count; ++m) {
        const int8_t on = adapter.modulators[m].IsOn() ? 1 : 0;
        if (enableBoxes[m] != nullptr && enableBoxes[m]->GetState() != on)
            enableBoxes[m]->SetCheck(NValueLink<int8_t>(on));
    }
}

void NModulatorEditorSlots::OnModulatorMenuRequested(NOnClickParams* params) {
    const int32_t m = IndexOf(params != nullptr ? params->sender : nullptr);
    if (m < 0 || GetModulatorButtonHooks().showLearnMenu == nullptr) return;
    GetModulatorButtonHooks().showLearnMenu(adapter, m, static_cast<NControl*>(params->sender));
}

void NModulatorEditorSlots::OnModulatorsMenu(NOnClickParams*) {
    if (GetModulatorButtonHooks().showModulatorsMenu != nullptr)
        GetModulatorButtonHooks().showModulatorsMenu(adapter, modulatorsMenuButton);
}

void NModulatorEditorSlots::UpdateModulatorTitles() {
    for (int32_t m = 0; m < Count; ++m) {
        NButton* button = modulatorButtons[m];
        if (button == nullptr) continue;
        const bool recording = adapter.modulators[m].recording;
        NSharedContent face = NContentData::CreateSharedFromString(
            recording ? NString(u"REC") : ModulatorEditorSlotsNumbered(u"Modulator ", m + 1), 24);
        if (recording) face.Edit().font = static_cast<int32_t>(NStdFont::Bold);
        button->SetSharedContent(face);
    }
}

void NModulatorEditorSlots::ActualiseModulatorEditors() {
    for (LFOEditor* editor : open_) {
        if (editor == nullptr) continue;
        // The notice also follows reads that replace target entries: the target controls must not keep
        // pointing into entries that are gone.
        editor->UpdateParameterList(true);
        editor->Actualise();
    }
}

void NModulatorEditorSlots::RefreshModulatorEditors() {
    for (LFOEditor* editor : open_)
        if (editor != nullptr) editor->OnModulatorPresetLoaded();
}
