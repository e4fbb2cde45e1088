// The note windows on the off-screen window system: the rows they build (ids, labels, hints, info text),
// their layout when shown, the texts a modal run hands back for OK and the other ways of ending it, and
// what the contact form keeps in its saved state. Each modal run is driven by a script that runs when its
// loop is idle and quits a loop that outlives it.

#include "dialogs/NNoteWindow.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "controls/edit/NKeyboardControl.h"
#include "core/NException.h"
#include "core/text/NStringTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;
using NStringTestSupport::Utf8;

class NoteWindow : public ::testing::Test {
protected:
    NoteWindow() : session(new NTestStyle), system(session.System()) {}

    // Runs window modally with act as the first idle step of its loop; returns the modal result.
    int32_t Run(NControl& window, const std::function<void()>& act) {
        system.AdvanceClock(1000);  // a click just after the last window was hidden would be swallowed
        Script script(system, {[&] {
                          act();
                          ASSERT_TRUE(Drain(system));
                          // A window that is still open ends its loop all the same.
                          if (window.modalResult == 0) system.Quit();
                      }});
        return window.ShowModal(nullptr);
    }
    void ClickOn(NControl* control) { Click(system, control->topWindow, control->windowX + 3, control->windowY + 3); }
    void TypeInto(NEdit* edit, const char16_t* characters) {
        ClickOn(edit);
        ASSERT_TRUE(Drain(system));
        for (const char16_t* c = characters; *c != 0; ++c) {
            NSystemEvent event;
            event.type = NSystemEvent::Character;
            event.character = *c;
            Inject(system, edit->topWindow, event);
        }
        ASSERT_TRUE(Drain(system));
    }
    // The label AddLabel put in front of an edit.
    static std::string LabelText(NEdit* edit) {
        auto* label = dynamic_cast<NStatic*>(edit->chainedControl);
        return label == nullptr ? std::string("(none)") : Utf8(label->GetContent()->GetText());
    }

    Session session;
    NWindowSystemOffscreen& system;
};

TEST_F(NoteWindow, ContactFormWithInfo) {
    auto owner = MakeWindow(u"owner", 0, 0, 300, 200);
    const NSharedContent info = NContentData::CreateSharedFromText("Tell us what you think.", 24);
    NNoteWindow window(owner.get(), NString("note"), NString("Contact"), info);
    EXPECT_EQ(window.GetId(), NString("note"));
    EXPECT_EQ(window.GetCaption(), NString("Contact"));
    EXPECT_EQ(window.ownerWindow, owner.get());

    // Layouts in order: the info row at the top, the e-mail grid, the button row.
    ASSERT_EQ(window.layouts.Count(), 3);
    ASSERT_NE(dynamic_cast<NLayoutTop*>(window.layouts[0]), nullptr);
    ASSERT_EQ(window.layouts[0]->Controls().Count(), 1);
    auto* shown = dynamic_cast<NStaticMultiLine*>(window.layouts[0]->Controls()[0]);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetId(), NString("info"));
    EXPECT_EQ(shown->GetContent().Get(), info.Get());
    EXPECT_EQ(shown->layoutRatioX, 100);
    EXPECT_EQ(shown->layoutRatioY, 100);
    EXPECT_TRUE(shown->GetFlag(NControlFlag::PlasticAdaptSize));
    EXPECT_EQ(shown->aspectFactor, 2.0f);

    auto* grid = dynamic_cast<NLayoutGrid*>(window.layouts[1]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ColumnCount(), 2);
    ASSERT_EQ(grid->Controls().Count(), 2);
    EXPECT_EQ(grid->Controls()[1], window.emailEdit);
    EXPECT_EQ(window.emailEdit->GetId(), NString("email"));
    EXPECT_EQ(LabelText(window.emailEdit), "E-mail");
    EXPECT_EQ(dynamic_cast<NStatic*>(window.emailEdit->chainedControl)->GetContent()->textFlags, 24);

    ASSERT_NE(window.noteEdit, nullptr);
    EXPECT_EQ(window.noteEdit->GetId(), NString("text"));
    EXPECT_TRUE(window.noteEdit->Has(NEdit::MultiLine));
    EXPECT_EQ(window.noteEdit->layoutRatioY, 100);
    EXPECT_FALSE(window.noteEdit->GetFlag(NControlFlag::StateSavingEnabled));
    EXPECT_EQ(window.noteEdit->minimalClientWidth, 300);
    EXPECT_EQ(window.noteEdit->minimalClientHeight, 300);
    EXPECT_EQ(window.clientControl, window.noteEdit);

    EXPECT_EQ(window.layouts[2], window.buttonRow);
    ASSERT_NE(window.okButton, nullptr);
    ASSERT_NE(window.cancelButton, nullptr);
    EXPECT_EQ(window.okButton->GetId(), NString("okbutton"));
    EXPECT_EQ(window.cancelButton->GetId(), NString("cancelbutton"));
    EXPECT_EQ(window.defaultControls[window.defaultControls.Count() - 1], window.okButton);
    EXPECT_TRUE(window.GetEmail().IsEmpty());
    EXPECT_TRUE(window.GetNote().IsEmpty());
}

