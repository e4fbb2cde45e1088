#pragma once
// NPresetDocument: a preset window's own copy of a preset document with its folder tree, and the
// operations on folders and presets that the window's buttons run: create, rename and delete
// folders; load, add, replace and delete presets; export a folder to a file and import a file
// into a folder. Each change goes to the document first and is then written to the preset file as
// a whole (Save). Prompts and confirmations belong to the window: it asks first and then calls.
//
// Names are stored exactly as given (no trimming, no check for empty texts, duplicates or
// characters): they are attribute values and never take part in a path.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "presets/NPresetManagerT.h"
#include "presets/NPresetTree.h"
#include "streams/xml/NXMLItem.h"

class NPresetDocument {
public:
    NPresetDocument() = default;
    NPresetDocument(const NPresetDocument&) = delete;
    NPresetDocument& operator=(const NPresetDocument&) = delete;

    // Reads the document from path (a missing file gives an empty document named newRootName),
    // rewrites the file when that compresses any of its presets, and builds the folder tree. Read
    // failures and a "Directory" without "Name" throw NException.
    void Open(const NString& path, const NString& newRootName);
    // Writes the whole document to the preset file (its named presets compressed first).
    void Save();

    // ---- Folders ---------------------------------------------------------------------------------

    // The "preset" elements directly inside the folder, in document order.
    static void ListPresets(const NPresetTree& folder, NList<NXMLItem*>& list);
    // Appends a "Directory" named name as the folder's last sub-item and its node as the folder's
    // last child; saves; returns the new node.
    NPresetTree* NewFolder(NPresetTree& folder, const NString& name);
    // Sets the folder's "Name" and node name (also when unchanged); saves.
    void RenameFolder(NPresetTree& folder, const NString& name);
    // Removes the folder's element with everything inside it and its node; saves. Root cannot be
    // deleted: throws "Index out of range.". Returns the parent node.
    NPresetTree* DeleteFolder(NPresetTree& folder);

    // ---- Presets -----------------------------------------------------------------------------------

    // Applies preset through the manager and records its index in the collected list.
    template <class X>
    void LoadPreset(NXMLItem& preset, NPresetManagerT<X>& manager, void* sender);
    // Appends a new "preset" to the folder and lets the save hook fill it (index = presets listed
    // in the folder). A refusing hook removes it again and nothing is written: false. Otherwise it
    // is compressed, the document saved and its index recorded: true.
    template <class X>
    bool AddPreset(NPresetTree& folder, NPresetManagerT<X>& manager, void* parent);
    // Empties preset (sub-items, text, "compressed"; other attributes stay), lets the save hook
    // fill it quietly, compresses it, saves and records its index.
    template <class X>
    void ReplacePreset(NXMLItem& preset, NPresetManagerT<X>& manager, void* parent);
    // Removes preset from the folder and saves; a preset not directly in the folder throws "Index
    // out of range.".
    void DeletePreset(NPresetTree& folder, NXMLItem* preset);

    // ---- Export and import -----------------------------------------------------------------------

    // Writes the folder's element (Root: the whole document) as a document of its own, indented,
    // UTF-8, through a new file moved over path.
    void ExportFolder(const NPresetTree& folder, const NString& path) const;
    // Reads an exported file into imported. Read failures throw; so do a file without any element
    // and a file holding a folder without "Name", which the folder tree could never show.
    static void ReadImportFile(const NString& path, NXMLItem& imported);
    // Replaces everything inside the folder's element by copies of imported's sub-items, rebuilds
    // the folder tree, then saves. Returns Root, the node to select afterwards.
    NPresetTree* ImportFolder(NPresetTree& folder, const NXMLItem& imported);

    NString Path;
    NXMLItem Document;
    NPresetTree Root;

private:
    static void RemoveSubItem(NXMLItem& parent, const NXMLItem* sub);
    static int32_t CountPresets(const NXMLItem& folder);
};

// ---- Template members ----------------------------------------------------------------------------

template <class X>
void NPresetDocument::LoadPreset(NXMLItem& preset, NPresetManagerT<X>& manager, void* sender) {
    manager.ApplyPreset(preset, sender);
    manager.CurrentPresetIndex = NPresetManagerBase::FindPresetIndex(Document, &preset);
}

template <class X>
bool NPresetDocument::AddPreset(NPresetTree& folder, NPresetManagerT<X>& manager, void* parent) {
    const int32_t rows = CountPresets(*folder.data);
    NXMLItem* preset = folder.data->AddSubItem(NString("preset"));
    if (!NPresetHooks<X>::Save(*manager.Target, *preset, rows, parent, false)) {
        RemoveSubItem(*folder.data, preset);
        return false;
    }
    NPresetManagerBase::CompressPresets(*preset);
    Save();
    manager.CurrentPresetIndex = NPresetManagerBase::FindPresetIndex(Document, preset);
    return true;
}

template <class X>
void NPresetDocument::ReplacePreset(NXMLItem& preset, NPresetManagerT<X>& manager, void* parent) {
    const int32_t rows = preset.Parent() != nullptr ? CountPresets(*preset.Parent()) : 0;
    preset.DeleteSubItems();
    preset.text = NString();
    preset.RemoveAttribute(NString("compressed"));
    NPresetHooks<X>::Save(*manager.Target, preset, rows, parent, true);
    NPresetManagerBase::CompressPresets(preset);
    Save();
    manager.CurrentPresetIndex = NPresetManagerBase::FindPresetIndex(Document, &preset);
}
