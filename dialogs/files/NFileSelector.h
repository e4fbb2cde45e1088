#pragma once
// NFileSelector: the centre of a file-selection window: a directory tree and the list of the selected
// folder's files side by side in a splitter, kept in step. Selecting a folder in the tree lists it (files
// passing the filters in force); double-clicking a listed folder enters it; double-clicking a file posts
// OnFileActivated, so that an owner that closes its window does so after the list has finished with the
// click. The selector creates its root folder on disk when missing; window definitions make one with
// "fileselector".
//
// A folder that cannot be reached (missing, no directory, a drive without medium) leaves the list disabled
// and empty until an accessible one is chosen. GUI thread only; every operation holds the window lock.

#include <cstdint>
#include <memory>

#include "core/files/NFile.h"
#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "gui/control/NControl.h"

class NDirectoryTreeControl;
class NDirectoryTreeControlAccess;
class NFileListBox;
class NXMLItem;

// A filter's display text: "Name (ext1;ext2)", or the name alone when it has no extensions.
NString FormatFileFilterText(const NFileFilter& filter);

class NFileSelector : public NPanel {
public:
    // Option bits.
    static constexpr uint16_t Captions = 0x01;          // "Directory tree" and "Available files" captions
    static constexpr uint16_t DirectoryButtons = 0x02;  // directory operations under the tree
    static constexpr uint16_t FileButtons = 0x04;       // "Rename" and "Delete" under the list
    static constexpr uint16_t FolderIcons = 0x10;       // the tree shows folder icons
    static constexpr uint16_t FileIcons = 0x20;         // the list shows file icons
    static constexpr uint16_t NoIconsForOneExtension =
        0x40;                                          // with FileIcons: none when the filters hold one extension
    static constexpr uint16_t NoDirectoryTree = 0x80;  // the tree is hidden, the list fills the selector
    // What every file dialog passes.
    static constexpr uint16_t StandardOptions = 0x76;

    // The tree of rootPath (empty: the whole computer) and an empty list; filters (null: every file) stay
    // the caller's and must outlive the selector.
    NFileSelector(NControl* parent, const NString& id, const NString& rootPath, const NFileFilterList* filters,
                  uint16_t options);
    // As made for the definition "fileselector": the whole computer, no filters, the standard options.
    NFileSelector(NControl* parent, const NString& id);
    ~NFileSelector() override;

    // Always 3, as the list and tree controls answer.
    uint8_t GetOverlayState() override { return 3; }
    // The own help as "info", the translated "File selector" as "controlname" and the description of the
    // selector as "control".
    void GetHelpInfo(NXMLItem& info) override;
    bool HasBuiltInHelp() override { return true; }
    // The tree first (and the splitter), then the folder is listed, then the list's own state.
    void LoadState(NXMLItem* element) override;

    // Lists the tree's current folder into the list, then selects fileName when it is not empty; an
    // inaccessible folder disables and empties the list. An NException of the listing passes on.
    void RefreshFileList(const NString& fileName);
    // Makes the entry named name (without regard to case) current, without notification; nothing when
    // there is none.
    void SelectFile(const NString& name);
    // Selects the folder (relative to the tree's root) without notification, then lists it.
    void SetPath(const NString& path, const NString& fileName);
    // Replaces the filters (the caller's, outliving their use) and lists the folder again, keeping the
    // current file when it still passes.
    void SetFilters(const NFileFilterList* filters);
    // The full path of the tree's selected folder (the root's when none is selected).
    NString GetCurrentPath() const;
    // The display text of the first filter in force (the active one); empty without filters.
    NString GetFilterText() const;

    const NFileFilterList* Filters = nullptr;
    NDirectoryTreeControl* DirectoryTree = nullptr;  // "DirectoryTree", a child
    NFileListBox* FileList = nullptr;                // "FileList", a child
    // The tree's selection changed (called after the list was refreshed).
    NEvent<NOnNotifyParams> OnDirectoryChanged;
    // The list was clicked.
    NEvent<NOnNotifyParams> OnFileClicked;
    // A file entry was double-clicked (posted).
    NEvent<NOnNotifyParams> OnFileActivated;

private:
    void OnTreeSelection(NOnNotifyParams* params);
    void OnListClick(NOnClickParams* params);
    void OnListDoubleClick(NOnClickParams* params);
    void OnListSelection(NOnNotifyParams* params);
    void FireNow(NEvent<NOnNotifyParams>& event);

    std::unique_ptr<NDirectoryTreeControlAccess> treeAccess_;
};

// Registers "fileselector" with the control definition loader; a second call replaces it with the same.
void RegisterFileSelectorCreators();