TEST_F(NoteWindow, WithoutInfoTheEmailRowComesFirstAndTheCaptionDefaults) {
    NNoteWindow window(nullptr, NString("note"), NString(), NSharedContent());
    EXPECT_EQ(Utf8(window.GetCaption()), "Enter your note");
    EXPECT_EQ(window.ownerWindow, nullptr);
    ASSERT_EQ(window.layouts.Count(), 2);
    ASSERT_NE(dynamic_cast<NLayoutGrid*>(window.layouts[0]), nullptr);
    EXPECT_EQ(window.layouts[1], window.buttonRow);
    for (NControl* child : window.children) EXPECT_NE(child->GetId(), NString("info"));
}

// Shown, the rows stack from the top (info, e-mail), the buttons take the bottom and the note fills the
// rest; the texts typed come back after OK.
TEST_F(NoteWindow, ContactFormLayoutAndTextRoundTrip) {
    const NSharedContent info = NContentData::CreateSharedFromText("Tell us what you think.", 24);
    NNoteWindow window(nullptr, NString("note"), NString(), info);
    const int32_t result = Run(window, [&] {
        NControl* shown = window.layouts[0]->Controls()[0];
        EXPECT_LE(shown->windowY + shown->height, window.emailEdit->windowY);
        EXPECT_LE(window.emailEdit->windowY + window.emailEdit->height, window.noteEdit->windowY);
        EXPECT_LE(window.noteEdit->windowY + window.noteEdit->height, window.okButton->windowY);
        EXPECT_GT(window.noteEdit->height, 3 * window.emailEdit->height);
        EXPECT_LT(window.emailEdit->chainedControl->windowX, window.emailEdit->windowX);
        TypeInto(window.emailEdit, u"me@example.org");
        TypeInto(window.noteEdit, u"Nice sound.");
        ClickOn(window.okButton);
    });
    EXPECT_EQ(result, int32_t(NModalValue::Ok));
    EXPECT_EQ(Utf8(window.GetEmail()), "me@example.org");
    EXPECT_EQ(Utf8(window.GetNote()), "Nice sound.");

    // The window's saved state keeps the e-mail address but never the note.
    NXMLItem state;
    window.SaveState(&state);
    NXMLItem* email = state.GetOrAddSubItem(NString("email"));
    EXPECT_EQ(Utf8(email->GetAttributeOrDefault(NString("text"), NString())), "me@example.org");
    for (int32_t i = 0; i < state.SubItemCount(); ++i) EXPECT_NE(state.SubItem(i)->GetName(), NString("text"));
}

// Every way of ending either window but OK gives a value other than "ok": the caller sends nothing.
TEST_F(NoteWindow, OnlyOkConfirms) {
    enum Action { ClickOk, ClickCancel, Enter, Escape, Frame };
    struct Case {
        const char* name;
        Action action;
        bool confirmed;
    };
    const Case cases[] = {{"OK", ClickOk, true},
                          {"Enter", Enter, true},
                          {"Cancel", ClickCancel, false},
                          {"Escape", Escape, false},
                          {"frame", Frame, false}};
    for (const Case& c : cases) {
        for (int32_t kind = 0; kind < 2; ++kind) {
            SCOPED_TRACE(testing::Message() << c.name << (kind == 0 ? ", contact form" : ", submission"));
            std::unique_ptr<NWindow> window;
            NButton* ok = nullptr;
            NButton* cancel = nullptr;
            if (kind == 0) {
                auto note = std::make_unique<NNoteWindow>(nullptr, NString("note"), NString(), NSharedContent());
                ok = note->okButton;
                cancel = note->cancelButton;
                window = std::move(note);
            } else {
                window = std::make_unique<NNoteWindowWithAttachement>(NString("SendPreset"), NString());
                for (NControl* child : window->children) {
                    if (child->GetId() == NString("okbutton")) ok = dynamic_cast<NButton*>(child);
                    if (child->GetId() == NString("cancelbutton")) cancel = dynamic_cast<NButton*>(child);
                }
            }
            ASSERT_NE(ok, nullptr);
            ASSERT_NE(cancel, nullptr);
            const int32_t result = Run(*window, [&] {
                switch (c.action) {
                case ClickOk: ClickOn(ok); break;
                case ClickCancel: ClickOn(cancel); break;
                case Enter: Key(system, window.get(), NKeyCode::Enter); break;
                case Escape: Key(system, window.get(), NKeyCode::Escape); break;
                case Frame: system.InjectClose(window.get()); break;
                }
            });
            EXPECT_EQ(result == int32_t(NModalValue::Ok), c.confirmed);
        }
    }
}

