#include "core/threads/NSpareObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Counts the objects alive; a taker marks the one it holds.
struct SpareTestObject {
    static inline std::atomic<int> alive{0};
    SpareTestObject() { alive.fetch_add(1); }
    ~SpareTestObject() { alive.fetch_sub(1); }
    int owner = 0;
    int uses = 0;
};

}  // namespace

TEST(NSpareObjects, GivenObjectsComeBackAndTheRestAreDeleted) {
    {
        NSpareObjects<SpareTestObject, 2> spares;
        std::unique_ptr<SpareTestObject> first = spares.Take();
        ASSERT_NE(first, nullptr);
        first->uses = 7;
        SpareTestObject* const address = first.get();
        spares.Give(std::move(first));
        EXPECT_EQ(spares.Kept(), 1);
        std::unique_ptr<SpareTestObject> again = spares.Take();
        EXPECT_EQ(again.get(), address);
        EXPECT_EQ(again->uses, 7);  // as its last user left it
        EXPECT_EQ(spares.Kept(), 0);

        // A full store deletes what it cannot keep; null is ignored.
        spares.Give(std::move(again));
        spares.Give(std::make_unique<SpareTestObject>());
        spares.Give(std::make_unique<SpareTestObject>());
        spares.Give(nullptr);
        EXPECT_EQ(spares.Kept(), 2);
        EXPECT_EQ(SpareTestObject::alive.load(), 2);
        // Empty again: a new object.
        std::unique_ptr<SpareTestObject> a = spares.Take(), b = spares.Take(), c = spares.Take();
        EXPECT_NE(a.get(), b.get());
        EXPECT_EQ(c->uses, 0);
        EXPECT_EQ(spares.Kept(), 0);
        spares.Give(std::move(a));
    }
    // The store deleted what it kept, the test what it held.
    EXPECT_EQ(SpareTestObject::alive.load(), 0);
}

TEST(NSpareObjects, AnObjectTakenBelongsToOneThreadUntilGivenBack) {
    constexpr int threads = 8;
    constexpr int rounds = 4000;
    {
        NSpareObjects<SpareTestObject, 4> spares;
        std::atomic<int> clashes{0};
        std::vector<std::thread> workers;
        for (int t = 1; t <= threads; ++t) {
            workers.emplace_back([&spares, &clashes, t] {
                for (int r = 0; r < rounds; ++r) {
                    std::unique_ptr<SpareTestObject> object = spares.Take();
                    if (object->owner != 0) clashes.fetch_add(1);
                    object->owner = t;
                    for (int k = 0; k < 16; ++k) {
                        ++object->uses;
                        if (object->owner != t) clashes.fetch_add(1);
                    }
                    object->owner = 0;
                    spares.Give(std::move(object));
                }
            });
        }
        for (std::thread& worker : workers) worker.join();
        EXPECT_EQ(clashes.load(), 0);
        EXPECT_GE(spares.Kept(), 1);
        EXPECT_EQ(SpareTestObject::alive.load(), spares.Kept());
    }
    EXPECT_EQ(SpareTestObject::alive.load(), 0);
}

namespace {

// Kinds of working state that hold vector registers' worth of data.
struct alignas(16) SpareSixteenAligned {
    float lanes[4] = {};
};
struct alignas(32) SpareThirtyTwoAligned {
    double lanes[4] = {};
};

template <class T>
void ExpectEveryTakenObjectAligned() {
    // The heap of a 32-bit Windows program gives blocks of eight-byte alignment, and where a block lands
    // depends on what was allocated before it: blocks of mixed sizes in between put the objects at every
    // offset the heap can give.
    NSpareObjects<T, 4> spares;
    std::vector<std::unique_ptr<char[]>> between;
    std::vector<std::unique_ptr<T>> taken;
    for (int i = 0; i < 64; ++i) {
        between.push_back(std::make_unique<char[]>(static_cast<size_t>(1 + i * 7 % 61)));
        taken.push_back(spares.Take());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(taken.back().get()) % alignof(T), 0u) << "object " << i;
        taken.back()->lanes[0] = 1;
    }
    // The store keeps four of the eight given back; they come back first, then new ones are made.
    std::vector<const T*> given;
    for (size_t i = 0; i < 8; ++i) {
        given.push_back(taken[i].get());
        spares.Give(std::move(taken[i]));
    }
    for (int i = 0; i < 8; ++i) {
        std::unique_ptr<T> again = spares.Take();
        EXPECT_EQ(reinterpret_cast<uintptr_t>(again.get()) % alignof(T), 0u) << "again " << i;
        if (i < 4) {
            EXPECT_NE(std::find(given.begin(), given.end(), again.get()), given.end()) << "again " << i;
        }
        taken.push_back(std::move(again));
    }
}

}  // namespace

TEST(NSpareObjects, ObjectsOfAnOverAlignedKindComeWithTheirAlignment) {
    ExpectEveryTakenObjectAligned<SpareSixteenAligned>();
    ExpectEveryTakenObjectAligned<SpareThirtyTwoAligned>();
}
