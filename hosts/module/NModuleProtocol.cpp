#include "hosts/module/NModuleProtocol.h"

#include <cstdlib>

#include "core/NException.h"
#include "core/NFailure.h"

namespace {

void* DefaultAllocate(size_t size) {
    void* block = std::malloc(size);
    if (block == nullptr) NThrowOutOfMemory();
    return block;
}

void DefaultFree(void* block) {
    if (block == nullptr) throw NException(NString(), NString("NULL cannot be released."), NException::General);
    std::free(block);
}

void* DefaultReallocate(void* block, size_t size) {
    if (size == 0) {
        if (block != nullptr) NLibraryMemoryServices().free(block);
        return nullptr;
    }
    if (block == nullptr) return NLibraryMemoryServices().allocate(size);
    void* moved = std::realloc(block, size);
    if (moved == nullptr) NThrowOutOfMemory();
    return moved;
}

void DoNothing(void*) {}

constexpr NMemoryServiceTable defaults = {DefaultAllocate, DefaultFree, DefaultReallocate, DoNothing, DoNothing};

NMemoryServiceTable current = defaults;

}  // namespace

const NMemoryServiceTable& NDefaultMemoryServices() noexcept { return defaults; }

NMemoryServiceTable& NLibraryMemoryServices() noexcept { return current; }
