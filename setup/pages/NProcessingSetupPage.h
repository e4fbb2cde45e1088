#pragma once
// NProcessingSetupPage: the wizard page "processing", during which the software is installed. Entering it
// makes the chosen folders, publishes them as path macros and starts the install thread, which copies the
// stored files into place, installs the program stub, registers the uninstall entry, creates the links and
// saves the installation state while the page shows what it is doing. The page can be left neither back,
// nor forward, nor by Exit; when the thread ends it moves on by itself, to the success page or, after an
// error box with the thread's message, to the error page.
//
// The window thread runs the page; the install thread writes only the four progress controls (through their
// locked setters), the definition's marks and its own error text. The window must not be destroyed while
// the installation runs (the wizard offers no way to leave the page then).

#include <cstdint>

#include "core/text/NString.h"
#include "core/text/NStringList.h"
#include "setup/install/NSetupThread.h"
#include "setup/wizard/NSetupPage.h"

class NControl;
class NProgressBar;
class NXMLItem;

class NProcessingSetupPage : public NSetupPage {
public:
    // The installation, run once per entry of the page.
    class InstallThread : public NSetupThread {
    public:
        InstallThread() = default;
        // Stops and waits for the body, which uses the error text.
        ~InstallThread() override;

        // The body (NProcessingSetupPage::InstallThread::Run): always 0. The library's failures end it
        // with their message in errorText; what was written before stays (there is no roll-back).
        int32_t Run();

        int32_t allUsers = 0;                  // the window's all-users flag, copied when the body starts
        NProcessingSetupPage* page = nullptr;  // the page that holds the thread; set before Start
        NString errorText;                     // empty unless the body failed

    protected:
        int32_t Body() override;
    };

    // The page with its header and the progress grid (labels "Actually performing", "Total progress",
    // "File progress"); the main path starts as the system's "data" folder.
    explicit NProcessingSetupPage(NSetupWindow* window);
    ~NProcessingSetupPage() override;

    // Checks the payload's names (CheckPayload without the stored files), adds the macro of every
    // <directory>'s "id" and takes the first one's path as the main path, then starts the install thread;
    // never skips. Names outside the folders, or a <directory> without "path" or "id", throw before the
    // thread starts. The thread checks the stored files first, with its progress on the page's total bar,
    // and only then creates every <directory>'s "path": the page shows and answers meanwhile.
    bool IsSkipped(int32_t direction) override;
    // Before anything is made: every name of the definition's "files" groups stays inside its folder ("The
    // installer names a file outside the installation's folders." otherwise) and, with storedFiles, every
    // stored file the installation reads unpacks whole ("The installer is corrupt, please download it
    // again." otherwise; progress, may be null, counts the bytes checked), so that a damaged installer ends
    // on the error page having installed nothing.
    static void CheckPayload(NSetupWindow& window, bool storedFiles = true, NProgressBar* progress = nullptr);
    // All false while the page is shown.
    bool CanGoNext() override;
    bool CanGoBack() override;
    bool CanExit() override;
    // Detaches the completion handler, then stops and waits for the thread.
    void OnExit() override;

    // The thread's completion, on the window thread: an error box and the error page when the thread left
    // an error text, else the next page.
    void OnInstallFinished(NOnThreadNotifyParams* params);

    NControl* phaseText = nullptr;          // "Info", bold
    NControl* operationText = nullptr;      // "FileInfo"
    NProgressBar* totalProgress = nullptr;  // "TotalProgess" (so spelled)
    NProgressBar* fileProgress = nullptr;   // "OpProgress"
    NString mainPath;                       // the first <directory>'s folder
    NStringList folders;                    // every <directory>'s folder, made by the thread after the check
    InstallThread installThread;
};

// Makes the processing page for the wizard window (NSetupWindowParts::processing).
NSetupPage* MakeProcessingSetupPage(NSetupWindow* window, NXMLItem* element);

struct NSetupWindowParts;
// Sets the processing page's maker in parts.
void InstallProcessingSetupPage(NSetupWindowParts& parts);
