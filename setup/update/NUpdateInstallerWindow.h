#pragma once
// NUpdateInstallerWindow: the installed setup program's update manager. In list mode it asks the update
// server for its index (QueryUpdateIndex), lists the updates (always installed) and the optional
// packages (ticked by the user), then downloads and installs them one after another on its processing
// thread; in single-item mode it installs the one package its caller hands it. Either way it reports the
// outcome in a box and closes with result 1.
//
// The installation state "setup.state" is read from the folder the window is given (the current folder
// by default: the start-up makes it the installation's main folder) and saved there after each item.
// Threads: the constructor, QueryUpdateIndex, the handlers and UpdateSummary run on the GUI thread;
// ProcessUpdates with every download and installation on the processing thread, which reaches the
// controls only through their setters (window lock) and reads the package ticks under the window's lock.

#include <cstdint>

#include "controls/lists/NListBox.h"
#include "core/containers/NList.h"
#include "setup/install/NSetupThread.h"
#include "gui/control/NControl.h"
#include "gui/content/NControlContent.h"
#include "setup/update/NSignedDigestList.h"
#include "setup/update/NUpdateInstaller.h"
#include "setup/update/NUpdateServer.h"
#include "streams/xml/NXMLItem.h"

class NButton;
class NLayoutSwitch;
class NProgressBar;
class NSetupProgressText;
class NStream;
struct NOnClickParams;

class NUpdateInstallerWindow : public NWindow {
public:
    // A list of offers: one rich-text row per element of its list (size, date, name and description).
    class ListBoxType : public NListBox {
    public:
        ListBoxType(NControl* parent, const NString& id, NList<NXMLItem*>* offers);
        // Rebuilds the rows from the list, under the window's lock.
        void Refresh();
        // Whether the item at index is ticked, under the window's lock; false past the end.
        bool IsTicked(int32_t index) const;

        NList<NXMLItem*>* offers;
    };

    // Its end reaches the window thread as the setup threads' ends do (NSetupThread).
    class NProcessingThread : public NSetupThread {
    public:
        // Asks the body to stop after its current item and waits for it, while this thread's own parts
        // still exist.
        ~NProcessingThread() override;

        NUpdateInstallerWindow* owner = nullptr;

    protected:
        int32_t Body() override;
    };

    // singleItem: the one element to install (single-item mode), or null (list mode). stateFolder: where
    // "setup.state" lies; empty: the current folder. Throws "Software definition file has not been found.
    // Please reinstall the application." when the state cannot be read or has no "mainpath".
    explicit NUpdateInstallerWindow(NXMLItem* singleItem, const NString& stateFolder = NString());
    ~NUpdateInstallerWindow() override;

    // Derives the server address, fetches the index and fills both lists; with nothing to offer it says
    // so and closes the window. Throws transport and reply failures.
    void QueryUpdateIndex();
    // One GET of the server's prefix followed by query into target (label unused).
    void DownloadFromUpdateServer(const NString& query, const NString& label, NStream& target, NProgressBar* progress);
    // Downloads the element's package into memory and installs it; true when the installer must exit.
    bool DownloadUpdate(NXMLItem& element);
    // NUpdateInstaller::InstallUpdate on the window's state and controls.
    bool InstallUpdate(NXMLItem& element, NStream& stream);
    // The counts and sizes of what is to be processed; enables the process button when there is any.
    void UpdateSummary();
    // The processing thread's work: 1 when processing stopped for a restart, else 0.
    int32_t ProcessUpdates();

    void OnProcess(NOnClickParams* params);
    void OnExit(NOnClickParams* params);
    void OnPackageCheck(NOnItemParams<NListBoxItem*>* params);
    void OnProcessingFinished(NOnThreadNotifyParams* params);
    // The system's close (the caption's close box, Alt+F4): while processing, what Exit does; the window
    // stays until the thread's outcome is shown.
    bool OnCloseRequest(NOnClickParams* params) override;

    // The rich-text row of an offer: size, date-time, name and description without line feeds.
    static NString RowText(const NXMLItem& element);

    NButton* processButton = nullptr;
    NButton* exitButton = nullptr;
    NLayoutSwitch* pageSwitch = nullptr;
    NControl* settingsPage = nullptr;
    NControl* processingPage = nullptr;
    NControlContent* summaryText = nullptr;
    NControlContent* descriptionText = nullptr;
    NSetupProgressText* fileInfoText = nullptr;  // shows the texts written into its caption content
    NProgressBar* totalProgress = nullptr;
    NProgressBar* fileProgress = nullptr;
    ListBoxType* updateListControl = nullptr;
    ListBoxType* packageListControl = nullptr;

    NString mainFolder;
    NXMLItem state;
    NDateTime installed;
    NXMLItem updateIndex;
    // The server's signed digests of the index and the packages, loaded with the index.
    NSignedDigestList digests;
    NUpdateServerAddress address;
    // The server's port; 80 but in tests.
    uint16_t serverPort = 80;
    NList<NXMLItem*> updateList;
    NList<NXMLItem*> packageList;
    int32_t itemsToProcess = 0;
    NXMLItem* singleItem = nullptr;
    // The single item's package; set by the caller before the window is shown. Not owned.
    NStream* singleItemStream = nullptr;
    // The processing context: the walk's record and the state it installs into.
    NUpdateInstaller installer;
    // The failure that ended processing; empty after success.
    NString errorText;
    // Set when the single item was installed.
    bool singleItemInstalled = false;
    // Last, so that it is destroyed first: its destructor waits for the thread, which uses the above.
    NProcessingThread processingThread;

private:
    bool processingStarted_ = false;
};

// The update manager in list mode on the installation in the current folder: built, prepared, the index
// queried, and shown modally when anything is offered. Failures pass to the caller.
void RunUpdateManager();
// The update manager in single-item mode installing item from stream into the installation in the
// current folder, shown modally; true when the item was installed. Failures of the construction pass to
// the caller.
bool ShowUpdatePackageInstaller(NXMLItem& item, NStream& stream);
