#include "vector/cpu/VecCpu.h"

#include "vector/basic/VecBasicKernels.h"
#include "vector/cpu/VecCpuInstructions.h"

namespace {

void HardwareCpuid(void*, VecCpuidRecord* record, uint32_t leaf, uint32_t subLeaf) {
    uint32_t regs[4];
    VecExecCpuid(leaf, subLeaf, regs);
    record->eax = regs[0];
    record->ebx = regs[1];
    record->ecx = regs[2];
    record->edx = regs[3];
}

uint64_t HardwareXgetbv(void*, uint32_t index) { return VecExecXgetbv(index); }

const VecCpuProbe HardwareProbe = {&HardwareCpuid, &HardwareXgetbv, nullptr};

VecCpuidRecord Read(const VecCpuProbe& probe, uint32_t leaf, uint32_t subLeaf = 0) {
    VecCpuidRecord r = {0, 0, 0, 0};
    probe.cpuid(probe.context, &r, leaf, subLeaf);
    return r;
}

constexpr uint32_t KB = 1024;
constexpr uint32_t MB = 1024 * 1024;

// The descriptor bytes of leaf 2: bytes 1-3 of EAX and all bytes of EBX, ECX, EDX, from the registers
// that are non-zero once a register with bit 31 set counts as zero. False when leaf 2 must be read
// more than once or no register contributes.
bool Leaf2Descriptors(const VecCpuProbe& probe, uint8_t bytes[16], int* count) {
    VecCpuidRecord r = Read(probe, 2);
    if ((r.eax & 0xFF) != 1) {
        return false;
    }
    const uint32_t regs[4] = {r.eax, r.ebx, r.ecx, r.edx};
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        uint32_t v = (regs[i] & 0x80000000u) ? 0 : regs[i];
        if (v == 0) {
            continue;
        }
        for (int k = (i == 0) ? 1 : 0; k < 4; ++k) {
            bytes[n++] = static_cast<uint8_t>(v >> (8 * k));
        }
    }
    *count = n;
    return n > 0;
}

bool Contains(const uint8_t* bytes, int count, uint8_t b) {
    for (int i = 0; i < count; ++i) {
        if (bytes[i] == b) {
            return true;
        }
    }
    return false;
}

VecCacheSizeMemo gCacheSize;

std::atomic<const VecCpuProbe*> gKernelProbe{&HardwareProbe};

}  // namespace

const VecCpuProbe* VecHardwareCpuProbe() { return &HardwareProbe; }

const VecCpuProbe* VecKernelCpuProbe() { return gKernelProbe.load(std::memory_order_acquire); }

// Test hook, declared in VecTesting.h.
const VecCpuProbe* VecTestSetKernelCpuProbe(const VecCpuProbe* probe) {
    return gKernelProbe.exchange(probe ? probe : &HardwareProbe, std::memory_order_acq_rel);
}

void VecCpuid(VecCpuidRecord* record, uint32_t leaf, uint32_t subLeaf) {
    HardwareCpuid(nullptr, record, leaf, subLeaf);
}

int32_t VecCpuidAvailable() { return 1; }

int32_t VecCpuidMaxLeafOn(const VecCpuProbe& probe) { return static_cast<int32_t>(Read(probe, 0).eax); }
int32_t VecCpuidMaxLeaf() { return VecCpuidMaxLeafOn(HardwareProbe); }

int32_t VecOsSupportsAvxOn(const VecCpuProbe& probe) {
    const uint32_t ecx = Read(probe, 1).ecx;
    const uint32_t osxsaveAndAvx = (1u << 27) | (1u << 28);
    if ((ecx & osxsaveAndAvx) != osxsaveAndAvx) {
        return 0;
    }
    const uint64_t xcr0 = probe.xgetbv(probe.context, 0);
    return (xcr0 & 6) == 6 ? 1 : 0;
}
int32_t VecOsSupportsAvx() { return VecOsSupportsAvxOn(HardwareProbe); }

int32_t VecIsGenuineIntelOn(const VecCpuProbe& probe) {
    const VecCpuidRecord r = Read(probe, 0);
    return (r.ebx == 0x756E6547u && r.edx == 0x49656E69u && r.ecx == 0x6C65746Eu) ? 1 : 0;
}
int32_t VecIsGenuineIntel() { return VecIsGenuineIntelOn(HardwareProbe); }

