#include "dialogs/NNoteWindow.h"

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "core/NException.h"
#include "dialogs/NDialogSizing.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "streams/codecs/NHexaStream.h"
#include "streams/net/NWebForm.h"
#include "streams/xml/NXMLItem.h"

namespace {

NString NoteWindowTranslated(const char* text) { return TranslateText(NString(text), NString()); }

// A row of the window's last grid: the translated label and the edit.
void NoteWindowAddRow(NControl* window, const char* label, NEdit* edit) {
    NControl::AddLabel(window, NContentData::CreateSharedFromString(NoteWindowTranslated(label), 24), edit);
}

// The forms' least client width: the info text's least height is measured at it.
constexpr int32_t noteWindowMinimalWidth = 300;

// The information text in a top row: it stretches both ways and its height follows the width it gets.
NStaticMultiLine* NoteWindowAddInfo(NControl* window, const NSharedContent& info) {
    window->minimalClientWidth = noteWindowMinimalWidth;
    auto* shown = new NStaticMultiLine(window, NString("info"), info);  // owned by the window
    shown->layoutRatioX = 100;
    shown->layoutRatioY = 100;
    shown->SetFlag(NControlFlag::PlasticAdaptSize);
    (new NLayoutTop(window))->AddControl(shown);  // the layout is owned by the window
    return shown;
}

// The submission window's explanation, shown with the "notice" picture.
constexpr const char* noteWindowSubmissionInfo =
    "If you click Ok, current settings will be sent to Orvendel. We may publish them as a preset or build a "
    "template from them. Your name, e-mail address and website, when you give them, may be seen by everybody "
    "who uses the preset. Authors of good presets may be rewarded.";

}  // namespace

NNoteWindow::NNoteWindow(NControl* parent, const NString& id, const NString& caption, const NSharedContent& info)
    : NWindow(nullptr, id) {
    const NString shownCaption = caption.IsEmpty() ? NoteWindowTranslated("Enter your note") : caption;
    NWindow::InitializeWindow(this, parent, shownCaption, true, 0, 0, 1, 1, 0);
    auto hold = LockExclusive();
    // The contact form's text runs twice as wide for its height as the screen's shape would have it.
    if (info) NoteWindowAddInfo(this, info)->aspectFactor = 2.0f;

    new NLayoutGrid(this, 2, 0);                                     // appended to the window's layouts, which own it
    emailEdit = new NEdit(this, NString("email"), NString(), true);  // owned by the window
    NoteWindowAddRow(this, "E-mail", emailEdit);

    noteEdit = new NMultiLineEdit(this, NString("text"), NString(), true);  // owned by the window
    noteEdit->SetMultiLine(true);
    noteEdit->UpdateLines();
    noteEdit->UpdateScrollBars();
    noteEdit->layoutRatioY = 100;
    // What the user writes is sent, never kept with the window's state.
    noteEdit->SetFlag(NControlFlag::StateSavingEnabled, false);
    noteEdit->minimalClientWidth = noteWindowMinimalWidth;
    noteEdit->minimalClientHeight = 300;
    SetClientControl(noteEdit);

    const NOkCancelButtons buttons = AddOkCancelButtons(this, true);
    buttonRow = buttons.row;
    okButton = buttons.ok;
    cancelButton = buttons.cancel;
    NDialogGrowToMinimalSize(this);
}

NString NNoteWindow::GetEmail() const { return emailEdit->GetText(); }

NString NNoteWindow::GetNote() const { return noteEdit->GetText(); }

void NNoteWindow::Send(const NNoteWindow& window, const NString& address, const NString& subject,
                       const NString& checkText) {
    const NString note = window.GetNote();
    if (note.IsEmpty()) NThrowGeneral(NoteWindowTranslated("You did not specify any note."));
    SendWebFormMessage(address, subject, checkText, note, window.GetEmail(), NString(), NString(), false);
}

NNoteWindowWithAttachement::NNoteWindowWithAttachement(const NString& id, const NString& caption)
    : NWindow(nullptr, id) {
    const NString shownCaption = caption.IsEmpty() ? NoteWindowTranslated("Submit preset") : caption;
    NWindow::InitializeWindow(this, nullptr, shownCaption, true, 0, 0, 1, 1, 0);
    auto hold = LockExclusive();

    NSharedContent info = NContentData::CreateSharedFromString(NoteWindowTranslated(noteWindowSubmissionInfo), 11);
    {
        NContentData& data = info.Edit();
        data.SetStdBitmap(int32_t(NStdBitmap::Notice));
        data.picturePosition = NContentData::PictureLeft;
    }
    NStaticMultiLine* shown = NoteWindowAddInfo(this, info);
    shown->minimalClientWidth = noteWindowMinimalWidth;

    AddOkCancelButtons(this, true);
    new NLayoutOccupyBorder(this, 0, 8, 0, 8);  // appended to the window's layouts, which own it
    new NLayoutGrid(this, 2, 0);

    struct Row {
        const char* label;
        const char* id;
        const char* hint;  // null: none
        NEdit* NNoteWindowWithAttachement::*edit;
    };
    static constexpr Row rows[] = {
        {"Name", "name", "Not required", &NNoteWindowWithAttachement::nameEdit},
        {"E-mail", "email", nullptr, &NNoteWindowWithAttachement::emailEdit},
        {"Website", "www", "Not required", &NNoteWindowWithAttachement::websiteEdit},
        {"Notes", "note", "Not required", &NNoteWindowWithAttachement::notesEdit},
    };
    for (const Row& row : rows) {
        auto* edit = new NEdit(this, NString(row.id), NString(), true);  // owned by the window
        if (row.hint != nullptr) edit->hintText = NoteWindowTranslated(row.hint);
        NoteWindowAddRow(this, row.label, edit);
        this->*row.edit = edit;
    }
    NDialogGrowToMinimalSize(this);
}

void NNoteWindowWithAttachement::StoreAuthor(const NNoteWindowWithAttachement& window, NXMLItem& author) {
    auto textOf = [](const NEdit* edit) { return edit != nullptr ? edit->GetText() : NString(); };
    const NString name = textOf(window.nameEdit);
    const NString email = textOf(window.emailEdit);
    const NString website = textOf(window.websiteEdit);
    const NString notes = textOf(window.notesEdit);
    if (!name.IsEmpty()) author.SetAttribute(NString("Name"), name);
    if (!email.IsEmpty()) author.SetAttribute(NString("Email"), email);
    if (!website.IsEmpty()) author.SetAttribute(NString("WWW"), website);
    if (!notes.IsEmpty()) author.text = notes;
}

void NNoteWindowWithAttachement::Send(const NNoteWindowWithAttachement& window, NStream& attachment,
                                      const NString& address, const NString& subject, const NString& checkText,
                                      const NString& attachmentName) {
    auto textOf = [](const NEdit* edit) { return edit != nullptr ? edit->GetText() : NString(); };
    NString message("TESTING PRESET\n");
    const struct {
        const char* label;
        const NEdit* edit;
    } lines[] = {{"Name: ", window.nameEdit},
                 {"E-mail: ", window.emailEdit},
                 {"WWW: ", window.websiteEdit},
                 {"Notes: ", window.notesEdit}};
    for (const auto& line : lines) {
        const NString text = textOf(line.edit);
        if (!text.IsEmpty()) message += NString(line.label) + text + NString("\n");
    }
    NString data;
    StreamToHexText(attachment, data, true);
    SendWebFormMessage(address, subject, checkText, message, textOf(window.emailEdit), attachmentName, data, true);
}
