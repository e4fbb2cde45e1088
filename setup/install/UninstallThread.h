#pragma once
// UninstallThread: the removal of an installation on a worker thread, for the uninstaller window. It walks
// the installation state in removal mode (files, then folders), removes the start-menu links, the uninstall
// registry entry and last the state file "setup.state"; the program stub "setup.exe" and the main folder
// stay. Its end notification (EndEvent) runs on the window thread (NSetupThread).
//
// The owner fills the fields below on the window thread, then calls Start; it reads walker.errorCount and
// completed once the end notification has arrived. While the body runs, the owner leaves the state
// document, the main path and the two controls alone; the controls are written only through their setters,
// which take the window lock.

#include <cstdint>

#include "core/text/NString.h"
#include "setup/install/NSetupThread.h"
#include "setup/install/SetupFileWalker.h"

class NControl;
class NProgressBar;
class NXMLItem;

class UninstallThread : public NSetupThread {
public:
    UninstallThread() = default;
    // Stops and waits for the body, which uses the walker.
    ~UninstallThread() override;

    // The body: 0 when it reaches its end. A registry or state-file failure escapes (the thread's result is
    // then -1); what was removed before stays removed. Removals that fail are counted in walker.errorCount,
    // and a link removal that fails in the start-menu programs folder and in the start-menu folder counts one.
    int32_t Run();

    // ---- Set by the owner before Start -----------------------------------------------------------------
    // Also known as the owner window: the uninstaller window lends these four of its own.
    NXMLItem* state = nullptr;         // the loaded "setup.state" document; not owned
    NString mainPath;                  // its "mainpath": where the state file lies
    NControl* statusText = nullptr;    // "Removing files...", "Done."; not owned, may be none
    NProgressBar* progress = nullptr;  // the files removed of the walk; not owned, may be none

    // ---- Results -----------------------------------------------------------------------------------------
    SetupFileWalker walker;  // its errorCount is the thread's error count
    uint8_t allUsers = 0;    // the state's "adminrights", read when the body starts
    // The body reached its end. Kept here rather than read from the exit code, which waiting for the thread
    // resets when it releases the system thread.
    bool completed = false;

protected:
    int32_t Body() override;
};
