#pragma once
// NModulatorsMenu: the menu behind the modulators panel's "process" button: switching all four modulators
// on or off, randomizing them (all, or only those switched on), opening the presets of the modulator block,
// and the random band modulation of a multiband plug-in. The menu is modeless: the choice arrives when its
// window closes.
//
// Threads: GUI thread. Randomizing and restoring the modulated parameters run under the processing lock, so
// that no block sees a half-changed modulator.

#include <cstdint>
#include <functional>

#include "controls/menus/NMenu.h"
#include "core/containers/NOwnerPointer.h"
#include "core/threads/NEvent.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

class NControl;

struct NOnClickParams;

// Also known as the adapter's ShowModulatorsMenu and OnModulatorsMenuChoice, moved here.
class NModulatorsMenu : public NEventTarget {
public:
    using Adapter = NAudioEffectPluginToAudioPluginAdapter;

    // Menu values.
    static constexpr int64_t PresetsCommand = 0;
    static constexpr int64_t RandomizeCommand = 2;
    static constexpr int64_t RandomizeEnabledCommand = 3;
    static constexpr int64_t EnableCommand = 5;
    static constexpr int64_t FirstBandCommand = 10;  // 10 .. 19: band modulation kind value - 10
    static constexpr int64_t LastBandCommand = 19;
    // Standard icons of the entries.
    static constexpr int32_t CheckBoxOffIcon = 47;
    static constexpr int32_t CheckBoxOnIcon = 48;
    static constexpr int32_t LoadIcon = 22;
    static constexpr int32_t ProcessIcon = 38;

    // The adapter must outlive the menu; editorWindow (may change with setEditorWindow) owns the pop-up.
    explicit NModulatorsMenu(Adapter& adapter);
    ~NModulatorsMenu() override;
    NModulatorsMenu(const NModulatorsMenu&) = delete;
    NModulatorsMenu& operator=(const NModulatorsMenu&) = delete;

    // Builds a new menu (an earlier one is deleted) with the entries for the switch as it is now and shows it
    // at the pointer, without waiting.
    void ShowModulatorsMenu(NOnClickParams* params);
    // Deletes the pop-up menu if one is shown, without running its command.
    void DropMenu() noexcept;
    // The menu window closed: runs the chosen command (nothing when dismissed).
    void OnModulatorsMenuChoice(NOnNotifyParams* params);
    // Runs one command of the menu.
    void ExecuteCommand(int64_t value);

    // The adapter's RandomizeModulators (0 to 3 modulators switched on with random settings, the others
    // off), then the editor is refreshed.
    void RandomizeModulators();
    // Under the processing lock: the modulated parameters restored, then every modulator that is on
    // randomized (it stays on); the next block takes its values unsmoothed; the editor is refreshed.
    void RandomizeEnabledModulators();

    // Randomizes one modulator's settings for RandomizeEnabledModulators: the adapter's RandomizeModulator
    // unless replaced; nothing while empty.
    std::function<void(NLFO& modulator, NControl* editorWindow)> randomizeModulator;
    // Opens the preset window of the modulator block for the editor window (the preset helper installs it).
    std::function<void(NControl* editorWindow)> showModulatorPresets;
    // The random band modulation of kind 0 .. 9: the adapter's GenerateRandomBandModulation (a multiband
    // plug-in's; a single band has none) unless replaced; nothing while empty.
    std::function<void(int32_t kind)> generateRandomBandModulation;

    Adapter& adapter;
    NControl* editorWindow = nullptr;
    NOwnerPointer<NMenu> menu;

private:
    void Refresh();
};
