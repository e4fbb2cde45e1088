// The band mute, solo and bypass switches of the multiband layer.

#include <algorithm>

#include "core/NException.h"
#include "core/threads/NLock.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"

void NAudioEffectPluginToAudioPluginMultiBandAdapter::PublishSwitchesLocked(bool updateSolo) noexcept {
    // A failed design keeps the last published one; a failure other than the library's is reported.
    NCatchAll("NAudioEffectPluginToAudioPluginMultiBandAdapter::PublishSwitchesLocked", [&] {
        // The levels may be newer than their records (a host automating meanwhile): they stay.
        OnGlobalChangeLocked(updateSolo, false, false);
    });
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::UpdateSoloStates() {
    {
        NSynchronizerHolder hold(&settingsLock_);
        PublishSwitchesLocked(true);
    }
    // Outside the settings lock: the display takes the processing lock, which comes first.
    UpdateBandParameterDisplay();
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::SetSoloLocked(int32_t band, bool on) noexcept {
    const int32_t count = std::clamp(BandCount, 1, MaxBands);
    for (int32_t i = 0; i < count; ++i) Mute[i] = on && i != band;
    PublishSwitchesLocked(true);
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::SetSolo(int32_t band, bool on) {
    {
        NSynchronizerHolder hold(&settingsLock_);
        SetSoloLocked(band, on);
    }
    UpdateBandParameterDisplay();
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::OnBandSwitch(int32_t band, int32_t kind) {
    // The event carries plain integers: a band outside the layout addresses no switch.
    const bool inUse = band >= 0 && band < std::clamp(BandCount, 1, MaxBands);
    if (inUse) {
        switch (kind) {
        case BandSwitchMute: {
            {
                NSynchronizerHolder hold(&settingsLock_);
                Mute[band] = !Mute[band];
                PublishSwitchesLocked(true);
            }
            UpdateBandParameterDisplay();
            break;
        }
        case BandSwitchSolo: {
            bool soloed = false;
            {
                // Solo is read where it is written: a state being read meanwhile may change it.
                NSynchronizerHolder hold(&settingsLock_);
                SetSoloLocked(band, !Solo[band]);
                soloed = Solo[band];
            }
            UpdateBandParameterDisplay();
            if (soloed) SelectBand(band);
            break;
        }
        case BandSwitchBypass: {
            NSynchronizerHolder hold(&settingsLock_);
            Bypass[band] = !Bypass[band];
            PublishSwitchesLocked(false);
            break;
        }
        default: break;
        }
    }
    if (bandView_ != nullptr) bandView_->InvalidateBandGraph();
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::SelectBand(int32_t band) {
    SelectedBand = band;
    SelectedBandChanged = true;
    if (bandView_ == nullptr) return;
    SelectedBand = std::clamp(SelectedBand, -1, std::clamp(BandCount, 1, MaxBands) - 1);
    bandView_->ShowSelectedBand();
    bandView_->InvalidateBandGraph();
}

void NAudioEffectPluginToAudioPluginMultiBandAdapter::UpdateBandParameterDisplay() {
    if (bandView_ == nullptr) return;
    NSynchronizerHolder processing(link_ != nullptr ? link_->ProcessingLock() : nullptr);
    bandView_->UpdateBandParameterDisplay();
}
