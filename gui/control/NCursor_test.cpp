#include "gui/control/NCursor.h"

#include <gtest/gtest.h>

#include "core/containers/NContainersTestSupport.h"

using NContainersTestSupport::Counted;

TEST(NCursor, StartsEmptyAndDestroysWhatItOwns) {
    int live = 0;
    {
        NCursor cursor;
        EXPECT_EQ(cursor.Picture(), nullptr);
        for (int32_t i = 0; i < NSystemDataTable<8>::Size; ++i) EXPECT_EQ(cursor.systemData.Slot(i).key, -1);

        cursor.SetPicture(new NBitmap);
        const int32_t native = NSystemDataKey('W', '3', 'C', 'D');
        EXPECT_TRUE(cursor.systemData.Attach(native, new Counted(&live), true));
        EXPECT_EQ(cursor.systemData.IndexOf(native), 3);
        cursor.SetPicture(new NBitmap);
        EXPECT_EQ(live, 0) << "a new picture drops the native cursor made from the old one";
        EXPECT_TRUE(cursor.systemData.Attach(native, new Counted(&live), true));
    }
    EXPECT_EQ(live, 0) << "slots freed; the picture is deleted (ASan would report a leak)";
}
