// The OK and Cancel rows of dialogs: their buttons and layout, and the modal results they end a dialog
// with, by mouse and by the Enter and Escape keys, on the off-screen window system.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "controls/buttons/NButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutSide.h"

namespace {

using namespace NGuiTestSupport;

class DialogButtons : public ::testing::Test {
protected:
    DialogButtons() : session(new NTestStyle), system(session.System()) {}

    // A dialog of 200 x 120 at the origin.
    static std::unique_ptr<NWindow> MakeDialog() { return MakeWindow(u"dialog", 0, 0, 200, 120); }
    // Runs the dialog modally; its first idle step acts on it. The script ends a loop that outlives it.
    int32_t RunModal(NControl* dialog, const std::function<void()>& act) {
        system.AdvanceClock(1000);  // a click just after the last dialog was hidden would be swallowed
        Script script(system, {[&] {
                          act();
                          ASSERT_TRUE(Drain(system));
                      }});
        return dialog->ShowModal(nullptr);
    }
    // The minimal client height a standard button of the kind has by itself.
    static int32_t StandardHeight(NStandardButton kind) {
        auto scratch = MakeWindow(u"scratch", 300, 0, 100, 50);
        return NButton::CreateStandard(scratch.get(), NString("standard"), kind)->minimalClientHeight;
    }
    void ClickOn(NControl* dialog, NControl* button) {
        Click(system, dialog, button->windowX + 3, button->windowY + 3);
    }

