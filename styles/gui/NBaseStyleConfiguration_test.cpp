// The vector style's configuration window on the off-screen window system, run through the style's
// ShowConfiguration as the editor runs it: it opens with the style's colours, a colour change is applied
// to the style at once, OK keeps it and Cancel puts the opening configuration back; a definition saved
// through "Save definition" loads back through "Load definition"; a broken or unwritable file shows the
// error box, answered by the test script, and the window stays open.

#include "styles/gui/NBaseStyleConfiguration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/colors/NColorButton.h"
#include "dialogs/NMessageDialogWindow.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "dialogs/files/NFileDialog.h"
#include "dialogs/files/NFileDialogsTestSupport.h"
#include "dialogs/files/NFileSelector.h"
#include "controls/trees/NDirectoryTreeControl.h"
#include "streams/resources/NResourceLibrary.h"
#include "streams/xml/NXMLItem.h"
#include "styles/NBaseStyleTestSupport.h"

namespace {

using NFileDialogsTestSupport::Utf8;
using NGuiTestSupport::Drain;
using NGuiTestSupport::Script;

// The vector test style with its library read: the GUI root reads its definition when it is made.
NBaseStyle* BaseStyleConfWinStyle() {
    NBaseStyleTestSupport::UseTestFonts();
    auto* style = new NBaseStyleTestSupport::VectorStyle;
    NBaseStyleTestSupport::LoadTestLibrary(*style, "VectorTest");
    return style;
}

class BaseStyleConfWin : public NFileDialogsTestSupport::FolderSession {
protected:
    BaseStyleConfWin() : FolderSession(BaseStyleConfWinStyle()) { InstallStyleConfigurationWindows(); }

