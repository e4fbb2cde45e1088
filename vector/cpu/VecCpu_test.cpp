#include "vector/cpu/VecCpu.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "vector/VecTestSupport.h"
#include "vector/basic/VecBasicKernels.h"

namespace {

using vectest::FakeCpu;

constexpr int32_t KB = 1024;
constexpr int32_t MB = 1024 * 1024;

// A GenuineIntel processor with leaf 4: 32 KB L1 data, 32 KB L1 instruction, 256 KB L2, 8 MB L3.
void DescribeDesktopIntel(FakeCpu& cpu) {
    cpu.Vendor("GenuineIntel", 0x16)
        .Cache(0, 1, 1, 8, 1, 64, 64)
        .Cache(1, 2, 1, 8, 1, 64, 64)
        .Cache(2, 3, 2, 4, 1, 64, 1024)
        .Cache(3, 3, 3, 16, 1, 64, 8192);
}

TEST(VecCpu, VendorAndHighestLeaf) {
    FakeCpu intel, amd;
    intel.Vendor("GenuineIntel", 0x0D);
    amd.Vendor("AuthenticAMD", 0x10);
    EXPECT_EQ(VecIsGenuineIntelOn(intel.probe), 1);
    EXPECT_EQ(VecIsGenuineIntelOn(amd.probe), 0);
    EXPECT_EQ(VecCpuidMaxLeafOn(intel.probe), 0x0D);
    EXPECT_EQ(VecCpuidAvailable(), 1);
}

TEST(VecCpu, OsSupportsAvxNeedsBothCpuidBitsBeforeXgetbvAndBothStateBits) {
    const uint32_t osxsave = 1u << 27, avx = 1u << 28;
    const struct {
        uint32_t ecx;
        uint64_t xcr0;
        int32_t expected;
        int xgetbvCalls;
    } Cases[] = {
        {osxsave | avx, 0x7, 1, 1},
        {osxsave | avx, 0x6, 1, 1},
        {osxsave | avx, 0x3, 0, 1},
        {osxsave | avx, 0x5, 0, 1},
        {avx, 0x7, 0, 0},
        {osxsave, 0x7, 0, 0},
        {0, 0x7, 0, 0},
    };
    for (const auto& c : Cases) {
        FakeCpu cpu;
        cpu.Leaf(1, 0, {0, 0, c.ecx, 0});
        cpu.xcr0 = c.xcr0;
        EXPECT_EQ(VecOsSupportsAvxOn(cpu.probe), c.expected) << std::hex << c.ecx << " " << c.xcr0;
        EXPECT_EQ(cpu.xgetbvCalls, c.xgetbvCalls);
    }
}

TEST(VecCpu, DescriptorTablesHoldTheListedSizesInFallingOrder) {
    int entries = 0;
    while (VecCacheDescriptorTable[entries].descriptor != 0) ++entries;
    for (int i = 1; i < entries; ++i) {
        EXPECT_LE(VecCacheDescriptorTable[i].size, VecCacheDescriptorTable[i - 1].size) << i;
    }
    EXPECT_EQ(entries, 55);
    EXPECT_EQ(VecCacheDescriptorTable[0].descriptor, 0xECu);
    EXPECT_EQ(VecCacheDescriptorTable[0].size, 24u * MB);
    EXPECT_EQ(VecCacheDescriptorTable[54].descriptor, 0x41u);
    EXPECT_EQ(VecCacheDescriptorTable[54].size, 128u * KB);

    // The fill kernels' table is the first 43 entries (512 KB and more) with sizes as codes.
    int fillEntries = 0;
    for (; VecFillCacheTable[fillEntries][0] != 0; ++fillEntries) {
        const uint8_t code = VecFillCacheTable[fillEntries][1];
        const uint64_t size = static_cast<uint64_t>(code >> 4) << ((code & 15) + 18);
        EXPECT_EQ(VecFillCacheTable[fillEntries][0], VecCacheDescriptorTable[fillEntries].descriptor);
        EXPECT_EQ(size, VecCacheDescriptorTable[fillEntries].size) << fillEntries;
    }
    EXPECT_EQ(fillEntries, 43);
    EXPECT_EQ(VecCacheDescriptorTable[43].size, 384u * KB);
}

TEST(VecCpu, EveryDescriptorAloneNamesItsSize) {
    for (const VecCacheDescriptor* e = VecCacheDescriptorTable; e->descriptor != 0; ++e) {
        FakeCpu cpu;
        cpu.Vendor("GenuineIntel", 2).Descriptors({static_cast<uint8_t>(e->descriptor)});
        EXPECT_EQ(VecCacheSizeFromDescriptorsOn(cpu.probe, VecCacheDescriptorTable), static_cast<int32_t>(e->size));
        const int64_t fill = VecFillCacheSizeOn(cpu.probe);
        EXPECT_EQ(fill, e->size >= 512u * KB ? static_cast<int64_t>(e->size) : -1) << std::hex << e->descriptor;
    }
}

TEST(VecCpu, CacheSizeFromDescriptors) {
    const struct {
        const char* name;
        uint32_t eax, ebx, ecx, edx;
        int32_t expected;
    } Cases[] = {
        {"only 0x7D is in the table", 0x007D3001u, 0x2C, 0, 0, 2 * MB},
        {"largest wins, 0x43 first", 0x00004301u, 0x4D, 0, 0, 16 * MB},
        {"largest wins, 0x4D first", 0x00004D01u, 0x43, 0, 0, 16 * MB},
        {"descriptor in the high byte of EDX", 0x00000001u, 0, 0, 0x4B000000u, 8 * MB},
        {"bit 31 voids a register", 0x00000001u, 0x8000004Du, 0x00000043u, 0, 512 * KB},
        {"bit 31 of EAX voids its bytes", 0x804D0001u, 0, 0x22, 0, 512 * KB},
        {"iteration count other than 1", 0x004D0002u, 0, 0, 0, -1},
        {"no descriptor in the table", 0x00FF0001u, 0x30, 0, 0, -1},
        {"no register contributes", 0x80000001u, 0x80000044u, 0, 0, -1},
    };
    for (const auto& c : Cases) {
        FakeCpu cpu;
        cpu.Vendor("GenuineIntel", 2).Leaf(2, 0, {c.eax, c.ebx, c.ecx, c.edx});
        EXPECT_EQ(VecCacheSizeFromDescriptorsOn(cpu.probe, VecCacheDescriptorTable), c.expected) << c.name;
    }
}

TEST(VecCpu, DetermineCacheSize) {
    struct Case {
        const char* name;
        void (*describe)(FakeCpu&);
        VecStatus status;
        int32_t size;
    };
    const Case Cases[] = {
        {"leaf 4: the largest data or unified cache", &DescribeDesktopIntel, VecOk, 8 * MB},
        {"leaf 4 with only instruction caches",
         [](FakeCpu& c) { c.Vendor("GenuineIntel", 4).Cache(0, 2, 1, 8, 1, 64, 64).Cache(1, 2, 2, 8, 1, 64, 512); },
         VecWarnCacheSizeUnknown, 0},
        {"leaf 4 ends at the first null type",
         [](FakeCpu& c) { c.Vendor("GenuineIntel", 4).Cache(0, 1, 1, 8, 1, 64, 64).Cache(2, 3, 3, 16, 1, 64, 8192); },
         VecOk, 32 * KB},
        {"leaf 4 walks at most 32 sub-leaves",
         [](FakeCpu& c) {
             c.Vendor("GenuineIntel", 4);
             for (uint32_t s = 0; s < 32; ++s) c.Cache(s, 2, 1, 8, 1, 64, 64);
             c.Cache(32, 3, 3, 16, 1, 64, 8192);
         },
         VecWarnCacheSizeUnknown, 0},
        {"another vendor",
         [](FakeCpu& c) {
             DescribeDesktopIntel(c);
             c.Vendor("AuthenticAMD", 0x16);
         },
         VecErrCpuidMissing, 0},
        {"highest leaf below 2", [](FakeCpu& c) { c.Vendor("GenuineIntel", 1).Descriptors({0x4D}); },
         VecErrCpuidMissing, 0},
        {"leaf 2 only",
         [](FakeCpu& c) {
             c.Vendor("GenuineIntel", 2).Descriptors({0x2C, 0x30, 0x7D});
         },
         VecOk, 2 * MB},
        {"leaf 3: descriptors",
         [](FakeCpu& c) {
             c.Vendor("GenuineIntel", 3).Descriptors({0x43, 0x4D});
         },
         VecOk, 16 * MB},
        {"leaf 2 without a known descriptor", [](FakeCpu& c) { c.Vendor("GenuineIntel", 2).Descriptors({0xFF}); },
         VecWarnCacheSizeUnknown, 0},
    };
    for (const Case& c : Cases) {
        FakeCpu cpu;
        c.describe(cpu);
        int32_t size = -1;
        EXPECT_EQ(VecDetermineCacheSize(cpu.probe, &size), c.status) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
    }
}

TEST(VecCpu, CacheSizeIsDeterminedOnceAndRemembered) {
    FakeCpu cpu;
    cpu.Vendor("GenuineIntel", 4).Cache(0, 2, 1, 8, 1, 64, 64);
    VecCacheSizeMemo memo;
    EXPECT_EQ(memo.Get(cpu.probe, nullptr), VecErrNullPointer);
    EXPECT_EQ(cpu.cpuidCalls, 0) << "a null pointer must not start the determination";
    int32_t size = -1;
    EXPECT_EQ(memo.Get(cpu.probe, &size), VecWarnCacheSizeUnknown);
    EXPECT_EQ(size, 0);
    const int calls = cpu.cpuidCalls;
    EXPECT_GT(calls, 0);
    // The processor changes its answers: the remembered failure holds, and CPUID is not read again.
    DescribeDesktopIntel(cpu);
    size = -1;
    EXPECT_EQ(memo.Get(cpu.probe, &size), VecWarnCacheSizeUnknown);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(memo.Get(cpu.probe, nullptr), VecErrNullPointer);
    EXPECT_EQ(cpu.cpuidCalls, calls);
}

TEST(VecCpu, ConcurrentFirstCallsAllSeeTheDeterminedPair) {
    FakeCpu cpu;  // read concurrently: its map is not modified while the threads run
    DescribeDesktopIntel(cpu);
    VecCpuProbe probe = cpu.probe;
    probe.cpuid = [](void* context, VecCpuidRecord* r, uint32_t leaf, uint32_t sub) {
        const auto* self = static_cast<const FakeCpu*>(context);
        const auto it = self->leaves.find({leaf, sub});
        *r = it != self->leaves.end() ? it->second : VecCpuidRecord{0, 0, 0, 0};
    };
    VecCacheSizeMemo memo;
    std::vector<std::thread> threads;
    std::vector<int32_t> sizes(8, -1);
    std::vector<VecStatus> statuses(8, static_cast<VecStatus>(-1));
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { statuses[i] = memo.Get(probe, &sizes[i]); });
    for (auto& t : threads) t.join();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(statuses[i], VecOk);
        EXPECT_EQ(sizes[i], 8 * MB);
    }
}

