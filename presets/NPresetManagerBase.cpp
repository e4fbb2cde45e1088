#include "presets/NPresetManagerBase.h"

#include <cmath>
#include <memory>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "plugin/modulation/CompressPresetElements.h"
#include "presets/NPresetDocumentCache.h"
#include "streams/NMemoryStream.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

NString& NPresetManagerBasePresetFolder() {
    static NString folder;
    return folder;
}

// The preset document names its "Directory" and "preset" elements without regard to ASCII case, so every
// reader of it compares them that way.
bool NPresetManagerBaseNamed(const NXMLItem& item, const char* name) {
    return item.name.CompareNoCase(NString(name)) == 0;
}

}  // namespace

NPresetManagerBase::~NPresetManagerBase() = default;

NPresetManagerBase::NamePrompt NPresetManagerBase::namePrompt = nullptr;

bool NPresetManagerBase::AskNewPresetName(NXMLItem& preset, int32_t index, NControl* parent, bool quiet) {
    if (quiet) return true;
    return namePrompt != nullptr && namePrompt(preset, index, parent);
}

void NPresetManagerBase::SetPresetFolder(const NString& folder) { NPresetManagerBasePresetFolder() = folder; }

NString NPresetManagerBase::GetPresetFolder() {
    const NString& folder = NPresetManagerBasePresetFolder();
    return folder.IsEmpty() ? NFile::GetSystemPath(1) : folder;
}

NString NPresetManagerBase::GetPresetFilePath() const { return PresetFilePathOf(Kind); }

NString NPresetManagerBase::PresetFilePathOf(const NString& kind) {
    // The kind becomes part of a file name: it must not lead out of the preset folder.
    for (int32_t i = 0; i < kind.Length(); ++i) {
        const char16_t c = kind[i];
        if (c == u'/' || c == u'\\' || c == u':' || c < 32) {
            throw NException(NString(), NFormatter("Invalid preset kind ({0}).").AddString(kind).GetResult(),
                             NException::InvalidArgument);
        }
    }
    return CombinePaths(GetPresetFolder(), kind + NString("presets.xml"));
}

NString NPresetManagerBase::NewDocumentName() const { return Kind + NString("presets"); }

std::atomic<NPresetManagerBase::ReadObserver> NPresetManagerBase::readObserver{nullptr};

bool NPresetManagerBase::ReadPresetDocument(const NString& path, NXMLItem& document) {
    bool result = false;
    if (NPresetDocumentCache::Answer(path, document, result)) return result;
    bool opened = false;
    return ReadPresetFile(path, document, opened);
}

bool NPresetManagerBase::ReadPresetFile(const NString& path, NXMLItem& document, bool& opened) {
    if (const ReadObserver observe = readObserver.load()) observe(path);
    if (!NFile::Exists(path)) return false;
    NStdFileStream file(path, NStdFileStream::OpenRead);
    opened = true;
    // The reader's own result is not consulted: a file without markup gives an empty document.
    document.Load(file);
    return true;
}

void NPresetManagerBase::WritePresetDocument(NXMLItem& document, const NString& path, bool compact) {
    CompressPresets(document);
    try {
        NXMLItem::SaveToFileAtomically(document, path, compact, NString("utf-8"));
    } catch (const NException& e) {
        // The document goes to a new file beside the preset file and is then moved over it. When that file
        // cannot be made or moved, the user is told about the preset file itself, not the helper file's
        // name or the move; a failure while writing the bytes keeps its own message.
        if (e.Code() == NException::StreamFailure) throw;
        NThrowFailure(NException::OpenFailure,
                      NFormatter(TranslateText(NString("File \"{0}\" could not be created. Make sure there is no "
                                                       "write-protected file already existing."),
                                               NString()))
                          .AddString(path)
                          .GetResult());
    }
}

bool NPresetManagerBase::IsPreset(const NXMLItem& item) { return NPresetManagerBaseNamed(item, "preset"); }

bool NPresetManagerBase::IsDirectory(const NXMLItem& item) { return NPresetManagerBaseNamed(item, "Directory"); }

void NPresetManagerBase::CollectPresets(NXMLItem& element, NList<NXMLItem*>& list) {
    // Depth first without recursion: a folder's presets, then each sub-folder's whole list in turn.
    NList<NXMLItem*> pending;
    pending.Add(&element);
    while (!pending.IsEmpty()) {
        NXMLItem* folder = pending[pending.Count() - 1];
        pending.RemoveAt(pending.Count() - 1);
        for (int32_t i = 0; i < folder->SubItemCount(); ++i) {
            if (IsPreset(*folder->SubItem(i))) list.Add(folder->SubItem(i));
        }
        for (int32_t i = folder->SubItemCount() - 1; i >= 0; --i) {
            if (IsDirectory(*folder->SubItem(i))) pending.Add(folder->SubItem(i));
        }
    }
}

int32_t NPresetManagerBase::FindPresetIndex(NXMLItem& root, const NXMLItem* preset) {
    NList<NXMLItem*> presets;
    CollectPresets(root, presets);
    for (int32_t i = 0; i < presets.Count(); ++i) {
        if (presets[i] == preset) return i;
    }
    return -1;
}

int32_t NPresetManagerBase::CompressPresets(NXMLItem& root) {
    // A document's root is its top folder, never one of its presets: converting it would pack
    // every preset of the file into one payload, and none would be listed after reading it back.
    return CompressPresetElements(root, root.Parent() != nullptr);
}

void NPresetManagerBase::LoadPresetContent(const NXMLItem& preset, NXMLItem& output) {
    bool compressed = false;
    for (int32_t i = 0; i < preset.AttributeCount(); ++i) {
        if (preset.AttributeAt(i).name.CompareNoCase(NString("compressed")) == 0) compressed = true;
    }
    if (!compressed) {
        output.CopyFrom(preset);
        return;
    }
    NMemoryStream memory;
    NXMLItem::ReadBinary(preset, memory, false);
    // A payload without any element would hand the load hook an empty item: refused instead.
    output.name = NString();
    NXMLItem::LoadCompressedOrPlain(output, memory);
    if (output.name.IsEmpty()) NThrowGeneral(TranslateText("The XML does not contain any elements."));
}

bool NPresetManagerBase::GetPresetName(const NXMLItem& preset, NString& name) {
    for (int32_t i = 0; i < preset.AttributeCount(); ++i) {
        const NAttribute& attribute = preset.AttributeAt(i);
        if (attribute.name.CompareNoCase(NString("name")) != 0) continue;
        name = attribute.value.IsEmpty() ? NString("Unnamed preset") : attribute.value;
        return true;
    }
    return false;
}

NXMLItem* NPresetManagerBase::FindTopFolder(NXMLItem& root, const NString& name) {
    for (int32_t i = 0; i < root.SubItemCount(); ++i) {
        NXMLItem* item = root.SubItem(i);
        if (!IsDirectory(*item)) continue;
        const NString folderName = item->GetAttributeOrDefault(NString("Name"), NString());
        // Items without "Name" are skipped; an empty "Name" never equals a reserved folder name.
        if (!folderName.IsEmpty() && folderName.CompareNoCase(name) == 0) return item;
    }
    return nullptr;
}

int32_t NPresetManagerBase::RandomMixCount(int32_t n, bool multi) {
    int32_t count = multi ? n / 2 : static_cast<int32_t>(std::pow(static_cast<double>(n), 0.3333));
    const int32_t most = multi ? 8 : 5;
    return count < 1 ? 1 : (count > most ? most : count);
}
