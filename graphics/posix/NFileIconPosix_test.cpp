// Without a shell to ask, a file has no icon of the system's: the bitmap is left as it was.

#include <gtest/gtest.h>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NFileIcon.h"

TEST(NFileIconPosix, NoIconAndTheBitmapLeftAsItWas) {
    for (const char* path : {"", "/", "/tmp"}) {
        SCOPED_TRACE(path);
        NBitmap icon({4, 4}, false);
        EXPECT_FALSE(GetSystemFileIcon(NString(path), 16, icon));
        EXPECT_EQ(icon.Width(), 4);
        EXPECT_EQ(icon.Height(), 4);
    }
}
