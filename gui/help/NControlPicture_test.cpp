#include "gui/help/NControlPicture.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/control/NControl.h"
#include "gui/help/NHelpTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "streams/NStdFileStream.h"

using NHelpTestSupport::PassesPngcheck;
using NStringTestSupport::Utf8;

namespace {

// A window picture whose pixel (x, y) is opaque with red x and green y.
// The window picture lives in a holder: bitmaps are not copied.
std::unique_ptr<NBitmap> Gradient(int32_t width, int32_t height) {
    auto holder = std::make_unique<NBitmap>(NVector2DT<int>{width, height}, false);
    NBitmap& source = *holder;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) source.PixelAt(x, y) = NColor::FromRGBA(uint8_t(x), uint8_t(y), 7);
    return holder;
}

std::unique_ptr<NBitmap> Load(const NString& path) {
    auto picture = std::make_unique<NBitmap>();
    NStdFileStream file(path, NStdFileStream::OpenRead);
    picture->LoadPNG(file);
    return picture;
}

void Touch(const NString& path, const char* bytes = "x") {
    NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    file.Write(bytes, int32_t(std::char_traits<char>::length(bytes)));
}

std::string Contents(const NString& path) {
    NStdFileStream file(path, NStdFileStream::OpenRead);
    std::string bytes(size_t(file.GetSize()), '\0');
    file.Read(bytes.data(), int32_t(bytes.size()));
    return bytes;
}

// A control at window position x, y of width x height inside a tree of its own.
struct Tree {
    NControl main{nullptr, NString("main")};
    NControl* control;
    Tree(const NString& id, int32_t x, int32_t y, int32_t width, int32_t height) {
        control = new NControl(&main, id);
        control->windowX = x;
        control->windowY = y;
        control->width = width;
        control->height = height;
    }
};

}  // namespace

// Separators are removed, characters no file name may hold become '_', and the cut keeps surrogate pairs
// whole.
TEST(NControlPicture, FileStems) {
    struct Case {
        const char* text;
        int32_t limit;
        const char* stem;
    };
    const Case cases[] = {
        {"main_a/b", 100, "main_ab"},
        {"a\\b/../c", 100, "ab..c"},
        {"C:x*y?z\"<w>|v", 100, "C_x_y_z__w__v"},
        {"tab\there\x01", 100, "tab_here_"},
        {"abcdefgh", 5, "abcde"},
        {"abcdefgh", -3, ""},
        {"a/b/c/d", 2, "ab"},
    };
    for (const Case& c : cases) EXPECT_EQ(Utf8(MakePictureFileStem(NString(c.text), c.limit)), c.stem) << c.text;
    const char16_t pair[] = {u'a', 0xD83D, 0xDE00, 0};
    EXPECT_EQ(MakePictureFileStem(NString(pair), 2).Length(), 1);
    EXPECT_EQ(MakePictureFileStem(NString(pair), 3).Length(), 3);
}

class NControlPictureFiles : public NHelpTestSupport::FolderTest {};

// a/b inside main is main_ab.png, cut out of the window picture at the control's window position.
TEST_F(NControlPictureFiles, ExportCutsTheControlOut) {
    const auto source = Gradient(40, 30);
    Tree tree(NString("a/b"), 5, 6, 10, 8);
    NString name("unchanged");
    ExportControlPicture(tree.control, name, *source, root);
    EXPECT_EQ(Utf8(name), "main_ab.png");
    const NString path = CombinePaths(root, name);
    EXPECT_TRUE(PassesPngcheck(path));
    const auto picture = Load(path);
    ASSERT_EQ(picture->Size(), (NVector2DT<int>{10, 8}));
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 10; ++x)
            ASSERT_EQ(picture->PixelAt(x, y), NColor::FromRGBA(uint8_t(5 + x), uint8_t(6 + y), 7)) << x << "," << y;

    // A source without pixels writes nothing and leaves the name alone.
    NString kept("kept");
    ExportControlPicture(tree.control, kept, NBitmap(), root);
    EXPECT_EQ(Utf8(kept), "kept");
}

