#include "controls/trees/NDirectoryTreeDynamic.h"

#include <memory>

#include "controls/trees/NDirectoryTreeControl.h"
#include "graphics/NFileIcon.h"
#include "controls/trees/NTreeControlItem.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringList.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "streams/xml/NXMLItem.h"

namespace {

// Enabled, with a check box, closed, check off.
constexpr uint8_t directoryTreeNewFlags = NTreeItemFlags::Enabled | NTreeItemFlags::HasCheckBox;

}  // namespace

NDirectoryTreeDynamic::NDirectoryTreeDynamic(const NString& rootPath, bool listFiles, bool details)
    : name(rootPath), flags(directoryTreeNewFlags | NTreeItemFlags::Open), basePath(rootPath) {
    options = static_cast<uint8_t>((listFiles ? ListsFiles : 0) | (details ? Details : 0));
}

NDirectoryTreeDynamic::NDirectoryTreeDynamic(const NString& parentPath, bool details, const NString& entryName,
                                             bool file, bool listFiles)
    : name(entryName), isFile(file), flags(directoryTreeNewFlags) {
    options = static_cast<uint8_t>((listFiles ? ListsFiles : 0) | (details ? Details : 0));
    if (details) ReadDetails(CombinePaths(parentPath, entryName));
}

NDirectoryTreeDynamic::~NDirectoryTreeDynamic() {
    tag.Reset();
    children.DeleteTreeNodes(false);
}

bool NDirectoryTreeDynamic::IsOpen() const noexcept { return (flags & NTreeItemFlags::Open) != 0; }

void NDirectoryTreeDynamic::ReadDetails(const NString& path) {
    GetFileIcon(path, 16, icon);
    const bool folder = !isFile && NFile::IsDirectory(path);
    if (!folder || !NFile::IsAvailableDirectory(path)) return;
    const NString settings = CombinePaths(path, NString(".dirsettings"));
    if (!NFile::Exists(settings)) return;
    try {
        NXMLItem document;
        NXMLItem::LoadFromFile(document, settings);
        const NString key("font");
        // NStdFont::ParseIdentifier: the font enumeration's name table does the parsing.
        if (document.HasAttribute(key)) font = NStdFontNames.Parse(document.GetAttributeOrDefault(key, NString()));
    } catch (const NException&) {
        font = -1;
    } catch (...) {
        font = -1;
        NReportSystemException("Load directory settings");
    }
}

bool NDirectoryTreeDynamic::IsLeaf() {
    if (loadState & Loaded) return children.IsEmpty();
    if (loadState & LeafKnown) return (loadState & Leaf) != 0;
    // Listing a file fails, and a failed listing keeps the expand box: every file would get one that opens
    // on nothing.
    if (isFile) return true;
    bool leaf = false;
    try {
        NFile::NFileFinder finder(GetFullPath(), true, false, nullptr);
        NFile::NFileEntry entry;
        leaf = !finder.Next(entry);
    } catch (const NException&) {
        // Unreadable: kept with its expand box; opening it lists nothing.
        leaf = false;
    }
    loadState = static_cast<uint8_t>((loadState & ~Leaf) | LeafKnown | (leaf ? Leaf : 0));
    return leaf;
}

void NDirectoryTreeDynamic::AppendListed(bool folders) {
    const NString path = GetFullPath();
    NStringList names;
    NFile::GetFileList(folders, !folders, path, path, false, names, nullptr);
    names.Sort();
    const bool details = (options & Details) != 0;
    const bool listFiles = (options & ListsFiles) != 0;
    for (int32_t i = 0; i < names.Count(); ++i) {
        auto child = std::make_unique<NDirectoryTreeDynamic>(path, details, names[i], !folders, listFiles);
        NTreeAppendChild(*this, child.release());
    }
}

void NDirectoryTreeDynamic::LoadChildren() noexcept {
    if (isFile) return;
    try {
        AppendListed(true);
        if (options & ListsFiles) AppendListed(false);
    } catch (const NException&) {
        // An unreadable folder shows what was listed before the failure, normally nothing.
    } catch (...) {
        NReportSystemException("NDirectoryTreeDynamic::LoadChildren");
    }
}

void NDirectoryTreeDynamic::ListChildrenIfNeeded() noexcept {
    if (loadState & Loaded) return;
    LoadChildren();
    loadState |= Loaded;
}

void NDirectoryTreeDynamic::SetOpen(bool open) noexcept {
    if (open) {
        flags |= NTreeItemFlags::Open;
        return;
    }
    flags &= ~NTreeItemFlags::Open;
    children.DeleteTreeNodes(false);
    loadState &= ~Loaded;
}

NString NDirectoryTreeDynamic::GetFullPath() const {
    const NDirectoryTreeDynamic* top = this;
    while (top->parent != nullptr) top = top->parent;
    if (top == this) return basePath;
    NString path = name;
    for (const NDirectoryTreeDynamic* a = parent; a != top; a = a->parent) path = CombinePaths(a->name, path);
    return CombinePaths(top->basePath, path);
}

NSharedContent NDirectoryTreeDynamic::GetContent(const NDirectoryTreeDynamic& item, const NDirectoryTreeControl& tree) {
    if (item.parent == nullptr) return tree.GetRootCaption();
    NSharedContent content = NContentData::CreateSharedFromString(
        item.name, NContentData::DefaultTextFlags | NContentData::SingleLineTextFlag);
    NContentData& data = content.Edit();
    if (item.icon.Width() != 0 && item.icon.Height() != 0) {
        data.pictureKind = NContentData::PictureBitmap;
        data.picture = &item.icon;
        data.flags |= NContentData::HasPicture;
    }
    if (item.font != -1) data.font = item.font;
    return content;
}