TEST(VecCpu, FillCacheSizeNeedsGenuineIntelAndAKnownDescriptor) {
    FakeCpu intel, amd, unknown, repeated;
    intel.Vendor("GenuineIntel", 2).Descriptors({0x30, 0x4B, 0x2C});
    amd.Vendor("AuthenticAMD", 2).Descriptors({0x4B});
    unknown.Vendor("GenuineIntel", 2).Descriptors({0xFF});
    repeated.Vendor("GenuineIntel", 2).Leaf(2, 0, {0x004B0002u, 0, 0, 0});
    EXPECT_EQ(VecFillCacheSizeOn(intel.probe), 8 * MB);
    EXPECT_EQ(intel.cpuidCalls, 2) << "leaf 0 and leaf 2, afresh on every call";
    EXPECT_EQ(VecFillCacheSizeOn(amd.probe), -1);
    EXPECT_EQ(VecFillCacheSizeOn(unknown.probe), -1);
    EXPECT_EQ(VecFillCacheSizeOn(repeated.probe), -1);
}

TEST(VecCpu, FillCacheSizeIsAskedOnEveryCall) {
    FakeCpu known, unknown;
    known.Vendor("GenuineIntel", 2).Descriptors({0x4B});
    unknown.Vendor("AuthenticAMD", 2).Descriptors({0x4B});
    for (FakeCpu* cpu : {&known, &unknown}) {
        const VecCpuProbe* old = VecTestSetKernelCpuProbe(&cpu->probe);
        for (int call = 0; call < 3; ++call) EXPECT_EQ(VecFillCacheSizeForKernels(), cpu == &known ? 8 * MB : -1);
        VecTestSetKernelCpuProbe(old);
    }
    EXPECT_EQ(known.cpuidCalls, 6) << "leaf 0 and leaf 2 at every call";
    EXPECT_EQ(unknown.cpuidCalls, 3) << "leaf 0 at every call; an unknown size is asked again too";
}

