#pragma once
// The GUI of a clipboard manager NClipboardManagerT<T>: its caption buttons on the window it serves and
// their handlers. Loading and saving choose the file through an installable file chooser
// (NClipboardFileDialog::chooser) under the manager's own dialog name; while none is installed they do
// nothing.

#include <cstdint>
#include <memory>

#include "core/NException.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/files/NFileDialog.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"
#include "gui/style/NStyleTypes.h"
#include "presets/NClipboardManagerT.h"
#include "presets/gui/NPresetWindowBase.h"
#include "streams/NStorage.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"

// The file selection of the load (save false) and save buttons: true and the chosen path, false when the
// user cancelled. dialogName is the manager's DialogName(), so that each manager's dialog keeps a folder
// and state of its own. The file dialog (NFileDialog::Choose) unless replaced.
struct NClipboardFileDialog {
    using Chooser = bool (*)(NControl* owner, const NString& dialogName, bool save, const NString& title,
                             const NString& filterName, const NString& extensions, NString& path);
    static inline Chooser chooser = &NFileDialog::Choose;
};

namespace NClipboardManagerButtonsDetail {

inline NCaptionButton* Append(NControl* window, const char* id, NStdIcon icon) {
    auto button =
        std::make_unique<NCaptionButton>(NString(id), NContentData::CreateSharedWithStdIcon(int32_t(icon), 0));
    NCaptionButton* added = button.get();
    window->InsertCaptionButton(window->captionButtons.Count(), button.release());  // owned by the window
    return added;
}

// Owned by the manager's window rather than by none: a box without an owner can open behind the
// plug-in's window.
inline void ShowError(NControl* window, const NException& error) {
    NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(error.Message(), 24), window, NString());
}

}  // namespace NClipboardManagerButtonsDetail

template <class T>
void NClipboardManagerT<T>::CreateCaptionButtons(NControl* window, bool withCopyPaste, bool withLoadSave) {
    using NClipboardManagerButtonsDetail::Append;
    Window = window;
    NCaptionButton* last = nullptr;
    if (withCopyPaste) {
        CopyButton = Append(window, "copy", NStdIcon::ClipboardCopy);
        NEventBase::ConnectMember(&CopyButton->OnCaptionButtonClick, this, &NClipboardManagerT::Copy);
        PasteButton = last = Append(window, "paste", NStdIcon::ClipboardPaste);
        NEventBase::ConnectMember(&PasteButton->OnCaptionButtonClick, this, &NClipboardManagerT::Paste);
    }
    if (withLoadSave) {
        LoadButton = Append(window, "load", NStdIcon::Load);
        NEventBase::ConnectMember(&LoadButton->OnCaptionButtonClick, this, &NClipboardManagerT::Load);
        SaveButton = last = Append(window, "save", NStdIcon::Save);
        NEventBase::ConnectMember(&SaveButton->OnCaptionButtonClick, this, &NClipboardManagerT::Save);
    }
    if (last != nullptr) last->flags |= NCaptionButton::GapBefore;
}

template <class T>
void NClipboardManagerT<T>::Copy(NOnItemParams<NCaptionButton*>*) {
    if (ClipboardFormat == 0) ClipboardFormat = int32_t(RegisterClipboardFormatName(Name));
    try {
        NXMLItem root(Name);
        auto hold = Window->LockShared();
        Target->Store(NStorage{true, &root});
        NXMLItem::SaveToClipboard(uint32_t(ClipboardFormat), root);
    } catch (const NException&) {
        // The clipboard refused: nothing was copied. Let through, the refusal would end the run of the
        // global event queue here, and the events queued behind this click would wait for a later one.
    }
}

template <class T>
void NClipboardManagerT<T>::Paste(NOnItemParams<NCaptionButton*>*) {
    if (ClipboardFormat == 0) ClipboardFormat = int32_t(RegisterClipboardFormatName(Name));
    NXMLItem root;
    try {
        NXMLItem::LoadFromClipboard(uint32_t(ClipboardFormat), root);
    } catch (const NException&) {
        return;  // nothing of the format on the clipboard
    }
    // Unreadable markup leaves the item without a name: no object to paste.
    if (root.name.IsEmpty()) return;
    {
        auto hold = Window->LockExclusive();
        Target->Store(NStorage{false, &root});
        if (RefreshAfterLoad) Window->Refresh();
    }
    NEventProcessor* queue = GetGlobalEventProcessor();
    NOnNotifyParams params;
    if constexpr (std::is_base_of_v<NObject, T>) params.sender = Target;
    if (OnChange.Post(queue, params)) queue->OnEventsPosted();
}

template <class T>
void NClipboardManagerT<T>::Load(NOnItemParams<NCaptionButton*>*) {
    NString path;
    const NString caption = LoadCaption.IsEmpty() ? TranslateText(NString("Load")) : LoadCaption;
    if (NClipboardFileDialog::chooser == nullptr ||
        !NClipboardFileDialog::chooser(Window, DialogName(), false, caption, Description,
                                       Extensions != nullptr ? NString(Extensions) : NString(), path))
        return;
    try {
        auto hold = Window->LockExclusive();
        LoadFromFile(path);
        if (RefreshAfterLoad) Window->Refresh();
    } catch (const NException& error) {
        NClipboardManagerButtonsDetail::ShowError(Window, error);
    }
}

template <class T>
void NClipboardManagerT<T>::Save(NOnItemParams<NCaptionButton*>*) {
    NString path;
    const NString caption = SaveCaption.IsEmpty() ? TranslateText(NString("Save")) : SaveCaption;
    if (NClipboardFileDialog::chooser == nullptr ||
        !NClipboardFileDialog::chooser(Window, DialogName(), true, caption, Description,
                                       Extensions != nullptr ? NString(Extensions) : NString(), path))
        return;
    try {
        auto hold = Window->LockShared();
        SaveToFile(path);
    } catch (const NException& error) {
        NClipboardManagerButtonsDetail::ShowError(Window, error);
    }
}