const VecCacheDescriptor VecCacheDescriptorTable[56] = {
    {0xEC, 24 * MB},  {0xEB, 18 * MB},  {0x4D, 16 * MB},  {0xEA, 12 * MB},  {0x4C, 12 * MB},  {0xE4, 8 * MB},
    {0xDE, 8 * MB},   {0x4B, 8 * MB},   {0x47, 8 * MB},   {0x4E, 6 * MB},   {0x4A, 6 * MB},   {0xE3, 4 * MB},
    {0xDD, 4 * MB},   {0xD8, 4 * MB},   {0x49, 4 * MB},   {0x29, 4 * MB},   {0x46, 4 * MB},   {0x48, 3 * MB},
    {0xE2, 2 * MB},   {0xDC, 2 * MB},   {0xD7, 2 * MB},   {0xD2, 2 * MB},   {0x25, 2 * MB},   {0x7D, 2 * MB},
    {0x85, 2 * MB},   {0x45, 2 * MB},   {0xD6, 1 * MB},   {0xD1, 1 * MB},   {0x23, 1 * MB},   {0x87, 1 * MB},
    {0x7C, 1 * MB},   {0x78, 1 * MB},   {0x84, 1 * MB},   {0x44, 1 * MB},   {0xD0, 512 * KB}, {0x22, 512 * KB},
    {0x7B, 512 * KB}, {0x80, 512 * KB}, {0x86, 512 * KB}, {0x3E, 512 * KB}, {0x7F, 512 * KB}, {0x83, 512 * KB},
    {0x43, 512 * KB}, {0x3D, 384 * KB}, {0x21, 256 * KB}, {0x7A, 256 * KB}, {0x82, 256 * KB}, {0x3C, 256 * KB},
    {0x3F, 256 * KB}, {0x42, 256 * KB}, {0x3A, 192 * KB}, {0x79, 128 * KB}, {0x39, 128 * KB}, {0x3B, 128 * KB},
    {0x41, 128 * KB}, {0, 0},
};

const uint8_t VecFillCacheTable[44][2] = {
    {0xEC, 0xC3}, {0xEB, 0x93}, {0x4D, 0x16}, {0xEA, 0x34}, {0x4C, 0x34}, {0xE4, 0x15}, {0xDE, 0x15}, {0x4B, 0x15},
    {0x47, 0x15}, {0x4E, 0x33}, {0x4A, 0x33}, {0xE3, 0x14}, {0xDD, 0x14}, {0xD8, 0x14}, {0x49, 0x14}, {0x29, 0x14},
    {0x46, 0x14}, {0x48, 0x32}, {0xE2, 0x13}, {0xDC, 0x13}, {0xD7, 0x13}, {0xD2, 0x13}, {0x25, 0x13}, {0x7D, 0x13},
    {0x85, 0x13}, {0x45, 0x13}, {0xD6, 0x12}, {0xD1, 0x12}, {0x23, 0x12}, {0x87, 0x12}, {0x7C, 0x12}, {0x78, 0x12},
    {0x84, 0x12}, {0x44, 0x12}, {0xD0, 0x11}, {0x22, 0x11}, {0x7B, 0x11}, {0x80, 0x11}, {0x86, 0x11}, {0x3E, 0x11},
    {0x7F, 0x11}, {0x83, 0x11}, {0x43, 0x11}, {0, 0},
};

int32_t VecCacheSizeFromDescriptorsOn(const VecCpuProbe& probe, const VecCacheDescriptor* table) {
    uint8_t bytes[16];
    int count = 0;
    if (!Leaf2Descriptors(probe, bytes, &count)) {
        return -1;
    }
    for (const VecCacheDescriptor* e = table; e->descriptor != 0; ++e) {
        if (Contains(bytes, count, static_cast<uint8_t>(e->descriptor))) {
            return static_cast<int32_t>(e->size);
        }
    }
    return -1;
}

int32_t VecCacheSizeFromDescriptors(const VecCacheDescriptor* table) {
    return VecCacheSizeFromDescriptorsOn(HardwareProbe, table);
}

int64_t VecFillCacheSizeOn(const VecCpuProbe& probe) {
    if (!VecIsGenuineIntelOn(probe)) {
        return -1;
    }
    uint8_t bytes[16];
    int count = 0;
    if (!Leaf2Descriptors(probe, bytes, &count)) {
        return -1;
    }
    for (const uint8_t* e = VecFillCacheTable[0]; e[0] != 0; e += 2) {
        if (Contains(bytes, count, e[0])) {
            return static_cast<int64_t>(e[1] >> 4) << ((e[1] & 15) + 18);
        }
    }
    return -1;
}

