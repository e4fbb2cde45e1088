#include "core/containers/NSystemDataTable.h"

#include <gtest/gtest.h>

namespace {

struct Counted : NObject {
    explicit Counted(int* live) : live(live) { ++*live; }
    ~Counted() override { --*live; }
    int* live;
};

// A key whose four bytes exclusive-or to the given value (low byte only, the rest zero).
constexpr int32_t KeyWithHome(uint8_t home, uint8_t salt) {
    return static_cast<int32_t>(static_cast<uint32_t>(home ^ salt) | static_cast<uint32_t>(salt) << 8);
}

}  // namespace

TEST(NSystemDataTable, HomeSlotIsTheExclusiveOrOfTheKeysBytes) {
    struct Case {
        char tag[5];
        int32_t key;
        int32_t home16;
        int32_t home8;
    };
    const Case cases[] = {
        {"W3WD", 0x44573357, 7, 7}, {"CCDE", 0x45444343, 1, 1},  {"CCBI", 0x49424343, 11, 3},
        {"CSBC", 0x43425343, 1, 1}, {"NBCP", 0x5043424e, 15, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        int32_t key = NSystemDataKey(c.tag[0], c.tag[1], c.tag[2], c.tag[3]);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(NSystemDataTable<16>::HomeSlot(key), c.home16);
        EXPECT_EQ(NSystemDataTable<8>::HomeSlot(key), c.home8);
    }
}

TEST(NSystemDataTable, CollidingKeysProbeForwardAndWrapAround) {
    int live = 0;
    {
        NSystemDataTable<16> table;
        // Three keys at home 14 fill 14, 15, then wrap to 0.
        const int32_t a = KeyWithHome(14, 1), b = KeyWithHome(14, 2), c = KeyWithHome(14, 3);
        ASSERT_EQ(NSystemDataTable<16>::HomeSlot(a), 14);
        ASSERT_EQ(NSystemDataTable<16>::HomeSlot(c), 14);
        EXPECT_TRUE(table.Attach(a, new Counted(&live), true));
        EXPECT_TRUE(table.Attach(b, new Counted(&live), true));
        EXPECT_TRUE(table.Attach(c, new Counted(&live), true));
        EXPECT_EQ(table.IndexOf(a), 14);
        EXPECT_EQ(table.IndexOf(b), 15);
        EXPECT_EQ(table.IndexOf(c), 0);

        // A key whose home is taken by a colliding key goes further on.
        const int32_t d = KeyWithHome(0, 4);
        EXPECT_TRUE(table.Attach(d, nullptr, false));
        EXPECT_EQ(table.IndexOf(d), 1);

        // Freeing the first of a chain does not hide the later ones, and the freed slot is reused.
        EXPECT_TRUE(table.Release(a));
        EXPECT_EQ(live, 2);
        EXPECT_EQ(table.Find(a), nullptr);
        EXPECT_EQ(table.IndexOf(c), 0);
        const int32_t e = KeyWithHome(14, 5);
        EXPECT_TRUE(table.Attach(e, nullptr, false));
        EXPECT_EQ(table.IndexOf(e), 14);

        // A key already present is replaced in place, never duplicated.
        Counted outside(&live);
        EXPECT_TRUE(table.Attach(c, &outside, false));
        EXPECT_EQ(table.IndexOf(c), 0);
        EXPECT_EQ(table.Get(c), &outside);
        EXPECT_EQ(live, 2) << "the owned object that was replaced is deleted";
        EXPECT_EQ(table.UsedCount(), 4);
    }
    EXPECT_EQ(live, 0);
}

TEST(NSystemDataTable, AFullTableRefusesAnInsertionCleanly) {
    int live = 0;
    NSystemDataTable<8> table;
    // Every key has the same home slot: the probe visits all eight and stops.
    for (uint8_t salt = 1; salt <= 8; ++salt) EXPECT_TRUE(table.Attach(KeyWithHome(3, salt), new Counted(&live), true));
    EXPECT_EQ(table.UsedCount(), 8);
    EXPECT_FALSE(table.Attach(KeyWithHome(3, 9), new Counted(&live), true));
    EXPECT_EQ(live, 8) << "the refused object is deleted, nothing else changes";
    EXPECT_EQ(table.IndexOf(KeyWithHome(3, 9)), -1);
    for (uint8_t salt = 1; salt <= 8; ++salt) EXPECT_NE(table.Find(KeyWithHome(3, salt)), nullptr);
    EXPECT_TRUE(table.Attach(KeyWithHome(3, 4), new Counted(&live), true)) << "replacing still works";
    EXPECT_EQ(live, 8);

    EXPECT_FALSE(table.Attach(-1, new Counted(&live), true)) << "-1 marks a free slot";
    EXPECT_EQ(live, 8);
    EXPECT_FALSE(table.Release(-1));

    table.Clear();
    EXPECT_EQ(live, 0);
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(table.Slot(i).key, -1);
}
