#pragma once
// NMessageDialogWindow: the modal message window of the GUI: a picture at the left, an information text
// filling the rest (it wraps), a row of up to eight buttons at the bottom and an extra row above them that
// stays empty unless a caller fills it. The static boxes build it for the standard cases and run it
// modally: information, error, a yes/no question, and a yes/no question with a "never again" check box.
//
// The window starts a quarter of its monitor's work area wide; at its first show it and its controls adapt
// their sizes to their contents (the wrapped text takes the screen's shape, a button the room of its face),
// growing only. GUI thread only. A box saves the GUI root's override cursor, clears it while it runs and
// restores it afterwards, also when an exception passes.

#include <cstdint>

#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"

class NButton;
class NLayoutBottom;
class NStatic;
class NWindows;

class NMessageDialogWindow : public NControl {
public:
    static constexpr int32_t MaxButtons = 8;

    // A fixed-size top-level window for parent (its owner; none for null) a quarter of its monitor's work area
    // wide, fitted to its contents and centred at its first show, so that faces and rows given after
    // construction count. The info content is copied (the caller's block is never changed), centred, and a
    // single-line text (flags 24) made to wrap. The buttons (buttonCount, cut to 0 .. MaxButtons) start with
    // empty faces and modal value "ok": the caller gives them their faces and values. A default index below
    // the count makes that button the default control (the Enter key) and gives it the focus.
    NMessageDialogWindow(NControl* parent, const NString& caption, const NSharedContent& info,
                         const NSharedContent& picture, int32_t buttonCount, int32_t defaultButton);

    // Information: picture "notice", one icon-only OK button; default caption "Information".
    static void ShowInformation(const NSharedContent& info, NControl* parent, const NString& caption);
    // Error: picture "exclamation", one "Close" button; default caption "Error".
    static void ShowError(const NSharedContent& info, NControl* parent, const NString& caption);
    // "Yes" and "No" (the default one chosen by defaultIsYes); Escape does not close it. True exactly when
    // the answer was "Yes"; closing by the frame counts as "No". Default caption "Question".
    static bool AskQuestion(const NSharedContent& info, NControl* parent, bool defaultIsYes, const NString& caption);
    // AskQuestion with the check box "NeverAgain" ("Never show this window again.") above the buttons;
    // neverAgain receives its state whatever the answer.
    static bool AskQuestionWithNeverAgain(const NSharedContent& info, bool& neverAgain, NControl* parent,
                                          bool defaultIsYes, const NString& caption);
    // Makes AskQuestion ("Yes" the default, the default caption) the root's way to ask a question
    // (NWindows::askQuestion), which a window that confirms its closing uses.
    static void InstallQuestion(NWindows& root);
    // Makes ShowError (the default caption) the root's way to show a failure (NWindows::showError), through
    // which the controls below the dialogs report what failed (an edit's clipboard).
    static void InstallErrorBox(NWindows& root);

    NStatic* infoControl = nullptr;
    NStatic* pictureControl = nullptr;
    NButton* buttons[MaxButtons] = {};
    int32_t buttonCount = 0;
    NLayoutBottom* extraRow = nullptr;  // owned by the window's layouts
};