TEST(VecCpu, FillCacheSizeIsAskedOnEveryBigFill) {
    if (!VecCodePathSupported(VecPathSse3)) GTEST_SKIP();
    // One 32-bit element more than an ordinary fill: a big fill, which asks for the cache size.
    constexpr int32_t n = (1 << 20) / 4 + 1;
    const uint32_t value = 0x3F800001u;
    const struct {
        const char* vendor;
        int cpuidPerFill;  // leaf 0 and, on Intel, leaf 2
    } Cases[] = {{"GenuineIntel", 2}, {"AuthenticAMD", 1}};
    for (const auto& c : Cases) {
        FakeCpu cpu;
        cpu.Vendor(c.vendor, 2).Descriptors({0x4B});
        const VecCpuProbe* old = VecTestSetKernelCpuProbe(&cpu.probe);
        std::vector<uint32_t> data(n);
        for (int fill = 1; fill <= 3; ++fill) {
            VecFillKernelTable[VecPathSse3]->fill32(&value, data.data(), n);
            EXPECT_EQ(cpu.cpuidCalls, fill * c.cpuidPerFill) << c.vendor << ": asked afresh, fill " << fill;
        }
        VecTestSetKernelCpuProbe(old);
        EXPECT_EQ(data.front(), value);
        EXPECT_EQ(data.back(), value);
    }
}

