// The text entry dialog on the off-screen window system: the window it builds (info, editor, buttons,
// flags, sizes), the answers and texts AskText returns for clicks, keys and the window frame, the filter on
// typing, the text event of a dialog shown without a modal loop, and the state it saves. Each modal run is
// driven by a script that runs when its loop is idle and quits a loop that outlives it.

#include "dialogs/NEditTextDialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "controls/edit/NKeyboardControl.h"
#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutSide.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

NString EditTextDialogTestCallbackText(const NContentData&) { return NString("from a callback"); }

class EditTextDialog : public ::testing::Test {
protected:
    EditTextDialog() : session(new NTestStyle), system(session.System()) {}

    // The dialog the running modal loop shows.
    NEditTextDialog* OpenDialog() const {
        const NList<NControl*>& windows = session.Root().topLevelWindows;
        return windows.IsEmpty() ? nullptr : dynamic_cast<NEditTextDialog*>(windows[windows.Count() - 1]);
    }
    // Runs AskText with act as the first idle step of its loop, handed the open dialog.
    bool Ask(NString& text, bool withCancel, const NCharFilter::Interface* filter,
             const std::function<void(NEditTextDialog&)>& act, NControl* parent = nullptr) {
        system.AdvanceClock(1000);  // a click just after the last window was hidden would be swallowed
        Script script(system, {[&] {
                          NEditTextDialog* open = OpenDialog();
                          ASSERT_NE(open, nullptr);
                          act(*open);
                          ASSERT_TRUE(Drain(system));
                          // A dialog that is still open ends its loop all the same.
                          if (open->modalResult == 0) system.Quit();
                      }});
        return NEditTextDialog::AskText(Info("Enter new value"), text, withCancel, parent, NString("Value"), filter);
    }
    void ClickOn(NControl* control) { Click(system, control->topWindow, control->windowX + 3, control->windowY + 3); }
    void Type(NControl* window, const char16_t* characters) {
        for (const char16_t* c = characters; *c != 0; ++c) {
            NSystemEvent event;
            event.type = NSystemEvent::Character;
            event.character = *c;
            Inject(system, window, event);
        }
        ASSERT_TRUE(Drain(system));
    }
    static NSharedContent Info(const char* text) { return NContentData::CreateSharedFromText(text, 24); }

    Session session;
    NWindowSystemOffscreen& system;
};

TEST_F(EditTextDialog, ConstructorBuildsTheWindow) {
    const NSharedContent info = Info("Enter new value");
    NEditTextDialog dialog(nullptr, info, NString("12.5"), true, NString("Value"), &NCharFilter::FloatFilter::Instance);
    const NRect area = NControl::GetMonitorWorkArea(nullptr);
    EXPECT_EQ(dialog.GetId(), NString("EditDialog"));
    EXPECT_EQ(dialog.width, (area.right - area.left + 1) / 4);
    EXPECT_EQ(dialog.GetCaption(), NString("Value"));
    EXPECT_EQ(dialog.captionType, NCaptionType::Large);
    EXPECT_TRUE(dialog.GetFlag(NControlFlag::MoveOnlyOnStyleAreas));
    // The window's own state is saved and it is centred at its first show; the editor's text is not saved.
    EXPECT_TRUE(dialog.GetFlag(NControlFlag::SaveStateAutomatically));
    EXPECT_TRUE(dialog.GetFlag(NControlFlag::MoveToScreenCentre));
    EXPECT_FALSE(dialog.GetFlag(NControlFlag::SaveSubControlState));
    EXPECT_FALSE(dialog.GetFlag(NControlFlag::DetectMinimalSize));

    ASSERT_NE(dialog.infoControl, nullptr);
    EXPECT_EQ(dialog.infoControl->GetId(), NString("Info"));
    EXPECT_EQ(dialog.infoControl->GetContent().Get(), info.Get());
    EXPECT_EQ(dialog.clientControl, dialog.infoControl);
    EXPECT_EQ(dialog.infoControl->layoutBorderX, 5);
    EXPECT_EQ(dialog.infoControl->layoutBorderY, 10);

    ASSERT_NE(dialog.editor, nullptr);
    EXPECT_EQ(dialog.editor->GetId(), NString("Editor"));
    EXPECT_EQ(Utf8(dialog.editor->GetText()), "12.5");
    EXPECT_EQ(dialog.editor->charFilter, &NCharFilter::FloatFilter::Instance);
    EXPECT_EQ(dialog.editor->layoutBorderX, 5);
    EXPECT_EQ(dialog.editor->layoutBorderY, 5);
    EXPECT_TRUE(dialog.editor->HasFocus());
    // The whole text is selected, so that typing replaces it.
    int32_t first = -1, last = -1;
    dialog.editor->GetSelectionRange(first, last);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3);

    // Layouts in order: the button row (lowest), the keyboard's row above it, the editor's row above that.
    ASSERT_EQ(dialog.layouts.Count(), 3);
    ASSERT_EQ(dialog.layouts[0]->Controls().Count(), 2);
    EXPECT_EQ(dialog.layouts[0]->Controls()[0], dialog.okButton);
    EXPECT_EQ(dialog.layouts[0]->Controls()[1], dialog.cancelButton);
    ASSERT_EQ(dialog.layouts[1]->Controls().Count(), 1);
    ASSERT_NE(dialog.keyboard, nullptr);
    EXPECT_EQ(dialog.layouts[1]->Controls()[0], dialog.keyboard);
    ASSERT_EQ(dialog.layouts[2]->Controls().Count(), 1);
    EXPECT_EQ(dialog.layouts[2]->Controls()[0], dialog.editor);
    // The keyboard types into the editor and takes its filter: no letters for a number.
    EXPECT_EQ(Utf8(dialog.keyboard->GetId()), "Keyboard");
    EXPECT_EQ(dialog.keyboard->target, dialog.editor);
    EXPECT_EQ(dialog.keyboard->autoCaps, 0);

    struct Button {
        NButton* button;
        const char* id;
        NStdIcon icon;
        NModalValue value;
    };
    for (const Button& b : {Button{dialog.okButton, "Ok", NStdIcon::Ok, NModalValue::Ok},
                            Button{dialog.cancelButton, "Cancel", NStdIcon::Cancel, NModalValue::Cancel}}) {
        SCOPED_TRACE(b.id);
        ASSERT_NE(b.button, nullptr);
        EXPECT_EQ(Utf8(b.button->GetId()), b.id);
        const NSharedContent face = b.button->GetContent();
        EXPECT_TRUE(face->GetText().IsEmpty());
        EXPECT_EQ(face->pictureKind, NContentData::PictureStdIcon);
        EXPECT_EQ(face->pictureNumber, int32_t(b.icon));
        EXPECT_EQ(b.button->modalValue, b.value);
    }
    // OK is the default control after the window itself: Enter confirms.
    ASSERT_EQ(dialog.defaultControls.Count(), 2);
    EXPECT_EQ(dialog.defaultControls[1], dialog.okButton);

    // High enough for the info text, the editor and the buttons.
    EXPECT_GE(dialog.height, dialog.infoControl->height + dialog.editor->height + dialog.okButton->height);
}

