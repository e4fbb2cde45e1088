#pragma once
// Shared helpers of the vector library's tests: a processor described by its register readings, and a
// fixture that runs a test once per code path.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vector/VecDispatch.h"
#include "vector/VecTesting.h"
#include "vector/cpu/VecCpu.h"

namespace vectest {

// A processor given as CPUID and XGETBV answers; unknown leaves read as zero. Counts the readings.
struct FakeCpu {
    std::map<std::pair<uint32_t, uint32_t>, VecCpuidRecord> leaves;
    uint64_t xcr0 = 0;
    int cpuidCalls = 0;
    int xgetbvCalls = 0;
    VecCpuProbe probe{&Cpuid, &Xgetbv, this};

    FakeCpu() = default;
    FakeCpu(const FakeCpu&) = delete;
    FakeCpu& operator=(const FakeCpu&) = delete;

    static void Cpuid(void* context, VecCpuidRecord* record, uint32_t leaf, uint32_t subLeaf) {
        auto* self = static_cast<FakeCpu*>(context);
        ++self->cpuidCalls;
        const auto it = self->leaves.find({leaf, subLeaf});
        *record = it != self->leaves.end() ? it->second : VecCpuidRecord{0, 0, 0, 0};
    }
    static uint64_t Xgetbv(void* context, uint32_t) {
        auto* self = static_cast<FakeCpu*>(context);
        ++self->xgetbvCalls;
        return self->xcr0;
    }

    // Leaf 0: the highest basic leaf and a 12-character vendor string (EBX, EDX, ECX).
    FakeCpu& Vendor(const char* vendor, uint32_t maxLeaf) {
        VecCpuidRecord r{maxLeaf, 0, 0, 0};
        std::memcpy(&r.ebx, vendor, 4);
        std::memcpy(&r.edx, vendor + 4, 4);
        std::memcpy(&r.ecx, vendor + 8, 4);
        leaves[{0, 0}] = r;
        return *this;
    }
    FakeCpu& Leaf(uint32_t leaf, uint32_t subLeaf, VecCpuidRecord r) {
        leaves[{leaf, subLeaf}] = r;
        return *this;
    }
    // Leaf 2 with an iteration count of 1 and up to 15 descriptor bytes, in register order.
    FakeCpu& Descriptors(const std::vector<uint8_t>& bytes) {
        uint8_t all[16] = {1};
        for (size_t i = 0; i < bytes.size() && i < 15; ++i) all[i + 1] = bytes[i];
        VecCpuidRecord r;
        std::memcpy(&r.eax, all, 4);
        std::memcpy(&r.ebx, all + 4, 4);
        std::memcpy(&r.ecx, all + 8, 4);
        std::memcpy(&r.edx, all + 12, 4);
        leaves[{2, 0}] = r;
        return *this;
    }
    // One leaf-4 sub-leaf: cache type (1 data, 2 instruction, 3 unified) and its geometry.
    FakeCpu& Cache(uint32_t subLeaf, uint32_t type, uint32_t level, uint32_t ways, uint32_t partitions,
                   uint32_t lineSize, uint32_t sets) {
        VecCpuidRecord r{type | (level << 5), ((ways - 1) << 22) | ((partitions - 1) << 12) | (lineSize - 1), sets - 1,
                         0};
        leaves[{4, subLeaf}] = r;
        return *this;
    }
};

inline const char* PathName(int32_t path) {
    static const char* const Names[VecPathCount] = {"Generic", "Sse3", "Ssse3", "Sse41", "Avx"};
    return (path >= 0 && path < VecPathCount) ? Names[path] : "?";
}

// A test that runs once per code path, skipped on paths this processor cannot run; the path is
// selected for the test's duration.
class PathTest : public ::testing::TestWithParam<int32_t> {
protected:
    void SetUp() override {
        if (!VecCodePathSupported(GetParam())) {
            GTEST_SKIP() << "processor cannot run the " << PathName(GetParam()) << " path";
        }
        scoped_ = std::make_unique<VecScopedCodePath>(GetParam());
    }
    void TearDown() override { scoped_.reset(); }
    int32_t Path() const { return GetParam(); }

private:
    std::unique_ptr<VecScopedCodePath> scoped_;
};

// Only the SIMD paths, for kernels the Generic path does not have.
class SimdPathTest : public PathTest {};

inline std::string PathParamName(const ::testing::TestParamInfo<int32_t>& info) { return PathName(info.param); }

#define VEC_INSTANTIATE_PATHS(Suite)                                                                \
    INSTANTIATE_TEST_SUITE_P(Paths, Suite, ::testing::Range(0, static_cast<int32_t>(VecPathCount)), \
                             vectest::PathParamName)
#define VEC_INSTANTIATE_SIMD_PATHS(Suite)                                                           \
    INSTANTIATE_TEST_SUITE_P(Paths, Suite, ::testing::Range(1, static_cast<int32_t>(VecPathCount)), \
                             vectest::PathParamName)

// Bit pattern helpers.
inline uint32_t Bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}
inline float FromBits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, 4);
    return f;
}
inline uint64_t Bits(double d) {
    uint64_t b;
    std::memcpy(&b, &d, 8);
    return b;
}

// A buffer with guard bytes around a window that starts at a chosen offset from a 64-byte boundary,
// so that tests can place vectors at any address and see every byte written outside them.
class GuardedBuffer {
public:
    static constexpr uint8_t Guard = 0xA5;
    GuardedBuffer(size_t bytes, size_t offset) : storage_(bytes + offset + 2 * Pad + 64, Guard), bytes_(bytes) {
        const uintptr_t base = reinterpret_cast<uintptr_t>(storage_.data()) + Pad;
        start_ = storage_.data() + Pad + ((64 - base % 64) % 64) + offset;
    }
    uint8_t* data() { return start_; }
    template <class T>
    T* as() {
        return reinterpret_cast<T*>(start_);
    }
    // True when every byte outside the window still holds the guard.
    bool GuardsIntact() const {
        for (const uint8_t* p = storage_.data(); p < start_; ++p)
            if (*p != Guard) return false;
        for (const uint8_t* p = start_ + bytes_; p < storage_.data() + storage_.size(); ++p)
            if (*p != Guard) return false;
        return true;
    }

private:
    static constexpr size_t Pad = 64;
    std::vector<uint8_t> storage_;
    size_t bytes_;
    uint8_t* start_;
};

}  // namespace vectest