// ---------------------------------------------------------------------------------------------------
// Feature queries and the processor-information record

TEST(VecCpu, EachLeafOneFlagIsItsOwnBitInTheQueryAndTheRecord) {
    const struct {
        const char* name;
        bool edx;
        int bit;
        int32_t (*query)(const VecCpuProbe&);
        uint32_t VecCpuInfo::*field;
    } Flags[] = {
        {"TSC", true, 4, &VecCpuHasTscOn, nullptr},
        {"MMX", true, 23, &VecCpuHasMmxOn, &VecCpuInfo::mmx},
        {"SSE", true, 25, &VecCpuHasSseOn, &VecCpuInfo::sse},
        {"SSE2", true, 26, &VecCpuHasSse2On, &VecCpuInfo::sse2},
        {"SSE3", false, 0, &VecCpuHasSse3On, &VecCpuInfo::sse3},
        {"SSSE3", false, 9, &VecCpuHasSsse3On, &VecCpuInfo::ssse3},
        {"SSE4.1", false, 19, &VecCpuHasSse41On, &VecCpuInfo::sse41},
        {"SSE4.2", false, 20, &VecCpuHasSse42On, &VecCpuInfo::sse42},
        {"MOVBE", false, 22, &VecCpuHasMovbeOn, &VecCpuInfo::movbe},
        {"AVX", false, 28, nullptr, &VecCpuInfo::avx},
        {"OSXSAVE", false, 27, nullptr, &VecCpuInfo::osxsave},
    };
    for (const auto& set : Flags) {
        FakeCpu cpu;
        const uint32_t reg = 1u << set.bit;
        cpu.Vendor("GenuineIntel", 2).Leaf(1, 0, {0, 0, set.edx ? 0u : reg, set.edx ? reg : 0u});
        VecCpuInfo info;
        std::memset(&info, 0xCD, sizeof info);
        VecGetCpuInfoOn(cpu.probe, &info);
        EXPECT_EQ(info.featureEdx, set.edx ? reg : 0u) << set.name;
        for (const auto& other : Flags) {
            const int32_t expected = &other == &set ? 1 : 0;
            if (other.query) {
                EXPECT_EQ(other.query(cpu.probe), expected) << set.name << " set, " << other.name << " asked";
            }
            if (other.field) {
                EXPECT_EQ(info.*other.field, static_cast<uint32_t>(expected)) << set.name << " set, " << other.name;
            }
        }
        EXPECT_EQ(info.multiThreading, 0u) << set.name;
        EXPECT_EQ(info.longMode, 0u) << set.name;
        EXPECT_EQ(info.coresPerPackage, 1u) << set.name;
    }
}

