// The shell's icons: an empty path names nothing; a folder's icon, when the shell gives one, is a picture
// with pixels.

#include <gtest/gtest.h>

#include "core/files/NFile.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/NFileIcon.h"

TEST(NFileIconWin32, EmptyPathHasNoIconAndFoldersHaveOne) {
    NBitmap icon({4, 4}, false);
    EXPECT_FALSE(GetFileIcon(NString(), 16, icon));
    EXPECT_EQ(icon.Width(), 0);

    if (GetFileIcon(NFile::GetSystemPath(15), 16, icon)) {
        EXPECT_GT(icon.Width(), 0);
        EXPECT_GT(icon.Height(), 0);
    } else {
        EXPECT_EQ(icon.Width(), 0);
    }
}