    NBaseStyle& Style() const { return *static_cast<NBaseStyle*>(session.Root().DefaultStyle()); }
    std::string IndexColor(int32_t i) const {
        return Utf8(Style().GetResources().Index().GetAttributeOrDefault(
            NString("maincolor") + NString::FormatInteger(i, 10), NString("absent")));
    }
    // Clicks a control of the open window and lets its handlers run (a modal window they open runs the
    // next steps of the script before this returns).
    void Press(NControl* control) {
        system.AdvanceClock(1000);
        ClickOn(control);
        ASSERT_TRUE(Drain(system));
        system.Wake();
    }
    // What the colour editor does when a colour was chosen: the button's colour, then its notification.
    void ChooseColor(NBaseStyleConfiguration* window, int32_t i, NColor colour) {
        window->colorButtons[i]->SetColor(NValueLink<NColor>(colour));
        window->colorButtons[i]->PostChanged();
        ASSERT_TRUE(Drain(system));
    }
    // The steps that answer the definition file dialog: a typed file name in save mode, the file made
    // current in the test folder in load mode.
    std::function<void()> AnswerFileDialog(std::vector<std::string>& seen, const char* name) {
        return [this, &seen, name] {
            auto* dialog = OpenTop<NFileDialog>();
            ASSERT_NE(dialog, nullptr);
            seen.push_back(Utf8(dialog->id) + " " + Utf8(dialog->GetFilterText(0)));
            if (dialog->SaveMode) {
                dialog->FileNameEdit->SetText(Path(name));
            } else {
                // The dialog shows the whole computer, whose tree cannot be entered by an absolute POSIX
                // path; the test folder becomes its root instead.
                dialog->Selector->DirectoryTree->SetRootPath(root, false);
                dialog->Selector->RefreshFileList(NString());
                dialog->SetFileName(NString(name), true);
            }
            Press(dialog->OkButton);
        };
    }
    std::function<void()> AnswerErrorBox(std::vector<std::string>& seen) {
        return [this, &seen] {
            auto* box = OpenTop<NMessageDialogWindow>();
            ASSERT_NE(box, nullptr);
            seen.push_back(Utf8(box->infoControl->GetContent()->GetText()));
            Press(box->buttons[0]);
        };
    }
};

TEST_F(BaseStyleConfWin, OpensWithTheStyleColoursAndAppliesAChangeThatOkKeepsAndCancelUndoes) {
    struct Case {
        const char* button;
        bool change;
        bool keep;  // the chosen colour stays after the window closed
        bool changed;
    };
    const NColor chosen = NColor::FromRGBA(0x12, 0x34, 0x56, 0x78);
    const NColor opening = Style().GetMainColor(1);
    ASSERT_NE(opening, chosen);
    for (const Case& c :
         {Case{"cancel", true, false, true}, Case{"ok", false, false, false}, Case{"ok", true, true, true}}) {
        SCOPED_TRACE(std::string(c.button) + (c.change ? " after a change" : " without a change"));
        std::vector<NColor> shown;
        std::string applied;
        Script script(system, {[&] {
                          auto* window = OpenTop<NBaseStyleConfiguration>();
                          ASSERT_NE(window, nullptr);
                          for (NColorSelectButton* button : window->colorButtons) shown.push_back(button->GetColor());
                          if (c.change) {
                              ChooseColor(window, 1, chosen);
                              applied = IndexColor(1);
                          }
                          Press(std::string(c.button) == "ok" ? window->okButton : window->cancelButton);
                      }});
        EXPECT_EQ(Style().ShowConfiguration(nullptr), c.changed);
        ASSERT_EQ(shown.size(), 4u);
        for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(shown[i], i == 1 ? opening : Style().GetMainColor(i)) << i;
        if (c.change) {
            EXPECT_EQ(applied, Utf8(chosen.ToHexString()));
        }
        EXPECT_EQ(Style().GetMainColor(1), c.keep ? chosen : opening);
        EXPECT_EQ(IndexColor(1), Utf8((c.keep ? chosen : opening).ToHexString()));
    }
}

TEST_F(BaseStyleConfWin, TheColourRowsShareGridRowsTwoByTwo) {
    NBaseStyleConfiguration window(nullptr, &Style());
    window.Show(nullptr);
    ASSERT_TRUE(Drain(system));
    NColorSelectButton* const* b = window.colorButtons;
    EXPECT_EQ(Utf8(b[3]->id), "maincoloreditor3");
    EXPECT_EQ(b[0]->y, b[1]->y);
    EXPECT_EQ(b[2]->y, b[3]->y);
    EXPECT_GT(b[2]->y, b[0]->y);
    EXPECT_GT(b[1]->x, b[0]->x);
    NWindow::Close(&window, 1);
    ASSERT_TRUE(Drain(system));
}

TEST_F(BaseStyleConfWin, AColourPresetSetsTheColoursItHoldsAndSavesAllFour) {
    NBaseStyleConfiguration window(nullptr, &Style());
    std::string buttons;
    for (NCaptionButton* button : window.captionButtons) buttons += Utf8(button->id) + " ";
    EXPECT_EQ(buttons, "presetbutton presetprevious presetnext ");
    const NColor kept = Style().GetMainColor(1);
    NXMLItem preset(NString("preset"));
    preset.SetAttribute(NString("value0"), NString("11223344"));
    preset.SetAttribute(NString("value2"), NString("556677"));
    ASSERT_TRUE(window.presetManager.ApplyPreset(preset, nullptr));
    EXPECT_EQ(IndexColor(0), "11223344");
    EXPECT_EQ(IndexColor(2), "556677FF");
    EXPECT_EQ(Style().GetMainColor(1), kept);
    EXPECT_TRUE(window.IsChanged());

    NXMLItem saved(NString("preset"));
    NPresetHooks<NBaseStyleConfiguration>::Save(window, saved, 0, nullptr, true);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(Utf8(saved.GetAttributeOrDefault(NString("value") + NString::FormatInteger(i, 10), NString())),
                  IndexColor(i));
}

// A colour preset shows as four stripes of its colours, a missing one opaque black, in a picture the row owns;
// the preset menu and window make it through the row content of the window's presets.
TEST_F(BaseStyleConfWin, AColourPresetShowsItsFourColoursAsStripes) {
    NBaseStyleConfiguration window(nullptr, &Style());
    NXMLItem preset(NString("preset"));
    preset.SetAttribute(NString("value0"), NString("11223344"));
    preset.SetAttribute(NString("value1"), NString("556677"));
    preset.SetAttribute(NString("value3"), NString("FF000080"));
    NSharedContent content;
    ASSERT_TRUE(NPresetRowContent<NBaseStyleConfiguration>::Make(window.presetManager, preset, content, &window));
    ASSERT_TRUE(content);
    const NBitmap* picture = content->GetOwnedBitmap();
    ASSERT_NE(picture, nullptr);
    NStyle* style = window.GetStyle();
    ASSERT_NE(style, nullptr);
    const int32_t w = style->ScaleX(24), h = style->ScaleY(24);
    ASSERT_EQ(picture->Size().x, 4 * w);
    ASSERT_EQ(picture->Size().y, h);
    const char* expected[] = {"11223344", "556677FF", "000000FF", "FF000080"};
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t x : {i * w, i * w + w - 1})
            for (int32_t y : {0, h - 1}) {
                SCOPED_TRACE(testing::Message() << i << " at " << x << "," << y);
                EXPECT_EQ(Utf8(picture->PixelAt(x, y).ToHexString()), expected[i]);
            }
}

