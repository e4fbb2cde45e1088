#pragma once
// NSettingsWindow: the plug-in's "Settings" window, built in code: the options that are no audio
// parameters, in four framed panels on a two-column grid: "General settings" (online preset exchange,
// confirmations, high-quality upsampling, the two dry/wet flags, automation compatibility, tablet mode,
// surround, default band count), "Crossover" (analog, linear-phase or hybrid, and the slope), "Channel mode"
// and "Modulator & automation protection" (the modulation block size). Every option acts as it is changed;
// there is no OK and no undo. The window shows the plug-in as it was when it was built (a snapshot), but the
// "TabletMode" box, which reads and writes the process-wide flag itself.
//
// SurroundSettingsWindow: the modal window, opened by "SurroundSettings", in which the user switches the
// eight surround channels of the "Surround" channel mode, with their names in the 5.1, 6.1 and 7.1 layouts.
//
// GUI thread only. The handlers write the plug-in's fields and leave it to InitProcessing to bring the
// processing up to date where they call it.

#include <cstdint>

#include "controls/buttons/NCheckBox.h"
#include "core/threads/NLock.h"
#include "effect/NCrossover.h"
#include "gui/control/NControl.h"
#include "values/NValueEnum.h"

class NButton;
class NSettingsPluginLink;
class NTracker;

// Also known as NOrvendelAudioEffectPlugin::SettingsWindow.
class NSettingsWindow : public NWindow {
public:
    // The modulation block sizes of the five protection levels, minimal to extreme.
    static constexpr int32_t ProtectionBlockSizes[5] = {2048, 256, 32, 8, 1};

    // Builds the window for the plug-in behind link (which must outlive it); does not show it.
    explicit NSettingsWindow(NSettingsPluginLink& link);
    // The groups forget their members before the controls go.
    ~NSettingsWindow() override;

    // ---- Handlers (each connected to its control's change or click) ----
    void OnOnlinePresetExchange(NOnNotifyParams* params = nullptr);
    void OnExchangeNow(NOnClickParams* params = nullptr);
    void OnShowConfirmations(NOnNotifyParams* params = nullptr);
    void OnHighQualityUpsampling(NOnNotifyParams* params = nullptr);
    void OnDryWetAffectsGain(NOnNotifyParams* params = nullptr);
    void OnDryWetAffectsPan(NOnNotifyParams* params = nullptr);
    void OnAutomationCompatibilityMode(NOnNotifyParams* params = nullptr);
    // Also known as OnTabletModeChange.
    void OnTabletMode(NOnNotifyParams* params = nullptr);
    void OnSurroundActivated(NOnNotifyParams* params = nullptr);
    void OnDefaultBandCount(NOnNotifyParams* params = nullptr);
    void OnCrossoverKind(NOnNotifyParams* params = nullptr);
    void OnCrossoverSlope(NOnNotifyParams* params = nullptr);
    void OnChannelMode(NOnNotifyParams* params = nullptr);
    void OnSurroundSettings(NOnClickParams* params = nullptr);
    void OnProtectionLevel(NOnNotifyParams* params = nullptr);

    class SurroundSettingsWindow : public NWindow {
    public:
        // Builds the window for the plug-in behind link; does not show it.
        explicit SurroundSettingsWindow(NSettingsPluginLink& link);
        // The box has written its surround channel switch; processing is re-initialised.
        // Also known as OnSurroundSettingsChange.
        void OnChannelEnabled(NOnNotifyParams* params = nullptr);

        NSettingsPluginLink& link;
        NCheckBox* channelBoxes[8] = {};

    private:
        // What a channel box reads and writes: a surround channel switch and the lock it is changed under.
        struct Switch {
            NSynchronizer* lock = nullptr;
            bool* value = nullptr;
        };
        Switch switches[8];
    };

    NSettingsPluginLink& link;
    NCheckBox* showConfirmationsBox = nullptr;
    NCheckBox* onlineExchangeBox = nullptr;
    NCheckBox* automationCompatibilityBox = nullptr;
    NCheckBox* highQualityUpsamplingBox = nullptr;
    NCheckBox* surroundBox = nullptr;
    NCheckBox* dryWetGainBox = nullptr;
    NCheckBox* dryWetPanBox = nullptr;
    NCheckBox* tabletModeBox = nullptr;
    NButton* exchangeNowButton = nullptr;
    NButton* surroundSettingsButton = nullptr;  // null while surround is deactivated
    NTracker* defaultBandsTracker = nullptr;
    NCheckBoxGroup crossoverGroup;
    // The value the "CrossoverMode" selector edits; the selector owns it.
    NValueEnum<NAudioFilters::CrossoverGeneralizedType>* crossoverSlopeValue = nullptr;
    // Each member carries its channel mode as its user value.
    NCheckBoxGroup channelModeGroup;
    NCheckBoxGroup protectionGroup;
    // The value the "DefaultBands" tracker edits (1..6).
    int32_t defaultBandCount = 3;

private:
    // The slope the selector edits (0..5).
    int32_t crossoverSlope_ = 1;
};
