#include "presets/NPresetDocument.h"

#include "core/NException.h"
#include "presets/NPresetManagerBase.h"
#include "streams/xml/NXMLDocument.h"

void NPresetDocument::Open(const NString& path, const NString& newRootName) {
    Path = path;
    Root.DeleteChildren();
    Document.DeleteSubItems();
    while (Document.AttributeCount() > 0) Document.RemoveAttribute(Document.AttributeAt(0).name);
    Document.text = NString();
    Document.name = newRootName;
    NPresetManagerBase::ReadPresetDocument(path, Document);
    // The tree is built first: a document the tree refuses is not rewritten.
    Root.Build(Document);
    if (NPresetManagerBase::CompressPresets(Document) > 0) Save();
}

void NPresetDocument::Save() { NPresetManagerBase::WritePresetDocument(Document, Path); }

void NPresetDocument::ListPresets(const NPresetTree& folder, NList<NXMLItem*>& list) {
    for (int32_t i = 0; i < folder.data->SubItemCount(); ++i) {
        if (NPresetManagerBase::IsPreset(*folder.data->SubItem(i))) list.Add(folder.data->SubItem(i));
    }
}

int32_t NPresetDocument::CountPresets(const NXMLItem& folder) {
    int32_t count = 0;
    for (int32_t i = 0; i < folder.SubItemCount(); ++i) {
        if (NPresetManagerBase::IsPreset(*folder.SubItem(i))) ++count;
    }
    return count;
}

void NPresetDocument::RemoveSubItem(NXMLItem& parent, const NXMLItem* sub) {
    for (int32_t i = 0; i < parent.SubItemCount(); ++i) {
        if (parent.SubItem(i) == sub) {
            parent.RemoveSubItem(i, false);
            return;
        }
    }
    throw NException(NString(), NString("Index out of range."));
}

NPresetTree* NPresetDocument::NewFolder(NPresetTree& folder, const NString& name) {
    NXMLItem* element = folder.data->AddSubItem(NString("Directory"));
    element->SetAttribute(NString("Name"), name);
    NPresetTree* node = folder.AppendChild(name, element);
    Save();
    return node;
}

void NPresetDocument::RenameFolder(NPresetTree& folder, const NString& name) {
    folder.data->SetAttribute(NString("Name"), name);
    folder.name = name;
    Save();
}

NPresetTree* NPresetDocument::DeleteFolder(NPresetTree& folder) {
    NPresetTree* parent = folder.parent;
    const int32_t index = parent != nullptr ? parent->IndexOfChild(&folder) : -1;
    if (index < 0) throw NException(NString(), NString("Index out of range."));
    // Document and tree change together before the file is written, so a failed write leaves
    // no node standing for a removed folder.
    RemoveSubItem(*parent->data, folder.data);
    parent->RemoveChildAt(index);
    Save();
    return parent;
}

void NPresetDocument::DeletePreset(NPresetTree& folder, NXMLItem* preset) {
    RemoveSubItem(*folder.data, preset);
    Save();
}

void NPresetDocument::ExportFolder(const NPresetTree& folder, const NString& path) const {
    NXMLDocument::SaveToFileAtomically(*folder.data, path, false, NString("utf-8"));
}

void NPresetDocument::ReadImportFile(const NString& path, NXMLItem& imported) {
    // A file without any element (empty, or not XML at all) would empty the folder it is
    // imported into: refused like a broken one.
    imported.name = NString();
    NXMLDocument::LoadFromFile(imported, path);
    if (imported.name.IsEmpty()) NThrowGeneral(TranslateText("The XML does not contain any elements."));
    // A trial build of the folder tree: a nameless folder is refused before anything changes.
    NPresetTree trial;
    trial.Build(imported);
}

NPresetTree* NPresetDocument::ImportFolder(NPresetTree& folder, const NXMLItem& imported) {
    NXMLItem& element = *folder.data;
    element.DeleteSubItems();
    for (int32_t i = 0; i < imported.SubItemCount(); ++i) {
        element.AddSubItem(imported.SubItem(i)->name)->CopyFrom(*imported.SubItem(i));
    }
    // The tree follows the document before the file is written, so it matches even when writing
    // fails.
    Root.DeleteChildren();
    Root.Build(Document);
    Save();
    return &Root;
}
