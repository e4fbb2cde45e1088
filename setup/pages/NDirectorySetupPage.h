#pragma once
// NDirectorySetupPage: the wizard step on which the user sees and changes the destination folders. One
// row per Windows <directory> (label, edit, "Browse" button, information text); every entry fills the
// rows with defaults (remembered in "DefaultPaths.xml", else from the definition), only rows that an
// enabled component uses are editable, and the page is skipped when none is. Leaving it (also when it is
// skipped) writes each folder as the <directory> element's "path" and remembers the folders of directories
// with "StoreSystemDefaults" for the next installation; 64-bit configurations remember their own.
//
// "DefaultPaths.xml" is outside data: a missing, unreadable or foreign file means no remembered folders,
// and a file that cannot be written is simply not written. Window thread only.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "setup/wizard/NSetupPage.h"

class NButton;
class NEdit;
class NXMLItem;

class NDirectorySetupPage : public NSetupPage {
public:
    // Builds the rows. Throws the required-attribute failure for a Windows <directory> without "id" or
    // "name".
    NDirectorySetupPage(NSetupWindow* window, const NString& id);

    // Fills the rows with their defaults, then answers UpdateDirectoryRows.
    bool IsSkipped(int32_t direction) override;
    // SaveDefaultPaths: always true.
    bool OnNext() override;
    // Enables the rows used by an enabled <files> or <copy> and disables the others; true when no row is
    // used. Throws the required-attribute failure for an enabled element without "destination".
    virtual bool UpdateDirectoryRows();

    // The remembered folders' file: the user's application-data maker folder, "Orvendel" once more,
    // "DefaultPaths.xml". Neither folder is made here.
    static NString GetDefaultPathsFile();
    // The "id" a directory is remembered under: its id, followed by "64" for a 64-bit configuration.
    NString GetRememberedId(NXMLItem& directory) const;
    // The row's <directory> element.
    static NXMLItem* GetRowElement(NEdit& edit);
    // The text with the setup window's path macros expanded (NSetupWindow::ExpandPathMacros).
    NString ExpandPathMacros(const NString& text) const;

    NList<NEdit*> edits;            // children, in row order
    NList<NButton*> browseButtons;  // children, in row order

private:
    void LoadDefaults();
    // The default folder of one row.
    NString ChooseDefault(NXMLItem& directory, NXMLItem& remembered);
    bool SaveDefaultPaths();
    void OnBrowse(NOnClickParams* params);
};

// Makes the directory page for the wizard window (NSetupWindowParts::directories).
NSetupPage* MakeDirectorySetupPage(NSetupWindow* window, NXMLItem* element);
