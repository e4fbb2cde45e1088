#include "product/editor/NOrvendelMorphCommands.h"

#include "controls/tabs/NSelector.h"
#include "core/NException.h"
#include "core/threads/NLock.h"
#include "editor/header/NEditorHeader.h"
#include "editor/morph/NMorphCommands.h"
#include "gui/control/NControl.h"
#include "gui/windows/NWindowSystem.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "product/editor/NOrvendelEditor.h"

void NOrvendelAudioEffectPlugin::MovePresetSlot(int32_t i) {
    if (i < 0 || i >= NPresetSlots::Count) NThrowInvalidArgument(NString("No such preset slot."));
    {
        NSynchronizerHolder slots(&slotsLock_);
        presetSlots_.MoveCurrent(i);
    }
    ShowCurrentPresetSlot();
}

void NOrvendelAudioEffectPlugin::ShowCurrentPresetSlot() {
    if (editorHeader_ == nullptr || editorHeader_->presetsSelector == nullptr) return;
    const int32_t current = presetSlots_.Current();
    if (editorHeader_->activePresetSlot == current) return;
    // Without notification: the slot is current already. Also known as the selector's RefreshItems: its eight
    // entries stay, it is drawn again.
    editorHeader_->activePresetSlot = current;
    editorHeader_->presetsSelector->Refresh();
}

void NOrvendelAudioEffectPlugin::OnPresetMorph() noexcept {
    NPresetMorphLink link;
    link.plugin = this;
    link.editorWindow = EditorHeaderWindow();
    link.currentSlot = [this] { return presetSlots_.Current(); };
    link.refreshCurrentSlot = [this] { RefreshCurrentPresetSlot(); };
    link.copySlot = [this](int32_t slot, NXMLItem& into) { CopyPresetSlot(slot, into); };
    link.moveToSlot = [this](int32_t slot) { MovePresetSlot(slot); };
    RunPresetMorph(link);
}

void NOrvendelAudioEffectPlugin::OnRandomButton() noexcept {
    NCatchAll("OnRandomButton", [&] {
        NControl* window = EditorHeaderWindow();
        uint8_t modifiers = 0;
        if (window != nullptr) NControl::GetMouseAndModifierState(modifiers);
        NRandomButtonLink link;
        link.plugin = this;
        link.editorWindow = window;
        link.snapshot = &randomSnapshot;
        link.snapshotSet = &randomSnapshotSet;
        link.parameterSnapshot = &randomParameterSnapshot;
        link.generateRandomSettings = [this](double amount) { GenerateRandomSettings(amount); };
        link.generateRandomSettingsSmart = [this] { return GenerateRandomSettingsSmart(); };
        link.generateRandomSettingsForMultiParameters = [this](double amount) {
            GenerateRandomSettingsForMultiParameters(amount);
        };
        RunRandomButton(link, modifiers);
    });
}

void InstallMorphCommands() {
    // Filled once: later plug-ins find them set, and a test's own commands stay.
    NOrvendelEditorSeams& seams = OrvendelEditorSeams();
    if (!seams.onMorph) seams.onMorph = [](NOrvendelAudioEffectPlugin& plugin) { plugin.OnPresetMorph(); };
    if (!seams.onRandom) seams.onRandom = [](NOrvendelAudioEffectPlugin& plugin) { plugin.OnRandomButton(); };
}
