#include "hosts/module/NLibraryEntry.h"

#include <atomic>

#include "core/threads/NThread.h"
#include "hosts/module/NModule.h"
#include "vector/VecDispatch.h"
#include "vector/sse/VecSseRoutines.h"

namespace {
std::atomic<void*> instance{nullptr};
}

void NLibraryProcessAttach(void* handle) {
    SetCpuFeatureFlags(GetCpuidLeaf1Ecx(), GetCpuidLeaf1Edx());
    VecAssertDone(VecInitDispatch());
    instance.store(handle);
}

void NLibraryProcessDetach() noexcept {
    SetLibraryDetaching(true);
    DestroyModuleInstance();
}

void* NLibraryInstance() noexcept { return instance.load(); }
