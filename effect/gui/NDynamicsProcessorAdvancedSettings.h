#pragma once
// NDynamicsProcessorAdvancedSettings: the modeless window in which the user edits the level detector's
// settings that have no parameter of their own: the true RMS detector, the side chain's psycho-acoustic
// prefilter and spectral smoothing, the attack and release curve modes with the custom curves, and the
// side-chain equalizer with its switch. Every change goes straight into the owner's objects and is announced
// through the window's change event (NControl::changed); the owner answers by preparing its follower again
// (NAdvancedDetectorSettingsSlot does that for a modulator).
//
// Threads: GUI thread. The audio thread reads the side chain's switches while it runs, so the window
// writes every edited field under the follower's processing lock, and the curve graphs edit the
// follower's curves under the same lock. The side chain's equalizer recomputes under that lock too: while
// the window is open the equalizer's lock is the follower's processing lock (when it had none of its own),
// so edits in its editor never make the audio thread wait on a window lock.

#include <cstdint>
#include <memory>

#include "audio/dynamics/NDynamicsProcessorFollower.h"
#include "audio/dynamics/NDynamicsSideChain.h"
#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "shapes/gui/envelopes/NEnvelopeGraph.h"
#include "gui/control/NControl.h"
#include "values/NValueEnum.h"

class NCaptionButton;
class NCheckBoxWithInfo;
class NEqualizerEditor;
class NGraphEditor;
class NLFO;
class NSwitcher;

// The attack and release curve modes as a value: "Slowest" to "Custom (logarithmic)"; an unknown name
// reads as "Fast".
template <>
struct NEnumTraits<NDynamicsProcessorFollower::NAttackReleaseProcessor::Mode> {
    static constexpr int32_t Count = NDynamicsProcessorFollower::NAttackReleaseProcessor::Mode::Count;
    static NString GetName(int32_t value) { return GetSpeedChoiceName(value); }
    static int32_t Parse(const NString& text) {
        return NDynamicsProcessorFollower::NAttackReleaseProcessor::Mode::ParseIdentifier(text);
    }
};

class NDynamicsProcessorAdvancedSettings : public NWindow {
public:
    using Mode = NDynamicsProcessorFollower::NAttackReleaseProcessor::Mode;

    // A top-level window without parent editing the three objects, which must outlive it. The controls
    // show the settings as they are, the modes limited as NDynamicsSettings::Limit limits them (the objects
    // change only when the user edits). The curve graphs show the follower's curves when its shapes are a
    // modulator's NDetectorCurves, else empty curves of their own.
    NDynamicsProcessorAdvancedSettings(NDynamicsProcessorFollower* follower, NDynamicsSettings* settings,
                                       NDynamicsSideChain* sideChain, const NString& title, const NString& id);
    // The curve editors and the equalizer's editor control go first, as they still reach the graphs, then the
    // equalizer's editor side (and the equalizer's lock as it was), then the graphs, then the control base.
    ~NDynamicsProcessorAdvancedSettings() override;

    // Each curve editor is enabled exactly when its mode is a custom one (Mode::UsesCustomShape).
    void OnModeChange(NOnNotifyParams* params = nullptr);
    // A check box or a switcher changed: the window's values go into the edited objects under the
    // processing lock, then the window's change event is posted.
    void OnControlChange(NOnNotifyParams* params);
    // A curve changed (its graph edited it under the processing lock): the window's change event is posted.
    void OnShapeChange(NOnNotifyParams* params);
    // The "Enabled" caption button: SideChainEqEnabled (under the processing lock) and the panel's enabled
    // flag take the button's state; the window is refreshed and laid out again and its change event posted.
    void OnEqualizerEnable(NOnItemParams<NCaptionButton*>* params);

    NDynamicsProcessorFollower* follower;
    NDynamicsSettings* settings;
    NDynamicsSideChain* sideChain;
    NEnvelopeGraph attackShapeGraph;
    NEnvelopeGraph releaseShapeGraph;
    // Child controls, owned by the window's tree.
    NCheckBoxWithInfo* trueRms = nullptr;
    NCheckBoxWithInfo* psychoAcoustic = nullptr;
    NCheckBoxWithInfo* spectralSmoothing = nullptr;
    NSwitcher* attackMode = nullptr;
    NSwitcher* releaseMode = nullptr;
    NGraphEditor* attackShapeEditor = nullptr;
    NGraphEditor* releaseShapeEditor = nullptr;
    // The framed panel that holds the side-chain equalizer's editor control (linked to it as its client).
    NPanel* sideChainEqPanel = nullptr;
    NCaptionButton* sideChainEqButton = nullptr;  // owned by the panel
    // The side chain's equalizer editor: its graphs and band controls, and its graph editor control "EqEditor"
    // (owned by the panel; null when building it failed).
    std::unique_ptr<NEqualizerEditor> sideChainEqEditor;
    NGraphEditor* sideChainEqGraphEditor = nullptr;

private:
    // The modes the switchers edit (their own storage: the objects are written under the lock).
    NValueEnum<Mode>* attackModeValue_ = nullptr;
    NValueEnum<Mode>* releaseModeValue_ = nullptr;
    // Whether the window gave the equalizer the processing lock, to take it back when closing.
    bool lentEqualizerLock_ = false;
};

// A modulator's advanced settings window: at most one at a time. Opening it again deletes the window
// shown before; every change the window announces sets the modulator's follower up again
// (NLFO::FollowerSettingsChanged). GUI thread.
class NAdvancedDetectorSettingsSlot : public NEventTarget {
public:
    // initialisationLock: the plug-in's initialisation lock, taken before the processing lock when a change
    // sets the follower up (none: the processing lock alone).
    explicit NAdvancedDetectorSettingsSlot(NLFO& modulator, NSynchronizer* initialisationLock = nullptr)
        : modulator_(modulator), initialisationLock_(initialisationLock) {}
    ~NAdvancedDetectorSettingsSlot() override;
    NAdvancedDetectorSettingsSlot(const NAdvancedDetectorSettingsSlot&) = delete;
    NAdvancedDetectorSettingsSlot& operator=(const NAdvancedDetectorSettingsSlot&) = delete;

    // Deletes the previous window, builds one titled with the translated "Advanced settings", id
    // "AdvancedDetectorSettings", on the modulator's follower block, and shows it modeless for owner.
    NDynamicsProcessorAdvancedSettings* Open(NControl* owner);
    // Deletes the window, when there is one.
    void Close();
    NDynamicsProcessorAdvancedSettings* Window() const noexcept { return window_.get(); }

    // Also known as LFOEditor::OnFollowerTiming, as the handler of the window's change event.
    void OnSettingsChanged(NOnNotifyParams* params);

private:
    NLFO& modulator_;
    NSynchronizer* initialisationLock_;
    std::unique_ptr<NDynamicsProcessorAdvancedSettings> window_;
};
