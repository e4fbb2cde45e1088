#pragma once
// Processor identification and the largest data cache.
//
// Every routine that reads CPUID or XGETBV exists in two forms: one that asks the processor, and one
// ("...On") that asks a VecCpuProbe, so that the decisions can be exercised with the register
// readings of any processor. The hardware probe forwards to the instructions.

#include <atomic>
#include <cstdint>

#include "vector/VecStatus.h"
#include "vector/cpu/VecFloatState.h"

// The four registers of one CPUID reading, in this order.
struct VecCpuidRecord {
    uint32_t eax;
    uint32_t ebx;
    uint32_t ecx;
    uint32_t edx;
};

// A source of CPUID and XGETBV readings. Both functions must be set; context is passed back unchanged.
struct VecCpuProbe {
    void (*cpuid)(void* context, VecCpuidRecord* record, uint32_t leaf, uint32_t subLeaf);
    uint64_t (*xgetbv)(void* context, uint32_t index);
    void* context;
};

// The probe that executes CPUID and XGETBV.
const VecCpuProbe* VecHardwareCpuProbe();

// The probe the fill kernels read their cache size from: the hardware probe unless a test replaced it
// (VecTesting.h).
const VecCpuProbe* VecKernelCpuProbe();

// Executes CPUID with the leaf and sub-leaf and stores EAX, EBX, ECX, EDX into the record.
void VecCpuid(VecCpuidRecord* record, uint32_t leaf, uint32_t subLeaf);

// Always 1: every processor that runs this code has CPUID.
int32_t VecCpuidAvailable();

// EAX of leaf 0, the highest basic leaf.
int32_t VecCpuidMaxLeaf();
int32_t VecCpuidMaxLeafOn(const VecCpuProbe& probe);

// 1 when the processor has AVX and the operating system saves the SSE and AVX register state
// (XCR0 bits 1 and 2); XGETBV runs only after leaf 1 reports OSXSAVE and AVX.
int32_t VecOsSupportsAvx();
int32_t VecOsSupportsAvxOn(const VecCpuProbe& probe);

// 1 when the vendor string of leaf 0 is "GenuineIntel".
int32_t VecIsGenuineIntel();
int32_t VecIsGenuineIntelOn(const VecCpuProbe& probe);

// One entry of a cache-descriptor table: the low byte of descriptor names a cache of size bytes.
// A table is ordered by falling size and ends with a descriptor of 0.
struct VecCacheDescriptor {
    uint32_t descriptor;
    uint32_t size;
};

// The 55 leaf-2 descriptors of data and unified caches of 128 KB and more, and the end entry.
extern const VecCacheDescriptor VecCacheDescriptorTable[56];

// The size of the first table entry that one of the leaf-2 descriptor bytes names (so the largest
// listed cache), or -1 when leaf 2 must be read more than once or no byte matches.
int32_t VecCacheSizeFromDescriptors(const VecCacheDescriptor* table);
int32_t VecCacheSizeFromDescriptorsOn(const VecCpuProbe& probe, const VecCacheDescriptor* table);

// Size in bytes of the largest data or unified cache, determined once per process and remembered
// (a failure as well as a success). Returns VecOk, VecErrNullPointer (nothing else done),
// VecErrCpuidMissing (not GenuineIntel, or highest basic leaf below 2; size 0) or
// VecWarnCacheSizeUnknown (no cache found; size 0). The size is stored in every case but the null one.
VecStatus VecGetCacheSize(int32_t* size);

// The determination behind VecGetCacheSize, without remembering.
VecStatus VecDetermineCacheSize(const VecCpuProbe& probe, int32_t* size);

// The remembered pair of VecGetCacheSize. Concurrent first calls may all determine the pair; each
// stores the same values, the size before the status, so a caller that sees a determined status
// also sees its size.
struct VecCacheSizeMemo {
    std::atomic<int32_t> status{1};  // 1: not yet determined
    std::atomic<int32_t> size{0};

    VecStatus Get(const VecCpuProbe& probe, int32_t* result);
};