TEST_F(EditTextDialog, WithoutCancelOnlyOk) {
    NEditTextDialog dialog(nullptr, Info("x"), NString(), false, NString("Name"), nullptr);
    EXPECT_EQ(dialog.cancelButton, nullptr);
    ASSERT_EQ(dialog.layouts[0]->Controls().Count(), 1);
    EXPECT_EQ(dialog.layouts[0]->Controls()[0], dialog.okButton);
    // No filter: every character.
    EXPECT_EQ(dialog.editor->charFilter, &NCharFilter::AllFilter::Instance);
}

// Only an info content that shows something gets an info control; without it the editor still lies
// directly above the buttons.
TEST_F(EditTextDialog, InfoControlOnlyForContentThatShowsSomething) {
    struct Case {
        const char* name;
        std::function<NSharedContent()> make;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"no content", [] { return NSharedContent(); }, false},
        {"empty text", [] { return NContentData::CreateSharedFromText("", 24); }, false},
        {"text", [] { return NContentData::CreateSharedFromText("Folder name", 24); }, true},
        {"picture only", [] { return NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Ok), 0); }, true},
        {"text callback",
         [] {
             NSharedContent c = NSharedContent::Create();
             c.Edit().textCallback = &EditTextDialogTestCallbackText;
             return c;
         },
         true},
    };
    auto owner = MakeWindow(u"owner", 0, 0, 300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NEditTextDialog dialog(owner.get(), c.make(), NString("abc"), true, NString("Caption"), nullptr);
        EXPECT_EQ(dialog.infoControl != nullptr, c.shown);
        EXPECT_EQ(dialog.clientControl, dialog.infoControl);
        EXPECT_EQ(dialog.ownerWindow, owner.get());
        dialog.Show(nullptr);
        ASSERT_TRUE(Drain(system));
        EXPECT_LE(dialog.editor->windowY + dialog.editor->height, dialog.keyboard->windowY);
        EXPECT_LE(dialog.keyboard->windowY + dialog.keyboard->height, dialog.okButton->windowY);
        EXPECT_LE(dialog.okButton->windowY + dialog.okButton->height, dialog.height);
        if (dialog.infoControl != nullptr)
            EXPECT_LE(dialog.infoControl->windowY + dialog.infoControl->height, dialog.editor->windowY);
        else
            EXPECT_LE(dialog.keyboard->windowY - (dialog.editor->windowY + dialog.editor->height),
                      2 * dialog.editor->layoutBorderY);
        NWindow::Close(&dialog, int32_t(NModalValue::Cancel));
        ASSERT_TRUE(Drain(system));
    }
}

