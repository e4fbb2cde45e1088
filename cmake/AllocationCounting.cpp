// Linked into every native test executable, whose link wraps malloc, calloc and realloc (cmake/QdLibrary.cmake):
// the allocation counter of core/AllocationTestState.h then sees the blocks of text, lists and data, which
// do not go through operator new. Only the test executables are linked so; the plug-in and the programs
// call the C library directly.

#include <cstddef>

#include "core/AllocationTestState.h"

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);

void* __wrap_malloc(std::size_t size) {
    if (!AllocationTestSupport::insideOperatorNew) AllocationTestSupport::Note(size);
    return __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size) {
    AllocationTestSupport::Note(count * size);
    return __real_calloc(count, size);
}

void* __wrap_realloc(void* block, std::size_t size) {
    AllocationTestSupport::Note(size);
    return __real_realloc(block, size);
}
}
