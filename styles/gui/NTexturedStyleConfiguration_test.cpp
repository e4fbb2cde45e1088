// The textured style's configuration window on the off-screen window system, run through the style's
// ShowConfiguration: the list of style files with the current one selected, the size trackers starting at
// the style's factors, a selected style or a moved tracker applied at once, and Cancel reloading the style
// the window opened with.

#include "styles/gui/NTexturedStyleConfiguration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/lists/NListBoxItem.h"
#include "controls/values/NTracker.h"
#include "gui/windows/NCaptionButton.h"
#include "dialogs/files/NFileDialogsTestSupport.h"
#include "streams/NStdFileStream.h"
#include "styles/NBaseStyleTestSupport.h"
#include "styles/textured/NTexturedStyle.h"
#include "values/NValueStepDouble.h"

namespace {

using NFileDialogsTestSupport::Utf8;
using NGuiTestSupport::Drain;
using NGuiTestSupport::Script;

// A textured style with the test library read, for the GUI root to read its definition when it is made.
NTexturedStyle* TexturedStyleConfWinStyle() {
    NBaseStyleTestSupport::UseTestFonts();
    auto* style = new NTexturedStyle;
    NStdFileStream file(NString(QD_TEST_STYLES_DIR "/TexturedTest.nrf"), NStdFileStream::OpenRead);
    style->LoadResources(file);
    return style;
}

// Copies the textured test library into the folder under name.
void TexturedStyleConfWinCopy(const NString& folder, const char* name) {
    std::FILE* in = std::fopen(QD_TEST_STYLES_DIR "/TexturedTest.nrf", "rb");
    ASSERT_NE(in, nullptr);
    const std::string target = Utf8(folder) + "/" + name;
    std::FILE* out = std::fopen(target.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) std::fwrite(buffer, 1, n, out);
    std::fclose(out);
    std::fclose(in);
}

class TexturedStyleConfWin : public NFileDialogsTestSupport::FolderSession {
protected:
    TexturedStyleConfWin() : FolderSession(TexturedStyleConfWinStyle()) { InstallStyleConfigurationWindows(); }
    void SetUp() override {
        FolderSession::SetUp();
        TexturedStyleConfWinCopy(root, "Default.nrf");
        TexturedStyleConfWinCopy(root, "other.nrf");
        Make({"notes.txt", "sub/"});
        Make({"sub/Inner.nrf"});
        Style().SetStylesDirectory(root);
        // The main colours a configuration gives (the test library has none of its own).
        NStyleConfigurationItem item;
        const char* const colours[] = {"506B87FF", "0A09E8FF", "EDA50BDC", "1277E3A6"};
        for (int32_t i = 0; i < 4; ++i)
            item.SetAttribute(NString("maincolor") + NString::FormatInteger(i, 10), NString(colours[i]));
        Style().LoadConfiguration(item);
        Style().LoadDefinition(&session.Root());
    }

    NTexturedStyle& Style() const { return *static_cast<NTexturedStyle*>(session.Root().DefaultStyle()); }
    void Press(NControl* control) {
        system.AdvanceClock(1000);
        ClickOn(control);
        ASSERT_TRUE(Drain(system));
        system.Wake();
    }
    // What a drag of the tracker does: a new value, then the change notification.
    void MoveTracker(NTracker* tracker, NValueStepPercents* value, double factor) {
        value->Set(factor);
        tracker->PostChanged();
        ASSERT_TRUE(Drain(system));
    }
    // The listed names, '|'-joined, with the selected one in brackets.
    static std::string Listed(NTexturedStyleConfiguration* window) {
        std::string out;
        const int32_t selected = window->styleChosen ? window->stylesList->current : -1;
        for (int32_t i = 0; i < window->stylesList->GetCount(); ++i) {
            const std::string name = Utf8(window->stylesList->GetItemAt(i)->text);
            out += (i ? "|" : "") + (i == selected ? "[" + name + "]" : name);
        }
        return out;
    }
};

TEST_F(TexturedStyleConfWin, AStyleChoiceAndASizeApplyAtOnceAndCancelReloadsTheOpeningStyle) {
    std::string listed;
    std::string presetButtons;
    double shownX = 0;
    std::string afterSize;
    double appliedX = 0;
    std::string afterChoice;
    Script script(system, {[&] {
                      auto* window = OpenTop<NTexturedStyleConfiguration>();
                      ASSERT_NE(window, nullptr);
                      listed = Listed(window);
                      for (NControl* child : window->children)
                          if (child->id == NString("colors"))
                              for (NCaptionButton* button : child->captionButtons)
                                  presetButtons += Utf8(button->id) + " ";
                      shownX = window->resizeX->Get();
                      MoveTracker(window->resizeXTracker, window->resizeX, 1.2);
                      afterSize = Utf8(Style().styleName);
                      appliedX = Style().GetResizeX();
                      window->stylesList->SetSelectedIndex(1, true);
                      ASSERT_TRUE(Drain(system));
                      afterChoice = Utf8(Style().styleName);
                      Press(window->cancelButton);
                  }});
    EXPECT_TRUE(Style().ShowConfiguration(nullptr));
    EXPECT_EQ(listed, "[Default]|other");
    EXPECT_EQ(presetButtons, "presetbutton presetprevious presetnext ");
    EXPECT_DOUBLE_EQ(shownX, 1.0);
    EXPECT_EQ(afterSize, "Default");
    EXPECT_DOUBLE_EQ(appliedX, 1.2);
    EXPECT_EQ(afterChoice, "other");
    EXPECT_EQ(Utf8(Style().styleName), "Default");
    EXPECT_DOUBLE_EQ(Style().GetResizeX(), 1.0);
}

TEST_F(TexturedStyleConfWin, AStyleNameWithoutAFileSelectsNothingAndASizeKeepsTheLoadedStyle) {
    Style().styleName = NString("Gone");
    std::string listed;
    Script script(system, {[&] {
                      auto* window = OpenTop<NTexturedStyleConfiguration>();
                      ASSERT_NE(window, nullptr);
                      listed = Listed(window);
                      MoveTracker(window->resizeYTracker, window->resizeY, 1.5);
                      Press(window->okButton);
                  }});
    EXPECT_TRUE(Style().ShowConfiguration(nullptr));
    EXPECT_EQ(listed, "Default|other");
    EXPECT_EQ(Utf8(Style().styleName), "Gone");
    EXPECT_DOUBLE_EQ(Style().GetResizeY(), 1.5);
}

TEST_F(TexturedStyleConfWin, AnEmptyStylesFolderGivesAnEmptyList) {
    Style().SetStylesDirectory(Path("sub/empty"));
    Make({"sub/empty/"});
    std::string listed = "not shown";
    Script script(system, {[&] {
                      auto* window = OpenTop<NTexturedStyleConfiguration>();
                      ASSERT_NE(window, nullptr);
                      listed = Listed(window);
                      Press(window->okButton);
                  }});
    EXPECT_FALSE(Style().ShowConfiguration(nullptr));
    EXPECT_EQ(listed, "");
}

}  // namespace
