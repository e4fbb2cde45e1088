#include "editor/morph/NMorphCommands.h"

#include <algorithm>
#include <memory>

#include "core/NException.h"
#include "core/NRandom.h"
#include "core/text/format/NFormatter.h"
#include "dialogs/NMessageDialogWindow.h"
#include "editor/morph/NABCDEditor.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "gui/control/NControl.h"
#include "gui/windows/NWindowSystem.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

namespace {

// The first slot after the four morph sources.
constexpr int32_t morphCommandsFreeSlot = 4;

}  // namespace

NString PresetMorphQuestion(int32_t slot) {
    const char16_t letter[2] = {static_cast<char16_t>(u'A' + slot), 0};
    return NFormatter(TranslateText(NString(
                          "Preset {0} is currently selected, which means that the changes you have made using ABCD "
                          "morphing will replace it. ABCD morphing uses presets A,B,C and D, so next time you use it "
                          "you would be morphing different presets, because you are going to change one of them."
                          "<p><p><b>Would you like to select preset E, so that the ABCD settings will be preseved?")))
        .AddString(NString(letter))
        .GetResult();
}

void RunPresetMorph(const NPresetMorphLink& link) noexcept {
    NCatchAll("OnPresetMorph", [&] {
        if (link.plugin == nullptr) return;
        const int32_t current = link.currentSlot ? link.currentSlot() : 0;
        if (link.refreshCurrentSlot) link.refreshCurrentSlot();

        NXMLItem corners[NABCDMorph::Corners];
        for (int32_t c = 0; c < NABCDMorph::Corners; ++c)
            if (link.copySlot) link.copySlot(c, corners[c]);
        const NXMLItem* const cornerPointers[NABCDMorph::Corners] = {&corners[0], &corners[1], &corners[2],
                                                                     &corners[3]};
        // Destroyed on every way out; what was applied meanwhile stays unless Cancel undoes it.
        auto editor = std::make_unique<NABCDEditor>(link.editorWindow, *link.plugin, cornerPointers, current);
        const int32_t result = link.showModal ? link.showModal(*editor) : editor->ShowModal(NWindow::KeepOwner);
        if (result != 1) {
            editor->Morph().Restore();
            return;
        }
        // The slot current now: a program change may have switched slots while the window was open.
        const int32_t now = link.currentSlot ? link.currentSlot() : current;
        if (now >= NABCDMorph::Corners) return;
        NSharedContent question = NSharedContent::Create();
        question.Edit().SetSTMLFromText(PresetMorphQuestion(now));
        const bool yes = link.askQuestion
                             ? link.askQuestion(question, link.editorWindow)
                             : NMessageDialogWindow::AskQuestion(question, link.editorWindow, true, NString());
        if (yes && link.moveToSlot) link.moveToSlot(morphCommandsFreeSlot);
    });
}

void RunRandomButton(const NRandomButtonLink& link, uint8_t modifiers) {
    if (link.plugin == nullptr || link.snapshot == nullptr || link.snapshotSet == nullptr) return;
    NAudioEffectPluginToAudioPluginAdapter& plugin = *link.plugin;
    if ((modifiers & NSystemEvent::Shift) != 0) {
        if (!*link.snapshotSet) return;
        *link.snapshotSet = false;
        plugin.StoreSettings(NStorage{false, link.snapshot});
        if (link.parameterSnapshot != nullptr &&
            static_cast<int32_t>(link.parameterSnapshot->size()) == plugin.GetParameterCount()) {
            for (int32_t i = 0; i < plugin.GetParameterCount(); ++i) {
                const double v = (*link.parameterSnapshot)[static_cast<size_t>(i)];
                if (plugin.GetParameter(i) != v) plugin.SetParameter(i, v, false);
            }
        }
        return;
    }

    // Written aside first: a store that fails half-way must not leave a half snapshot to restore.
    NXMLItem taken(NString("Settings"));
    plugin.StoreSettings(NStorage{true, &taken});
    std::vector<double> values;
    if (link.parameterSnapshot != nullptr) {
        values.resize(static_cast<size_t>(std::max(plugin.GetParameterCount(), 0)));
        for (size_t i = 0; i < values.size(); ++i) values[i] = plugin.GetParameter(static_cast<int32_t>(i));
    }
    link.snapshot->CopyFrom(taken);
    if (link.parameterSnapshot != nullptr) link.parameterSnapshot->swap(values);
    *link.snapshotSet = true;

    const bool ctrl = (modifiers & NSystemEvent::Ctrl) != 0;
    const double amount = ctrl ? 0.1 : 1.0;
    if (!plugin.activePresets.empty() && !plugin.activePresetEdit) {
        if (link.generateRandomSettingsForMultiParameters) link.generateRandomSettingsForMultiParameters(amount);
        return;
    }
    if (ctrl || (modifiers & NSystemEvent::Alt) != 0) {
        if (link.generateRandomSettings) link.generateRandomSettings(amount);
    } else {
        const int32_t n = link.generateRandomSettingsSmart ? link.generateRandomSettingsSmart() : 0;
        if (n <= 0 || static_cast<uint32_t>(NextRandom()) % static_cast<uint32_t>(n) == 0) {
            if (link.generateRandomSettings) link.generateRandomSettings(amount);
        }
    }
    if (link.editorWindow != nullptr) link.editorWindow->Refresh();
}