// The fill kernels' own cache table: the first 43 entries of VecCacheDescriptorTable (512 KB and
// more), each a descriptor byte and a size code m·2^(e+18) (m the high, e the low four bits),
// ended by a descriptor of 0.
extern const uint8_t VecFillCacheTable[44][2];

// The fill kernels' cache size, read afresh from leaf 0 and leaf 2 on every call: the size of the
// first VecFillCacheTable entry the leaf-2 descriptors name, or -1 when the vendor is not
// GenuineIntel or nothing matches.
int64_t VecFillCacheSizeOn(const VecCpuProbe& probe);

// Processor features that no operation of the library needs, each read afresh from CPUID. Flags are 1
// or 0; a query of leaf 1 reads the leaf-1 bit named.
int32_t VecCpuHasTsc();             // EDX 4, the time-stamp counter
int32_t VecCpuHasMmx();             // EDX 23
int32_t VecCpuHasSse();             // EDX 25
int32_t VecCpuHasSse2();            // EDX 26
int32_t VecCpuHasMultiThreading();  // EDX 28 and more than one logical processor (EBX 16-23) per package
int32_t VecCpuHasSse3();            // ECX 0
int32_t VecCpuHas64BitMode();       // extended leaf 0x80000001 EDX 29, when that leaf exists
int32_t VecCpuHasSsse3();           // ECX 9
int32_t VecCpuHasSse41();           // ECX 19
int32_t VecCpuHasSse42();           // ECX 20
int32_t VecCpuHasMovbe();           // ECX 22
int32_t VecCpuCoresPerPackage();    // leaf 4 sub-leaf 0 EAX 26-31 plus 1; 1 when the highest leaf is below 4
int32_t VecCpuHasTscOn(const VecCpuProbe& probe);
int32_t VecCpuHasMmxOn(const VecCpuProbe& probe);
int32_t VecCpuHasSseOn(const VecCpuProbe& probe);
int32_t VecCpuHasSse2On(const VecCpuProbe& probe);
int32_t VecCpuHasMultiThreadingOn(const VecCpuProbe& probe);
int32_t VecCpuHasSse3On(const VecCpuProbe& probe);
int32_t VecCpuHas64BitModeOn(const VecCpuProbe& probe);
int32_t VecCpuHasSsse3On(const VecCpuProbe& probe);
int32_t VecCpuHasSse41On(const VecCpuProbe& probe);
int32_t VecCpuHasSse42On(const VecCpuProbe& probe);
int32_t VecCpuHasMovbeOn(const VecCpuProbe& probe);
int32_t VecCpuCoresPerPackageOn(const VecCpuProbe& probe);

// The processor-information record of VecGetCpuInfo, 22 words in this order. Fields from leaf-1 EAX
// are its bit fields; each flag and the core count are what the query of the same meaning answers.
struct VecCpuInfo {
    uint32_t family;         // leaf-1 EAX bits 8-11
    uint32_t stepping;       // bits 0-3
    uint32_t model;          // bits 4-7
    uint32_t processorType;  // bits 12-13
    uint32_t featureEdx;     // the whole leaf-1 EDX
    uint32_t leaf2Eax;
    uint32_t leaf2Edx;
    uint32_t mmx;
    uint32_t sse;
    uint32_t sse2;
    uint32_t multiThreading;
    uint32_t sse3;
    uint32_t longMode;  // VecCpuHas64BitMode
    uint32_t ssse3;
    uint32_t coresPerPackage;
    uint32_t sse41;
    uint32_t sse42;
    uint32_t extendedFamily;  // leaf-1 EAX bits 20-27
    uint32_t extendedModel;   // bits 16-19
    uint32_t movbe;
    uint32_t avx;      // leaf-1 ECX bit 28
    uint32_t osxsave;  // leaf-1 ECX bit 27
};

// Fills the record (nothing for a null info).
void VecGetCpuInfo(VecCpuInfo* info);
void VecGetCpuInfoOn(const VecCpuProbe& probe, VecCpuInfo* info);

// The 64-bit time-stamp counter.
uint64_t VecReadTimeStampCounter();
