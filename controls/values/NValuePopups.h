#pragma once
// The two windows a value control opens: the pop-up menu of a value's discrete steps and the dialog in which
// a value is typed as text. Dialogs are built in a layer above the controls, which installs a maker here
// (SetValuePopupMaker; the program installs the text entry dialog's, dialogs/NValueEntryDialog.h); without
// one, a value control opens no dialog, and its value menu is the pop-up menu of controls/menus
// (NMenuValueMenu). An installed maker makes both.
//
// Everything here runs on the GUI thread.

#include <cstdint>
#include <memory>

#include "core/threads/NEvent.h"
#include "gui/content/NContentData.h"
#include "values/NValue.h"

class NControl;

// A pop-up menu of items, each with a content and a user value.
class NValueMenu : public NEventTarget {
public:
    // Appends an item.
    virtual void AddItem(const NSharedContent& content, int32_t userValue) = 0;
    virtual void SetColumnCount(int32_t columns) = 0;
    // Shows the menu modelessly at the mouse pointer for owner, with no item chosen.
    virtual void Show(NControl* owner) = 0;
    // The index of the chosen item; -1 while none is chosen.
    virtual int32_t GetChosenIndex() = 0;

    // Fired, with the menu as sender, when the user chose an item or dismissed the menu.
    NEvent<NOnNotifyParams> itemChosen;
};

// A single-line text entry window with an info text, an initial text, a Cancel button and a character
// filter.
class NValueEntryDialog : public NEventTarget {
public:
    // Shows the dialog modelessly for owner and activates it.
    virtual void Show(NControl* owner) = 0;
    // The text as the user left it.
    virtual NString GetText() = 0;

    // Fired, with the dialog as sender, when the user confirms the text.
    NEvent<NOnNotifyParams> accepted;
};

class NValuePopupMaker {
public:
    virtual ~NValuePopupMaker() = default;
    // A new empty menu without parent or caption.
    virtual std::unique_ptr<NValueMenu> CreateMenu() = 0;
    // A new entry dialog owned by owner showing prompt, holding initial, and taking the characters filter
    // lets through.
    virtual std::unique_ptr<NValueEntryDialog> CreateEntryDialog(NControl* owner, const NSharedContent& prompt,
                                                                 const NString& initial,
                                                                 NValueTypeInfo::Filter filter) = 0;
};

// Installs the maker (not owned; null removes it). The installer keeps it alive while it is installed.
void SetValuePopupMaker(NValuePopupMaker* maker) noexcept;
NValuePopupMaker* GetValuePopupMaker() noexcept;
