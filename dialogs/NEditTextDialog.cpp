#include "dialogs/NEditTextDialog.h"

#include <cstdint>

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "controls/edit/NKeyboardControl.h"
#include "dialogs/NDialogCursorOverride.h"
#include "dialogs/NDialogSizing.h"
#include "gui/layout/NLayoutSide.h"

namespace {

// Whether a content draws anything: a text callback, rich text, a picture or a non-empty text.
bool EditTextDialogShowsSomething(const NSharedContent& content) {
    if (!content) return false;
    const NContentData& data = *content;
    return data.textCallback != nullptr || data.GetSTML() != nullptr || (data.flags & NContentData::IsSTML) != 0 ||
           (data.flags & NContentData::HasPicture) != 0 || !data.GetText().IsEmpty();
}

}  // namespace

NEditTextDialog::NEditTextDialog(NControl* parent, const NSharedContent& info, const NString& text, bool withCancel,
                                 const NString& caption, const NCharFilter::Interface* filter)
    : NControl(nullptr, NString("EditDialog")) {
    const NRect area = GetMonitorWorkArea();
    const int32_t width = static_cast<int32_t>((int64_t(area.right) - area.left + 1) / 4);
    NWindow::InitializeWindow(this, parent, caption, true, 0, 0, width, 1, 0);
    auto hold = LockExclusive();
    // The editor's text is never part of the saved window state. The window's own state (position, size)
    // is still saved under the dialog's id.
    SetFlag(NControlFlag::SaveSubControlState, false);
    SetFlag(NControlFlag::DetectMinimalSize, false);
    if (caption.IsEmpty()) {
        // No caption bar: the window is dragged by any point of its body.
        SetCaptionType(NCaptionType::None);
        SetFlag(NControlFlag::MoveOnlyOnStyleAreas, false);
    }

    auto* buttonRow = new NLayoutBottom(this);  // owned by the window's layouts

    if (EditTextDialogShowsSomething(info)) {
        infoControl = new NStatic(this, NString("Info"), info);  // owned by the window
        infoControl->layoutBorderX = 5;
        infoControl->layoutBorderY = 10;
        SetClientControl(infoControl);
    }

    editor = new NEdit(this, NString("Editor"), text);
    // The edit calls its filter at every typed or pasted character, so a null one would crash it: none
    // given means every character.
    editor->SetCharFilter(filter != nullptr ? filter : &NCharFilter::AllFilter::Instance);
    editor->layoutBorderX = 5;
    editor->layoutBorderY = 5;
    // Selected whole, so that typing replaces it.
    editor->SetSelection(0, Unbounded);
    // The on-screen keyboard lies directly above the buttons, the editor above it.
    keyboard = NKeyboardControl::CreateForEdit(editor, this);  // owned by the window
    (new NLayoutBottom(this))->AddControl(keyboard);
    (new NLayoutBottom(this))->AddControl(editor);

    okButton = new NButton(this, NString("Ok"), NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Ok), 0));
    okButton->modalValue = NModalValue::Ok;
    okButton->MakeDefault();
    buttonRow->AddControl(okButton);
    if (withCancel) {
        cancelButton =
            new NButton(this, NString("Cancel"), NContentData::CreateSharedWithStdIcon(int32_t(NStdIcon::Cancel), 0));
        cancelButton->modalValue = NModalValue::Cancel;
        buttonRow->AddControl(cancelButton);
    }
    editor->SetFocus();
    // The window keeps its width and takes the height its contents need. (Adapting the window's size to
    // its contents would also shrink it to their natural width.)
    NDialogGrowToMinimalSize(this);
}

NEditTextDialog::~NEditTextDialog() = default;

void NEditTextDialog::FireClosed() {
    NControl::FireClosed();
    if (modalResult != int32_t(NModalValue::Ok)) return;
    NOnStringParams params;
    params.sender = this;
    params.text = editor->GetText();
    OnText.CallNow(params);
}

bool NEditTextDialog::AskText(const NSharedContent& info, NString& text, bool withCancel, NControl* parent,
                              const NString& caption, const NCharFilter::Interface* filter) {
    NDialogCursorOverride cursor;
    NEditTextDialog dialog(parent, info, text, withCancel, caption, filter);
    if (dialog.ShowModal(parent) != int32_t(NModalValue::Ok)) return false;
    text = dialog.editor->GetText();
    return true;
}
