#include "styles/NStyleFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/text/NStringTestSupport.h"
#include "styles/NBaseStyleTestSupport.h"
#include "styles/NStyleTestSupport.h"

namespace {

namespace fs = std::filesystem;
using NBaseStyleTestSupport::FileStyle;
using NBaseStyleTestSupport::LoadTestLibrary;
using NBaseStyleTestSupport::MessageOf;
using NBaseStyleTestSupport::TestStylePath;
using NBaseStyleTestSupport::VectorStyle;

std::string StyleFileText(const NString& s) { return NStringTestSupport::Escaped(s); }

std::string ReadBytes(const NString& path) {
    std::ifstream in(StyleFileText(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A temporary folder removed with the test; the test style "Minimal" can be copied in under any name.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        path_ = fs::temp_directory_path() /
                ("qd_styles_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 std::to_string(++counter) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    NString Path() const { return NString::CopyText(path_.generic_string().c_str()); }
    fs::path Sub(const std::string& name) const { return path_ / name; }
    void AddStyle(const std::string& fileName, const char* source = "Minimal") const {
        fs::copy_file(StyleFileText(TestStylePath(source)), path_ / fileName, fs::copy_options::overwrite_existing);
    }
    void AddFile(const std::string& fileName, const std::string& bytes) const {
        std::ofstream(path_ / fileName, std::ios::binary) << bytes;
    }

private:
    fs::path path_;
};

TEST(NStyleFiles, PlainNames) {
    for (const char* good : {"Default", "Default (light)", "dark.v2", "a"}) EXPECT_TRUE(IsPlainStyleName(good)) << good;
    for (const char* bad :
         {"", ".", "..", "../evil", "..\\evil", "/tmp/evil", "C:evil", "sub/name", "con", "LPT1", "tab\tname"})
        EXPECT_FALSE(IsPlainStyleName(bad)) << bad;
}

TEST(NStyleFiles, ChoosingTheStyleFile) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
        std::string requested;  // "{outside}" stands for the absolute path of a style outside the folder
        const char* chosen;     // null: no style available
    };
    const Case cases[] = {
        {"empty request", {"Default.nrf", "Other.nrf"}, "", "Default"},
        {"named style", {"Default.nrf", "Other.nrf"}, "Other", "Other"},
        {"removed style", {"Default.nrf", "Other.nrf"}, "Removed", "Default"},
        {"first in name order ignoring case", {"zeta.nrf", "beta.nrf", "Alpha.nrf", "aaa.txt"}, "Removed", "Alpha"},
        {"parent folder refused", {"Default.nrf"}, "../evil", "Default"},
        {"absolute path refused", {"Default.nrf"}, "{outside}", "Default"},
        {"device name refused", {"Default.nrf"}, "CON", "Default"},
        {"only the extension nrf counts", {"a.txt", "b.nrf.bak"}, "", nullptr},
        {"no style file", {}, "Default", nullptr},
    };
    for (const Case& c : cases) {
        // The styles folder is "styles" in a temporary folder that also holds "evil.nrf", which "../evil"
        // and the absolute path would reach; a sub-folder named like a style file is not listed.
        TempFolder root;
        const fs::path styles = root.Sub("styles");
        fs::create_directories(styles / "aa.nrf");
        root.AddStyle("evil.nrf");
        for (const std::string& f : c.files) fs::copy_file(StyleFileText(TestStylePath("Minimal")), styles / f);
        const NString folder = root.Path() + NString("/styles");
        const NString requested =
            c.requested == "{outside}" ? root.Path() + NString("/evil") : NString::CopyText(c.requested.c_str());
        NString chosen("untouched");
        if (c.chosen == nullptr) {
            EXPECT_EQ(MessageOf([&] { ChooseStyleFile(folder, requested, NString("Default"), chosen); }),
                      "No styles are available. Please reinstall the software.")
                << c.name;
            EXPECT_EQ(StyleFileText(chosen), "untouched") << c.name;
        } else {
            const NString path = ChooseStyleFile(folder, requested, NString("Default"), chosen);
            EXPECT_EQ(StyleFileText(chosen), c.chosen) << c.name;
            EXPECT_EQ(StyleFileText(NFile::GetFileNameWithoutExtension(path)), c.chosen) << c.name;
            EXPECT_EQ(StyleFileText(NFile::GetDirectory(path)), StyleFileText(folder)) << c.name;
        }
    }
    NString chosen;
    EXPECT_EQ(MessageOf([&] { ChooseStyleFile(NString("/no/such/folder"), NString(), NString("Default"), chosen); }),
              "No styles are available. Please reinstall the software.");
}

TEST(NStyleFiles, StylesFolder) {
    TempFolder user, common;
    EXPECT_EQ(StyleFileText(TexturedStylesDirectory(NString("/explicit"), user.Path(), common.Path())), "/explicit");
    // An existing user folder wins, even without styles in it: the common folder is used only when the
    // user's maker folder does not exist.
    EXPECT_EQ(StyleFileText(TexturedStylesDirectory(NString(), user.Path(), common.Path())),
              StyleFileText(user.Path()) + "/NTexturedStyles");
    EXPECT_EQ(StyleFileText(TexturedStylesDirectory(NString(), user.Path() + NString("/missing"), common.Path())),
              StyleFileText(common.Path()) + "/NTexturedStyles");
}

TEST(NStyleFiles, LoadingTheConfiguredStyle) {
    NBaseStyleTestSupport::UseTestFonts();
    TempFolder folder;
    folder.AddStyle("Default.nrf");
    folder.AddStyle("Vector.nrf", "VectorTest");
    folder.AddFile("Broken.nrf", "not a library");
    FileStyle style;
    style.folder = folder.Path();

    NStyleConfigurationItem item;
    style.LoadConfiguration(item);
    EXPECT_EQ(StyleFileText(style.currentName), "Default") << "an empty \"Style\"";
    EXPECT_EQ(StyleFileText(style.GetResources().Index().GetAttributeOrDefault(NString("ResizeX"), NString())), "1");

    item.SetAttribute(NString("Style"), NString("Vector"));
    item.SetAttribute(NString("maincolor3"), NString("01020304"));
    style.LoadConfiguration(item);
    EXPECT_EQ(StyleFileText(style.currentName), "Vector");
    style.LoadDefinition(nullptr);
    EXPECT_EQ(style.GetMainColor(3), NColor::FromRGBA(1, 2, 3, 4));
    EXPECT_EQ(style.GetMainColor(1), NColor::FromHexString(NString("0A09E8FF"))) << "the file's own colour";

    NResourceLibrary* before = &style.GetResources();
    item.SetAttribute(NString("Style"), NString("Broken"));
    EXPECT_NE(MessageOf([&] { style.LoadConfiguration(item); }), "no failure");
    EXPECT_EQ(StyleFileText(style.currentName), "Vector") << "the name changes only with a style read";
    EXPECT_EQ(&style.GetResources(), before);
}

// ---- The built-in style library -------------------------------------------------------------------------

struct ModuleFixture {
    static inline NBaseStyle::ModuleSource source;
    static void Read(NWindows*, NBaseStyle::ModuleSource& out) { out = source; }
    ModuleFixture() { NBaseStyle::SetModuleSourceReader(&Read); }
    ~ModuleFixture() {
        NBaseStyle::SetModuleSourceReader(nullptr);
        source = NBaseStyle::ModuleSource{};
    }
};

TEST(NStyleFiles, BuiltInLibrary) {
    NBaseStyleTestSupport::UseTestFonts();
    ModuleFixture module;
    TempFolder folder;
    folder.AddStyle("nstyle.nrf", "VectorTest");
    const std::string minimal = ReadBytes(TestStylePath("Minimal"));
    auto resources = NStyleTestSupport::Library({{"other", "x"}, {"nstyle", minimal, true}});

    // The module's resource first (stored compressed here).
    ModuleFixture::source.resources = resources.get();
    ModuleFixture::source.modulePath = folder.Path() + NString("/Module.dll");
    {
        VectorStyle style;
        style.LoadDefinition(nullptr);
        EXPECT_EQ(style.GetMainColor(1), NColor::FromWord(~0u)) << "\"Minimal\" from the module";
    }
    // Then "nstyle.nrf" beside the module's file.
    auto without = NStyleTestSupport::Library({{"other", "x"}});
    ModuleFixture::source.resources = without.get();
    {
        VectorStyle style;
        style.LoadDefinition(nullptr);
        EXPECT_EQ(style.GetMainColor(1), NColor::FromHexString(NString("0A09E8FF"))) << "\"VectorTest\" beside it";
    }
    // Then the current folder.
    TempFolder current;
    current.AddStyle("nstyle.nrf");
    ModuleFixture::source = NBaseStyle::ModuleSource{};
    struct RestoreFolder {
        fs::path previous = fs::current_path();
        ~RestoreFolder() { fs::current_path(previous); }
    } restore;
    fs::current_path(current.Sub("."));
    {
        VectorStyle style;
        style.LoadDefinition(nullptr);
        EXPECT_EQ(style.GetIconColor(), NColor::FromRGBA(255, 128, 0)) << "\"Minimal\" from the current folder";
    }
    fs::remove(current.Sub("nstyle.nrf"));
    VectorStyle style;
    EXPECT_EQ(MessageOf([&] { style.LoadDefinition(nullptr); }), "No style definition has been found.");
    EXPECT_FALSE(style.HasResources());
}

}  // namespace
