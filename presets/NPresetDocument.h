#pragma once
// NPresetDocument: a preset window's own copy of a preset document with its folder tree, and the
// operations on folders and presets that the window's buttons run: create, rename and delete
// folders; load, add, replace and delete presets; export a folder to a file and import a file
// into a folder. Each change goes to the document first and is then written to the preset file as
// a whole (Save). Prompts and confirmations belong to the window: it asks first and then calls.
//
// The copy is written whole over the file, so it must hold everything the file holds: a file read
// only in part (a syntax fault part-way, or no markup at all) is never written, and a file that
// changed since it was read or written here (another preset window of the kind, the plug-in's own
// preset commands) is read again before a change is made, so the change lands on what the file
// holds now. A change whose folder or preset is no longer there after that is refused.
//
// Names are stored exactly as given (no trimming, no check for empty texts, duplicates or
// characters): they are attribute values and never take part in a path.

#include <cstdint>
#include <functional>
#include <memory>

#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "presets/NPresetManagerT.h"
#include "presets/NPresetTree.h"
#include "streams/xml/NXMLItem.h"

class NPresetDocument {
public:
    NPresetDocument() : ownedRoot_(std::make_unique<NPresetTree>()), Root(ownedRoot_.get()) {}
    NPresetDocument(const NPresetDocument&) = delete;
    NPresetDocument& operator=(const NPresetDocument&) = delete;

    // Reads the document from path (a missing file gives an empty document named newRootName),
    // rewrites the file when that compresses any of its presets, and builds the folder tree. Read
    // failures throw NException; the document then keeps what was read, and is never written
    // (IsReadWhole false). A "Directory" without "Name" throws too, once the file is rewritten.
    void Open(const NString& path, const NString& newRootName);
    // Reads the file at Path again into Document and rebuilds Root, as Open does (without the
    // rewrite). Every node and element from before is gone.
    void Reread();
    // Reread, except that a reading of the file that fails leaves the document, its tree and what is known
    // of the file as they were before; the NException goes on. A file read whole is kept, so that a folder
    // of it without "Name" throws from the tree build as in Reread.
    void RereadOrKeep();
    // Writes the whole document to the preset file (its named presets compressed first). Refused
    // with NException when the file was not read whole or changed since it was read or written here.
    void Save();
    // Whether the last read of the file took all of it (or found no file).
    bool IsReadWhole() const noexcept { return readWhole_; }
    // Whether the file at Path now differs from what was last read or written here (its bytes, or
    // whether it exists). A file that cannot be read throws NException.
    bool FileChanged() const;

    // Called before a change reads the file again (Reread), so that a window lets go of the nodes
    // and elements of the old document.
    std::function<void()> BeforeReread;

    // ---- Folders ---------------------------------------------------------------------------------

    // The "preset" elements directly inside the folder, in document order.
    static void ListPresets(const NPresetTree& folder, NList<NXMLItem*>& list);
    // Appends a "Directory" named name as the folder's last sub-item and its node as the folder's
    // last child; saves; returns the new node.
    NPresetTree* NewFolder(NPresetTree& folder, const NString& name);
    // Sets the folder's "Name" and node name (also when unchanged); saves. Returns the folder's node
    // (a new one when the file was read again).
    NPresetTree* RenameFolder(NPresetTree& folder, const NString& name);
    // Removes the folder's element with everything inside it and its node; saves. Root cannot be
    // deleted: throws "Index out of range.". Returns the parent node.
    NPresetTree* DeleteFolder(NPresetTree& folder);

    // ---- Presets -----------------------------------------------------------------------------------

