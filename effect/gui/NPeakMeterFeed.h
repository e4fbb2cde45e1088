#pragma once
// NPeakMeterFeed: what the adapter's audio side feeds one peak meter of the editor through. The levels
// go into the meter's ballistics, which its display reads on the GUI thread.
//
// Threads: AddLevel and AddSamples run on the audio thread, lock-free; the meter is set on the GUI thread
// while no block feeds it (the adapter's slot is empty).

#include <cstdint>

#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

template <class Group>
class NPeakMeterFeed final : public NAdapterMeter {
public:
    void AddLevel(int32_t channel, double level, int32_t n) override {
        if (item != nullptr) item->UpdateChannel(channel, level, n);
    }
    void AddSamples(int32_t channel, const float* samples, int32_t n) override {
        if (item != nullptr) item->ProcessBlock(channel, samples, n);
    }
    void TakeValues() override {}

    typename Group::Item* item = nullptr;
};
