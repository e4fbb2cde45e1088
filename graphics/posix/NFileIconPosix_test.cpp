// Without a shell to ask, a file has no icon: the bitmap is emptied, whatever it held.

#include <gtest/gtest.h>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NFileIcon.h"

TEST(NFileIconPosix, NoIconAndAnEmptyBitmap) {
    for (const char* path : {"", "/", "/tmp"}) {
        SCOPED_TRACE(path);
        NBitmap icon({4, 4}, false);
        EXPECT_FALSE(GetFileIcon(NString(path), 16, icon));
        EXPECT_EQ(icon.Width(), 0);
        EXPECT_EQ(icon.Height(), 0);
    }
}
