#pragma once
// NSetupApplication: the setup program's module object. Run chooses what the program is in this run from
// its arguments, from what is appended to its own file and from what lies beside it:
//   - the checksum command ("md5" [file]): the MD5 digest of a file written to file + ".md5";
//   - the installed copy of an installation (no payload, a "setup.state" beside it): the update manager
//     ("update"), the self-replacement ("updatesetup", or a program file named "updatesetup") or the
//     uninstaller;
//   - an installer reading its setup definition from its payload or from "setup.dat" (checked against
//     "setup.dat.md5" first): an update package or the install wizard, and the downloader when no setup
//     definition can be read.
// Arguments compare without regard to case. Everything runs on the program's main thread, which is the GUI
// thread.
//
// The windows that other parts of the program build (update manager, package installer, uninstaller,
// downloader) and the message boxes are reached through SetupApplicationHooks(), so that tests can stand in
// for the modal ones (and the downloader can be installed where it is built).

#include <cstdint>

#include "core/text/NString.h"
#include "core/text/NStringList.h"
#include "hosts/module/gui/NWindowsModule.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/payload/NSizeStream.h"
#include "streams/NStdFileStream.h"

class NSetupApplication;
class NStream;
class NXMLItem;

struct NSetupApplicationHooks {
    // The update manager in list mode, reading "setup.state" from the current directory.
    void (*runUpdateManager)(NSetupApplication& application) = nullptr;
    // The update manager in single-item mode installing the package item from stream into the installation
    // in the current directory; true when the package was installed.
    bool (*showPackageInstaller)(NXMLItem& item, NStream& stream) = nullptr;
    // The uninstaller window, shown modally without owner. An NException it throws (a "setup.state" without
    // "name" or "mainpath") reaches Run, which shows that the installer is corrupt.
    void (*runUninstaller)(NSetupApplication& application) = nullptr;
    // The downloader on the payload stream (at its start); a stream that is not a downloader document
    // throws, and Run then shows that the installer is corrupt. Default: RunDownloader.
    void (*runDownloader)(NSetupApplication& application, NStream& source) = nullptr;

    // The modal boxes without owner: an error box, a Yes/No question (true for Yes, default Yes) and the
    // text dialog that shows a digest. Defaults: NMessageDialogWindow, NEditTextDialog; without a GUI root
    // the error goes to the system's message box.
    void (*showError)(const NString& text) = nullptr;
    bool (*askQuestion)(const NString& text) = nullptr;
    void (*showText)(const NString& info, const NString& text) = nullptr;
    // The program's last word when its run failed outright (the module could not be made, or the run threw):
    // the system's message box without owner, whatever the state of the GUI.
    void (*showFatal)(const NString& text) = nullptr;
    // The pause between two attempts of the self-replacement. Default: the thread sleeps.
    void (*wait)(int32_t milliseconds) = nullptr;
    // Makes the GUI root when none exists (Run's first step). Default: a textured style on the platform's
    // window system, the module owning the root.
    void (*startGui)(NSetupApplication& application) = nullptr;
};

// The process's hooks; the defaults are in place from the start.
NSetupApplicationHooks& SetupApplicationHooks();

class NSetupApplication : public NWindowsModule {
public:
    NSetupApplication();
    ~NSetupApplication() override;

    // The run's mode (above); 0, or -1 when the user declines to install from a corrupt "setup.dat".
    // NException never leaves it: a failure outside the roads shows "The installer is corrupt, please
    // download it again.".
    int32_t Run() override;

    // ---- The roads ---------------------------------------------------------------------------------------

    // The install wizard on the library, then, when the definition has "updateaddress" and its
    // <executeupdate enabled> (default "1") is not 0 and an installation was made, the update manager in
    // the installed program's folder. Failures pass to the caller.
    void RunSetupWizard();
    // Installs the update package: finds the installation through its uninstall registry entry (named by
    // "installationname", else "name"), installs the <updateinformation> item there and, once it is installed, leaves
    // this program's stub as the installation's "setup.exe". No installation found: an error box. The package
    // installer's failures pass to the caller.
    void RunUpdatePackage();
    // The hooks' update manager and package installer.
    void RunUpdateManager();
    bool ShowPackageInstaller(NXMLItem& item, NStream& stream);

    // ---- The services of Run ------------------------------------------------------------------------------

    // The checksum command on the second argument (or "setup.dat"); failures are shown in an error box.
    void RunChecksumCommand();
    // Copies the program's own file over "setup.exe" in directory: written beside it once, then moved over
    // it whole, the move retried for a locked target up to MaxReplaceAttempts times, ReplaceRetryMilliseconds
    // apart; gives up silently, leaving the old file and no copy.
    void ReplaceInstalledSetup(const NString& directory);
    // Checks "setup.dat" in the current directory against the first line of "setup.dat.md5" (case of the
    // hexadecimal digits ignored). A mismatch asks whether to install anyway; false when the user answers
    // No. A missing or unreadable digest file skips the check (true).
    bool CheckSetupDataIntegrity();

    static constexpr int32_t MaxReplaceAttempts = 10000;
    static constexpr int32_t ReplaceRetryMilliseconds = 1000;
    static constexpr int32_t IntegrityBlockSize = 1048576;

    // ---- Fields ------------------------------------------------------------------------------------------

    NSfx* payloadStream = nullptr;    // the payload window on the program's file, while Run runs
    NStdFileStream setupFile;         // "setup.dat" when the program carries no payload
    NStream* sourceStream = nullptr;  // the stream the definition is read from
    NLargeResourceLibrary library;    // the opened setup library: the definition's root
};

// The process's setup application (null before NCreateModuleInstance made it, or when it is another kind
// of module).
NSetupApplication* GetSetupApplication() noexcept;
