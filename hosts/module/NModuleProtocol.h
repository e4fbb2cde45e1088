#pragma once
// The module protocol: how a host built on this class library hands a plug-in DLL its memory services
// and its library lock, and gets the DLL's module back (NLibraryDLLInitialize, NModule.h). The two
// records below cross DLL boundaries by address: their layouts are fixed.

#include <cstddef>
#include <cstdint>

class NSynchronizer;

// The memory services of a module, in this order. The defaults use the C run-time heap.
struct NMemoryServiceTable {
    // (size in bytes) → block; a failure throws NException "Out of memory." (code 0).
    void* (*allocate)(size_t size);
    // Frees a block; a null block throws NException "NULL cannot be released." (code 0).
    void (*free)(void* block);
    // (block or null, size) → block or null: size 0 frees a non-null block through the table's
    // current free and gives null; a null block gives the table's current allocate of the size;
    // otherwise the block is resized, a failure throwing as allocate.
    void* (*reallocate)(void* block, size_t size);
    // Carried and passed on only; the defaults do nothing.
    void (*reserved4)(void* any);
    void (*reserved5)(void* any);
};

// The request of NLibraryDLLInitialize.
struct NModuleRequest {
    NMemoryServiceTable* services;  // the caller's table
    NSynchronizer* lock;            // the caller's library lock
    const void* pathText;           // the caller's module path: 8-bit when bit 0 of pathFlags is set,
    int32_t pathLength;             //   UTF-16 otherwise; pathLength units
    uint8_t pathFlags;
    uint8_t padding[3];
};

static_assert(sizeof(void*) != 8 || sizeof(NMemoryServiceTable) == 40);
static_assert(sizeof(void*) != 8 || sizeof(NModuleRequest) == 32);
static_assert(sizeof(void*) != 8 ||
              (offsetof(NModuleRequest, lock) == 8 && offsetof(NModuleRequest, pathText) == 16 &&
               offsetof(NModuleRequest, pathLength) == 24 && offsetof(NModuleRequest, pathFlags) == 28));

// This library's defaults.
const NMemoryServiceTable& NDefaultMemoryServices() noexcept;
// This library's current table: the defaults until a loading host replaces it.
NMemoryServiceTable& NLibraryMemoryServices() noexcept;
