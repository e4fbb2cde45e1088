#pragma once
// The learn menus of the modulators and multiparameters: "Learn" (record the parameters the user moves,
// keeping the targets) and "Clear & Learn" (the same after clearing the targets); a multiparameter's menu
// also offers "Reorder -> Multiparameter 1" to 4. A click on the learn button of a container that is
// recording ends the recording instead of opening the menu.
//
// NLearnMenu keeps one container's menu (the menu opened last; opening it again replaces it) and runs the
// choice when the menu closes. NLearnMenus holds the eight menus of one adapter and opens them for the
// buttons: the click handlers of the modulator row (NModulatorEditorSlots::OnModulatorMenuRequested, also
// known as OnModulatorLearnButton) and of the multiparameter buttons
// (NMultiParameterControls::OnMultiParameterLearnButton) read the container's number (0..3) from the clicked
// control's data under key 0 (SetLearnIndex) and reach ShowModulatorMenu and ShowMultiParameterMenu through
// the product's hooks, which know where the menus live.
//
// GUI thread only. Starting and ending a recording take the container's list lock.
//
// The container's operations go by two sets of names: ShowLearnMenu is NLearnMenu::Show, StartLearning and
// StopLearning are the container's StartRecording and StopRecording, OnLearnMenuChoice hands the choice to
// ExecuteLearnCommand, whose OnLearnMenuItem part is the container's ExecuteMenuCommand. AddLearnMenuItems
// (the multiparameter's reorder entries) is built here: the modulation layer cannot name a menu.

#include <cstdint>
#include <memory>

#include "controls/menus/NMenu.h"
#include "core/threads/NEvent.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "gui/control/NControl.h"

// The container number a control stands for, as control data under key 0 (owned by the control).
void SetLearnIndex(NControl* control, int32_t index);
// -1 when the control carries none.
int32_t LearnIndexOf(const NControl* control);

class NLearnMenu : public NEventTarget {
public:
    // Values of the two learn entries; a multiparameter's reorder entries use
    // NMultiParameter::ReorderFirstCommand + position.
    static constexpr int32_t LearnValue = 0;
    static constexpr int32_t ClearAndLearnValue = 1;

    NLearnMenu() = default;

    // A recording modulator (multiparameter) stops recording and no menu opens; otherwise a new menu
    // replaces the previous one and is shown without a loop for owner. True when a menu was shown.
    bool Show(NLFO& modulator, NControl* owner);
    bool Show(NMultiParameter& multiparameter, NControl* owner);

    // The menu's closed event: its chosen value (-1 when dismissed) goes to the container.
    void OnLearnMenuChoice(NOnNotifyParams* params);

    NMenu* Menu() const noexcept { return menu_.get(); }

private:
    void Open(NParameterToEditListBase& container, NControl* owner, const NMultiParameter* reorderFrom);

    std::unique_ptr<NMenu> menu_;
    NParameterToEditListBase* container_ = nullptr;
};

class NLearnMenus : public NEventTarget {
public:
    explicit NLearnMenus(NAudioEffectPluginToAudioPluginAdapter* owner) : adapter(owner) {}

    // The learn menu of modulator (multiparameter) index for the clicked control, then the captions are
    // refreshed. An index outside 0..3 does nothing.
    void ShowModulatorMenu(int32_t index, NControl* clicked);
    void ShowMultiParameterMenu(int32_t index, NControl* clicked);

    NAudioEffectPluginToAudioPluginAdapter* adapter;
    NLearnMenu modulatorMenus[NAudioEffectPluginToAudioPluginAdapter::ModulatorCount];
    NLearnMenu multiParameterMenus[NAudioEffectPluginToAudioPluginAdapter::MultiParameterCount];
};
