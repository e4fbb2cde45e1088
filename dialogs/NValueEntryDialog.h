#pragma once
// The value controls' windows where the dialogs exist: typing a value opens the single-line text-entry
// dialog (NEditTextDialog) owned by the control, with the prompt as its info text, the value's text, a Cancel
// button and the value type's character filter; the value menu stays the controls' own pop-up menu. The
// program installs the maker once (InstallValueEntryDialog); without it a value control types nothing.
//
// GUI thread only.

#include <memory>

#include "controls/values/NValuePopups.h"

class NEditTextDialog;
struct NOnStringParams;

// One entry dialog: shown without a modal loop, it hands a confirmed text on through accepted.
class NValueEntryTextDialog : public NValueEntryDialog {
public:
    NValueEntryTextDialog(NControl* owner, const NSharedContent& prompt, const NString& initial,
                          NValueTypeInfo::Filter filter);
    ~NValueEntryTextDialog() override;

    void Show(NControl* owner) override;
    NString GetText() override;

private:
    void OnText(NOnStringParams* params);

    std::unique_ptr<NEditTextDialog> window_;
};

class NValueEntryDialogMaker : public NValuePopupMaker {
public:
    std::unique_ptr<NValueMenu> CreateMenu() override;
    std::unique_ptr<NValueEntryDialog> CreateEntryDialog(NControl* owner, const NSharedContent& prompt,
                                                         const NString& initial,
                                                         NValueTypeInfo::Filter filter) override;
};

// Installs the process's maker; calling it again changes nothing.
void InstallValueEntryDialog();
