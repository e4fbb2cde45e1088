#include "plugin/modulation/NModulationLocks.h"

#include "plugin/NObservedLock.h"

namespace {

// Built on first use (thread-safe static initialisation) and kept to the end of the process.
NObservedLock& ModulatorLockObject() {
    static NObservedLock lock;
    return lock;
}

NObservedLock& MultiParameterLockObject() {
    static NObservedLock lock;
    return lock;
}

// Both exist before any second thread can ask for them.
const bool LocksBuiltAtLoad = (ModulatorLockObject(), MultiParameterLockObject(), true);

}  // namespace

NSynchronizer* GetModulatorLock() noexcept { return &ModulatorLockObject(); }
NSynchronizer* GetMultiParameterLock() noexcept { return &MultiParameterLockObject(); }
