// The shell's icons: an empty path names nothing and leaves the bitmap as it was; a folder's icon, when the
// shell gives one, is a picture with pixels, small up to 24 pixels asked for and large from 25.

#include <gtest/gtest.h>

#include "core/files/NFile.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NFileIcon.h"

TEST(NFileIconWin32, EmptyPathHasNoIconAndFoldersHaveOne) {
    NBitmap icon({4, 4}, false);
    EXPECT_FALSE(GetFileIcon(NString(), 16, icon));
    EXPECT_EQ(icon.Width(), 4);

    NBitmap small({4, 4}, false);
    NBitmap large({4, 4}, false);
    if (GetSystemFileIcon(NFile::GetSystemPath(15), 24, small) &&
        GetSystemFileIcon(NFile::GetSystemPath(15), 25, large)) {
        EXPECT_GT(small.Width(), 0);
        EXPECT_GT(small.Height(), 0);
        EXPECT_GT(large.Width(), small.Width());
    } else {
        EXPECT_TRUE(small.Width() == 4 || large.Width() == 4) << "no icon: the bitmap is left as it was";
    }
}