VecStatus VecDetermineCacheSize(const VecCpuProbe& probe, int32_t* size) {
    *size = 0;
    const int32_t maxLeaf = VecCpuidMaxLeafOn(probe);
    if (!VecCpuidAvailable() || maxLeaf < 2 || !VecIsGenuineIntelOn(probe)) {
        return VecErrCpuidMissing;
    }
    if (maxLeaf >= 4) {
        int32_t largest = 0;
        for (uint32_t sub = 0; sub < 32; ++sub) {
            const VecCpuidRecord r = Read(probe, 4, sub);
            const uint32_t type = r.eax & 0x1F;
            if (type == 0) {
                break;
            }
            if (type == 2) {
                continue;  // instruction cache
            }
            const uint32_t ways = (r.ebx >> 22) + 1;
            const uint32_t partitions = ((r.ebx >> 12) & 0x3FF) + 1;
            const uint32_t line = (r.ebx & 0xFFF) + 1;
            const uint32_t sets = r.ecx + 1;
            const int32_t bytes = static_cast<int32_t>(ways * partitions * line * sets);
            if (bytes > largest) {
                largest = bytes;
            }
        }
        if (largest > 0) {
            *size = largest;
            return VecOk;
        }
        return VecWarnCacheSizeUnknown;
    }
    const int32_t bytes = VecCacheSizeFromDescriptorsOn(probe, VecCacheDescriptorTable);
    if (bytes >= 0) {
        *size = bytes;
        return VecOk;
    }
    return VecWarnCacheSizeUnknown;
}

VecStatus VecCacheSizeMemo::Get(const VecCpuProbe& probe, int32_t* result) {
    if (result == nullptr) {
        return VecErrNullPointer;
    }
    const int32_t known = status.load(std::memory_order_acquire);
    if (known != 1) {
        *result = size.load(std::memory_order_relaxed);
        return static_cast<VecStatus>(known);  // a status stored by an earlier call
    }
    int32_t bytes = 0;
    const VecStatus found = VecDetermineCacheSize(probe, &bytes);
    size.store(bytes, std::memory_order_relaxed);
    status.store(found, std::memory_order_release);
    *result = bytes;
    return found;
}

VecStatus VecGetCacheSize(int32_t* size) { return gCacheSize.Get(HardwareProbe, size); }

// ---------------------------------------------------------------------------------------------------
// Feature queries. Each flag is computed from one reading by one helper, which the query and the
// processor-information record share.

namespace {

uint32_t Bit(uint32_t reg, int n) { return (reg >> n) & 1u; }

uint32_t MultiThreading(const VecCpuidRecord& leaf1) {
    return (Bit(leaf1.edx, 28) && ((leaf1.ebx >> 16) & 0xFF) > 1) ? 1 : 0;
}

uint32_t LongMode(const VecCpuProbe& probe) {
    if (Read(probe, 0x80000000u).eax < 0x80000001u) {
        return 0;
    }
    return Bit(Read(probe, 0x80000001u).edx, 29);
}

uint32_t CoresPerPackage(const VecCpuProbe& probe) {
    if (VecCpuidMaxLeafOn(probe) < 4) {
        return 1;
    }
    return ((Read(probe, 4, 0).eax >> 26) & 0x3F) + 1;
}

}  // namespace

int32_t VecCpuHasTscOn(const VecCpuProbe& probe) { return Bit(Read(probe, 1).edx, 4); }
int32_t VecCpuHasMmxOn(const VecCpuProbe& probe) { return Bit(Read(probe, 1).edx, 23); }
int32_t VecCpuHasSseOn(const VecCpuProbe& probe) { return Bit(Read(probe, 1).edx, 25); }
int32_t VecCpuHasSse2On(const VecCpuProbe& probe) { return Bit(Read(probe, 1).edx, 26); }
int32_t VecCpuHasMultiThreadingOn(const VecCpuProbe& probe) { return MultiThreading(Read(probe, 1)); }
int32_t VecCpuHasSse3On(const VecCpuProbe& probe) { return Bit(Read(probe, 1).ecx, 0); }
int32_t VecCpuHas64BitModeOn(const VecCpuProbe& probe) { return LongMode(probe); }
int32_t VecCpuHasSsse3On(const VecCpuProbe& probe) { return Bit(Read(probe, 1).ecx, 9); }
int32_t VecCpuHasSse41On(const VecCpuProbe& probe) { return Bit(Read(probe, 1).ecx, 19); }
int32_t VecCpuHasSse42On(const VecCpuProbe& probe) { return Bit(Read(probe, 1).ecx, 20); }
int32_t VecCpuHasMovbeOn(const VecCpuProbe& probe) { return Bit(Read(probe, 1).ecx, 22); }
int32_t VecCpuCoresPerPackageOn(const VecCpuProbe& probe) { return CoresPerPackage(probe); }

