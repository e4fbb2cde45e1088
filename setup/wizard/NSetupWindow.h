#pragma once
// NSetupWindow: the frame of the install wizard. Built on the setup payload's library, which is also the
// root element of the setup definition ("install"), it offers to remove older installations, builds the
// path macros, the frame (header, side picture, page area, button bar) and one page per step the
// definition asks for, then enters the first page; from then on the pages drive the wizard (NSetupPage).
// The window holds the state that the pages, the install thread and the installer road share.
//
// Pages that other components build (configuration, components, directories, processing) are reached
// through NSetupWindowParts, so that the window builds whichever of them exist; the look-up and removal of
// older installations can be replaced there too. Window thread only.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "core/text/NStringList.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/control/NControl.h"
#include "setup/system/NPathMacros.h"

class NButton;
class NInfoSetupPage;
class NLargeResourceLibrary;
class NLayoutSwitch;
class NSetupPage;
class NSetupWindow;
class NXMLItem;

// The parts of the wizard that other components provide. A null maker leaves its page out of the chain.
struct NSetupWindowParts {
    // Makes a page (a child of window, which owns it) for the definition's element of that step.
    using PageMaker = NSetupPage* (*)(NSetupWindow* window, NXMLItem* element);
    // The uninstaller ("UninstallString") of the installation registered under name, or the empty text.
    // May throw NException (a missing entry), which passes the installation over. Null: the system's
    // uninstall entries below HKEY_LOCAL_MACHINE.
    using UninstallerLookup = NString (*)(const NString& name);
    // Runs an older installation's uninstaller with the single argument "uninstall" and waits for it.
    using UninstallerRunner = void (*)(const NString& path);

    PageMaker configuration = nullptr;  // <configuration>
    PageMaker components = nullptr;     // <files>
    PageMaker directories = nullptr;    // <directory>
    PageMaker processing = nullptr;     // always, when set (element: null)
    UninstallerLookup uninstallerLookup = nullptr;
    UninstallerRunner uninstallerRunner = nullptr;  // null: NFile::Execute
};

// The parts every wizard is built with; set them before the first window is made.
NSetupWindowParts& SetupWindowParts() noexcept;

class NSetupWindow : public NControl {
public:
    // Builds the whole wizard on definition (not owned; it must outlive the window) and enters its first
    // page. Throws NException when the definition lacks the root's "name", a picture or licence entry
    // cannot be read, or a page cannot be built; nothing built is left behind then.
    explicit NSetupWindow(NLargeResourceLibrary* definition);
    ~NSetupWindow() override;

    // Refused while the current page cannot be left: closing then would destroy the controls the install
    // thread still writes into, a crash.
    bool OnCloseRequest(NOnClickParams* params) override;

    // The definition's root element (the library itself).
    NXMLItem* GetDefinitionRoot() const noexcept;

    // ---- Path macros (the table in pathMacros) -----------------------------------------------------------
    // Rebuilds the macro table from the system folders, without " (x86)" for a 64-bit configuration.
    void CreatePathMacros();
    // Appends the macro "{name}" with value.
    void AddPathMacro(const NString& name, const NString& value);
    // text with every macro replaced.
    NString ExpandPathMacros(const NString& text) const;

    // ---- Fields ------------------------------------------------------------------------------------------
    NBitmap sidePicture;    // the decoded <leftimage>
    NBitmap headerPicture;  // the decoded <topimage>
    // The chain in order, then the abort page, then the error page; the pages are child controls.
    NList<NSetupPage*> pages;
    NButton* exitButton = nullptr;
    NButton* nextButton = nullptr;
    NButton* previousButton = nullptr;
    NInfoSetupPage* errorPage = nullptr;
    NInfoSetupPage* abortPage = nullptr;
    NSetupPage* currentPage = nullptr;            // set by NSetupPage::Activate
    NString productName;                          // the root's "name"
    NLargeResourceLibrary* definition = nullptr;  // not owned
    // Also known as the macro names and macro values lists: names in braces and their folders.
    NPathMacros pathMacros;
    NString configurationId;  // "id" of the chosen <configuration>; empty until one is chosen
    // Full path of the setup program copied into the installation; set by the install thread.
    NString installedSetupProgram;
    int32_t componentSelection = 0;       // non-zero: the component page is shown
    int32_t allUsers = 0;                 // install for all users (written as "adminrights")
    int32_t x64 = 0;                      // the chosen configuration is 64-bit
    NLayoutSwitch* pageSwitch = nullptr;  // owned by the window's layouts

private:
    void RemoveOlderInstallations();
    void BuildFrame(const NString& title);
    void BuildPages();
    void BuildButtons();
    void LoadPicture(NXMLItem* element, NBitmap& picture);
    void AddPage(NSetupPage* page);
    void OnExitClick(NOnClickParams* params);
    void OnNextClick(NOnClickParams* params);
    void OnPreviousClick(NOnClickParams* params);
};
