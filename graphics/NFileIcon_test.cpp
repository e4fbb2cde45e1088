// A file's picture: a folder's own ".directoryicon", also for the folders below it; otherwise the system's
// icon, and the caller's bitmap left as it was when there is none.

#include "graphics/NFileIcon.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "graphics/bitmaps/NBitmap.h"
#include "streams/NStdFileStream.h"

namespace {

class FileIcons : public ::testing::Test {
protected:
    FileIcons() {
        std::random_device random;
        folder =
            CombinePaths(NFile::GetSystemPath(15), NString::Printf("qd-fileicon-test-%08x%08x", random(), random()));
        NFile::CreatePath(folder);
    }
    ~FileIcons() override {
        if (NFile::Exists(folder)) NFile::ForEachInTree(folder, NFile::DeleteTreeEntry, 0, false);
    }
    NString At(const char* relative) const { return CombinePaths(folder, NString(relative)); }
    // A one-colour picture of the given width, the green channel telling pictures apart.
    void Picture(const char* relative, uint8_t green, int32_t width) {
        NBitmap picture(NVector2DT<int>{width, 4}, false);
        for (int32_t i = 0; i < width * 4; ++i) picture.Pixels()[i] = NColor::FromRGBA(0, green, 0);
        NStdFileStream png(At(relative), NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        picture.SavePNG(png);
    }
    void Text(const char* relative, const char* text) {
        NStdFileStream file(At(relative), NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        file.Write(text, int32_t(std::char_traits<char>::length(text)));
    }

    NString folder;
};

TEST_F(FileIcons, FoldersShowTheirOwnOrTheNearestPictureAboveFilesNever) {
    for (const char* path : {"pictured/inner/deeper", "pictured/own", "pictured/damaged"}) NFile::CreatePath(At(path));
    Picture("pictured/.directoryicon", 100, 5);
    Picture("pictured/own/.directoryicon", 200, 6);
    Text("pictured/damaged/.directoryicon", "not a picture");
    Text("pictured/file.txt", "text");
    struct Case {
        const char* path;
        int32_t width;  // of the folder picture taken; 0: none
        uint8_t green;
    };
    const Case cases[] = {
        {"pictured", 5, 100},        {"pictured/inner/deeper", 5, 100},  // inherited from two folders up
        {"pictured/own", 6, 200},    {"pictured/damaged", 5, 100},       // a damaged picture is passed over
        {"pictured/file.txt", 0, 0},                                     // a file's icon is the system's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        NBitmap icon(NVector2DT<int>{3, 3}, false);
        const bool found = GetFileIcon(At(c.path), 16, icon);
        if (c.width > 0) {
            ASSERT_TRUE(found);
            EXPECT_EQ(icon.Width(), c.width);
            EXPECT_EQ(icon.Pixels()[0].green, c.green);
        } else if (!found) {
            EXPECT_EQ(icon.Width(), 3) << "no icon: the bitmap is left as it was";
        } else {
            EXPECT_NE(icon.Width(), 5) << "not the folder's picture";
        }
    }
}

TEST_F(FileIcons, WithoutAnyIconTheBitmapIsLeftAsItWas) {
    for (const char* path : {"", "no/such/file.txt"}) {
        SCOPED_TRACE(path);
        NBitmap icon(NVector2DT<int>{3, 3}, false);
        icon.Pixels()[0] = NColor::FromRGBA(1, 2, 3);
        EXPECT_FALSE(GetFileIcon(*path != 0 ? At(path) : NString(), 16, icon));
        EXPECT_EQ(icon.Width(), 3);
        EXPECT_EQ(icon.Pixels()[0], NColor::FromRGBA(1, 2, 3));
    }
}

}  // namespace