int32_t VecCpuHasTsc() { return VecCpuHasTscOn(HardwareProbe); }
int32_t VecCpuHasMmx() { return VecCpuHasMmxOn(HardwareProbe); }
int32_t VecCpuHasSse() { return VecCpuHasSseOn(HardwareProbe); }
int32_t VecCpuHasSse2() { return VecCpuHasSse2On(HardwareProbe); }
int32_t VecCpuHasMultiThreading() { return VecCpuHasMultiThreadingOn(HardwareProbe); }
int32_t VecCpuHasSse3() { return VecCpuHasSse3On(HardwareProbe); }
int32_t VecCpuHas64BitMode() { return VecCpuHas64BitModeOn(HardwareProbe); }
int32_t VecCpuHasSsse3() { return VecCpuHasSsse3On(HardwareProbe); }
int32_t VecCpuHasSse41() { return VecCpuHasSse41On(HardwareProbe); }
int32_t VecCpuHasSse42() { return VecCpuHasSse42On(HardwareProbe); }
int32_t VecCpuHasMovbe() { return VecCpuHasMovbeOn(HardwareProbe); }
int32_t VecCpuCoresPerPackage() { return VecCpuCoresPerPackageOn(HardwareProbe); }

void VecGetCpuInfoOn(const VecCpuProbe& probe, VecCpuInfo* info) {
    if (info == nullptr) {
        return;
    }
    const VecCpuidRecord leaf1 = Read(probe, 1);
    const VecCpuidRecord leaf2 = Read(probe, 2);
    info->family = (leaf1.eax >> 8) & 0xF;
    info->stepping = leaf1.eax & 0xF;
    info->model = (leaf1.eax >> 4) & 0xF;
    info->processorType = (leaf1.eax >> 12) & 0x3;
    info->featureEdx = leaf1.edx;
    info->leaf2Eax = leaf2.eax;
    info->leaf2Edx = leaf2.edx;
    info->mmx = Bit(leaf1.edx, 23);
    info->sse = Bit(leaf1.edx, 25);
    info->sse2 = Bit(leaf1.edx, 26);
    info->multiThreading = MultiThreading(leaf1);
    info->sse3 = Bit(leaf1.ecx, 0);
    info->longMode = LongMode(probe);
    info->ssse3 = Bit(leaf1.ecx, 9);
    info->coresPerPackage = CoresPerPackage(probe);
    info->sse41 = Bit(leaf1.ecx, 19);
    info->sse42 = Bit(leaf1.ecx, 20);
    info->extendedFamily = (leaf1.eax >> 20) & 0xFF;
    info->extendedModel = (leaf1.eax >> 16) & 0xF;
    info->movbe = Bit(leaf1.ecx, 22);
    info->avx = Bit(leaf1.ecx, 28);
    info->osxsave = Bit(leaf1.ecx, 27);
}

void VecGetCpuInfo(VecCpuInfo* info) { VecGetCpuInfoOn(HardwareProbe, info); }

uint64_t VecReadTimeStampCounter() { return VecExecRdtsc(); }

int64_t VecFillCacheSizeForKernels() {
    // Asked afresh on every big fill, nothing kept between calls: two CPUID leaves cost little beside
    // a fill of more than 1 MiB.
    return VecFillCacheSizeOn(*VecKernelCpuProbe());
}

int64_t VecCopyStreamingThreshold() {
    int32_t bytes = 0;
    const VecCpuProbe* probe = VecKernelCpuProbe();
    // The remembered size of this processor; a test's processor is asked afresh.
    const VecStatus status = probe == &HardwareProbe ? VecGetCacheSize(&bytes) : VecDetermineCacheSize(*probe, &bytes);
    if (status != VecOk) {
        return -1;
    }
    return bytes > (1 << 20) ? bytes : (1 << 20);
}