    Session session;
    NWindowSystemOffscreen& system;
};

TEST_F(DialogButtons, OkCancelRowMakesTheStandardButtons) {
    for (bool withCancel : {true, false}) {
        SCOPED_TRACE(withCancel ? "with Cancel" : "OK only");
        auto dialog = MakeDialog();
        const NOkCancelButtons made = NControl::AddOkCancelButtons(dialog.get(), withCancel);
        ASSERT_NE(made.row, nullptr);
        ASSERT_NE(made.ok, nullptr);
        EXPECT_EQ(dialog->layouts[dialog->layouts.Count() - 1], made.row);
        EXPECT_EQ(made.ok->GetId(), NString("okbutton"));
        EXPECT_EQ(made.ok->modalValue, NModalValue::Ok);
        EXPECT_EQ(made.ok->font, int32_t(NStdFont::Bold));  // the default control
        EXPECT_EQ(made.ok->minimalClientHeight, 20);
        ASSERT_EQ(made.row->Controls().Count(), withCancel ? 2 : 1);
        EXPECT_EQ(made.row->Controls()[0], made.ok);
        EXPECT_EQ(dialog->defaultControls.Count(), 2);  // the window itself, then OK
        if (!withCancel) {
            EXPECT_EQ(made.cancel, nullptr);
            continue;
        }
        ASSERT_NE(made.cancel, nullptr);
        EXPECT_EQ(made.cancel->GetId(), NString("cancelbutton"));
        EXPECT_EQ(made.cancel->modalValue, NModalValue::Cancel);
        EXPECT_EQ(made.row->Controls()[1], made.cancel);
        EXPECT_EQ(made.cancel->minimalClientHeight, StandardHeight(NStandardButton::Cancel))
            << "Cancel keeps a standard button's minimal size";
    }
}

TEST_F(DialogButtons, CloseRowMakesTheDefaultCloseButtonThatEndsWithCancel) {
    for (bool byEnter : {false, true}) {
        SCOPED_TRACE(byEnter ? "Enter" : "click");
        auto dialog = MakeDialog();
        const NCloseButtonRow row(dialog.get());
        ASSERT_NE(row.layout, nullptr);
        ASSERT_NE(row.closeButton, nullptr);
        EXPECT_EQ(dialog->layouts[dialog->layouts.Count() - 1], row.layout);
        EXPECT_EQ(row.closeButton->GetId(), NString("closebutton"));
        EXPECT_EQ(row.closeButton->font, int32_t(NStdFont::Bold));
        ASSERT_EQ(row.layout->Controls().Count(), 1);
        EXPECT_EQ(row.closeButton->minimalClientHeight, StandardHeight(NStandardButton::Close));
        const int32_t result = RunModal(dialog.get(), [&] {
            if (byEnter)
                Key(system, dialog.get(), NKeyCode::Enter);
            else
                ClickOn(dialog.get(), row.closeButton);
        });
        EXPECT_EQ(result, 2) << "the same result as Cancel";
    }
}

TEST_F(DialogButtons, OkCancelRowEndsTheModalLoop) {
    struct Case {
        const char* name;
        int32_t action;  // 0 click OK, 1 click Cancel, 2 Enter, 3 Escape
        bool closeOnEscape;
        int32_t result;
    };
    const Case cases[] = {
        {"click OK", 0, true, 1},
        {"click Cancel", 1, true, 2},
        {"Enter", 2, true, 1},
        {"Escape", 3, true, 2},
        {"Escape without closeonescape, then OK", 3, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = MakeDialog();
        dialog->SetFlag(NControlFlag::CloseOnEscape, c.closeOnEscape);
        const NOkCancelButtons made = NControl::AddOkCancelButtons(dialog.get(), true);
        const int32_t result = RunModal(dialog.get(), [&] {
            switch (c.action) {
            case 0: ClickOn(dialog.get(), made.ok); break;
            case 1: ClickOn(dialog.get(), made.cancel); break;
            case 2: Key(system, dialog.get(), NKeyCode::Enter); break;
            default:
                Key(system, dialog.get(), NKeyCode::Escape);
                ASSERT_TRUE(Drain(system));
                // Escape that does not close leaves the dialog to its buttons.
                EXPECT_EQ(dialog->modalResult == 0, !c.closeOnEscape);
                if (dialog->modalResult == 0) ClickOn(dialog.get(), made.ok);
                break;
            }
        });
        EXPECT_EQ(result, c.result);
    }
}

TEST_F(DialogButtons, IconRowTakesTheLowestStrip) {
    auto dialog = MakeDialog();
    auto* existing = new NLayoutBottom(dialog.get());  // owned by the dialog
    NControl* earlier = AddChild(dialog.get(), u"earlier", 0, 0, 40, 20);
    existing->AddControl(earlier);
    NControl::AddOkCancelIconButtons(dialog.get(), false);
    ASSERT_EQ(dialog->layouts.Count(), 2);
    EXPECT_EQ(dialog->layouts[1], existing);
    auto* row = dialog->layouts[0];
    ASSERT_EQ(row->Controls().Count(), 2);
    auto* ok = dynamic_cast<NButton*>(row->Controls()[0]);
    auto* cancel = dynamic_cast<NButton*>(row->Controls()[1]);
    ASSERT_TRUE(ok != nullptr && cancel != nullptr);
    struct Expected {
        NButton* button;
        const char* id;
        NStdIcon icon;
        NModalValue modalValue;
    };
    for (const Expected& e : {Expected{ok, "buttonok", NStdIcon::Ok, NModalValue::Ok},
                              Expected{cancel, "buttoncancel", NStdIcon::Cancel, NModalValue::Cancel}}) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(e.button->GetId(), NString(e.id));
        const NSharedContent face = e.button->GetContent();
        EXPECT_FALSE(face->flags & NContentData::HasText);
        EXPECT_EQ(face->pictureKind, NContentData::PictureStdIcon);
        EXPECT_EQ(face->pictureNumber, int32_t(e.icon));
        EXPECT_EQ(e.button->modalValue, e.modalValue);
    }
    EXPECT_EQ(dialog->defaultControls.Count(), 3);
    // Shown, the new row lies below the row that was there first.
    const int32_t result = RunModal(dialog.get(), [&] {
        EXPECT_GT(ok->windowY, earlier->windowY + earlier->height - 1);
        ClickOn(dialog.get(), cancel);
    });
    EXPECT_EQ(result, 2);
}

TEST_F(DialogButtons, IconRowWithoutDefaults) {
    auto dialog = MakeDialog();
    NControl::AddOkCancelIconButtons(dialog.get(), true);
    ASSERT_EQ(dialog->defaultControls.Count(), 1);
    EXPECT_EQ(dialog->defaultControls[0], dialog.get());
    for (NControl* button : dialog->layouts[0]->Controls()) EXPECT_EQ(button->font, int32_t(NStdFont::Normal));
    NControl* cancel = dialog->layouts[0]->Controls()[1];
    EXPECT_EQ(RunModal(dialog.get(), [&] { ClickOn(dialog.get(), cancel); }), 2);
}

}  // namespace
