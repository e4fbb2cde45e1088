#include "editor/midi/NMIDILearnRelay.h"

#include "editor/midi/NControllerEditor.h"

void NMIDILearnRelay::Push(int32_t kind, int32_t channel, int32_t number) noexcept {
    const uint32_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) >= static_cast<uint32_t>(Capacity)) return;
    ring_[tail % Capacity] = {kind, channel, number};
    tail_.store(tail + 1, std::memory_order_release);
}

int32_t NMIDILearnRelay::Deliver() {
    int32_t taken = 0;
    uint32_t head = head_.load(std::memory_order_relaxed);
    while (head != tail_.load(std::memory_order_acquire)) {
        const Notice notice = ring_[head % Capacity];
        head_.store(++head, std::memory_order_release);
        ++taken;
        // Looked up for every notice: a notice's handler may close or replace the window.
        NAudioEffectPluginToAudioPluginAdapter::ControllerEditor* window = adapter->openMIDISettings;
        if (window == nullptr) continue;
        if (notice.kind == ControllerNotice)
            window->OnControllerLearned(notice.channel, notice.number);
        else
            window->OnNoteLearned(notice.channel, notice.number);
    }
    return taken;
}