// The parts of a control outside the window picture stay transparent, on every side.
TEST_F(NControlPictureFiles, OutsideTheSourceStaysTransparent) {
    const auto source = Gradient(20, 20);
    for (const auto& [x, y] : {std::pair{15, 12}, std::pair{-4, -3}}) {
        Tree tree(NString("p"), x, y, 10, 10);
        NString name;
        ExportControlPicture(tree.control, name, *source, root);
        const auto picture = Load(CombinePaths(root, name));
        ASSERT_EQ(picture->Size(), (NVector2DT<int>{10, 10}));
        for (int32_t py = 0; py < 10; ++py)
            for (int32_t px = 0; px < 10; ++px) {
                const int32_t sx = x + px, sy = y + py;
                const bool inside = sx >= 0 && sy >= 0 && sx < 20 && sy < 20;
                const NColor expected =
                    inside ? NColor::FromRGBA(uint8_t(sx), uint8_t(sy), 7) : NColor::FromRGBA(0, 0, 0, 0);
                ASSERT_EQ(picture->PixelAt(px, py), expected) << name.Length() << " " << px << "," << py;
            }
    }
}

// Taken names get the first free number; device names of Windows count as taken.
TEST_F(NControlPictureFiles, UniqueNames) {
    Touch(CombinePaths(root, NString("a.png")));
    Touch(CombinePaths(root, NString("a0.png")));
    NFile::CreatePath(CombinePaths(root, NString("a1.png")));  // a directory takes the name as well
    EXPECT_EQ(Utf8(ChoosePictureFileName(root, NString("a"))), "a2.png");
    EXPECT_EQ(Utf8(ChoosePictureFileName(root, NString("b"))), "b.png");
    EXPECT_EQ(Utf8(ChoosePictureFileName(root, NString("Nul"))), "Nul0.png");
    EXPECT_EQ(Utf8(ChoosePictureFileName(root, NString("com"))), "com.png");
    Touch(CombinePaths(root, NString("com.png")));
    EXPECT_EQ(Utf8(ChoosePictureFileName(root, NString("com"))), "com10.png");

    // The window picture of a control with the id a goes to a2.png.
    NControl a(nullptr, NString("a"));
    a.width = a.height = 3;
    NString name;
    ExportControlPicture(&a, name, *Gradient(4, 4), root);
    EXPECT_EQ(Utf8(name), "a2.png");
    EXPECT_EQ(Contents(CombinePaths(root, NString("a.png"))), "x");
}

// With a.png and a0.png to a999.png present the export fails and replaces none of them.
TEST_F(NControlPictureFiles, ThousandthCollisionFails) {
    Touch(CombinePaths(root, NString("a.png")), "first");
    for (int32_t j = 0; j <= 999; ++j) Touch(CombinePaths(root, NString::Printf("a%d.png", j)), "numbered");
    NControl a(nullptr, NString("a"));
    a.width = a.height = 3;
    NString name("before");
    EXPECT_THROW(ExportControlPicture(&a, name, *Gradient(4, 4), root), NException);
    EXPECT_EQ(Utf8(name), "before");
    EXPECT_EQ(Contents(CombinePaths(root, NString("a.png"))), "first");
    EXPECT_EQ(Contents(CombinePaths(root, NString("a999.png"))), "numbered");
}

// Folder and stem stay within 250 characters: a folder of 245 leaves 5 for the stem.
TEST_F(NControlPictureFiles, LongFolderCutsTheStem) {
    NString folder = root;
    while (245 - folder.Length() > 102) folder = CombinePaths(folder, NString::CopyText(std::string(100, 'f').c_str()));
    folder = CombinePaths(folder, NString::CopyText(std::string(size_t(245 - folder.Length() - 1), 'g').c_str()));
    ASSERT_EQ(folder.Length(), 245);
    NFile::CreatePath(folder);
    NControl control(nullptr, NString("abcdefghij"));
    control.width = control.height = 2;
    NString name;
    ExportControlPicture(&control, name, *Gradient(4, 4), folder);
    EXPECT_EQ(Utf8(name), "abcde.png");
    EXPECT_TRUE(NFile::Exists(CombinePaths(folder, name)));
}

