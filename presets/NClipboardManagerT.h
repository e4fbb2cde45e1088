#pragma once
// NClipboardManagerT<T>: copies, pastes, loads and saves one object through its own small files
// (root element Name, compact UTF-8 XML compressed with zlib). This is the model half: reading and
// writing the files and the change notification. The caption buttons, the file dialogs and the
// clipboard itself belong to the GUI half, which passes the chosen path in.
//
// T provides Store(const NStorage&): it reads the object from the storage's item when loading and
// writes it there when saving.
//
// The caption buttons and their handlers (copy, paste, load, save) are the GUI's: declared here,
// defined in presets/gui/NClipboardManagerButtons.h, which their users include.

#include <cstdint>
#include <type_traits>

#include "core/NException.h"
#include "core/NObject.h"
#include "core/text/format/NFormatter.h"
#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "presets/NPresetManagerT.h"
#include "streams/NStdFileStream.h"
#include "streams/NStorage.h"
#include "streams/xml/NXMLItem.h"

template <class T>
class NClipboardManagerT : public NEventTarget {
public:
    NClipboardManagerT() = default;
    NClipboardManagerT(const NClipboardManagerT&) = delete;
    NClipboardManagerT& operator=(const NClipboardManagerT&) = delete;

    // Who the manager works for and how it shows itself (also known as
    // NPresetManagerBase::SetIdentity and NClipboardManagerT::Set): owner becomes Target, View is
    // cleared, the identifier (the root element and clipboard name), the title and the two dialog
    // captions are shared into Name, Description, LoadCaption and SaveCaption, the extension
    // pointer and the refresh flag are kept as given.
    void SetIdentity(T* owner, const NString& identifier, const NString& title, const char* extension,
                     const NString& loadCaption, const NString& saveCaption, bool refreshAfterLoad) {
        Target = owner;
        View = nullptr;
        Name = identifier;
        Description = title;
        LoadCaption = loadCaption;
        SaveCaption = saveCaption;
        Extensions = extension;
        RefreshAfterLoad = refreshAfterLoad;
    }

    // Reads the file at path (compressed as SaveToFile writes it, or plain XML) into Target, then
    // refreshes View when RefreshAfterLoad is set and posts OnChange. A file without any element
    // fails like a broken one. Any failure throws NException
    // "Error loading file \"{0}\"." with the path; Target keeps what Store had set before it.
    void LoadFromFile(const NString& path);
    // Writes Target to a new file at path: a root named Name filled by Store, compact UTF-8 XML,
    // zlib-compressed. Any failure throws NException "Error saving file \"{0}\"." with the path.
    void SaveToFile(const NString& path) const;

    // ---- Caption buttons (GUI; presets/gui/NClipboardManagerButtons.h) ------------------------------

    // Makes window the manager's Window and appends "copy" and "paste" (withCopyPaste), then "load"
    // and "save" (withLoadSave) to its caption buttons; the last one made gets the gap.
    void CreateCaptionButtons(NControl* window, bool withCopyPaste, bool withLoadSave);
    // Target onto the clipboard as the document of root Name, under Window's lock (shared).
    void Copy(NOnItemParams<NCaptionButton*>* params);
    // Target from the clipboard's document under Window's lock (exclusive), then Window refreshed
    // (RefreshAfterLoad) and OnChange posted. Nothing of the format on the clipboard changes nothing.
    void Paste(NOnItemParams<NCaptionButton*>* params);
    // A file chosen to open, read into Target (LoadFromFile) under Window's lock (exclusive); Window
    // refreshed when RefreshAfterLoad. Failures show in an error box over Window.
    void Load(NOnItemParams<NCaptionButton*>* params);
    // A file chosen to save, written from Target (SaveToFile) under Window's lock (shared). Failures
    // show in an error box over Window.
    void Save(NOnItemParams<NCaptionButton*>* params);

    // The name under which the load and save dialogs keep their state: Name + "io".
    NString DialogName() const { return Name + NString("io"); }

    int32_t ClipboardFormat = 0;
    T* Target = nullptr;
    NPresetView* View = nullptr;
    NString Name;
    NString Description;
    const char* Extensions = nullptr;  // ';'-separated, may be null
    NString LoadCaption;
    NString SaveCaption;
    bool RefreshAfterLoad = true;
    NEvent<NOnNotifyParams> OnChange;
    NControl* Window = nullptr;  // the window whose caption holds the buttons
    // Owned by Window's caption once appended; null when not made.
    NCaptionButton* CopyButton = nullptr;
    NCaptionButton* PasteButton = nullptr;
    NCaptionButton* LoadButton = nullptr;
    NCaptionButton* SaveButton = nullptr;
};

// ---- Template members ----------------------------------------------------------------------------

template <class T>
void NClipboardManagerT<T>::LoadFromFile(const NString& path) {
    try {
        NXMLItem root;
        NStdFileStream file(path, NStdFileStream::OpenRead);
        // Files written by SaveToFile are compressed; plain XML files are read as well.
        NXMLItem::LoadCompressedOrPlain(root, file);
        // A file without any element holds no object: no silent reset to defaults.
        if (root.name.IsEmpty()) NThrowGeneral(TranslateText("The XML does not contain any elements."));
        Target->Store(NStorage{false, &root});
    } catch (const NException&) {
        throw NException(NString(),
                         NFormatter(TranslateText("Error loading file \"{0}\".")).AddString(path).GetResult());
    }
    if (RefreshAfterLoad && View != nullptr) View->RefreshPresetView();
    NEventProcessor* queue = GetGlobalEventProcessor();
    NOnNotifyParams params;
    if constexpr (std::is_base_of_v<NObject, T>) params.sender = Target;
    if (OnChange.Post(queue, params)) queue->OnEventsPosted();
}

template <class T>
void NClipboardManagerT<T>::SaveToFile(const NString& path) const {
    try {
        NXMLItem root(Name);
        Target->Store(NStorage{true, &root});
        NXMLItem::SaveCompressedToFile(root, path, NString("utf-8"));
    } catch (const NException&) {
        throw NException(NString(),
                         NFormatter(TranslateText("Error saving file \"{0}\".")).AddString(path).GetResult());
    }
}
