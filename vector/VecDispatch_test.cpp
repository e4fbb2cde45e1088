#include "vector/VecDispatch.h"

#include <gtest/gtest.h>

#include "vector/VecTestSupport.h"

namespace {

using vectest::FakeCpu;

TEST(VecDispatch, FeatureMaskBitsFromLeaf1) {
    const struct {
        bool edx;
        int bit;
        uint64_t feature;
    } FeatureBits[] = {
        {true, 23, VecCpuFeatureMmx},    {true, 25, VecCpuFeatureSse},       {true, 26, VecCpuFeatureSse2},
        {false, 0, VecCpuFeatureSse3},   {false, 9, VecCpuFeatureSsse3},     {false, 22, VecCpuFeatureMovbe},
        {false, 19, VecCpuFeatureSse41}, {false, 20, VecCpuFeatureSse42},    {false, 28, VecCpuFeatureAvx},
        {false, 25, VecCpuFeatureAes},   {false, 1, VecCpuFeaturePclmulqdq},
    };
    for (const auto& b : FeatureBits) {
        FakeCpu cpu;
        cpu.Leaf(1, 0, {0, 0, b.edx ? 0u : (1u << b.bit), b.edx ? (1u << b.bit) : 0u});
        cpu.xcr0 = 7;
        uint64_t mask = 0;
        EXPECT_EQ(VecBuildCpuFeatureMask(cpu.probe, &mask), 1);
        EXPECT_EQ(mask, b.feature) << (b.edx ? "EDX " : "ECX ") << b.bit;
        EXPECT_EQ(cpu.xgetbvCalls, 0);
    }
    FakeCpu avx;
    avx.Leaf(1, 0, {0, 0, (1u << 27) | (1u << 28), 0});
    avx.xcr0 = 6;
    uint64_t mask = 0;
    VecBuildCpuFeatureMask(avx.probe, &mask);
    EXPECT_EQ(mask, VecCpuFeatureAvx | VecCpuFeatureOsAvx);
    EXPECT_EQ(avx.xgetbvCalls, 1);
}

TEST(VecDispatch, CodePathFromMask) {
    const uint64_t sse = VecCpuFeatureSse | VecCpuFeatureSse2, sse3 = VecCpuFeatureSse3, ssse3 = VecCpuFeatureSsse3;
    const uint64_t sse41 = VecCpuFeatureSse41, sse42 = VecCpuFeatureSse42, avx = VecCpuFeatureAvx;
    const uint64_t os = VecCpuFeatureOsAvx;
    const struct {
        uint64_t mask;
        int32_t path;
    } Cases[] = {
        {0, VecPathGeneric},
        {sse, VecPathGeneric},
        {sse | sse3, VecPathSse3},
        {sse | sse3 | ssse3, VecPathSsse3},
        {sse | sse3 | ssse3 | sse41, VecPathSse41},
        {sse | sse3 | ssse3 | sse41 | sse42, VecPathSse41},
        {sse | sse3 | ssse3 | sse41 | sse42 | avx, VecPathSse41},  // the system does not save the AVX state
        {sse | sse3 | ssse3 | sse41 | sse42 | os, VecPathSse41},
        {sse | sse3 | ssse3 | sse41 | sse42 | avx | os, VecPathAvx},
        {sse | sse3 | ssse3 | sse41 | avx | os, VecPathSse41},  // the AVX files are compiled with SSE4.2
        {sse | sse3 | sse41 | sse42 | avx | os, VecPathSse3},   // no SSSE3: nothing above Sse3 runs
        {sse | sse41, VecPathGeneric},
        {sse3 | ssse3 | sse41 | sse42 | avx | os, VecPathGeneric},  // no SSE2 (a made-up processor)
    };
    for (const auto& c : Cases) EXPECT_EQ(VecCodePathFromMask(c.mask), c.path) << std::hex << c.mask;
}

// The instruction sets each path's files are compiled for (-msse3, -mssse3, -msse4.1, -mavx), spelled
// out apart from the library's table.
bool MaskRunsPath(uint64_t mask, int32_t path) {
    const uint64_t sets[VecPathCount] = {
        0,
        VecCpuFeatureSse | VecCpuFeatureSse2 | VecCpuFeatureSse3,
        VecCpuFeatureSse | VecCpuFeatureSse2 | VecCpuFeatureSse3 | VecCpuFeatureSsse3,
        VecCpuFeatureSse | VecCpuFeatureSse2 | VecCpuFeatureSse3 | VecCpuFeatureSsse3 | VecCpuFeatureSse41,
        VecCpuFeatureSse | VecCpuFeatureSse2 | VecCpuFeatureSse3 | VecCpuFeatureSsse3 | VecCpuFeatureSse41 |
            VecCpuFeatureSse42 | VecCpuFeatureAvx | VecCpuFeatureOsAvx,
    };
    return (mask & sets[path]) == sets[path];
}

TEST(VecDispatch, EveryMaskGetsTheHighestPathItCanRunAndNoOther) {
    const uint64_t bits[] = {VecCpuFeatureSse,   VecCpuFeatureSse2,  VecCpuFeatureSse3, VecCpuFeatureSsse3,
                             VecCpuFeatureSse41, VecCpuFeatureSse42, VecCpuFeatureAvx,  VecCpuFeatureOsAvx};
    const int count = static_cast<int>(sizeof bits / sizeof bits[0]);
    for (uint32_t combination = 0; combination < (1u << count); ++combination) {
        uint64_t mask = VecCpuFeatureMmx | VecCpuFeatureAes;  // bits no path needs change nothing
        for (int i = 0; i < count; ++i) {
            if (combination & (1u << i)) mask |= bits[i];
        }
        const int32_t path = VecCodePathFromMask(mask);
        ASSERT_TRUE(MaskRunsPath(mask, path)) << std::hex << mask << " chose " << path;
        for (int32_t higher = path + 1; higher < VecPathCount; ++higher) {
            ASSERT_FALSE(MaskRunsPath(mask, higher)) << std::hex << mask << " chose " << path << " below " << higher;
        }
        for (int32_t p = 0; p < VecPathCount; ++p) {
            const uint64_t needs = VecCodePathNeeds[p];
            ASSERT_EQ((mask & needs) == needs, MaskRunsPath(mask, p)) << std::hex << mask << " path " << p;
        }
    }
}

TEST(VecDispatch, ChoiceAndStatusOnDescribedProcessors) {
    const uint32_t allSse = 1u | (1u << 9) | (1u << 19) | (1u << 20);
    const uint32_t avxBits = (1u << 27) | (1u << 28);
    const uint32_t sseSse2 = (1u << 25) | (1u << 26);
    const struct {
        const char* name;
        const char* vendor;
        uint32_t ecx;
        uint64_t xcr0;
        int32_t path;
        VecStatus status;
    } Cases[] = {
        {"Intel with AVX", "GenuineIntel", allSse | avxBits, 7, VecPathAvx, VecOk},
        {"Intel, AVX state not saved", "GenuineIntel", allSse | avxBits, 3, VecPathSse41, VecOk},
        {"Intel with SSE3 only", "GenuineIntel", 1u, 0, VecPathSse3, VecOk},
        {"another vendor with AVX", "AuthenticAMD", allSse | avxBits, 7, VecPathAvx, VecWarnNotGenuineIntel},
        {"another vendor, SSE2 only", "AuthenticAMD", 0, 0, VecPathGeneric, VecWarnNotGenuineIntel},
        {"Intel with AVX but without SSE4.2", "GenuineIntel", (allSse & ~(1u << 20)) | avxBits, 7, VecPathSse41, VecOk},
    };
    for (const auto& c : Cases) {
        FakeCpu cpu;
        cpu.Vendor(c.vendor, 0x16).Leaf(1, 0, {0, 0, c.ecx, sseSse2});
        cpu.xcr0 = c.xcr0;
        int32_t path = -1;
        EXPECT_EQ(VecChooseCodePath(cpu.probe, &path), c.status) << c.name;
        EXPECT_EQ(path, c.path) << c.name;
    }
}

TEST(VecDispatch, InitDispatchChoosesTheBestPathOfThisProcessor) {
    const int32_t before = VecCurrentCodePath();
    const VecStatus status = VecInitDispatch();
    EXPECT_EQ(status, VecIsGenuineIntel() ? VecOk : VecWarnNotGenuineIntel);
    uint64_t mask = 0;
    ASSERT_EQ(VecQueryCpuFeatureMask(&mask), 1);
    EXPECT_EQ(VecQueryCpuFeatureMask(nullptr), 0);
    EXPECT_EQ(VecCurrentCodePath(), VecCodePathFromMask(mask));
    // The chosen path and every path below it are supported, none above it.
    for (int32_t path = 0; path < VecPathCount; ++path) {
        EXPECT_EQ(VecCodePathSupported(path), path <= VecCurrentCodePath() ? 1 : 0) << path;
    }
    // x86-64 processors have SSE and SSE2, whatever else they have.
    EXPECT_EQ(mask & (VecCpuFeatureSse | VecCpuFeatureSse2), VecCpuFeatureSse | VecCpuFeatureSse2);
    VecTestSetCodePath(before);
}

TEST(VecDispatch, TestHookSelectsOnlySupportedPathsAndRestores) {
    const int32_t before = VecCurrentCodePath();
    EXPECT_EQ(VecTestSetCodePath(-1), -1);
    EXPECT_EQ(VecTestSetCodePath(VecPathCount), -1);
    EXPECT_EQ(VecCurrentCodePath(), before);
    for (int32_t path = 0; path < VecPathCount; ++path) {
        VecScopedCodePath scoped(path);
        EXPECT_EQ(scoped.Selected(), VecCodePathSupported(path) == 1);
        EXPECT_EQ(VecCurrentCodePath(), scoped.Selected() ? path : before);
    }
    EXPECT_EQ(VecCurrentCodePath(), before);
}

}  // namespace
