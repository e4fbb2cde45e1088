#include "styles/NStyleConfiguration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/windows/NWindows.h"
#include "streams/NStdFileStream.h"
#include "streams/resources/NResourceLibrary.h"
#include "styles/NBaseStyleTestSupport.h"
#include "styles/NStyleFiles.h"

namespace {

namespace fs = std::filesystem;
using NBaseStyleTestSupport::FileStyle;
using NBaseStyleTestSupport::TestStylePath;
using NBaseStyleTestSupport::VectorStyle;

std::string Text(const NString& s) { return NStringTestSupport::Escaped(s); }

class StyleConfiguration : public ::testing::Test {
protected:
    void SetUp() override {
        NBaseStyleTestSupport::UseTestFonts();
        folder_ = fs::temp_directory_path() /
                  ("qd_styleconfig_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy_file(Text(TestStylePath("VectorTest")), folder_ / "Default.nrf");
        fs::copy_file(Text(TestStylePath("Minimal")), folder_ / "Plain.nrf");
        style.folder = NString::CopyText(folder_.generic_string().c_str());
        NStyleConfigurationItem item;
        style.LoadConfiguration(item);
        style.LoadDefinition(root.Get());
    }
    void TearDown() override {
        root.Get()->topLevelWindows.Clear();
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    NString RootAttribute(const char* name) {
        return style.GetResources().Index().GetAttributeOrDefault(NString(name), NString("absent"));
    }

    NControlTestSupport::Root root;
    FileStyle style;
    fs::path folder_;
};

TEST_F(StyleConfiguration, ChangingOneColourRewritesAllFour) {
    NStyleConfigurationSession configuration(&style);
    EXPECT_FALSE(configuration.IsChanged());
    style.GetResources().Index().SetAttribute(NString("maincolor2"), NString("eda50bdc"));
    style.SetMainColor(1, NColor::FromRGBA(1, 2, 3, 4));
    configuration.ApplyMainColors();
    EXPECT_EQ(Text(RootAttribute("maincolor0")), "506B87FF");
    EXPECT_EQ(Text(RootAttribute("maincolor1")), "01020304");
    EXPECT_EQ(Text(RootAttribute("maincolor2")), "EDA50BDC") << "rewritten from the colour";
    EXPECT_EQ(Text(RootAttribute("maincolor3")), "1277E3A6");
    EXPECT_EQ(style.GetMainColor(1), NColor::FromRGBA(1, 2, 3, 4)) << "read back by the reload";
    EXPECT_TRUE(configuration.IsChanged());
}

TEST_F(StyleConfiguration, WindowsOfTheStyleAreRefreshed) {
    // Own style: ours; own style: another; no own style under the root's default style (another).
    NControl ours(nullptr, NString("ours")), other(nullptr, NString("other")), plain(nullptr, NString("plain"));
    ours.style = &style;
    other.style = root.style;
    for (NControl* w : {&ours, &other, &plain}) {
        w->SetFlag(NControlFlag::MinimalSizeDetected);
        root.Get()->topLevelWindows.Add(w);
    }
    NStyleConfigurationSession configuration(&style);
    style.SetMainColor(0, NColor::FromRGBA(9, 9, 9));
    configuration.ApplyMainColors();
    EXPECT_FALSE(ours.GetFlag(NControlFlag::MinimalSizeDetected));
    EXPECT_TRUE(other.GetFlag(NControlFlag::MinimalSizeDetected));
    EXPECT_TRUE(plain.GetFlag(NControlFlag::MinimalSizeDetected));

    // A null style means the root's default: the window without a style of its own and the one naming it.
    RefreshStyleWindows(root.Get(), nullptr);
    EXPECT_FALSE(other.GetFlag(NControlFlag::MinimalSizeDetected));
    EXPECT_FALSE(plain.GetFlag(NControlFlag::MinimalSizeDetected));
    root.Get()->topLevelWindows.Clear();
}

// A window open while the size factor changes is measured again: its minimal size follows the factor, and
// back again on Cancel.
TEST_F(StyleConfiguration, AnOpenWindowIsMeasuredAgainAfterASizeChange) {
    NWindow window(nullptr, NString("open"));
    window.style = &style;
    NWindow::InitializeWindow(&window, nullptr, NString("open"), false, 0, 0, 20, 20, 0);
    auto* button = new NControl(&window, NString("button"));
    button->controlType = NControlType::Button;
    (new NLayoutLeft(&window))->AddControl(button);
    window.Show(nullptr);
    const int32_t before = window.minimalWidth;
    ASSERT_GT(before, 0);
    const int32_t buttonBefore = style.DefaultSizeOf(NControlType::Button)->x;
    {
        NStyleConfigurationSession configuration(&style);
        configuration.ApplySettings(nullptr, 2.0, 1.0);
        const int32_t buttonAfter = style.DefaultSizeOf(NControlType::Button)->x;
        ASSERT_GT(buttonAfter, buttonBefore);
        EXPECT_EQ(window.minimalWidth, before + buttonAfter - buttonBefore);
        configuration.Cancel();
    }
    EXPECT_EQ(window.minimalWidth, before);
    NWindow::DoClose(&window);
}

TEST_F(StyleConfiguration, SettingsAndCancel) {
    NStyleConfigurationSession configuration(&style);
    EXPECT_EQ(Text(configuration.OpeningConfiguration().GetAttributeOrDefault(NString("Style"), NString())), "Default");

    // A size change without a chosen style keeps the style file.
    NResourceLibrary* library = &style.GetResources();
    configuration.ApplySettings(nullptr, 1.5, 1.0);
    EXPECT_EQ(&style.GetResources(), library);
    EXPECT_EQ(style.GetResizeX(), 1.5);
    EXPECT_EQ(style.DefaultSizeOf(NControlType::Button)->x, 37);

    // A chosen style loads its file; one removed meanwhile falls back to "Default".
    const NString plain("Plain");
    configuration.ApplySettings(&plain, 1.0, 1.25);
    EXPECT_EQ(Text(style.currentName), "Plain");
    EXPECT_EQ(style.GetMetric(NStyleMetric::CheckBoxIconSize), 0);
    EXPECT_EQ(style.GetResizeY(), 1.25);
    const NString removed("Removed");
    configuration.ApplySettings(&removed, 1.0, 1.0);
    EXPECT_EQ(Text(style.currentName), "Default");

    style.SetMainColor(3, NColor::FromRGBA(7, 7, 7));
    configuration.ApplyMainColors();
    configuration.ApplySettings(&plain, 2.0, 2.0);
    configuration.Cancel();
    EXPECT_EQ(Text(style.currentName), "Default") << "the opening style file read again";
    EXPECT_EQ(style.GetMetric(NStyleMetric::CheckBoxIconSize), 16);
    EXPECT_EQ(style.GetMainColor(3), NColor::FromHexString(NString("1277E3A6")));
    EXPECT_EQ(style.GetResizeX(), 1.0);
    EXPECT_TRUE(configuration.IsChanged()) << "Cancel reports a change: the style was reloaded";
}

TEST_F(StyleConfiguration, ColourPresets) {
    NStyleConfigurationSession configuration(&style);
    auto preset = std::make_unique<NXMLItem>(NString("Preset"));
    preset->SetAttribute(NString("value0"), NString("11223344"));
    preset->SetAttribute(NString("value1"), NString("556677"));
    preset->SetAttribute(NString("value3"), NString("-1"));
    configuration.ApplyColorPreset(*preset);
    EXPECT_EQ(style.GetMainColor(0), NColor::FromRGBA(0x11, 0x22, 0x33, 0x44));
    EXPECT_EQ(style.GetMainColor(1), NColor::FromRGBA(0x55, 0x66, 0x77, 0xFF));
    EXPECT_EQ(style.GetMainColor(2), NColor::FromHexString(NString("EDA50BDC"))) << "no \"value2\": kept";
    EXPECT_EQ(style.GetMainColor(3), NColor::FromHexString(NString("-1")));

    NXMLItem saved(NString("Preset"));
    configuration.SaveColorPreset(saved);
    EXPECT_EQ(Text(saved.GetAttributeOrDefault(NString("value1"), NString())), "556677FF");
    EXPECT_EQ(Text(saved.GetAttributeOrDefault(NString("value2"), NString())), "EDA50BDC");
}

TEST_F(StyleConfiguration, ConfigurationFileRoundTrip) {
    NStyleConfigurationSession configuration(&style);
    style.SetMainColor(2, NColor::FromRGBA(10, 20, 30, 40));
    configuration.ApplyMainColors();
    const NString plain("Plain");
    configuration.ApplySettings(&plain, 1.5, 0.9);

    const NString file = style.folder + NString("/Style.cfg");
    auto write = [&](NStyleConfigurationItem& item) {
        NStdFileStream out(file, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        item.Save(out, false, NString("utf-8"));
    };
    auto read = [&](NStyleConfigurationItem& item) {
        NStdFileStream in(file, NStdFileStream::OpenRead);
        return item.Load(in);
    };
    {
        NStyleConfigurationItem item;
        style.SaveConfiguration(item);
        write(item);
    }
    FileStyle reread;
    reread.folder = style.folder;
    NStyleConfigurationItem item;
    ASSERT_TRUE(read(item));
    EXPECT_EQ(Text(item.GetName()), "StyleConfiguration");
    reread.LoadConfiguration(item);
    reread.LoadDefinition(nullptr);
    EXPECT_EQ(Text(reread.currentName), "Plain");
    EXPECT_EQ(reread.GetMainColor(2), NColor::FromRGBA(10, 20, 30, 40));
    EXPECT_EQ(reread.GetResizeX(), 1.5);
    EXPECT_EQ(reread.GetResizeY(), 0.9);

    // A factor the user wrote into the file, outside the range the configuration window offers, is in
    // effect and is written back as it was by the next save.
    item.SetAttribute(NString("ResizeX"), NString("2.5"));
    write(item);
    FileStyle edited;
    edited.folder = style.folder;
    {
        NStyleConfigurationItem typed;
        ASSERT_TRUE(read(typed));
        edited.LoadConfiguration(typed);
        edited.LoadDefinition(nullptr);
    }
    EXPECT_EQ(edited.GetResizeX(), 2.5);
    {
        NStyleConfigurationItem saved;
        edited.SaveConfiguration(saved);
        write(saved);
    }
    NStyleConfigurationItem final;
    ASSERT_TRUE(read(final));
    EXPECT_EQ(Text(final.GetAttributeOrDefault(NString("ResizeX"), NString())), "2.5");
}

TEST(NStyleConfigurationFailures, WithoutALibraryNothingIsWritten) {
    VectorStyle style;
    try {
        NStyleConfigurationSession configuration(&style);
        ADD_FAILURE();
    } catch (const NException& e) {
        EXPECT_EQ(Text(e.Message()), "Style resources have not been loaded.");
    }
}

}  // namespace
