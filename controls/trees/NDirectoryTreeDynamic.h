#pragma once
// NDirectoryTreeDynamic: the item of the directory tree control (NDirectoryTreeControl). One item stands for
// one folder (or, in a tree that lists files, one file); the root stands for the root path, where the empty
// path means "the drives". An item lists its folder only when the tree first needs its children
// (ListChildrenIfNeeded) and forgets them when it is closed (SetOpen(false)), so a folder that is closed
// and opened again shows what the disk holds then. Whether a folder has sub-folders at all is probed once
// and cached (IsLeaf), without listing it.
//
// Items take no lock: they run under the lock of the tree that holds them.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/containers/NTag.h"
#include "core/text/NString.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/content/NContentData.h"

class NDirectoryTreeControl;

class NDirectoryTreeDynamic {
public:
    // Bits of loadState.
    static constexpr uint8_t Loaded = 0x01;     // the children have been listed
    static constexpr uint8_t LeafKnown = 0x02;  // the leaf bit holds the probe's answer
    static constexpr uint8_t Leaf = 0x04;       // no sub-folder (meaningful with LeafKnown)
    // Bits of options; a child takes both from its parent.
    static constexpr uint8_t ListsFiles = 0x01;  // files are listed after the folders
    static constexpr uint8_t Details = 0x02;     // icons and folder fonts are read

    // The root item: name and base path are the root path; open.
    NDirectoryTreeDynamic(const NString& rootPath, bool listFiles, bool details);
    // A child item for the entry name below the parent's full path; with details its icon and, for a
    // folder, the font of its ".dirsettings" are read. Not linked: NTreeAppendChild links it.
    // Also known as NDirectoryTreeDynamic::CreateChildItem.
    NDirectoryTreeDynamic(const NString& parentPath, bool details, const NString& entryName, bool file, bool listFiles);
    // Deletes the tag's owned object and the children first to last.
    // Also known as NTreeNode::~NTreeNode (the directory tree's named node).
    ~NDirectoryTreeDynamic();
    NDirectoryTreeDynamic(const NDirectoryTreeDynamic&) = delete;
    NDirectoryTreeDynamic& operator=(const NDirectoryTreeDynamic&) = delete;

    // ---- What the tree asks ----------------------------------------------------------------------------

    bool HasChildren() const noexcept { return !children.IsEmpty(); }
    // The item's id among its siblings in saved state: its name.
    NString GetText() const { return name; }
    bool IsLoaded() const noexcept { return (loadState & Loaded) != 0; }
    bool IsOpen() const noexcept;
    // True when the item has no sub-folders: a loaded item answers from its children, else the cached
    // answer, else one probe for a single sub-folder is made and cached. A folder that cannot be read
    // counts as having some (its expand box shows; opening it lists nothing). A file item always is one.
    // Also known as NDirectoryTreeDynamic::IsEmpty.
    bool IsLeaf();
    // Lists the folder and appends one child per entry: sub-folders sorted without regard to case, then
    // (when the item lists files) its files sorted the same way. Does not test the loaded bit (a loaded
    // item would get its entries twice): callers go through ListChildrenIfNeeded. A folder that cannot be
    // read keeps what was listed before the failure. Never throws.
    void LoadChildren() noexcept;
    // Lists the children unless they are listed already, and marks them listed.
    void ListChildrenIfNeeded() noexcept;
    // Opening sets the open flag only; closing clears it, deletes every child item with its subtree and
    // clears the loaded bit, so that the folder is read again when it is next opened. The cached leaf answer
    // stays.
    void SetOpen(bool open) noexcept;
    // The full path: the root's base path for the root, else the names from the root's child down, joined
    // with '/' below the root's base path. Touches no file.
    // Also known as NDirectoryTreeItem::GetFullPath.
    NString GetFullPath() const;

    // The row's content: the tree's root caption for the root; otherwise the name (single line, left,
    // centred vertically) with the item's icon as its picture when it holds pixels, and the item's font
    // when it has one. The icon stays the item's: the content refers to it.
    // Also known as NDirectoryTreeDynamic::BuildContent.
    static NSharedContent GetContent(const NDirectoryTreeDynamic& item, const NDirectoryTreeControl& tree);

    // ---- Fields --------------------------------------------------------------------------------------

    NString name;  // the entry's name as listed (a drive: its root, as C:); the root's: the root path
    bool isFile = false;
    NTag tag;       // the application's
    uint8_t flags;  // NTreeItemFlags; a new item is enabled and has a check box, closed and unchecked
    NDirectoryTreeDynamic* parent = nullptr;
    NDirectoryTreeDynamic* nextSibling = nullptr;
    NDirectoryTreeDynamic* previousSibling = nullptr;
    int32_t level = 0;
    uint8_t loadState = 0;
    NList<NDirectoryTreeDynamic*> children;  // owned, in listing order
    NString basePath;                        // the root's path; empty for other items
    uint8_t options = 0;
    NBitmap icon;       // with details: the entry's 16-pixel icon; empty otherwise
    int32_t font = -1;  // NStdFont from the folder's ".dirsettings"; -1: the control's font

private:
    // Appends one child per listed name; false when the listing failed.
    void AppendListed(bool folders);
    void ReadDetails(const NString& path);
};
