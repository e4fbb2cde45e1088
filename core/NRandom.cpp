#include "core/NRandom.h"

#include <atomic>

#include "core/threads/NPlatformSync.h"

namespace {

// Seeded once while the module loads, before any thread of ours exists.
std::atomic<uint32_t> randomState{NPlatform::MillisecondTimer()};

}  // namespace

uint32_t NextRandom() noexcept {
    // A compare-exchange step rather than a plain read and write: threads drawing at once would race on
    // the word (undefined behaviour); this way no two draw from the same state.
    uint32_t state = randomState.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!randomState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return next >> 16;
}

uint32_t GetRandomState() noexcept { return randomState.load(std::memory_order_relaxed); }

void SetRandomState(uint32_t state) noexcept { randomState.store(state, std::memory_order_relaxed); }
