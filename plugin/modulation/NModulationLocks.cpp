#include "plugin/modulation/NModulationLocks.h"

#include "core/threads/NLock.h"

namespace {

// Built on first use (thread-safe static initialisation) and kept to the end of the process.
NLock& ModulatorLockObject() {
    static NLock lock;
    return lock;
}

NLock& MultiParameterLockObject() {
    static NLock lock;
    return lock;
}

// Both exist before any second thread can ask for them.
const bool LocksBuiltAtLoad = (ModulatorLockObject(), MultiParameterLockObject(), true);

}  // namespace

NSynchronizer* GetModulatorLock() noexcept { return &ModulatorLockObject(); }
NSynchronizer* GetMultiParameterLock() noexcept { return &MultiParameterLockObject(); }