// An empty note is refused before anything is sent.
TEST_F(NoteWindow, SendRefusesAnEmptyNote) {
    NNoteWindow window(nullptr, NString("note"), NString(), NSharedContent());
    window.emailEdit->SetText(NString("me@example.org"));
    try {
        NNoteWindow::Send(window, NString("http://127.0.0.1:9/form"), NString("Note"), NString("check"));
        ADD_FAILURE() << "an empty note was sent";
    } catch (const NException& e) {
        EXPECT_EQ(Utf8(e.Message()), "You did not specify any note.");
    }
}

// A long info text is fitted to the screen's shape with the contact form's factor: its least width is that
// of the fit, wider than the form's least width, where it needs fewer lines.
TEST_F(NoteWindow, TheContactFormsInfoIsFittedToTheScreenWithFactorTwo) {
    NString text;
    for (int32_t i = 0; i < 60; ++i) text.Append(NString("word "));
    NNoteWindow window(nullptr, NString("note"), NString(), NContentData::CreateSharedFromString(text, 0));
    auto* shown = dynamic_cast<NStaticMultiLine*>(window.layouts[0]->Controls()[0]);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->aspectFactor, 2.0f);
    int32_t fitWidth = 0;
    int32_t fitHeight = 0;
    shown->FitPlasticToScreen(fitWidth, fitHeight);
    EXPECT_GT(fitWidth, 300);
    EXPECT_LT(fitHeight, shown->ComputePlasticSize(0, 300));
    EXPECT_GE(shown->minimalWidth, fitWidth);
}

TEST_F(NoteWindow, SubmissionWindow) {
    NNoteWindowWithAttachement window(NString("SendPreset"), NString());
    EXPECT_EQ(window.GetId(), NString("SendPreset"));
    EXPECT_EQ(Utf8(window.GetCaption()), "Submit preset");
    EXPECT_EQ(window.ownerWindow, nullptr);

    // Layouts in order: the info at the top, the buttons, the border of 8 above and below, the form.
    ASSERT_EQ(window.layouts.Count(), 4);
    ASSERT_NE(dynamic_cast<NLayoutTop*>(window.layouts[0]), nullptr);
    auto* shown = dynamic_cast<NStaticMultiLine*>(window.layouts[0]->Controls()[0]);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetId(), NString("info"));
    EXPECT_EQ(shown->minimalClientWidth, 300);
    EXPECT_TRUE(shown->GetFlag(NControlFlag::PlasticAdaptSize));
    EXPECT_EQ(shown->aspectFactor, 1.0f);
    EXPECT_EQ(shown->layoutRatioX, 100);
    EXPECT_EQ(shown->layoutRatioY, 100);
    const NSharedContent info = shown->GetContent();
    EXPECT_EQ(Utf8(info->GetText()).rfind("If you click Ok, current settings will be sent to Orvendel.", 0), 0u);
    EXPECT_EQ(info->pictureKind, NContentData::PictureStdBitmap);
    EXPECT_EQ(info->pictureNumber, int32_t(NStdBitmap::Notice));
    EXPECT_EQ(info->picturePosition, NContentData::PictureLeft);
    EXPECT_EQ(info->textFlags, 11);

    ASSERT_NE(dynamic_cast<NLayoutBottom*>(window.layouts[1]), nullptr);
    ASSERT_EQ(window.layouts[1]->Controls().Count(), 2);
    EXPECT_EQ(window.layouts[1]->Controls()[0]->GetId(), NString("okbutton"));
    EXPECT_EQ(window.layouts[1]->Controls()[1]->GetId(), NString("cancelbutton"));
    auto* border = dynamic_cast<NLayoutOccupyBorder*>(window.layouts[2]);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->left, 0);
    EXPECT_EQ(border->top, 8);
    EXPECT_EQ(border->right, 0);
    EXPECT_EQ(border->bottom, 8);

    auto* grid = dynamic_cast<NLayoutGrid*>(window.layouts[3]);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ColumnCount(), 2);
    struct Row {
        NEdit* edit;
        const char* id;
        const char* label;
        const char* hint;
    };
    const Row rows[] = {{window.nameEdit, "name", "Name", "Not required"},
                        {window.emailEdit, "email", "E-mail", ""},
                        {window.websiteEdit, "www", "Website", "Not required"},
                        {window.notesEdit, "note", "Notes", "Not required"}};
    ASSERT_EQ(grid->Controls().Count(), 8);
    for (int32_t i = 0; i < 4; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.id);
        ASSERT_NE(row.edit, nullptr);
        EXPECT_EQ(grid->Controls()[2 * i + 1], row.edit);
        EXPECT_EQ(Utf8(row.edit->GetId()), row.id);
        EXPECT_EQ(LabelText(row.edit), row.label);
        EXPECT_EQ(Utf8(row.edit->hintText), row.hint);
        EXPECT_TRUE(row.edit->GetText().IsEmpty());
    }
}