    // Applies preset through the manager and records its index in the collected list.
    template <class X>
    void LoadPreset(NXMLItem& preset, NPresetManagerT<X>& manager, void* sender);
    // Appends a new "preset" to the folder and lets the save hook fill it (index = rows, the presets
    // the window lists in the folder; -1: every "preset" element of it). A refusing hook removes it
    // again and nothing is written: false. Otherwise it is compressed, the document saved and its
    // index recorded: true.
    template <class X>
    bool AddPreset(NPresetTree& folder, NPresetManagerT<X>& manager, void* parent, int32_t rows = -1);
    // Empties preset (sub-items, text, "compressed"; other attributes stay), lets the save hook
    // fill it quietly (index = rows, as for AddPreset; -1: every "preset" element of its folder),
    // compresses it, saves and records its index.
    template <class X>
    void ReplacePreset(NXMLItem& preset, NPresetManagerT<X>& manager, void* parent, int32_t rows = -1);
    // Removes preset from the folder and saves; a preset not directly in the folder throws "Index
    // out of range.". Returns the folder's node (a new one when the file was read again).
    NPresetTree* DeletePreset(NPresetTree& folder, NXMLItem* preset);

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

    // Hands the root node to the folder tree control that shows it, which owns it from then on and deletes
    // it with itself; Root keeps pointing at it. Until then the document owns it, so a window whose build
    // throws first leaks nothing.
    std::unique_ptr<NPresetTree> TakeRoot() noexcept { return std::move(ownedRoot_); }

private:
    std::unique_ptr<NPresetTree> ownedRoot_;  // until TakeRoot

public:
    NString Path;  // also known as the preset window's FilePath
    NXMLItem Document;
    NPresetTree* Root;  // never null

private:
    static void RemoveSubItem(NXMLItem& parent, const NXMLItem* sub);
    static int32_t CountPresets(const NXMLItem& folder);
    // Reads the file at Path into Document, recording whether it was read whole and its digest.
    void ReadFile();
    // The element a change is to be made on: element itself while the file is unchanged; after
    // the file was read again, the element at the same place (same indices, element names and
    // names on the way down). Refuses a document not read whole, and a place no longer there.
    NXMLItem* ElementToChange(NXMLItem* element);
    // Throws the refusal to write a document that holds only a part of its file.
    void RefuseUnlessReadWhole() const;

    bool readWhole_ = true;
    NString digest_;  // of the file as last read or written here; empty for no file
};

// ---- Template members ----------------------------------------------------------------------------

template <class X>
void NPresetDocument::LoadPreset(NXMLItem& preset, NPresetManagerT<X>& manager, void* sender) {
    manager.ApplyPreset(preset, sender);
    manager.RememberApplied(preset, NPresetManagerBase::FindPresetIndex(Document, &preset));
}

template <class X>
bool NPresetDocument::AddPreset(NPresetTree& folder, NPresetManagerT<X>& manager, void* parent, int32_t rows) {
    if (rows < 0) rows = CountPresets(*folder.data);
    // Filled apart first: the name prompt is a modal loop, during which another window may write
    // the file; the preset joins the folder as the file holds it once the prompt has ended.
    NXMLItem filled(NString("preset"));
    if (!NPresetHooks<X>::Save(*manager.Target, filled, rows, parent, false)) return false;
    NXMLItem& target = *ElementToChange(folder.data);
    NXMLItem* preset = target.AddSubItem(NString("preset"));
    preset->CopyFrom(filled);
    NPresetManagerBase::CompressPresets(*preset);
    Save();
    manager.RememberApplied(*preset, NPresetManagerBase::FindPresetIndex(Document, preset));
    return true;
}

template <class X>
void NPresetDocument::ReplacePreset(NXMLItem& chosen, NPresetManagerT<X>& manager, void* parent, int32_t rows) {
    if (rows < 0) rows = chosen.Parent() != nullptr ? CountPresets(*chosen.Parent()) : 0;
    // The hook runs quietly (no prompt), so nothing can write the file between here and Save.
    NXMLItem& preset = *ElementToChange(&chosen);
    preset.DeleteSubItems();
    preset.text = NString();
    preset.RemoveAttribute(NString("compressed"));
    NPresetHooks<X>::Save(*manager.Target, preset, rows, parent, true);
    NPresetManagerBase::CompressPresets(preset);
    Save();
    manager.RememberApplied(preset, NPresetManagerBase::FindPresetIndex(Document, &preset));
}
