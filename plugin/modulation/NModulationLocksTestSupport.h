#pragma once
// Counts the operator new calls a thread makes while it holds the plug-in's processing lock, the modulator
// lock or the multiparameter lock, for tests that the editors' work under those locks (which the blocks
// wait on) allocates nothing. The executable needs one test file that includes core/AllocationTestSupport.h.

#include "core/AllocationTestState.h"
#include "plugin/NObservedLock.h"
#include "plugin/modulation/NModulationLocks.h"

namespace NModulationLocksTestSupport {

// The distinct locks whose takes are counted one by one; a test meets at most three.
inline constexpr int TrackedLocks = 4;

inline thread_local int heldDepth = 0;
inline thread_local int mark = 0;
inline thread_local int takes = 0;
inline thread_local int allocationsWhileHeld = 0;
inline thread_local NSynchronizer* takenLocks[TrackedLocks] = {};
inline thread_local int takesOf[TrackedLocks] = {};
inline thread_local int depthOf[TrackedLocks] = {};
inline thread_local int allocationsOf[TrackedLocks] = {};

inline void Observe(NSynchronizer* lock, bool taken) {
    const int made = AllocationTestSupport::threadAllocations - mark;
    if (heldDepth > 0) allocationsWhileHeld += made;
    for (int i = 0; i < TrackedLocks; ++i)
        if (depthOf[i] > 0) allocationsOf[i] += made;
    heldDepth += taken ? 1 : -1;
    if (taken) ++takes;
    for (int i = 0; i < TrackedLocks; ++i)
        if (takenLocks[i] == lock || (taken && takenLocks[i] == nullptr)) {
            takenLocks[i] = lock;
            depthOf[i] += taken ? 1 : -1;
            if (taken) ++takesOf[i];
            break;
        }
    mark = AllocationTestSupport::threadAllocations;
}

// While it lives, counts for the thread that made it.
class HeldLockAllocations {
public:
    HeldLockAllocations() {
        heldDepth = 0;
        takes = 0;
        allocationsWhileHeld = 0;
        for (int i = 0; i < TrackedLocks; ++i) {
            takenLocks[i] = nullptr;
            takesOf[i] = depthOf[i] = allocationsOf[i] = 0;
        }
        SetLockObserver(&Observe);
    }
    ~HeldLockAllocations() { SetLockObserver(nullptr); }
    HeldLockAllocations(const HeldLockAllocations&) = delete;
    HeldLockAllocations& operator=(const HeldLockAllocations&) = delete;
    // How often any observed lock was taken, and the allocations made while one was held.
    int Takes() const { return takes; }
    int Count() const { return allocationsWhileHeld; }
    // How often this lock was taken, and the allocations made while it was held.
    int TakesOf(const NSynchronizer* lock) const {
        for (int i = 0; i < TrackedLocks; ++i)
            if (takenLocks[i] == lock) return takesOf[i];
        return 0;
    }
    int CountWhileHolding(const NSynchronizer* lock) const {
        for (int i = 0; i < TrackedLocks; ++i)
            if (takenLocks[i] == lock) return allocationsOf[i];
        return 0;
    }
};

}  // namespace NModulationLocksTestSupport
