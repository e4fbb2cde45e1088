#include "vector/memory/VecMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vector/VecTesting.h"

namespace {

// A heap that hands out blocks at a chosen distance past a multiple of 32 and records every call.
struct RecordingHeap {
    static inline uintptr_t offset = 0;
    static inline std::vector<uint64_t> requested;
    static inline std::vector<void*> returned;  // raw addresses handed out
    static inline std::vector<void*> released;
    static inline std::vector<void*> bases;  // what to give back to the C heap

    static void* Allocate(uint64_t bytes) {
        requested.push_back(bytes);
        auto* base = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes) + 64));
        bases.push_back(base);
        uint8_t* raw = base + ((32 - reinterpret_cast<uintptr_t>(base) % 32) % 32) + offset;
        returned.push_back(raw);
        return raw;
    }
    static void Release(void* raw) { released.push_back(raw); }
    static void* Exhausted(uint64_t bytes) {
        requested.push_back(bytes);
        return nullptr;
    }
};

class VecMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        RecordingHeap::offset = 0;
        RecordingHeap::requested.clear();
        RecordingHeap::returned.clear();
        RecordingHeap::released.clear();
        RecordingHeap::bases.clear();
        VecTestSetAllocatorHooks(&RecordingHeap::Allocate, &RecordingHeap::Release, &oldAllocate_, &oldRelease_);
    }
    void TearDown() override {
        VecTestSetAllocatorHooks(oldAllocate_, oldRelease_, nullptr, nullptr);
        for (void* b : RecordingHeap::bases) std::free(b);
    }

private:
    VecAllocateHook oldAllocate_ = nullptr;
    VecReleaseHook oldRelease_ = nullptr;
};

TEST_F(VecMemoryTest, NonPositiveSizesGiveNullWithoutAskingTheHeap) {
    for (int32_t size : {0, -5, INT32_MIN}) {
        EXPECT_EQ(VecMalloc(size), nullptr) << size;
        EXPECT_EQ(VecInternalAlloc(size), nullptr) << size;
        EXPECT_EQ(VecInternalAlloc_Avx(size), nullptr) << size;
    }
    EXPECT_TRUE(RecordingHeap::requested.empty());
}

TEST_F(VecMemoryTest, BlockSitsAtTheFirstMultipleOf32AtLeast8BytesAboveTheRawBlock) {
    // Heap offset past a multiple of 32 -> distance of the block above the raw address.
    const struct {
        uintptr_t heapOffset;
        uintptr_t distance;
    } Cases[] = {{0, 32}, {8, 24}, {16, 16}, {24, 8}, {4, 28}, {25, 39}, {31, 33}};
    for (const auto& c : Cases) {
        RecordingHeap::offset = c.heapOffset;
        void* block = VecMalloc(1);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(RecordingHeap::requested.back(), 41u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) - reinterpret_cast<uintptr_t>(RecordingHeap::returned.back()),
                  c.distance)
            << "heap offset " << c.heapOffset;
        VecFree(block);
        EXPECT_EQ(RecordingHeap::released.back(), RecordingHeap::returned.back());
    }
}

TEST_F(VecMemoryTest, EverySizeIsAlignedAndInsideTheRawBlock) {
    for (uintptr_t heapOffset = 0; heapOffset < 32; heapOffset += 4) {
        RecordingHeap::offset = heapOffset;
        for (int32_t size : {1, 2, 3, 7, 8, 31, 32, 33, 100, 4096, 65537}) {
            auto* block = static_cast<uint8_t*>(VecMalloc(size));
            ASSERT_NE(block, nullptr);
            const auto* raw = static_cast<uint8_t*>(RecordingHeap::returned.back());
            EXPECT_EQ(RecordingHeap::requested.back(), static_cast<uint64_t>(size) + 40);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 32, 0u);
            EXPECT_GE(block - raw, 8);
            EXPECT_LE(block + size, raw + size + 40);
            VecFree(block);
            EXPECT_EQ(RecordingHeap::released.back(), raw);
        }
    }
}

TEST_F(VecMemoryTest, FreeOfNullDoesNothing) {
    VecFree(nullptr);
    VecInternalFree(nullptr);
    VecInternalFree_Avx(nullptr);
    EXPECT_TRUE(RecordingHeap::released.empty());
}

TEST_F(VecMemoryTest, ExhaustedHeapGivesNull) {
    VecTestSetAllocatorHooks(&RecordingHeap::Exhausted, &RecordingHeap::Release, nullptr, nullptr);
    EXPECT_EQ(VecMalloc(100), nullptr);
    EXPECT_EQ(VecInternalAlloc(100), nullptr);
    EXPECT_EQ(RecordingHeap::requested.size(), 2u);
}

TEST(VecMemory, CHeapBlocksAreAlignedWritableAndReleased) {
    // With the real heap (leaks show under the address sanitizer).
    for (int32_t size = 1; size <= 1024; size = size * 3 + 1) {
        auto* a = static_cast<uint8_t*>(VecMalloc(size));
        auto* b = static_cast<uint8_t*>(VecInternalAlloc_Avx(size));
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 32, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 32, 0u);
        std::memset(a, 0x5A, static_cast<size_t>(size));
        std::memset(b, 0x5A, static_cast<size_t>(size));
        VecFree(a);
        VecInternalFree_Avx(b);
    }
}

}  // namespace
