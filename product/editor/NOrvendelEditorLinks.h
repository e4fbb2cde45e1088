#pragma once
// The product's connections around its editor: the settings link the settings windows and commands reach
// the plug-in through, the GUI link that carries the adapter's notices from the audio thread to the GUI
// thread, the answers to the modulation parameters' changes, the learn and modulators menus, and the main
// menu's and header's commands (OrvendelEditorSeams, filled at start-up where a function is still empty).
//
// The plug-in keeps one NOrvendelEditorLinks for its whole life. The GUI link is installed in the adapter
// while the editor is open (SetEditorOpen) and its notices are handed on from the editor's timer
// (NOrvendelAudioEffectPlugin::ProcessUpdate -> Deliver). It is the adapter's learn link for its whole life
// as well, so that a "MIDI settings" window left open while the host hides the editor still learns, at the
// window's own tick.

#include <atomic>
#include <cstdint>

#include "core/text/NString.h"
#include "editor/midi/NLearnMenu.h"
#include "editor/midi/NMIDILearnRelay.h"
#include "editor/midi/NModulationNotifications.h"
#include "editor/multiparameters/NModulatorsMenu.h"
#include "editor/settings/NSettingsPluginLink.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

class NActivePresetsPanel;
class NControl;
class NModulatorEditorSlots;
class NMultiParameterControls;
class NOrvendelAudioEffectPlugin;

// What the settings windows and commands reach of the product. GUI thread.
class NOrvendelSettingsLink final : public NSettingsPluginLink {
public:
    explicit NOrvendelSettingsLink(NOrvendelAudioEffectPlugin& owner);

    // The whole plug-in's preset manager's exchange address.
    NString ExchangeAddress() override;
    void SetExchangeAddress(const NString& address) override;
    // One exchange of the whole plug-in's presets with the address handed in (the settings window hands in
    // the maker's exchange script, the web-form settings' presetExchangeAddress, whatever the online-exchange
    // setting holds), then the box that tells how it went.
    void ExchangeNow(const NString& address, NControl* parent) override;
    void UpdateChannelModeButton() override;
    void ChangePreset() override;
    // The editor root while an editor exists.
    NControl* EditorWindow() override;

    NOrvendelAudioEffectPlugin& product;
};

// The adapter's GUI link: every notice may come from the audio thread and is only recorded (no allocation,
// no lock); Deliver, on the GUI thread, acts on what was recorded.
class NOrvendelGUILink final : public NAdapterGUILink {
public:
    explicit NOrvendelGUILink(NOrvendelAudioEffectPlugin& owner);

    void ControllerLearned(int32_t channel, int32_t number) override { relay.ControllerLearned(channel, number); }
    void NoteLearned(int32_t channel, int32_t note) override { relay.NoteLearned(channel, note); }
    // A later request replaces one not yet delivered.
    void PresetStepRequested(int32_t step) override { pendingStep_.store(step, std::memory_order_release); }
    void ProcessingInitialised() override { initialised_.store(true, std::memory_order_release); }
    void InvalidateMeters() override { metersInvalid_.store(true, std::memory_order_release); }

    // GUI thread: the learned controllers and notes go to the open "MIDI settings" window, a requested
    // preset step is done (Presets().StepNow), a processing initialisation gets its GUI part
    // (InitProcessingGUI) and the meter set its display refresh. Failures are reported, never thrown.
    void Deliver() noexcept;
    // GUI thread: only the learned controllers and notes, for the "MIDI settings" window's own tick.
    void DeliverLearned() noexcept;

    NOrvendelAudioEffectPlugin& product;
    NMIDILearnRelay relay;

private:
    std::atomic<int32_t> pendingStep_{0};
    std::atomic<bool> initialised_{false};
    std::atomic<bool> metersInvalid_{false};
};

// The editor's answer to changes of the global values ("Dry/wet", "Input gain", "Output gain") and of the band
// parameters: their host parameters' change events, which run on the GUI thread (after the plug-in's editor
// refresh), reach it. Also known as OnGlobalParameterChanged (the global values' handler).
class NOrvendelGlobalValueNotices final : public NEventTarget {
public:
    explicit NOrvendelGlobalValueNotices(NOrvendelAudioEffectPlugin& owner) : product(owner) {}

    // The open editor's control of the changed value shows it. The value reached processing when it was
    // written (the layout parameters' change callback), so nothing else is done here.
    void OnGlobalParameterChange(NOnNotifyParams* params);
    // A band limit, gain or panorama changed (the host's automation among others): the open editor's band
    // graph is drawn again.
    void InvalidateBandGraph(NOnNotifyParams* params);

    NOrvendelAudioEffectPlugin& product;
};

// Everything the product keeps for its editor's connections.
class NOrvendelEditorLinks {
public:
    // The plug-in must outlive this.
    explicit NOrvendelEditorLinks(NOrvendelAudioEffectPlugin& owner);
    ~NOrvendelEditorLinks();
    NOrvendelEditorLinks(const NOrvendelEditorLinks&) = delete;
    NOrvendelEditorLinks& operator=(const NOrvendelEditorLinks&) = delete;

    // GUI thread, from the editor's timer: the GUI link's notices, then a rebuild asked for by the menu.
    void Deliver() noexcept;
    // The editor was shown (the GUI link goes in) or hidden by the host (the GUI link goes out; the
    // modulator and multiparameter editor windows are dropped).
    void EditorOpened(bool open) noexcept;
    // The editor is going: nothing keeps a pointer into it.
    void ForgetEditor() noexcept;
    // The learn menu of multiparameter index for controls (NMultiParameterControls::showLearnMenu).
    void ConnectMultiParameterControls(NMultiParameterControls& controls);
    // After an active preset loaded, the controller slots follow the multiparameters
    // (NActivePresetsPanel::assignMultiParameterControllers).
    static void ConnectActivePresetsPanel(NActivePresetsPanel& panel);
    // Reads the active presets file of the product into the adapter's list (replacing it). The entries read.
    int32_t ReadActivePresets();

    NOrvendelAudioEffectPlugin& product;
    NOrvendelSettingsLink settings;
    NOrvendelGUILink gui;
    NModulationNotifications notifications;
    NOrvendelGlobalValueNotices globalValues;
    NLearnMenus learnMenus;
    NModulatorsMenu modulatorsMenu;
    // The modulator and multiparameter windows of the open editor (not owned; null while there is none);
    // the editor's builder sets them (ConnectMultiParameterControls for the multiparameters).
    NModulatorEditorSlots* modulatorSlots = nullptr;
    NMultiParameterControls* multiParameterControls = nullptr;
    // The editor's contents are rebuilt at the next Deliver (the editor-mode commands).
    bool rebuildPending = false;
};

// Fills every empty main-menu and header function of OrvendelEditorSeams() and of the modulator button
// hooks with the product's; functions already installed (a test's) stay. Start-up (InstallProductSeams).
void InstallOrvendelEditorSeams();
