#pragma once
// NMetersPanel: the editor's meter set of the multiband plug-in: up to ten two-channel peak meters in one
// container, the group they belong to (their channel window), the rate they were told and the
// invalidator of the container. It is the NAdapterMeterSet the multiband layer initialises and
// refreshes, and hands out one NAdapterMeter per meter for the layer's audio side to feed.
//
// Threads: Meter(i) is fed on the audio thread (lock-free, through the meters' ballistics); everything
// else runs on the GUI thread or under the container's window lock.

#include <cstdint>

#include "controls/meters/NPeakMeter.h"
#include "core/containers/NOwnerPointer.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "effect/gui/NPeakMeterFeed.h"
#include "gui/control/NControlInvalidator.h"

class NMetersPanel final : public NPeakMeter2, public NAdapterMeterSet {
public:
    static constexpr int32_t MaxMeters = 10;

    // The meters go into container, which the panel repaints through an invalidator of its own.
    explicit NMetersPanel(NControl* container);
    ~NMetersPanel();
    NMetersPanel(const NMetersPanel&) = delete;
    NMetersPanel& operator=(const NMetersPanel&) = delete;

    // Makes meter i (0 .. MaxMeters - 1) a peak meter of the container named name, joined to the group
    // and given the panel's channel count and rate. Nothing for another i or when meter i exists.
    NPeakMeter2::PeakMeter* AddMeter(int32_t i, const NString& name);
    // Appends a decibel scale (an axis column without tick marks) to the container's row, mirrored for the
    // column right of the meters.
    NPeakMeter2::AxisdB* AddAxis(bool mirrored);
    // What the audio side feeds meter i with (null for a meter that does not exist).
    NAdapterMeter* Meter(int32_t i) noexcept;

    // ---- NAdapterMeterSet ----------------------------------------------------------------------------
    // Stores the channel count, keeps the shown pair inside it (at most channels - 2, at least 0), gives
    // every meter min(channels, 2) channels, repaints the container and links every meter to the group
    // with the panel's rate. Also known as SetMetersPanelChannelCount.
    void SetChannelCount(int32_t channels) override;
    void SetSampleRate(double rate) override;
    void ResetMeters() override;
    void ShowChannels() override;
    void UpdateDisplay() override;

    double SampleRate() const noexcept { return sampleRate_; }
    NControl* Container() const noexcept { return container_; }

private:
    void Link(Item* meter);
    // Appends a control to the container's row (a horizontal layout made on first use).
    void Place(NControl* control);

    NControl* container_;
    NControlInvalidator invalidator_;
    NPeakMeterFeed<NPeakMeter2> feeds_[MaxMeters];
    double sampleRate_ = 44100.0;
};