TEST_F(BaseStyleConfWin, ASavedDefinitionLoadsBack) {
    const NColor saved = Style().GetMainColor(2);
    const NColor other = NColor::FromRGBA(1, 2, 3, 255);
    std::vector<std::string> seen;
    NColor afterChange;
    NColor afterLoad;
    Script script(system,
                  {[&] { Press(OpenTop<NBaseStyleConfiguration>()->saveButton); }, AnswerFileDialog(seen, "saved"),
                   [&] {
                       auto* window = OpenTop<NBaseStyleConfiguration>();
                       ChooseColor(window, 2, other);
                       afterChange = Style().GetMainColor(2);
                       Press(window->loadButton);
                   },
                   AnswerFileDialog(seen, "saved.nrf"),
                   [&] {
                       afterLoad = Style().GetMainColor(2);
                       Press(OpenTop<NBaseStyleConfiguration>()->okButton);
                   }});
    EXPECT_TRUE(Style().ShowConfiguration(nullptr));
    EXPECT_EQ(seen, (std::vector<std::string>{"BaseStyleLoadDialog Style definition files (nrf)",
                                              "BaseStyleLoadDialog Style definition files (nrf)"}));
    EXPECT_TRUE(NFile::Exists(Path("saved.nrf")));
    EXPECT_EQ(afterChange, other);
    EXPECT_EQ(afterLoad, saved);
    EXPECT_EQ(Style().GetMainColor(2), saved);
}

TEST_F(BaseStyleConfWin, ABrokenOrUnwritableDefinitionShowsTheErrorBoxAndKeepsTheWindow) {
    Make({"broken.nrf"});  // a few bytes of text: no resource library
    {
        // A library whose definition lacks its icon colour.
        NResourceLibrary library;
        NStdFileStream in(NBaseStyleTestSupport::TestStylePath("VectorTest"), NStdFileStream::OpenRead);
        library.Load(in);
        library.Index().RemoveAttribute(NString("iconcolor"));
        NStdFileStream out(Path("nodefinition.nrf"), NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        library.Save(out);
    }
    struct Case {
        bool save;
        const char* name;
    };
    for (const Case& c :
         {Case{false, "broken.nrf"}, Case{false, "nodefinition.nrf"}, Case{true, "missing-folder/style"}}) {
        SCOPED_TRACE(c.name);
        const std::string before = IndexColor(0);
        std::vector<std::string> seen;
        std::vector<std::string> errors;
        bool stillShown = false;
        Script script(system, {[&] {
                                   auto* window = OpenTop<NBaseStyleConfiguration>();
                                   Press(c.save ? window->saveButton : window->loadButton);
                               },
                               AnswerFileDialog(seen, c.name), AnswerErrorBox(errors),
                               [&] {
                                   auto* window = OpenTop<NBaseStyleConfiguration>();
                                   ASSERT_NE(window, nullptr);
                                   stillShown = window->GetFlag(NControlFlag::WindowShown);
                                   Press(window->cancelButton);
                               }});
        Style().ShowConfiguration(nullptr);
        EXPECT_EQ(errors, std::vector<std::string>{"Error loading specified style definition."});
        EXPECT_TRUE(stillShown);
        EXPECT_EQ(IndexColor(0), before);
        // The library in place is still the one the definition was read from: a colour change applies.
        EXPECT_TRUE(Style().HasResources());
        EXPECT_EQ(Utf8(Style().GetResources().Index().GetAttributeOrDefault(NString("iconcolor"), NString())).size(),
                  8u);
    }
}

}  // namespace
