#pragma once
// NMIDILearnRelay: carries the adapter's MIDI learn notices from the audio thread to the GUI thread. The
// adapter's GUI link (or its learn link) hands every learned controller and note to ControllerLearned and
// NoteLearned (audio thread: a store into a fixed ring, no allocation, no lock; a notice that finds the ring
// full is dropped); Deliver, called on the GUI thread (the editor's timer, and the open window's own),
// passes the queued notices in order to the open "MIDI settings" window, if any.
//
// One producer thread (the host's audio thread) and one consumer thread (the GUI thread).

#include <atomic>
#include <cstdint>

#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"

class NMIDILearnRelay {
public:
    static constexpr int32_t Capacity = 256;

    explicit NMIDILearnRelay(NAudioEffectPluginToAudioPluginAdapter* owner) noexcept : adapter(owner) {}

    // Audio thread. Also known as raising the adapter's ControllerReceived and NoteReceived events.
    void ControllerLearned(int32_t channel, int32_t number) noexcept { Push(ControllerNotice, channel, number); }
    void NoteLearned(int32_t channel, int32_t note) noexcept { Push(NoteNotice, channel, note); }

    // GUI thread: the queued notices go to the open window in the order they came; without a window they are
    // dropped. Returns the number of notices taken.
    int32_t Deliver();

    NAudioEffectPluginToAudioPluginAdapter* adapter;

private:
    static constexpr int32_t ControllerNotice = 0;
    static constexpr int32_t NoteNotice = 1;
    struct Notice {
        int32_t kind, channel, number;
    };
    void Push(int32_t kind, int32_t channel, int32_t number) noexcept;

    Notice ring_[Capacity] = {};
    std::atomic<uint32_t> head_{0};  // next to read (GUI thread writes)
    std::atomic<uint32_t> tail_{0};  // next to write (audio thread writes)
};
