#pragma once
// Counts the operator new calls a thread makes while it holds the modulator or the multiparameter lock, for
// tests that the editors' work under those locks (which the blocks wait on) allocates nothing. The
// executable needs one test file that includes core/AllocationTestSupport.h.

#include "core/AllocationTestState.h"
#include "plugin/modulation/NModulationLocks.h"

namespace NModulationLocksTestSupport {

inline thread_local int heldDepth = 0;
inline thread_local int mark = 0;
inline thread_local int takes = 0;
inline thread_local int allocationsWhileHeld = 0;

inline void Observe(NSynchronizer*, bool taken) {
    if (heldDepth > 0) allocationsWhileHeld += AllocationTestSupport::threadAllocations - mark;
    heldDepth += taken ? 1 : -1;
    if (taken) ++takes;
    mark = AllocationTestSupport::threadAllocations;
}

// While it lives, counts for the thread that made it.
class HeldLockAllocations {
public:
    HeldLockAllocations() {
        heldDepth = 0;
        takes = 0;
        allocationsWhileHeld = 0;
        SetModulationLockObserver(&Observe);
    }
    ~HeldLockAllocations() { SetModulationLockObserver(nullptr); }
    HeldLockAllocations(const HeldLockAllocations&) = delete;
    HeldLockAllocations& operator=(const HeldLockAllocations&) = delete;
    // How often either lock was taken, and the allocations made while one was held.
    int Takes() const { return takes; }
    int Count() const { return allocationsWhileHeld; }
};

}  // namespace NModulationLocksTestSupport