TEST(VecCpu, MultiThreadingLongModeAndCoreCount) {
    const uint32_t htt = 1u << 28, lm = 1u << 29;
    const struct {
        const char* name;
        uint32_t maxLeaf, leaf1Ebx, leaf1Edx, leaf4Eax, maxExtended, extendedEdx;
        uint32_t multiThreading, longMode, cores;
    } Cases[] = {
        {"plain", 4, 0x00010000u, 0, 0, 0, 0, 0, 0, 1},
        {"HTT with two logical processors", 4, 0x00020000u, htt, 0, 0, 0, 1, 0, 1},
        {"HTT with one logical processor", 4, 0x00010000u, htt, 0, 0, 0, 0, 0, 1},
        {"two logical processors without HTT", 4, 0x00020000u, 0, 0, 0, 0, 0, 0, 1},
        {"HTT, 255 logical processors", 4, 0x00FF0000u, htt, 0, 0, 0, 1, 0, 1},
        {"long mode", 4, 0, 0, 0, 0x80000008u, lm, 0, 1, 1},
        {"long-mode bit without the extended leaf", 4, 0, 0, 0, 0x80000000u, lm, 0, 0, 1},
        {"extended leaves answer garbage below 0x80000000", 4, 0, 0, 0, 0x0000000Du, lm, 0, 0, 1},
        {"eight cores", 4, 0, 0, 7u << 26, 0, 0, 0, 0, 8},
        {"64 cores, other leaf-4 bits set", 0x16, 0, 0, 0xFFFFFFFFu, 0, 0, 0, 0, 64},
        {"leaf 4 beyond the highest leaf", 3, 0, 0, 7u << 26, 0, 0, 0, 0, 1},
        {"highest leaf above 2^31 counts as negative", 0x80000004u, 0, 0, 7u << 26, 0, 0, 0, 0, 1},
    };
    for (const auto& c : Cases) {
        FakeCpu cpu;
        cpu.Vendor("GenuineIntel", c.maxLeaf)
            .Leaf(1, 0, {0, c.leaf1Ebx, 0, c.leaf1Edx})
            .Leaf(4, 0, {c.leaf4Eax, 0, 0, 0})
            .Leaf(0x80000000u, 0, {c.maxExtended, 0, 0, 0})
            .Leaf(0x80000001u, 0, {0, 0, 0, c.extendedEdx});
        EXPECT_EQ(VecCpuHasMultiThreadingOn(cpu.probe), static_cast<int32_t>(c.multiThreading)) << c.name;
        EXPECT_EQ(VecCpuHas64BitModeOn(cpu.probe), static_cast<int32_t>(c.longMode)) << c.name;
        EXPECT_EQ(VecCpuCoresPerPackageOn(cpu.probe), static_cast<int32_t>(c.cores)) << c.name;
        VecCpuInfo info;
        VecGetCpuInfoOn(cpu.probe, &info);
        EXPECT_EQ(info.multiThreading, c.multiThreading) << c.name;
        EXPECT_EQ(info.longMode, c.longMode) << c.name;
        EXPECT_EQ(info.coresPerPackage, c.cores) << c.name;
    }
}

TEST(VecCpu, InfoRecordSignatureFieldsAndLeafTwoWords) {
    // Leaf-1 EAX 0x0A3F5FE7: stepping 7, model 0xE, family 0xF, type 1, extended model 0xF, extended
    // family 0xA3 (bits 28-31 reserved, here set to show they are dropped).
    FakeCpu cpu;
    cpu.Vendor("GenuineIntel", 2)
        .Leaf(1, 0, {0xFA3F5FE7u, 0, 0, 0x12345678u})
        .Leaf(2, 0, {0x76036301u, 0, 0, 0x00C30000u});
    VecCpuInfo info;
    VecGetCpuInfoOn(cpu.probe, &info);
    EXPECT_EQ(info.stepping, 0x7u);
    EXPECT_EQ(info.model, 0xEu);
    EXPECT_EQ(info.family, 0xFu);
    EXPECT_EQ(info.processorType, 0x1u);
    EXPECT_EQ(info.extendedModel, 0xFu);
    EXPECT_EQ(info.extendedFamily, 0xA3u);
    EXPECT_EQ(info.featureEdx, 0x12345678u);
    EXPECT_EQ(info.leaf2Eax, 0x76036301u);
    EXPECT_EQ(info.leaf2Edx, 0x00C30000u);
    static_assert(sizeof(VecCpuInfo) == 22 * 4, "22 words of 32 bits");
    VecGetCpuInfoOn(cpu.probe, nullptr);  // no record, nothing done
}

