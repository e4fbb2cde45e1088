#include "product/NOrvendelMorphCommands.h"

#include "controls/tabs/NSelector.h"
#include "core/NException.h"
#include "core/threads/NLock.h"
#include "editor/header/NEditorHeader.h"
#include "editor/morph/NMorphCommands.h"
#include "gui/NControl.h"
#include "gui/NWindowSystem.h"
#include "product/NOrvendelAudioEffectPlugin.h"
#include "product/NOrvendelEditor.h"

namespace {

NControl* OrvendelMorphEditorWindow(NOrvendelAudioEffectPlugin& plugin) {
    NEditorHeader* header = plugin.EditorHeader();
    return header != nullptr ? header->window : nullptr;
}

// Until the adapter has randomization operations of its own: the effect of every band in use takes
// random parameters by the amount (its own randomizer, as the band panel's button does), under the
// plug-in's locks; the host, the effects and the next block take the new values. Everything it changes
// is part of the settings, so a snapshot undoes it.
void OrvendelMorphRandomize(NOrvendelAudioEffectPlugin& plugin, double amount) {
    {
        NSynchronizerHolder editor(plugin.InitialisationLock());
        NSynchronizerHolder processing(plugin.NAudioPlugin::ProcessingLock());
        NAudioEffectPluginToAudioPluginMultiBandAdapter& multiBand = plugin.MultiBand();
        int32_t count;
        {
            NSynchronizerHolder settings(multiBand.SettingsLock());
            count = multiBand.BandCount;
        }
        for (int32_t b = 0; b < count && b < NOrvendelAudioEffectPlugin::BandCount; ++b)
            if (NAudioEffectPlugin* effect = multiBand.BandEffect(b)) effect->RandomizeParameters(amount);
        plugin.RequestNoSmoothing();
        plugin.ApplyParameters();
    }
    plugin.NotifyAllParameterValues();
}

}  // namespace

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
    // Without notification: the slot is current already.
    editorHeader_->activePresetSlot = current;
    editorHeader_->presetsSelector->Refresh();
}

void NOrvendelAudioEffectPlugin::OnPresetMorph() noexcept {
    NPresetMorphLink link;
    link.plugin = this;
    link.editorWindow = OrvendelMorphEditorWindow(*this);
    link.currentSlot = [this] { return presetSlots_.Current(); };
    link.refreshCurrentSlot = [this] { RefreshCurrentPresetSlot(); };
    link.copySlot = [this](int32_t slot, NXMLItem& into) { CopyPresetSlot(slot, into); };
    link.moveToSlot = [this](int32_t slot) { MovePresetSlot(slot); };
    RunPresetMorph(link);
}

void NOrvendelAudioEffectPlugin::OnRandomButton() noexcept {
    NCatchAll("OnRandomButton", [&] {
        NControl* window = OrvendelMorphEditorWindow(*this);
        uint8_t modifiers = 0;
        if (window != nullptr)
            if (NWindowSystem* system = window->GetWindowSystem()) system->GetInputState(modifiers);
        NRandomButtonLink link;
        link.plugin = this;
        link.editorWindow = window;
        link.snapshot = &randomSnapshot;
        link.snapshotSet = &randomSnapshotSet;
        link.generateRandomSettings = [this](double amount) { OrvendelMorphRandomize(*this, amount); };
        RunRandomButton(link, modifiers);
    });
}

void InstallMorphCommands() {
    // Filled once: later plug-ins find them set, and a test's own commands stay.
    NOrvendelEditorSeams& seams = OrvendelEditorSeams();
    if (!seams.onMorph) seams.onMorph = [](NOrvendelAudioEffectPlugin& plugin) { plugin.OnPresetMorph(); };
    if (!seams.onRandom) seams.onRandom = [](NOrvendelAudioEffectPlugin& plugin) { plugin.OnRandomButton(); };
}