// Shown, the explanation lies above the form and the form above the buttons; the typed details come back.
TEST_F(NoteWindow, SubmissionLayoutAndTextRoundTrip) {
    NNoteWindowWithAttachement window(NString("SendPreset"), NString("Send"));
    EXPECT_EQ(window.GetCaption(), NString("Send"));
    NControl* ok = window.layouts[1]->Controls()[0];
    const int32_t result = Run(window, [&] {
        NControl* shown = window.layouts[0]->Controls()[0];
        EXPECT_LT(shown->windowY + shown->height, window.nameEdit->windowY);
        EXPECT_LT(window.nameEdit->windowY, window.emailEdit->windowY);
        EXPECT_LT(window.emailEdit->windowY, window.websiteEdit->windowY);
        EXPECT_LT(window.websiteEdit->windowY, window.notesEdit->windowY);
        EXPECT_LT(window.notesEdit->windowY + window.notesEdit->height, ok->windowY);
        EXPECT_LE(ok->windowY + ok->height, window.height);
        TypeInto(window.nameEdit, u"Ann");
        TypeInto(window.emailEdit, u"ann@example.org");
        TypeInto(window.websiteEdit, u"example.org");
        TypeInto(window.notesEdit, u"Warm pad");
        ClickOn(ok);
    });
    EXPECT_EQ(result, int32_t(NModalValue::Ok));
    EXPECT_EQ(Utf8(window.nameEdit->GetText()), "Ann");
    EXPECT_EQ(Utf8(window.emailEdit->GetText()), "ann@example.org");
    EXPECT_EQ(Utf8(window.websiteEdit->GetText()), "example.org");
    EXPECT_EQ(Utf8(window.notesEdit->GetText()), "Warm pad");
}

}  // namespace

namespace {

// Every edit of both windows opens the on-screen keyboard; what is typed there reaches the edit of a window
// that runs modally when the keyboard closes.
TEST_F(NoteWindow, EditsTypeThroughTheirKeyboardWindows) {
    NNoteWindowWithAttachement submission(NString("SendPreset"), NString());
    for (NEdit* edit : {submission.nameEdit, submission.emailEdit, submission.websiteEdit, submission.notesEdit}) {
        SCOPED_TRACE(Utf8(edit->GetId()));
        ASSERT_NE(edit->keyboardButton, nullptr);
        EXPECT_EQ(Utf8(edit->keyboardButton->GetId()), "Key");
    }

    NNoteWindow window(nullptr, NString("note"), NString(), NSharedContent());
    ASSERT_NE(window.emailEdit->keyboardButton, nullptr);
    ASSERT_NE(window.noteEdit->keyboardButton, nullptr);
    const int32_t result = Run(window, [&] {
        ClickOn(window.noteEdit->keyboardButton);
        ASSERT_TRUE(Drain(system));
        NKeyboardControl* keyboard = window.noteEdit->GetKeyboardWindow();
        ASSERT_NE(keyboard, nullptr);
        ASSERT_TRUE(keyboard->IsVisibleOnScreen());
        // A multi-line note gets the Enter key.
        for (const char* id : {"H", "I", "Enter", "Close"}) {
            NControl* key = nullptr;
            std::function<NControl*(NControl*)> find = [&](NControl* c) -> NControl* {
                if (c->GetId() == NString(id)) return c;
                for (NControl* child : c->children)
                    if (NControl* found = find(child)) return found;
                return nullptr;
            };
            key = find(keyboard);
            ASSERT_NE(key, nullptr) << id;
            system.AdvanceClock(1000);
            ClickOn(key);
            ASSERT_TRUE(Drain(system));
        }
        EXPECT_FALSE(keyboard->IsVisibleOnScreen());
        system.AdvanceClock(1000);  // a click just after a window was hidden would be swallowed
        ClickOn(window.okButton);
    });
    EXPECT_EQ(result, int32_t(NModalValue::Ok));
    EXPECT_EQ(Utf8(window.GetNote()), "Hi\n");
}

}  // namespace
