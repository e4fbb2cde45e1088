#pragma once
// NEditTextDialog: asks the user for one line of text (new preset, folder and directory names, the exact
// value of a knob or value button): an optional information text, a one-line editor with the on-screen
// keyboard under it, and the OK and (optionally) Cancel buttons. AskText runs it modally and hands the text back; a caller that shows the
// dialog without a modal loop listens to OnText instead.
//
// The dialog's window state (position and size, never the editor's text) is saved under its id
// "EditDialog"; without a saved position it is centred on its owner's monitor. It is a quarter of its
// monitor's work area wide and as high as its contents need. GUI thread only.

#include "core/text/NCharFilter.h"
#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"

class NButton;
class NEdit;
class NKeyboardControl;
class NStatic;

// The record of a text handed on by a control: the sender is the control.
struct NOnStringParams : NEventParams {
    NString text;
};

class NEditTextDialog : public NControl {
public:
    // A top-level window for parent (its owner; none for null). The info content is shown above the editor
    // when it shows anything (a text callback, rich text, a picture or a non-empty text). The editor starts
    // with text, wholly selected, and holds the keyboard focus; filter (the caller's, outliving the
    // dialog; null: every character) decides what may be typed. OK ("Ok", modal value "ok") is the default
    // control, so Enter confirms; withCancel adds "Cancel" (modal value "cancel"). An empty caption gives a
    // window without caption bar that can be dragged by any point of its body.
    NEditTextDialog(NControl* parent, const NSharedContent& info, const NString& text, bool withCancel,
                    const NString& caption, const NCharFilter::Interface* filter);
    ~NEditTextDialog() override;

    // The closed handlers, then, when the dialog was closed with "ok", OnText with the editor's text.
    void FireClosed() override;

    // Runs the dialog modally with parent as owner, the GUI root's override cursor cleared meanwhile. True
    // when the user confirmed with OK, and then text holds the entered text; false leaves text unchanged.
    static bool AskText(const NSharedContent& info, NString& text, bool withCancel, NControl* parent,
                        const NString& caption, const NCharFilter::Interface* filter);

    NStatic* infoControl = nullptr;  // null when the info content shows nothing
    NButton* okButton = nullptr;
    NButton* cancelButton = nullptr;  // null without Cancel
    NEdit* editor = nullptr;
    NKeyboardControl* keyboard = nullptr;  // "Keyboard", typing into the editor
    // Called at once (not queued) when the dialog closes confirmed.
    NEvent<NOnStringParams> OnText;
};
