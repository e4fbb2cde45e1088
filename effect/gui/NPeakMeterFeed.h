#pragma once
// NPeakMeterFeed: what the adapter's audio side feeds one peak meter of the editor through. The levels
// go into the meter's ballistics, which its display reads on the GUI thread. The audio side feeds every
// metered channel; the meter takes those of its group's channel window (the first channel the user chose
// on the meter's channel menu and the channels after it).
//
// Threads: AddLevel and AddSamples run on the audio thread, lock-free; the meter and the group are set on
// the GUI thread while no block feeds it (the adapter's slot is empty).

#include <atomic>
#include <cstdint>

#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

template <class Group>
class NPeakMeterFeed final : public NAdapterMeter {
public:
    void AddLevel(int32_t channel, double level, int32_t n) override {
        if (item != nullptr) item->UpdateChannel(Shown(channel), level, n);
    }
    void AddSamples(int32_t channel, const float* samples, int32_t n) override {
        if (item != nullptr) item->ProcessBlock(Shown(channel), samples, n);
    }
    void TakeValues() override {}

    typename Group::Item* item = nullptr;
    // The group whose channel window the meter shows; null: channels as fed.
    const Group* group = nullptr;

private:
    // The meter's bar of a fed channel (outside the window: a bar the meter ignores). Fed as is, a choice on
    // the channel menu would change only the check mark: the bars would go on showing the first channels.
    int32_t Shown(int32_t channel) const noexcept {
        return group != nullptr ? channel - group->firstShownChannel.load(std::memory_order_relaxed) : channel;
    }
};
