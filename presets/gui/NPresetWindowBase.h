#pragma once
// NPresetWindowBase: what every preset window shares, whatever type its manager stores: the window's
// copy of the preset document with its folder tree, the folder tree and preset list with their button
// rows, the list rebuilt for the selected folder, the restored state, and the handlers that do not
// depend on the stored type (folders, export, import, deleting a preset). NPresetManagerT<X>::
// PresetWindow adds the steps that do (a row's content, loading, adding and replacing a preset).
//
// Every change goes to the window's document first and is then written whole to the preset file;
// a file read only in part is never written, and one changed since is read again first
// (NPresetDocument). Handlers report an NException in the error box over the window and return; Cancel or "No" changes
// nothing. GUI thread only.

#include <cstdint>

#include "controls/lists/NListBox.h"
#include "controls/trees/NTreeControlT.h"
#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "core/time/NDateTime.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"
#include "presets/NPresetDocument.h"
#include "presets/NPresetManagerBase.h"
#include "presets/NPresetTree.h"

class NButton;
class NLayoutBottom;

// The folder tree of a preset window: its rows are the document's folder nodes.
using NPresetTreeControl = NTreeControlT<NPresetTree>;

class NPresetWindowBase : public NWindow {
public:
    // The file selection of the dialogs layer for export (save true) and import: true and the chosen
    // path, false when the user cancelled. Export and import do nothing while none is installed.
    // The file dialog (NFileDialog::ChoosePresetFile) unless replaced.
    using FileChooser = bool (*)(NControl* owner, bool save, const NString& title, const NString& filterName,
                                 const NString& extensions, NString& path);
    static FileChooser fileChooser;

    // The online preset exchange (NPresetExchangeWindow::Run unless a test installs another): the number
    // of presets it brought into the preset file (0: none); NException on failure. None runs while null.
    using OnlineExchange = int32_t (*)(NPresetManagerBase& manager, const NString& exchangeId, NControl* parent);
    static OnlineExchange onlineExchange;
    // Whether the exchange is due at now: no "LastOnlineExchange" on the document's root, or that time
    // more than intervalDays days before now (to the second). A text that is no date and time counts as
    // due.
    static bool IsExchangeDue(NXMLItem& root, const NDateTime& now, int32_t intervalDays);

    ~NPresetWindowBase() override;

    // Relayout, then the preset list rebuilt.
    void UpdateLayout() override;
    // Restores the tree's state first, fills the list for the restored folder, restores the list's
    // state, then shows the pending preset (once).
    void LoadState(NXMLItem* element) override;

    // Rebuilds the preset list from the selected folder (Root when none is selected), sizes its
    // columns to the widest row plus 10 and sets the buttons' enable states. Nothing until the window
    // is built. Also known as NPresetManagerT::PresetWindow::RefreshItems.
    void Actualise();
    // Writes the whole document to the preset file.
    void SaveDocument();
    // Selects the folder holding preset (an element of the window's document) and its row.
    void SelectPreset(NXMLItem* preset);
    // The selected folder; null when none.
    NPresetTree* SelectedFolder() const;
    // The element of the selected row; null without a valid selection.
    NXMLItem* SelectedPreset() const;

    // ---- Handlers (connected to the buttons and the list) ------------------------------------------

    void OnNewFolder();
    void OnRenameFolder();
    void OnDeleteFolder();
    // Also known as NPresetManagerT::PresetWindow::OnExportFolder.
    void ExportDirectory();
    // Also known as NPresetManagerT::PresetWindow::OnImportFolder.
    void ImportDirectory();
    void OnLoadPreset();
    void OnAddPreset();
    void OnReplacePreset();
    void OnDeletePreset();

    // The document, its file path and its folder tree. Also known as the window's Document, FilePath and Root.
    NPresetDocument Presets;
    NPresetTreeControl* Tree = nullptr;
    NButton* RenameFolderButton = nullptr;
    NButton* DeleteFolderButton = nullptr;
    NButton* ExportButton = nullptr;
    NButton* ImportButton = nullptr;
    NButton* LoadButton = nullptr;
    NButton* ReplaceButton = nullptr;
    NButton* DeletePresetButton = nullptr;
    NXMLItem* PendingPreset = nullptr;  // shown once the saved state is restored
    NListBox* PresetList = nullptr;
    // The element of each list row, in row order. Also known as the rows' tags (kind 1, not owned).
    NList<NXMLItem*> RowPresets;
    NCloseButtonRow CloseButtonRow;  // the bottom row of the window and its Close button

protected:
    // Builds the window and its controls for the manager (a top-level window of parent's window); the
    // preset file is read, and rewritten when presets were compressed. An unreadable file gives what
    // could be read, which is shown but never written; a folder without "Name" throws. With an exchange id, a due online exchange runs
    // first and the file is read again when it brought presets.
    NPresetWindowBase(NPresetManagerBase& manager, const NString& exchangeId, int32_t exchangeInterval,
                      NControl* parent);
    // Called by the stored type's window once it is whole: the list can be filled, and the preset at
    // currentIndex of the collected list (when there is one) is shown and kept pending.
    void FinishBuilding(int32_t currentIndex);

    // The stored type's steps.
    virtual bool MakeRowContent(NXMLItem& preset, NSharedContent& content) = 0;
    virtual void LoadPresetElement(NXMLItem& preset) = 0;
    virtual bool AddPresetElement(NPresetTree& folder) = 0;
    virtual void ReplacePresetElement(NXMLItem& preset) = 0;

private:
    // Runs a handler's body; an NException is shown in the error box.
    template <class Body>
    void Guarded(const Body& body);
    bool Confirm(const char* question);
    bool AskName(const char* info, NString& text);
    // Selects node in the tree (no notification) and forgets the cached top row, before the nodes it
    // may have stood on are deleted.
    void MoveTreeSelection(NPresetTree* node);
    void Refresh();
    void ClickNewFolder(NOnClickParams*) { OnNewFolder(); }
    void ClickRenameFolder(NOnClickParams*) { OnRenameFolder(); }
    void ClickDeleteFolder(NOnClickParams*) { OnDeleteFolder(); }
    void ClickExport(NOnClickParams*) { ExportDirectory(); }
    void ClickImport(NOnClickParams*) { ImportDirectory(); }
    void ClickLoad(NOnClickParams*) { OnLoadPreset(); }
    void ClickAdd(NOnClickParams*) { OnAddPreset(); }
    void ClickReplace(NOnClickParams*) { OnReplacePreset(); }
    void ClickDeletePreset(NOnClickParams*) { OnDeletePreset(); }
    void OnEnterKey(NOnNotifyParams*) { OnLoadPreset(); }
    void OnFolderSelected(NOnNotifyParams*) { Actualise(); }

    bool built_ = false;
};
