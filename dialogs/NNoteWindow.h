#pragma once
// The two form windows that collect what a user sends to the maker. They only collect and show: after a
// modal run ended with "ok" (1) the caller reads the edits and sends.
//
// NNoteWindow: the contact form: an optional information text, an e-mail row and a free note that takes
// the rest of the window, with OK and Cancel. The note's text is never kept in the saved window state.
//
// NNoteWindowWithAttachement: the details of a user who submits the current settings as a preset: an
// explanation with the "notice" picture, then name, e-mail, website and notes rows, with OK and Cancel.
//
// Every edit of both carries its on-screen keyboard button. Both are made by their callers on the stack, run
// modally once and destroyed. GUI thread only.

#include "core/text/NString.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"

class NButton;
class NEdit;
class NLayoutBottom;
class NMultiLineEdit;
class NStream;
class NXMLItem;

class NNoteWindow : public NWindow {
public:
    // A top-level window for parent (its owner; none for null) with the given id. An empty caption gives
    // the translated "Enter your note". An info content (an empty holder: none) is shown in a top row that
    // wraps the text to the window's width.
    NNoteWindow(NControl* parent, const NString& id, const NString& caption, const NSharedContent& info);

    // The texts of the e-mail and note edits.
    NString GetEmail() const;
    // Also known as NNoteWindow::GetText.
    NString GetNote() const;
    // Also known as SendNote.
    // Sends the window's e-mail address and note (no attachment) to the web form at address with subject
    // and checkText (SendWebFormMessage). An empty note throws NException "You did not specify any note."
    // and sends nothing; send failures pass on as SendWebFormMessage throws them.
    static void Send(const NNoteWindow& window, const NString& address, const NString& subject,
                     const NString& checkText);

    NEdit* emailEdit = nullptr;          // "email"
    NMultiLineEdit* noteEdit = nullptr;  // "text"; the window's client control
    NLayoutBottom* buttonRow = nullptr;  // owned by the window's layouts
    NButton* okButton = nullptr;         // "okbutton", the default control
    NButton* cancelButton = nullptr;     // "cancelbutton"
};

class NNoteWindowWithAttachement : public NWindow {
public:
    // A top-level window without parent or owner. An empty caption gives the translated "Submit preset".
    // The name, website and notes edits show the hint "Not required" while empty; the e-mail edit none.
    NNoteWindowWithAttachement(const NString& id, const NString& caption);

    // The author's details into author: "Name", "Email", "WWW" attributes for the fields that are not empty,
    // the notes (when not empty) as its text; an empty field leaves what author held.
    static void StoreAuthor(const NNoteWindowWithAttachement& window, NXMLItem& author);
    // Also known as SendNoteWithAttachement and NNoteWindowWithAttachement::SendWithAttachement.
    // Sends the window's form to the web form at address with subject and checkText:
    // the text "TESTING PRESET" and a line "Name: ", "E-mail: ", "WWW: " or "Notes: " with the text of each
    // field that is not empty (every line ended by a line feed), the e-mail field as the sender, and the bytes
    // of attachment from its start as hexadecimal text named attachmentName. Send failures pass on as
    // SendWebFormMessage throws them.
    static void Send(const NNoteWindowWithAttachement& window, NStream& attachment, const NString& address,
                     const NString& subject, const NString& checkText, const NString& attachmentName);

    NEdit* nameEdit = nullptr;     // "name"
    NEdit* emailEdit = nullptr;    // "email"
    NEdit* websiteEdit = nullptr;  // "www"
    NEdit* notesEdit = nullptr;    // "note"
};
