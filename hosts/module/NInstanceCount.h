#pragma once
// NInstanceCount: one process-wide count of the live host adapters of every kind (VST2 and VST3
// alike). The module object lives while any adapter lives: the first adapter makes sure it exists,
// the last one to go destroys it, whichever interface each of them serves. One lock keeps the count
// and the module's creation and destruction together, so an adapter created while the last one of
// another kind is destroyed never finds the module gone.
//
// The library's unloading destroys the module as well (NLibraryProcessDetach), whatever the count: that
// is the end a library without host adapters (a setup program's) relies on. Following the last adapter
// on top of it gives back what the module holds (resources, the window system, fonts) as soon as a host
// has closed every instance: hosts keep a scanned or unused plug-in library loaded for the whole session,
// and the next instance simply builds a fresh module.

#include <cstdint>

#include "core/threads/NLock.h"
#include "hosts/module/NModule.h"

class NInstanceCount {
public:
    // Makes sure the module object exists (EnsureModuleCreated), then counts one more instance.
    // Failures of the module's creation reach the caller, and the count is then unchanged.
    static void Acquire() {
        NSynchronizerHolder holder(&Lock());
        EnsureModuleCreated();
        ++Count();
    }

    // Counts one instance less; the last one destroys the module object (a later Acquire creates it
    // again). A Release without a matching Acquire does nothing.
    static void Release() noexcept {
        // A lock that waits without limit is always acquired; the test keeps this free of throws.
        if (Lock().Lock(-1) != NSynchronizer::Acquired) return;
        if (Count() > 0 && --Count() == 0) DestroyModuleInstance();
        Lock().Unlock();
    }

    // The live instances of every kind.
    static int32_t Live() noexcept {
        if (Lock().Lock(-1) != NSynchronizer::Acquired) return 0;
        const int32_t live = Count();
        Lock().Unlock();
        return live;
    }

private:
    // Made on first use; C++ destroys the lock at exit, after the last adapter.
    static NLock& Lock() noexcept {
        static NLock lock;
        return lock;
    }
    static int32_t& Count() noexcept {
        static int32_t count = 0;
        return count;
    }
};
