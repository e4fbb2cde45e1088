#include "graphics/bitmaps/NBitmapTable.h"

#include <gtest/gtest.h>

#include "core/NException.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"

namespace {

// A drawer whose style answers icon and standard bitmap numbers with its own bitmaps.
class StyleDrawer : public NDrawer {
public:
    NBitmap& GetStyleBitmap(int32_t i) override { return lastIcon = i, icon; }
    NBitmap& GetStyleExtraBitmap(int32_t i) override { return lastExtra = i, extra; }
    NBitmap icon, extra;
    int32_t lastIcon = -1, lastExtra = -1;
};

TEST(NBitmapTable, HomeSlotIsTheXorOfTheKeysBytes) {
    EXPECT_EQ(BitmapTableHomeSlot(0x01020304), (1 ^ 2 ^ 3 ^ 4) & 63);
    EXPECT_EQ(BitmapTableHomeSlot(-1), 0) << "four equal bytes cancel";
    EXPECT_EQ(BitmapTableHomeSlot(0x7F), 0x3F);
}

TEST(NBitmapTable, FindsKeysPastTakenSlotsAcrossTheWrapAndByKind) {
    NBitmapTable table;
    NBitmap a, b, c;
    StyleDrawer drawer;
    // 63 and 0x3F00 share home slot 63; the second lands in slot 0 after the wrap.
    table[63] = {63, 0, &a, 0};
    table[0] = {0x3F00, 0, &b, 0};
    table[1] = {0x3F01, 1, nullptr, 7};  // home 62: found three slots on, past the wrap
    table[62] = {0x3E, 0, &c, 0};
    table[5] = {5, 2, nullptr, 3};
    table[6] = {6, 9, &a, 0};
    EXPECT_EQ(FindBitmapByKey(table, 63, drawer), &a);
    EXPECT_EQ(FindBitmapByKey(table, 0x3F00, drawer), &b);
    EXPECT_EQ(FindBitmapByKey(table, 0x3E, drawer), &c);
    EXPECT_EQ(FindBitmapByKey(table, 0x3F01, drawer), &drawer.icon);
    EXPECT_EQ(drawer.lastIcon, 7);
    EXPECT_EQ(FindBitmapByKey(table, 5, drawer), &drawer.extra);
    EXPECT_EQ(drawer.lastExtra, 3);
    EXPECT_EQ(FindBitmapByKey(table, 6, drawer), nullptr) << "unknown kind";
    EXPECT_EQ(FindBitmapByKey(table, 0x12345678, drawer), nullptr) << "missing after 64 probes";

    NDrawer plain;
    EXPECT_THROW(FindBitmapByKey(table, 5, plain), NException) << "a drawer without a style cannot answer";
}

}  // namespace
