#include "presets/NPresetDocument.h"

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/text/format/NFormatter.h"
#include "presets/NPresetManagerBase.h"
#include "streams/NMemoryStream.h"
#include "streams/NStdFileStream.h"
#include "streams/crypto/NMD5Stream.h"
#include "streams/xml/NXMLItem.h"

namespace {

// The digest of the file's bytes; empty when there is no file. The bytes stay in memory for
// the reader.
NString PresetDocumentReadBytes(const NString& path, NMemoryStream& bytes) {
    if (!NFile::Exists(path)) return NString();
    {
        NStdFileStream file(path, NStdFileStream::OpenRead);
        NStream::CopyTo(file, bytes);
    }
    bytes.Seek(0, NStream::FromStart);
    return NMD5Stream::HashData(bytes.GetCurrentData(), static_cast<int32_t>(bytes.GetSize()));
}

// One place on the way from a document's root down to an element.
struct PresetDocumentStep {
    int32_t index;
    NString element;
    NString name;
};

int32_t PresetDocumentIndexIn(const NXMLItem& parent, const NXMLItem* sub) {
    for (int32_t i = 0; i < parent.SubItemCount(); ++i)
        if (parent.SubItem(i) == sub) return i;
    return -1;
}

NString PresetDocumentStepName(const NXMLItem& item) {
    return item.GetAttributeOrDefault(NString(NPresetManagerBase::IsDirectory(item) ? "Name" : "name"), NString());
}

}  // namespace

void NPresetDocument::ReadFile() {
    Root->DeleteChildren();
    Document.DeleteSubItems();
    while (Document.AttributeCount() > 0) Document.RemoveAttribute(Document.AttributeAt(0).name);
    Document.text = NString();
    // Until the reading has ended well, the document is taken for a part of the file.
    readWhole_ = false;
    NMemoryStream bytes;
    digest_ = PresetDocumentReadBytes(Path, bytes);
    if (digest_.IsEmpty()) {
        readWhole_ = true;
        return;
    }
    // No markup in a file that holds bytes: something the reader does not understand, kept.
    if (!Document.Load(bytes) && bytes.GetSize() > 0)
        NThrowGeneral(TranslateText(NString("The preset file holds no presets that could be read.")));
    readWhole_ = true;
}

void NPresetDocument::Open(const NString& path, const NString& newRootName) {
    Path = path;
    Document.name = newRootName;
    ReadFile();
    if (NPresetManagerBase::CompressPresets(Document) > 0) Save();
    Root->Build(Document);
}

void NPresetDocument::Reread() {
    ReadFile();
    Root->Build(Document);
}

void NPresetDocument::RereadOrKeep() {
    NXMLItem before;
    before.CopyFrom(Document);
    const bool readWholeBefore = readWhole_;
    const NString digestBefore = digest_;
    try {
        ReadFile();
    } catch (const NException&) {
        Root->DeleteChildren();
        Document.CopyFrom(before);
        readWhole_ = readWholeBefore;
        digest_ = digestBefore;
        Root->Build(Document);
        throw;
    }
    // Only the reading falls back: a file read whole stays, and its folder without "Name" throws here.
    Root->Build(Document);
}

bool NPresetDocument::FileChanged() const {
    NMemoryStream bytes;
    return PresetDocumentReadBytes(Path, bytes) != digest_;
}

void NPresetDocument::Save() {
    // The document replaces the whole file: a part of it would lose the rest, and a copy older
    // than the file would lose what was written there since.
    RefuseUnlessReadWhole();
    if (FileChanged())
        NThrowGeneral(TranslateText(NString(
            "The preset file has been changed meanwhile. Close the window and open it again to see its presets.")));
    NPresetManagerBase::WritePresetDocument(Document, Path);
    NMD5Stream digest;
    Document.Save(digest, false, NString("utf-8"));
    digest.Finish();
    digest_ = NHashStream::GetDigestText(digest);
}

void NPresetDocument::RefuseUnlessReadWhole() const {
    if (readWhole_) return;
    NThrowGeneral(NFormatter(TranslateText(NString("The preset file {0} could not be read completely. It is not "
                                                   "changed, so that the presets it holds are kept.")))
                      .AddString(Path)
                      .GetResult());
}

