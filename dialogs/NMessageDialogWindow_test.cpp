// The message dialog and the standard boxes on the off-screen window system: the window they build (texts,
// pictures, buttons, sizes) and the answers they return for clicks, keys and the window frame. Each modal
// box is driven by a script that runs when its loop is idle; the script quits a loop that outlives it.

#include "dialogs/NMessageDialogWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/content/NStatic.h"
#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutSide.h"

namespace {

using namespace NGuiTestSupport;

class MessageDialog : public ::testing::Test {
protected:
    MessageDialog() : session(new NTestStyle), system(session.System()) {}

    // The box the running modal loop shows.
    NMessageDialogWindow* OpenBox() const {
        const NList<NControl*>& windows = session.Root().topLevelWindows;
        return windows.IsEmpty() ? nullptr : dynamic_cast<NMessageDialogWindow*>(windows[windows.Count() - 1]);
    }
    // Runs box() with act as the first idle step of its loop, handed the open box.
    template <class Box>
    auto RunBox(const Box& box, const std::function<void(NMessageDialogWindow&)>& act) {
        system.AdvanceClock(1000);  // a click just after the last box was hidden would be swallowed
        Script script(system, {[&] {
                          NMessageDialogWindow* open = OpenBox();
                          ASSERT_NE(open, nullptr);
                          act(*open);
                          ASSERT_TRUE(Drain(system));
                      }});
        return box();
    }
    void ClickOn(NControl* control) { Click(system, control->topWindow, control->windowX + 3, control->windowY + 3); }
    static NSharedContent Info(const char* text, uint8_t textFlags = 24) {
        return NContentData::CreateSharedFromText(text, textFlags);
    }