TEST_F(EditTextDialog, EmptyCaptionGivesNoCaptionBarAndDragsByTheBody) {
    struct Case {
        const char* caption;
        NCaptionType type;
        bool moveOnlyOnStyleAreas;
    };
    for (const Case& c : {Case{"", NCaptionType::None, false}, Case{"Name", NCaptionType::Large, true}}) {
        SCOPED_TRACE(c.caption);
        NEditTextDialog dialog(nullptr, Info("Name of the folder"), NString(), true, NString(c.caption), nullptr);
        EXPECT_EQ(dialog.captionType, c.type);
        EXPECT_EQ(dialog.GetFlag(NControlFlag::MoveOnlyOnStyleAreas), c.moveOnlyOnStyleAreas);
        dialog.Show(nullptr);
        ASSERT_TRUE(Drain(system));
        // Without a caption bar a press in the middle of the info text starts a move.
        if (c.moveOnlyOnStyleAreas) {
            NWindow::Close(&dialog, int32_t(NModalValue::Cancel));
            ASSERT_TRUE(Drain(system));
            continue;
        }
        NSystemEvent press;
        press.type = NSystemEvent::LeftDown;
        press.x = dialog.infoControl->windowX + dialog.infoControl->width / 2;
        press.y = dialog.infoControl->windowY + dialog.infoControl->height / 2;
        EXPECT_TRUE(dialog.OnFrameMouseDown(&press));
        Mouse(system, &dialog, NSystemEvent::LeftUp, press.x, press.y);
        NWindow::Close(&dialog, int32_t(NModalValue::Cancel));
        ASSERT_TRUE(Drain(system));
    }
}

// How each way of ending the dialog answers, and the text it hands back.
TEST_F(EditTextDialog, AskTextAnswersAndText) {
    enum Action { ClickOk, ClickCancel, Enter, Escape, Frame };
    struct Case {
        const char* name;
        const char16_t* typed;  // typed over the selected initial text before the action; null: nothing
        Action action;
        bool answer;
        const char* text;  // the caller's text afterwards
    };
    const Case cases[] = {
        {"OK unchanged", nullptr, ClickOk, true, "initial"},       {"Enter unchanged", nullptr, Enter, true, "initial"},
        {"typed, OK", u"new name", ClickOk, true, "new name"},     {"typed, Enter", u"other", Enter, true, "other"},
        {"typed, Cancel", u"lost", ClickCancel, false, "initial"}, {"typed, Escape", u"lost", Escape, false, "initial"},
        {"typed, frame", u"lost", Frame, false, "initial"},
    };
    auto owner = MakeWindow(u"owner", 0, 0, 300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NString text("initial");
        bool acted = false;
        const bool answer = Ask(
            text, true, nullptr,
            [&](NEditTextDialog& dialog) {
                EXPECT_EQ(dialog.ownerWindow, owner.get());
                EXPECT_EQ(Utf8(dialog.editor->GetText()), "initial");
                // Without a saved position the dialog is centred on its owner's monitor.
                const NRect area = NControl::GetMonitorWorkArea(owner.get());
                NRect placed;
                system.GetRect(placed, &dialog);
                EXPECT_EQ(placed.left, (area.left + area.right) / 2 - dialog.width / 2);
                EXPECT_EQ(placed.top, (area.top + area.bottom) / 2 - dialog.height / 2);
                if (c.typed != nullptr) Type(&dialog, c.typed);
                switch (c.action) {
                case ClickOk: ClickOn(dialog.okButton); break;
                case ClickCancel: ClickOn(dialog.cancelButton); break;
                case Enter: Key(system, &dialog, NKeyCode::Enter); break;
                case Escape: Key(system, &dialog, NKeyCode::Escape); break;
                case Frame: system.InjectClose(&dialog); break;
                }
                acted = true;
            },
            owner.get());
        EXPECT_TRUE(acted);
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(Utf8(text), c.text);
        // Nothing of the dialog outlives the call.
        EXPECT_EQ(session.Root().topLevelWindows.Count(), 1);
    }
}