NXMLItem* NPresetDocument::ElementToChange(NXMLItem* element) {
    RefuseUnlessReadWhole();
    if (!FileChanged()) return element;
    NList<PresetDocumentStep> steps;
    for (const NXMLItem* at = element; at != &Document; at = at->Parent()) {
        if (at == nullptr) throw NException(NString(), NString("Index out of range."));
        steps.Add(PresetDocumentStep{PresetDocumentIndexIn(*at->Parent(), at), at->name, PresetDocumentStepName(*at)});
    }
    if (BeforeReread) BeforeReread();
    Reread();
    NXMLItem* found = &Document;
    for (int32_t i = steps.Count() - 1; i >= 0 && found != nullptr; --i) {
        const PresetDocumentStep& step = steps[i];
        NXMLItem* sub = step.index >= 0 && step.index < found->SubItemCount() ? found->SubItem(step.index) : nullptr;
        found =
            sub != nullptr && sub->name == step.element && PresetDocumentStepName(*sub) == step.name ? sub : nullptr;
    }
    if (found == nullptr)
        NThrowGeneral(
            TranslateText(NString("The preset file has been changed meanwhile, and the folder or preset "
                                  "chosen is no longer there.")));
    return found;
}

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
    NXMLItem& parent = *ElementToChange(folder.data);
    NXMLItem* element = parent.AddSubItem(NString("Directory"));
    element->SetAttribute(NString("Name"), name);
    NPresetTree* node = Root->FindByData(&parent)->AppendChild(name, element);
    Save();
    return node;
}

NPresetTree* NPresetDocument::RenameFolder(NPresetTree& folder, const NString& name) {
    NXMLItem& element = *ElementToChange(folder.data);
    NPresetTree* node = Root->FindByData(&element);
    element.SetAttribute(NString("Name"), name);
    node->name = name;
    Save();
    return node;
}

NPresetTree* NPresetDocument::DeleteFolder(NPresetTree& folder) {
    if (folder.parent == nullptr) throw NException(NString(), NString("Index out of range."));
    NPresetTree* node = Root->FindByData(ElementToChange(folder.data));
    NPresetTree* parent = node->parent;
    const int32_t index = parent != nullptr ? parent->IndexOfChild(node) : -1;
    if (index < 0) throw NException(NString(), NString("Index out of range."));
    // Document and tree change together before the file is written, so a failed write leaves
    // no node standing for a removed folder.
    RemoveSubItem(*parent->data, node->data);
    parent->RemoveChildAt(index);
    Save();
    return parent;
}

NPresetTree* NPresetDocument::DeletePreset(NPresetTree& folder, NXMLItem* preset) {
    if (preset == nullptr || preset->Parent() != folder.data)
        throw NException(NString(), NString("Index out of range."));
    NXMLItem& current = *ElementToChange(preset);
    NXMLItem& parent = *current.Parent();
    RemoveSubItem(parent, &current);
    Save();
    return Root->FindByData(&parent);
}

void NPresetDocument::ExportFolder(const NPresetTree& folder, const NString& path) const {
    // Not written in place: a failed export would leave a truncated file over the one it replaces
    // (lost data); the old file stays instead.
    NXMLItem::SaveToFileAtomically(*folder.data, path, false, NString("utf-8"));
}

void NPresetDocument::ReadImportFile(const NString& path, NXMLItem& imported) {
    // A file without any element (empty, or not XML at all) would empty the folder it is
    // imported into: refused like a broken one.
    imported.name = NString();
    NXMLItem::LoadFromFile(imported, path);
    if (imported.name.IsEmpty()) NThrowGeneral(TranslateText("The XML does not contain any elements."));
    // A trial build of the folder tree: a nameless folder is refused before anything changes.
    NPresetTree trial;
    trial.Build(imported);
}

NPresetTree* NPresetDocument::ImportFolder(NPresetTree& folder, const NXMLItem& imported) {
    NXMLItem& element = *ElementToChange(folder.data);
    element.DeleteSubItems();
    for (int32_t i = 0; i < imported.SubItemCount(); ++i) {
        element.AddSubItem(imported.SubItem(i)->name)->CopyFrom(*imported.SubItem(i));
    }
    // The tree follows the document before the file is written, so it matches even when writing
    // fails.
    Root->DeleteChildren();
    Root->Build(Document);
    Save();
    return Root;
}