    Session session;
    NWindowSystemOffscreen& system;
};

TEST_F(MessageDialog, ConstructorBuildsTheWindow) {
    const NSharedContent info = Info("Something happened.");
    NSharedContent picture = NSharedContent::Create();
    picture.Edit().SetStdBitmap(int32_t(NStdBitmap::Notice));
    NMessageDialogWindow dialog(nullptr, NString("Caption"), info, picture, 3, 1);
    const NRect area = NControl::GetMonitorWorkArea(nullptr);
    EXPECT_EQ(dialog.width, (area.right - area.left + 1) / 4);
    EXPECT_EQ(dialog.GetCaption(), NString("Caption"));
    EXPECT_FALSE(dialog.GetFlag(NControlFlag::ResizableHorizontally));
    EXPECT_FALSE(dialog.GetFlag(NControlFlag::ResizableVertically));
    EXPECT_FALSE(dialog.GetFlag(NControlFlag::SaveStateAutomatically));
    EXPECT_TRUE(dialog.GetFlag(NControlFlag::MoveToScreenCentre));
    EXPECT_EQ(dialog.captionFlags, 0);

    ASSERT_NE(dialog.pictureControl, nullptr);
    EXPECT_EQ(dialog.pictureControl->GetId(), NString("Image"));
    EXPECT_EQ(dialog.pictureControl->GetContent().Get(), picture.Get());
    ASSERT_NE(dialog.infoControl, nullptr);
    EXPECT_EQ(dialog.infoControl->GetId(), NString("Info"));
    EXPECT_EQ(dialog.clientControl, dialog.infoControl);
    EXPECT_TRUE(dialog.infoControl->GetFlag(NControlFlag::PlasticAdaptSize));
    EXPECT_EQ(dialog.infoControl->layoutBorderX, 10);
    EXPECT_EQ(dialog.infoControl->layoutBorderY, 10);

    // Layouts in order: the button row, the extra row above it, the picture at the left.
    ASSERT_EQ(dialog.layouts.Count(), 3);
    EXPECT_EQ(dialog.layouts[1], dialog.extraRow);
    EXPECT_TRUE(dialog.extraRow->Controls().IsEmpty());
    ASSERT_EQ(dialog.layouts[2]->Controls().Count(), 1);
    EXPECT_EQ(dialog.layouts[2]->Controls()[0], dialog.pictureControl);

    ASSERT_EQ(dialog.buttonCount, 3);
    ASSERT_EQ(dialog.layouts[0]->Controls().Count(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(dialog.layouts[0]->Controls()[i], dialog.buttons[i]);
        EXPECT_EQ(dialog.buttons[i]->GetId(), NString("Button") + NString(std::to_string(i).c_str()));
        EXPECT_EQ(dialog.buttons[i]->modalValue, NModalValue::Ok);
        EXPECT_TRUE(dialog.buttons[i]->GetContent()->GetText().IsEmpty());
    }
    EXPECT_TRUE(dialog.buttons[1]->HasFocus());
    ASSERT_EQ(dialog.defaultControls.Count(), 2);
    EXPECT_EQ(dialog.defaultControls[1], dialog.buttons[1]);
}

TEST_F(MessageDialog, ButtonCountAndDefaultIndexAreBounded) {
    struct Case {
        int32_t count, defaultIndex;
        int32_t made;
        bool hasDefault;
    };
    const Case cases[] = {{0, 0, 0, false}, {2, 2, 2, false}, {2, -1, 2, false}, {9, 8, 8, false}, {12, 7, 8, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << ", " << c.defaultIndex);
        NMessageDialogWindow dialog(nullptr, NString(), Info("x"), NSharedContent(), c.count, c.defaultIndex);
        EXPECT_EQ(dialog.buttonCount, c.made);
        EXPECT_EQ(dialog.layouts[0]->Controls().Count(), c.made);
        EXPECT_EQ(dialog.defaultControls.Count(), c.hasDefault ? 2 : 1);
    }
}

TEST_F(MessageDialog, InfoContentIsCopiedCentredAndSingleLineTextWraps) {
    struct Case {
        uint8_t textFlags;
        uint8_t shownFlags;
    };
    for (const Case& c : {Case{24, 8}, Case{11, 11}, Case{8, 8}}) {
        SCOPED_TRACE(int(c.textFlags));
        NSharedContent info = Info("A text", c.textFlags);
        info.Edit().alignment = 5;
        NMessageDialogWindow dialog(nullptr, NString(), info, NSharedContent(), 1, 0);
        const NSharedContent shown = dialog.infoControl->GetContent();
        EXPECT_NE(shown.Get(), info.Get());
        EXPECT_EQ(shown->GetText(), NString("A text"));
        EXPECT_EQ(shown->textFlags, c.shownFlags);
        EXPECT_EQ(shown->alignment, 0);
        // The caller's block is as it was.
        EXPECT_EQ(info->textFlags, c.textFlags);
        EXPECT_EQ(info->alignment, 5);
    }
}

// What each standard box shows, and its answer for each way of ending it.
TEST_F(MessageDialog, StandardBoxes) {
    enum Action { ClickFirst, ClickSecond, Enter, Escape, Frame };
    struct Case {
        const char* name;
        int32_t box;  // 0 information, 1 error, 2 question with Yes as default, 3 with No as default
        Action action;
        const char* caption;
        const char* expectedCaption;
        bool expectedAnswer;
    };
    const Case cases[] = {
        {"information, OK", 0, ClickFirst, "", "Information", false},
        {"information, Escape", 0, Escape, "Note", "Note", false},
        {"error, Close", 1, ClickFirst, "", "Error", false},
        {"error, Enter", 1, Enter, "Oops", "Oops", false},
        {"question, Yes", 2, ClickFirst, "", "Question", true},
        {"question, No", 2, ClickSecond, "", "Question", false},
        {"question, Enter on Yes", 2, Enter, "Sure?", "Sure?", true},
        {"question, Enter on No", 3, Enter, "", "Question", false},
        {"question, Escape then frame", 2, Escape, "", "Question", false},
        {"question, frame", 3, Frame, "", "Question", false},
    };
    struct Shown {
        NStdBitmap picture;
        int32_t buttons;
        const char* texts[2];
        NStdIcon icons[2];
        NModalValue values[2];
    };
    const Shown shown[] = {
        {NStdBitmap::Notice, 1, {"", ""}, {NStdIcon::Ok, NStdIcon::Ok}, {NModalValue::Ok, NModalValue::Ok}},
        {NStdBitmap::Exclamation,
         1,
         {"Close", ""},
         {NStdIcon::Close, NStdIcon::Ok},
         {NModalValue::Ok, NModalValue::Ok}},
        {NStdBitmap::Question, 2, {"Yes", "No"}, {NStdIcon::Ok, NStdIcon::Close}, {NModalValue::Yes, NModalValue::No}},
        {NStdBitmap::Question, 2, {"Yes", "No"}, {NStdIcon::Ok, NStdIcon::Close}, {NModalValue::Yes, NModalValue::No}},
    };
    auto owner = MakeWindow(u"owner", 0, 0, 300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NSharedContent info = Info("The message.");
        const NString caption(c.caption);
        bool ended = false;
        const bool answer = RunBox(
            [&] {
                switch (c.box) {
                case 0: NMessageDialogWindow::ShowInformation(info, owner.get(), caption); return false;
                case 1: NMessageDialogWindow::ShowError(info, owner.get(), caption); return false;
                default: return NMessageDialogWindow::AskQuestion(info, owner.get(), c.box == 2, caption);
                }
            },
            [&](NMessageDialogWindow& box) {
                const Shown& s = shown[c.box];
                EXPECT_EQ(NStringTestSupport::Utf8(box.GetCaption()), c.expectedCaption);
                EXPECT_EQ(box.ownerWindow, owner.get());
                EXPECT_EQ(box.pictureControl->GetContent()->pictureKind, NContentData::PictureStdBitmap);
                EXPECT_EQ(box.pictureControl->GetContent()->pictureNumber, int32_t(s.picture));
                EXPECT_EQ(NStringTestSupport::Utf8(box.infoControl->GetContent()->GetText()), "The message.");
                EXPECT_EQ(box.GetFlag(NControlFlag::CloseOnEscape), c.box < 2);
                ASSERT_EQ(box.buttonCount, s.buttons);
                for (int32_t i = 0; i < s.buttons; ++i) {
                    SCOPED_TRACE(i);
                    const NSharedContent face = box.buttons[i]->GetContent();
                    EXPECT_EQ(NStringTestSupport::Utf8(face->GetText()), s.texts[i]);
                    EXPECT_EQ(face->pictureKind, NContentData::PictureStdIcon);
                    EXPECT_EQ(face->pictureNumber, int32_t(s.icons[i]));
                    EXPECT_EQ(box.buttons[i]->modalValue, s.values[i]);
                }
                EXPECT_TRUE(box.buttons[c.box == 3 ? 1 : 0]->HasFocus());
                // Shown, the box keeps its width and fits its height to the wrapped text and the buttons.
                const NRect area = box.GetMonitorWorkArea();
                EXPECT_EQ(box.width, (area.right - area.left + 1) / 4);
                EXPECT_GT(box.height, box.buttons[0]->height + 20);
                EXPECT_GE(box.infoControl->windowY + box.infoControl->height, 0);
                EXPECT_LT(box.infoControl->windowY, box.buttons[0]->windowY);
                switch (c.action) {
                case ClickFirst: ClickOn(box.buttons[0]); break;
                case ClickSecond: ClickOn(box.buttons[1]); break;
                case Enter: Key(system, &box, NKeyCode::Enter); break;
                case Escape:
                    Key(system, &box, NKeyCode::Escape);
                    ASSERT_TRUE(Drain(system));
                    // The questions stay open: only their frame closes them then.
                    EXPECT_EQ(box.modalResult == 0, c.box >= 2);
                    if (box.modalResult == 0) system.InjectClose(&box);
                    break;
                case Frame: system.InjectClose(&box); break;
                }
                ended = true;
            });
        EXPECT_TRUE(ended);
        EXPECT_EQ(answer, c.expectedAnswer);
        // Nothing of the box outlives the call.
        ASSERT_EQ(session.Root().topLevelWindows.Count(), 1);
    }
}

// A caller's button with a long text gets the room of its face at the first show, beside the others and
// inside the box, and the wrapped text stays whole above them.
TEST_F(MessageDialog, EveryButtonHoldsItsText) {
    auto owner = MakeWindow(u"owner", 0, 0, 300, 200);
    NMessageDialogWindow dialog(owner.get(), NString("Caption"), Info("Keep the changes made to this preset?"),
                                NSharedContent(), 2, 0);
    const char* texts[] = {"Keep them, and remember this choice for every other preset of the folder", "No"};
    const NModalValue values[] = {NModalValue::Yes, NModalValue::No};
    for (int32_t i = 0; i < 2; ++i) {
        dialog.buttons[i]->SetSharedContent(NContentData::CreateSharedWithTextAndIcon(
            NString(texts[i]), int32_t(NStdIcon::Ok), NContentData::PictureLeft));
        dialog.buttons[i]->modalValue = values[i];
    }
    system.AdvanceClock(1000);
    bool checked = false;
    Script script(system, {[&] {
                      ASSERT_EQ(OpenBox(), &dialog);
                      const int32_t clientWidth = dialog.clientRect.right + 1;
                      int32_t left = 0;
                      for (int32_t i = 0; i < 2; ++i) {
                          SCOPED_TRACE(texts[i]);
                          NButton* button = dialog.buttons[i];
                          int32_t faceWidth = 0;
                          int32_t faceHeight = 0;
                          button->GetContentSize(faceWidth, faceHeight);
                          EXPECT_GE(button->width, faceWidth);
                          EXPECT_GE(button->height, faceHeight);
                          EXPECT_GE(button->x, left);
                          EXPECT_LE(button->x + button->width, clientWidth);
                          left = button->x + button->width;
                      }
                      NStatic* info = dialog.infoControl;
                      EXPECT_GE(info->height, info->GetPlasticExtent(0, info->width));
                      EXPECT_LE(info->windowY + info->height, dialog.buttons[0]->windowY);
                      checked = true;
                      ClickOn(dialog.buttons[0]);
                      ASSERT_TRUE(Drain(system));
                  }});
    EXPECT_EQ(dialog.ShowModal(NWindow::KeepOwner), int32_t(NModalValue::Yes));
    EXPECT_TRUE(checked);
}

// Each standard box, with a short and with a long text, shows everything whole at its first show: the
// wrapped text at the height it needs, the check box and the buttons at their faces' sizes below it, all
// inside the box and the box inside the work area.
TEST_F(MessageDialog, StandardBoxesShowTheirTextsWhole) {
    std::string longText;
    for (int32_t i = 0; i < 40; ++i) longText += "The preset folder could not be read completely this time. ";
    auto owner = MakeWindow(u"owner", 0, 0, 300, 200);
    for (const char* text : {"Done.", longText.c_str()}) {
        for (int32_t box = 0; box < 4; ++box) {
            SCOPED_TRACE(testing::Message() << "box " << box << ", " << std::strlen(text) << " characters");
            const NSharedContent info = Info(text);
            bool checked = false;
            RunBox(
                [&] {
                    bool neverAgain = false;
                    switch (box) {
                    case 0: NMessageDialogWindow::ShowInformation(info, owner.get(), NString()); return false;
                    case 1: NMessageDialogWindow::ShowError(info, owner.get(), NString()); return false;
                    case 2: return NMessageDialogWindow::AskQuestion(info, owner.get(), true, NString());
                    default:
                        return NMessageDialogWindow::AskQuestionWithNeverAgain(info, neverAgain, owner.get(), true,
                                                                               NString());
                    }
                },
                [&](NMessageDialogWindow& open) {
                    const NRect client = open.laidOutClientRect;  // before the layouts took their rows
                    auto inside = [&](NControl* c) {
                        SCOPED_TRACE(NStringTestSupport::Utf8(c->GetId()));
                        EXPECT_GE(c->windowX, client.left);
                        EXPECT_GE(c->windowY, client.top);
                        EXPECT_LE(c->windowX + c->width - 1, client.right);
                        EXPECT_LE(c->windowY + c->height - 1, client.bottom);
                    };
                    NStatic* shown = open.infoControl;
                    inside(shown);
                    EXPECT_GE(shown->height, shown->GetPlasticExtent(0, shown->width));
                    int32_t below = shown->windowY + shown->height;
                    std::vector<NControl*> rows;
                    for (NControl* c : open.extraRow->Controls()) rows.push_back(c);
                    for (int32_t i = 0; i < open.buttonCount; ++i) rows.push_back(open.buttons[i]);
                    for (NControl* c : rows) {
                        inside(c);
                        int32_t faceWidth = 0;
                        int32_t faceHeight = 0;
                        c->GetContentSize(faceWidth, faceHeight);
                        EXPECT_GE(c->width, faceWidth);
                        EXPECT_GE(c->height, faceHeight);
                        EXPECT_GE(c->windowY, below);
                    }
                    inside(open.pictureControl);
                    const NRect area = open.GetMonitorWorkArea();
                    EXPECT_GE(open.x, area.left);
                    EXPECT_GE(open.y, area.top);
                    EXPECT_LE(open.x + open.width - 1, area.right);
                    EXPECT_LE(open.y + open.height - 1, area.bottom);
                    checked = true;
                    ClickOn(open.buttons[0]);
                    ASSERT_TRUE(Drain(system));
                    // A button outside the box takes no click; the frame closes it then, so that the run ends.
                    EXPECT_NE(open.modalResult, 0) << "the first button took no click";
                    if (open.modalResult == 0) system.InjectClose(&open);
                });
            EXPECT_TRUE(checked);
        }
    }
}

// The handlers the message boxes install in the GUI root: the closing question (Yes the default) and the
// error box, each owned by the window it is given, with its default caption.
TEST_F(MessageDialog, TheRootsHandlersShowTheStandardBoxes) {
    struct Case {
        const char* name;
        bool error;
        const char* caption;
        NStdBitmap picture;
        bool answer;  // Enter on the default button
    };
    const Case cases[] = {
        {"error box", true, "Error", NStdBitmap::Exclamation, false},
        {"question", false, "Question", NStdBitmap::Question, true},
    };
    NWindows& root = session.Root();
    NMessageDialogWindow::InstallQuestion(root);
    NMessageDialogWindow::InstallErrorBox(root);
    auto owner = MakeWindow(u"owner", 0, 0, 300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const NSharedContent info = Info("The message.");
        const bool answer = RunBox(
            [&] {
                if (!c.error) return root.askQuestion(info, owner.get());
                root.showError(info, owner.get());
                return false;
            },
            [&](NMessageDialogWindow& box) {
                EXPECT_EQ(NStringTestSupport::Utf8(box.GetCaption()), c.caption);
                EXPECT_EQ(box.ownerWindow, owner.get());
                EXPECT_EQ(box.pictureControl->GetContent()->pictureNumber, int32_t(c.picture));
                EXPECT_EQ(NStringTestSupport::Utf8(box.infoControl->GetContent()->GetText()), "The message.");
                Key(system, &box, NKeyCode::Enter);
            });
        EXPECT_EQ(answer, c.answer);
        ASSERT_EQ(root.topLevelWindows.Count(), 1);
    }
}

TEST_F(MessageDialog, NeverAgainReportsTheCheckBoxWhateverTheAnswer) {
    struct Case {
        bool tick;
        bool yes;
    };
    for (const Case& c : {Case{true, false}, Case{true, true}, Case{false, true}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "tick " << c.tick << ", yes " << c.yes);
        bool neverAgain = !c.tick;
        const bool answer = RunBox(
            [&] {
                return NMessageDialogWindow::AskQuestionWithNeverAgain(Info("Reset?"), neverAgain, nullptr, false,
                                                                       NString());
            },
            [&](NMessageDialogWindow& box) {
                ASSERT_EQ(box.extraRow->Controls().Count(), 1);
                auto* check = dynamic_cast<NCheckBox*>(box.extraRow->Controls()[0]);
                ASSERT_NE(check, nullptr);
                EXPECT_EQ(check->GetId(), NString("NeverAgain"));
                EXPECT_EQ(NStringTestSupport::Utf8(check->GetContent()->GetText()), "Never show this window again.");
                // The check box lies above the buttons.
                EXPECT_LT(check->windowY, box.buttons[0]->windowY);
                if (c.tick) {
                    ClickOn(check);
                    ASSERT_TRUE(Drain(system));
                }
                ClickOn(box.buttons[c.yes ? 0 : 1]);
            });
        EXPECT_EQ(answer, c.yes);
        EXPECT_EQ(neverAgain, c.tick);
    }
}

TEST_F(MessageDialog, OverrideCursorIsClearedWhileTheBoxRuns) {
    session.Root().applicationCursor = 1;
    int32_t during = 0;
    RunBox(
        [&] {
            NMessageDialogWindow::ShowInformation(Info("Done."), nullptr, NString());
            return 0;
        },
        [&](NMessageDialogWindow& box) {
            during = session.Root().applicationCursor;
            Key(system, &box, NKeyCode::Enter);
        });
    EXPECT_EQ(during, -1);
    EXPECT_EQ(session.Root().applicationCursor, 1);

    // An exception passing through the box restores the cursor too.
    system.AdvanceClock(1000);
    Script script(system, {[] { throw NException(NString("test"), NString("from the loop")); }});
    EXPECT_THROW(NMessageDialogWindow::ShowError(Info("Failed."), nullptr, NString()), NException);
    EXPECT_EQ(session.Root().applicationCursor, 1);
    EXPECT_EQ(session.Root().topLevelWindows.Count(), 0);
    session.Root().applicationCursor = -1;
}

}  // namespace