// A control of size 0 fails with the encoder's message and leaves no file behind.
TEST_F(NControlPictureFiles, EmptyControlLeavesNoFile) {
    NControl control(nullptr, NString("zero"));
    NString name;
    try {
        ExportControlPicture(&control, name, *Gradient(4, 4), root);
        ADD_FAILURE() << "no exception";
    } catch (const NException& e) {
        EXPECT_EQ(Utf8(e.Message()), "Empty image cannot be saved to PNG.");
    }
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_FALSE(NFile::Exists(CombinePaths(root, NString("zero.png"))));
}

// An item's picture is named after the control and the item; separators in the item's name cannot lead
// the file out of the folder, and the name keeps to the folder's limit.
TEST_F(NControlPictureFiles, ItemPictureNames) {
    NControl c(nullptr, NString("c"));
    EXPECT_EQ(Utf8(ChoosePictureFileName(root, MakeItemPictureStem(&c, NString("Reset"), root))), "c_Reset.png");
    const NString name = ChoosePictureFileName(root, MakeItemPictureStem(&c, NString("../..\\x/y:z"), root));
    EXPECT_EQ(Utf8(name), "c_....xy_z.png");
    EXPECT_EQ(Utf8(NFile::GetDirectory(CombinePaths(root, name))), Utf8(root));
    const NString longName = NString::CopyText(std::string(300, 'n').c_str());
    EXPECT_EQ(MakeItemPictureStem(&c, longName, root).Length(), ControlPictureNameLimit - root.Length());
}

// Without a control of the style for a caption button, the button's face is drawn alone at its natural
// size on a transparent picture; item names with separators stay inside the folder; a button without a
// face has an empty picture, which fails and writes nothing.
TEST_F(NControlPictureFiles, CaptionButtonFaceDrawnAlone) {
    NTestStyle style;
    NControl c(nullptr, NString("c"));
    c.style = &style;
    auto mark = std::make_unique<NBitmap>(NVector2DT<int>{6, 4}, false);
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 6; ++x) mark->PixelAt(x, y) = NColor::FromRGBA(200, 40, 10);
    NSharedContent face = NSharedContent::Create();
    face.Edit().SetOwnedBitmap(std::move(mark));
    face.Edit().SetBorders(0, 0);
    NCaptionButton button(NString("Reset"), face);
    NString name;
    SaveControlPicture(&c, name, &button, *Gradient(4, 4), root);
    EXPECT_EQ(Utf8(name), "c_Reset.png");
    const NString path = CombinePaths(root, name);
    EXPECT_TRUE(PassesPngcheck(path));
    const auto written = Load(path);
    ASSERT_EQ(written->Width(), 6);
    ASSERT_EQ(written->Height(), 4);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{5, 3}, std::pair{2, 1}}) {
        const NColor c = written->PixelAt(x, y);
        EXPECT_EQ(c.alpha, 255) << x << "," << y;
        EXPECT_NEAR(c.red, 200, 1);
        EXPECT_NEAR(c.green, 40, 1);
        EXPECT_NEAR(c.blue, 10, 1);
    }
    // A face drawn at half opacity keeps its colour at about half its alpha.
    face.Edit().pictureOpacity = 128;
    button.face = face;
    SaveControlPicture(&c, name, &button, *Gradient(4, 4), root);
    EXPECT_EQ(Utf8(name), "c_Reset0.png");
    const NColor half = Load(CombinePaths(root, name))->PixelAt(3, 2);
    EXPECT_NEAR(half.alpha, 128, 2);
    EXPECT_NEAR(half.red, 200, 3);
    EXPECT_NEAR(half.green, 40, 3);

    button.id = NString("../..\\x/y:z");
    SaveControlPicture(&c, name, &button, *Gradient(4, 4), root);
    EXPECT_EQ(Utf8(name), "c_....xy_z.png");
    EXPECT_TRUE(NFile::Exists(CombinePaths(root, name)));
    EXPECT_EQ(Utf8(NFile::GetDirectory(CombinePaths(root, name))), Utf8(root));

    NCaptionButton faceless(NString("Bare"));
    name = NString();
    EXPECT_THROW(SaveControlPicture(&c, name, &faceless, *Gradient(4, 4), root), NException);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_FALSE(NFile::Exists(CombinePaths(root, NString("c_Bare.png"))));
}