// The filter decides what may be typed; text given by the caller is shown as it is.
TEST_F(EditTextDialog, FilterLimitsTyping) {
    struct Case {
        const NCharFilter::Interface* filter;
        const char16_t* typed;
        const char* text;
    };
    const Case cases[] = {
        {&NCharFilter::IntegerFilter::Instance, u"12a-3", "12-3"},
        {&NCharFilter::FloatFilter::Instance, u"0.5x", "0.5"},
        {nullptr, u"a b!", "a b!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NString text("x");
        EXPECT_TRUE(Ask(text, true, c.filter, [&](NEditTextDialog& dialog) {
            Type(&dialog, c.typed);
            Key(system, &dialog, NKeyCode::Enter);
        }));
        EXPECT_EQ(Utf8(text), c.text);
    }
}

// The keyboard under the editor replaces the selected text and takes the filter's keys.
TEST_F(EditTextDialog, KeyboardTypesIntoTheEditor) {
    NString text("12");
    EXPECT_TRUE(Ask(text, true, &NCharFilter::IntegerFilter::Instance, [&](NEditTextDialog& dialog) {
        ASSERT_NE(dialog.keyboard, nullptr);
        // Integers: the digits panel alone, its "." disabled.
        auto find = [&](NControl* under, const char* id) -> NControl* {
            for (NControl* row : under->children)
                for (NControl* key : row->children)
                    if (key->GetId() == NString(id)) return key;
            return nullptr;
        };
        NControl* numbers = nullptr;
        for (NControl* panel : dialog.keyboard->children)
            if (panel->GetId() == NString("Numbers")) numbers = panel;
        ASSERT_NE(numbers, nullptr);
        EXPECT_FALSE(find(numbers, ".")->GetFlag(NControlFlag::Enabled));
        for (const char* id : {"-", "4", ".", "2"}) {
            system.AdvanceClock(1000);
            ClickOn(find(numbers, id));
            ASSERT_TRUE(Drain(system));
        }
        // Not even a disabled key takes the focus from the editor.
        EXPECT_TRUE(dialog.editor->HasFocus());
        system.AdvanceClock(1000);
        ClickOn(dialog.okButton);
    }));
    EXPECT_EQ(Utf8(text), "-42");
}

// A dialog shown without a modal loop hands its text over through OnText, after the closed handlers, and
// only when confirmed.
TEST_F(EditTextDialog, OnTextFiresOnlyWhenConfirmed) {
    struct Case {
        bool confirm;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.confirm);
        NEditTextDialog dialog(nullptr, Info("Preset name"), NString("Preset 1"), true, NString("Save"), nullptr);
        struct Recorder : NEventTarget {
            std::vector<std::string> calls;
            NObject* sender = nullptr;
            void OnClosed(NOnNotifyParams*) { calls.push_back("closed"); }
            void OnText(NOnStringParams* params) {
                calls.push_back("text " + Utf8(params->text));
                sender = params->sender;
            }
        } recorder;
        NEventBase::ConnectMember(&dialog.closed, &recorder, &Recorder::OnClosed);
        NEventBase::ConnectMember(&dialog.OnText, &recorder, &Recorder::OnText);
        dialog.Show(nullptr);
        ASSERT_TRUE(Drain(system));
        system.AdvanceClock(1000);
        Type(&dialog, u"Bright");
        ClickOn(c.confirm ? dialog.okButton : dialog.cancelButton);
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(dialog.modalResult, int32_t(c.confirm ? NModalValue::Ok : NModalValue::Cancel));
        if (c.confirm) {
            EXPECT_EQ(recorder.calls, (std::vector<std::string>{"closed", "text Bright"}));
            EXPECT_EQ(recorder.sender, &dialog);
        } else {
            EXPECT_EQ(recorder.calls, std::vector<std::string>{"closed"});
        }
    }
}

// The saved window state holds the window's placement but never the editor's text.
TEST_F(EditTextDialog, SavedStateLeavesTheTextOut) {
    NEditTextDialog dialog(nullptr, Info("Name"), NString("secret"), true, NString("Name"), nullptr);
    NXMLItem state;
    dialog.SaveState(&state);
    EXPECT_TRUE(state.HasAttribute(NString("windowsizex")));
    EXPECT_EQ(state.SubItemCount(), 0);
}

TEST_F(EditTextDialog, OverrideCursorIsClearedWhileTheDialogRuns) {
    session.Root().applicationCursor = 2;
    int32_t during = 0;
    NString text("t");
    Ask(text, true, nullptr, [&](NEditTextDialog& dialog) {
        during = session.Root().applicationCursor;
        Key(system, &dialog, NKeyCode::Escape);
    });
    EXPECT_EQ(during, -1);
    EXPECT_EQ(session.Root().applicationCursor, 2);

    // An exception passing through the dialog restores the cursor and leaves the text alone.
    system.AdvanceClock(1000);
    Script script(system, {[] { throw NException(NString("test"), NString("from the loop")); }});
    EXPECT_THROW(NEditTextDialog::AskText(Info("x"), text, true, nullptr, NString(), nullptr), NException);
    EXPECT_EQ(session.Root().applicationCursor, 2);
    EXPECT_EQ(Utf8(text), "t");
    EXPECT_EQ(session.Root().topLevelWindows.Count(), 0);
    session.Root().applicationCursor = -1;
}

}  // namespace
