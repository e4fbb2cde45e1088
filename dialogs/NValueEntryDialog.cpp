#include "dialogs/NValueEntryDialog.h"

#include "controls/edit/NEdit.h"
#include "controls/menus/NMenuValuePopups.h"
#include "core/text/NCharFilter.h"
#include "dialogs/NEditTextDialog.h"

NValueEntryTextDialog::NValueEntryTextDialog(NControl* owner, const NSharedContent& prompt, const NString& initial,
                                             NValueTypeInfo::Filter filter)
    : window_(std::make_unique<NEditTextDialog>(owner, prompt, initial, true, NString(),
                                                NValueTypeInfo{filter}.CharFilter())) {
    NEventBase::ConnectMember(&window_->OnText, this, &NValueEntryTextDialog::OnText);
}

NValueEntryTextDialog::~NValueEntryTextDialog() = default;

void NValueEntryTextDialog::Show(NControl* owner) { window_->Show(owner); }

NString NValueEntryTextDialog::GetText() { return window_->editor->GetText(); }

void NValueEntryTextDialog::OnText(NOnStringParams*) {
    NOnNotifyParams params;
    params.sender = this;
    accepted.CallNow(params);
}

std::unique_ptr<NValueMenu> NValueEntryDialogMaker::CreateMenu() { return NCreateMenuValueMenu(); }

std::unique_ptr<NValueEntryDialog> NValueEntryDialogMaker::CreateEntryDialog(NControl* owner,
                                                                             const NSharedContent& prompt,
                                                                             const NString& initial,
                                                                             NValueTypeInfo::Filter filter) {
    return std::make_unique<NValueEntryTextDialog>(owner, prompt, initial, filter);
}

void InstallValueEntryDialog() {
    static NValueEntryDialogMaker maker;
    SetValuePopupMaker(&maker);
}