TEST(VecCpu, HardwareQueriesAgreeWithTheRecordAndTheFeatureMask) {
    VecCpuInfo info;
    VecGetCpuInfo(&info);
    uint64_t mask = 0;
    ASSERT_EQ(VecQueryCpuFeatureMask(&mask), 1);
    const struct {
        int32_t query;
        uint32_t field;
        uint64_t maskBit;
    } Agree[] = {
        {VecCpuHasMmx(), info.mmx, VecCpuFeatureMmx},
        {VecCpuHasSse(), info.sse, VecCpuFeatureSse},
        {VecCpuHasSse2(), info.sse2, VecCpuFeatureSse2},
        {VecCpuHasSse3(), info.sse3, VecCpuFeatureSse3},
        {VecCpuHasSsse3(), info.ssse3, VecCpuFeatureSsse3},
        {VecCpuHasSse41(), info.sse41, VecCpuFeatureSse41},
        {VecCpuHasSse42(), info.sse42, VecCpuFeatureSse42},
        {VecCpuHasMovbe(), info.movbe, VecCpuFeatureMovbe},
        {static_cast<int32_t>(info.avx), info.avx, VecCpuFeatureAvx},
    };
    for (const auto& a : Agree) {
        EXPECT_EQ(static_cast<uint32_t>(a.query), a.field) << std::hex << a.maskBit;
        EXPECT_EQ(a.field, (mask & a.maskBit) ? 1u : 0u) << std::hex << a.maskBit;
    }
    EXPECT_EQ(static_cast<uint32_t>(VecCpuHasMultiThreading()), info.multiThreading);
    EXPECT_EQ(static_cast<uint32_t>(VecCpuCoresPerPackage()), info.coresPerPackage);
    EXPECT_GE(info.coresPerPackage, 1u);
    // Every processor that runs this code has SSE2 and a time-stamp counter; x86-64 code runs in long mode.
    EXPECT_EQ(VecCpuHasSse2(), 1);
    EXPECT_EQ(VecCpuHasTsc(), 1);
    if (sizeof(void*) == 8) {
        EXPECT_EQ(VecCpuHas64BitMode(), 1);
    }
    EXPECT_EQ(static_cast<uint32_t>(VecCpuHas64BitMode()), info.longMode);
    // The counter's high half is read too: two readings a few hundred cycles apart differ, and at least
    // one is not zero (the counter never stands still while code runs).
    const uint64_t t0 = VecReadTimeStampCounter();
    volatile uint32_t spin = 0;
    for (int i = 0; i < 1000; ++i) spin = spin + 1;
    const uint64_t t1 = VecReadTimeStampCounter();
    EXPECT_NE(t0, t1);
}

TEST(VecCpu, HardwareAnswersAreConsistent) {
    VecCpuidRecord leaf0;
    VecCpuid(&leaf0, 0, 0);
    EXPECT_EQ(static_cast<int32_t>(leaf0.eax), VecCpuidMaxLeaf());
    EXPECT_EQ(VecIsGenuineIntel(), VecIsGenuineIntelOn(*VecHardwareCpuProbe()));
    int32_t a = -1, b = -1;
    const VecStatus first = VecGetCacheSize(&a);
    EXPECT_EQ(VecGetCacheSize(&b), first);
    EXPECT_EQ(a, b);
    EXPECT_EQ(VecGetCacheSize(nullptr), VecErrNullPointer);
    if (first == VecOk) {
        EXPECT_GT(a, 0);
    } else {
        EXPECT_EQ(a, 0);
    }
    EXPECT_EQ(VecFillCacheSizeForKernels(), VecFillCacheSizeOn(*VecHardwareCpuProbe()));
    EXPECT_EQ(VecFillCacheSizeForKernels(), VecFillCacheSizeOn(*VecHardwareCpuProbe()));
    // MXCSR round trip on this thread.
    const uint32_t saved = VecGetMxcsr();
    VecSetMxcsr((saved & ~0x6000u) | 0x6000u);
    EXPECT_EQ(VecGetMxcsr() & 0x6000u, 0x6000u);
    VecSetMxcsr(saved);
    EXPECT_EQ(VecGetMxcsr(), saved);
}

}  // namespace
