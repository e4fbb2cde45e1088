#pragma once
// NFileDialog: the library's modal window for choosing a file to load or a name to save to. A path edit
// above a file selector (the directory tree and the file list), in save mode a
// file-name edit, a Filter button with a pop-up menu of the caller's filters, an empty panel for the
// caller's own controls, and OK and Cancel.
//
// Use: construct it under a fixed name (its window state is remembered under that name), CreateContents,
// optionally SetPath, ShowModal (1 after OK or a double-clicked file, 2 after Cancel), then GetFilePath.
// The filter list stays the caller's and must outlive the dialog. Save mode asks before a file is
// overwritten. GUI thread only.

#include <cstdint>
#include <memory>

#include "core/files/NFile.h"
#include "core/text/NString.h"
#include "gui/control/NControl.h"

class NButton;
class NEdit;
class NFileSelector;
class NMenu;
class NXMLItem;

class NFileDialog : public NControl {
public:
    // A filter: its display name and its extensions without '.', sorted without regard to case.
    using Filter = NFileFilter;

    // An empty dialog under id; CreateContents builds it.
    explicit NFileDialog(const NString& id);
    // The dialog under id, built at once.
    NFileDialog(const NString& id, bool saveMode, const NString& caption, const NFileFilterList* filters,
                const NString& rootPath, uint16_t selectorOptions);
    ~NFileDialog() override;

    // Builds the window: a third of its monitor's work area each way, the path row, the selector of rootPath
    // (empty: the whole computer) filtered by filters (null or empty: every file), in save mode the
    // file-name edit, the Filter button when there are filters, the custom panel, OK and Cancel. The list
    // shows the root folder (through the first filter) at once.
    void CreateContents(bool saveMode, const NString& caption, const NString& rootPath, const NFileFilterList* filters,
                        uint16_t selectorOptions);

    // Enters a folder: a path relative to the selector's root ("../" climbs out of it), or an absolute one.
    // A folder that is not accessible shows "Sorry, this directory is not accessible." and changes nothing.
    // notRemembered keeps a remembered "Path" from overriding it when the window state is restored.
    void SetPath(const NString& path, bool notRemembered);
    // Makes the named file current and, in save mode, puts its name (without the filter's single
    // extension) into the file-name edit, wholly selected.
    void SetFileName(const NString& name, bool notRemembered);
    // Makes the filter at FilterIndex the active one: the list is filtered by it and the Filter button
    // shows it.
    void ApplyFilter();
    // The Filter button's pop-up of the filters (only with two or more), shown modelessly: it returns at
    // once, and the choice is applied when the menu closes (OnFilterChosen).
    void ShowFilterMenu();
    // A chosen filter index; a negative one (no choice) changes nothing.
    void OnFilterChosen(int64_t index);

    // The display text of filter index: "Name (ext;ext)", or the name alone; empty without that filter.
    NString GetFilterText(int32_t index) const;
    // The full path of the current folder.
    NString GetCurrentPath() const;
    // Save mode: the file-name edit's text, with the active filter's single extension added when it does
    // not end with it already. Open mode: the current file's name; empty without one.
    NString GetFileName() const;
    // The current folder joined with GetFileName.
    NString GetFilePath() const;
    // Closes with result; for 1 in save mode an existing file is overwritten only after a Yes.
    void CloseWithResult(int32_t result);
    // Copies the list's current file name (without the active filter's single extension) into the
    // file-name edit, wholly selected; nothing in open mode or for a folder entry.
    // Also known as NFileDialog::TakeFileName.
    void TakeSelectedFileName();

    // The dialog's state: the window's placement, "Selector", "Custom", "filterindex" (two or more
    // filters), "Path" and "FileName".
    bool SaveState(NXMLItem* element) override;
    void LoadState(NXMLItem* element) override;

    // Runs a dialog under dialogName for owner with one filter of filterName and the ';'-separated
    // extensions (empty pieces dropped, sorted), over the whole computer; true with path set to the chosen
    // file after OK, false (path unchanged) otherwise.
    static bool Choose(NControl* owner, const NString& dialogName, bool save, const NString& caption,
                       const NString& filterName, const NString& extensions, NString& path);
    // The preset window's chooser, to save or to open, both under "ExportPresets".
    static bool ChoosePresetFile(NControl* owner, bool save, const NString& caption, const NString& filterName,
                                 const NString& extensions, NString& path);
    // The custom sample's chooser: "AudioFileAnalysis", to open.
    static bool ChooseAudioFile(NControl* owner, const NString& caption, const NString& filterName,
                                const NString& extensions, NString& path);

    // Handlers.
    void OnPathEntered(NOnNotifyParams* params);
    // The selector's folder changed: the path edit shows it. Also known as NFileDialog::OnFolderChange.
    void OnDirectoryChanged(NOnNotifyParams* params);
    // The file list's current entry changed or was clicked: a file (not a folder) names itself in the
    // file-name edit. Also known as NFileDialog::OnFileSelect.
    void OnFileClicked(NOnNotifyParams* params);
    void OnFileActivated(NOnNotifyParams* params);
    void OnOk(NOnClickParams* params);
    void OnFilterButton(NOnClickParams* params);
    void OnFilterMenuClosed(NOnNotifyParams* params);
    // The filter menu goes without telling the dialog of its closing.
    void ReleaseFilterMenu();

    NEdit* PathEdit = nullptr;          // "path"
    NFileSelector* Selector = nullptr;  // "fileselector"
    NEdit* FileNameEdit = nullptr;      // "filename"; null in open mode
    NButton* FilterButton = nullptr;    // "filter"; null without filters
    NControl* CustomPanel = nullptr;    // "custom"
    NButton* OkButton = nullptr;        // "ok"
    NButton* CancelButton = nullptr;    // "cancel"
    std::unique_ptr<NMenu> FilterMenu;  // the last "FilterMenu"
    const NFileFilterList* Filters = nullptr;
    int32_t FilterIndex = 0;
    NFileFilterList ActiveFilter;  // a copy of the chosen filter
    // The dialog's two window flags.
    bool SaveMode = false;
    bool AskBeforeOverwriting = false;

private:
    int32_t FilterCount() const noexcept { return Filters != nullptr ? Filters->Count() : 0; }
    // The active filter's one extension when it has exactly one, else empty.
    NString SingleExtension() const;
    // Puts name into the file-name edit, less the active filter's single extension, wholly selected.
    void ShowFileName(const NString& name);
};
