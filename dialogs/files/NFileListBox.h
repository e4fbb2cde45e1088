#pragma once
// NFileListBox: the list of one directory's files (and, when asked, its sub-directories) in the file
// selector: each entry with its shell icon and its shown name, files before directories, and the renaming
// of the current entry. Everything else (keys, selection, checks, painting, definition keys, saved state)
// is the list control's (NListBoxT); entries are saved and found by their names.
//
// GUI thread only. The listing holds the window lock exclusively while it replaces the items; the rename
// prompt and the error box run outside the lock.

#include <cstdint>

#include "controls/lists/NListBoxItem.h"
#include "controls/lists/NListBoxT.h"
#include "core/files/NFile.h"
#include "core/text/NString.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/content/NContentData.h"

class NLayout;

// One listed entry, owned by the list. A new entry is enabled with a check box, unchecked, unselected.
struct NFileListBoxItem : NListBoxItemBaseWithFeatures {
    static constexpr uint8_t IsDirectoryKind = 0x01;  // kind: the entry is a directory

    NFileListBoxItem() = default;
    NFileListBoxItem(const NFileListBoxItem&) = delete;
    NFileListBoxItem& operator=(const NFileListBoxItem&) = delete;

    bool IsDirectory() const noexcept { return (kind & IsDirectoryKind) != 0; }
    // A new content made for each drawing or measuring: the display text (single line); the icon in front
    // of it, centred vertically, when the icon has a size; else a directory's standard "directory" icon.
    // The content refers to the item's icon, so it lives no longer than the drawing that asked for it.
    // Also known as NFileListBox::CreateItemContent.
    NSharedContent GetContent() const;
    // What the list saves and finds the entry by: its name.
    NString GetText() const { return name; }

    NString name;         // the file or directory name, without path
    NString displayText;  // what is shown, sorted on and offered for renaming
    uint8_t kind = 0;
    NBitmap icon;  // 16 x 16, or empty
};

// The base is also known as NListBoxT<NList<NFileListBoxItem,2>>.
class NFileListBox : public NListBoxT<NFileListBoxItem> {
public:
    // An empty owned item list, no directory, no filter. With icons the rows are at least 18 pixels high.
    // The definition loader makes it as (parent, ""), with icons and without directories.
    NFileListBox(NControl* parent, const NString& id, bool listDirectories = false, bool listIcons = true);
    // Also known as DestroyFileListControlMembers: the list control's destructor deletes the owned entries
    // (also known as DestroyFileDialogEntryList), the control's its children.
    ~NFileListBox() override;

    // Also known as NFileListBox::LoadDirectory.
    // Replaces the items by the entries of a directory: its sub-directories when showDirectories, then its
    // files passing the filter (null: every file), sorted, then actualises. The filter stays the caller's
    // and must outlive its use here. Throws "Could not access path \"{0}\" to get file list." when the
    // directory cannot be read, with the old items already gone.
    void ListDirectory(const NString& path, const NFileFilterList* fileFilter);
    // Asks for a new name of the current entry and renames it on disk (for a file, the filter's one
    // extension, when it has exactly one, is appended to the typed name); on success the entry takes the name, is sorted
    // into place and stays current. A failure shows the "Error" box; nothing is thrown. The parameter is
    // the click of the button it is connected to, and not used.
    void RenameCurrentItem(NOnClickParams* params = nullptr);
    // Asks "Are you sure you want to delete file "{0}"?" (for a directory: "... directory "{0}" and all
    // subdirectories?") for the current entry and, on Yes, deletes it (a directory with everything below
    // it) and lists the directory again. A failure shows the "Error" box; nothing is thrown. The parameter
    // is the click of the button it is connected to, and not used.
    // Also known as DeleteFileCommand.
    void AskDeleteCurrentItem(NOnClickParams* params = nullptr);
    // Adds "Rename" and "Delete" buttons (children of the list, connected to the two operations above) to
    // layout (null: a new bottom layout of the list); with the look "nobackground" when flat, else "button".
    void AddFileButtons(NLayout* layout, bool flat);

    // The directory listed last; empty until one is listed (shared lock).
    NString GetDirectory() const;
    // The directory joined with the current entry's name; empty without items.
    // Also known as NFileListBox::GetCurrentPath.
    NString GetCurrentItemPath() const;
    // The current entry's name; empty without items and for a directory.
    NString GetCurrentItemText() const;
    // The directory joined with the current entry's name (GetCurrentItemText); empty when that name is empty:
    // without items and for a directory (shared lock).
    NString GetSelectedFilePath() const;
    // The current entry's display text; empty without items.
    NString GetCurrentItemData() const;
    // A file's name without its extension when the filter holds exactly one extension; else the name.
    NString GetItemDisplayText(const NFileListBoxItem& item) const;
    // The first entry whose name equals name without regard to case; -1 when none does.
    int32_t FindItemByName(const NString& name) const;
    // Files before directories, each by display text without regard to case.
    void SortItems();

    NString directory;  // '/' separated; empty until listed
    bool showDirectories;
    bool showIcons;
    const NFileFilterList* filter = nullptr;  // the caller's
};

// Registers "filelistbox" with the control definition loader; a second call replaces it with the same.
void RegisterFileListCreators();
