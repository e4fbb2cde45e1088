#include "setup/app/NSetupApplication.h"

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "controls/buttons/NCaptionBarButtonMaker.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "dialogs/NEditTextDialog.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/NProgressWindow.h"
#include "gui/content/NContentData.h"
#include "gui/windows/NWindows.h"
#include "hosts/module/NModuleSystem.h"
#include "hosts/module/gui/NModuleStyleSource.h"
#include "setup/download/NDownloader.h"
#include "setup/install/SetupFileWalker.h"
#include "setup/system/NRegistryKey.h"
#include "setup/uninstall/NUninstallWindow.h"
#include "setup/update/NUpdateInstallerWindow.h"
#include "setup/wizard/NSetupWindow.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/crypto/NMD5Stream.h"
#include "styles/textured/NTexturedStyle.h"

namespace {

NString SetupApplicationText(const char* text) { return TranslateText(NString(text), NString()); }

// Runs work and shows the library's failure in an error box with its own message. Any other failure passes
// on to the program's last word, the fatal-exception box with the exit code -1.
template <class Work>
void SetupApplicationShowingFailures(Work&& work) {
    try {
        work();
    } catch (const NException& e) {
        SetupApplicationHooks().showError(e.Message());
    }
}

NSharedContent SetupApplicationContent(const NString& text) { return NContentData::CreateSharedFromString(text, 24); }

void SetupApplicationShowError(const NString& text) {
    // Without a GUI (its style could not be loaded) the system's own box still tells the user.
    if (NWindows::Root() == nullptr) {
        SetupApplicationHooks().showFatal(text);
        return;
    }
    NMessageDialogWindow::ShowError(SetupApplicationContent(text), nullptr, NString());
}

bool SetupApplicationAskQuestion(const NString& text) {
    return NMessageDialogWindow::AskQuestion(SetupApplicationContent(text), nullptr, true, NString());
}

void SetupApplicationShowText(const NString& info, const NString& text) {
    NString shown = text;
    NEditTextDialog::AskText(SetupApplicationContent(info), shown, false, nullptr, NString(), nullptr);
}

void SetupApplicationWait(int32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void SetupApplicationStartGui(NSetupApplication& application) {
    if (NWindows::Root() != nullptr) return;
    // The style finds its built-in library ("nstyle") among the module's resources.
    NBaseStyle::SetModuleSourceReader(&ReadModuleStyleSource);
    NCaptionBarButtonMaker::Install();
    NWindows::Create(&application, new NTexturedStyle(), nullptr);
    if (NWindows* root = NWindows::Root()) {
        root->moduleName = application.name;
        NMessageDialogWindow::InstallQuestion(*root);
        NMessageDialogWindow::InstallErrorBox(*root);
    }
}

// A "setup.state" that cannot be loaded was reported by the window, which then is not shown.
void SetupApplicationRunUninstaller(NSetupApplication&) {
    auto window = std::make_unique<NUninstallWindow>(nullptr);
    if (window->stateLoaded) window->ShowModal(nullptr);
}

// Reports a missing seam instead of failing without a word.
NSetupApplicationHooks MakeSetupApplicationHooks() {
    NSetupApplicationHooks hooks;
    hooks.runUpdateManager = [](NSetupApplication&) { ::RunUpdateManager(); };
    hooks.showPackageInstaller = &ShowUpdatePackageInstaller;
    hooks.runUninstaller = &SetupApplicationRunUninstaller;
    hooks.runDownloader = &RunDownloader;
    hooks.showError = &SetupApplicationShowError;
    hooks.askQuestion = &SetupApplicationAskQuestion;
    hooks.showText = &SetupApplicationShowText;
    hooks.showFatal = &NModuleSystem::ShowFatalMessage;
    hooks.wait = &SetupApplicationWait;
    hooks.startGui = &SetupApplicationStartGui;
    return hooks;
}

bool SetupApplicationArgumentIs(const NStringList& arguments, int32_t index, const char* name) {
    return arguments.Count() > index && arguments[index].CompareNoCase(NString(name)) == 0;
}

const char* const SetupApplicationCorrupt = "The installer is corrupt, please download it again.";

void SetupApplicationDeleteQuietly(const NString& path) noexcept {
    try {
        if (NFile::Exists(path)) NFile::Delete(path);
    } catch (...) {
        // What cannot be deleted stays beside the untouched target.
    }
}

// Writes source whole beside target under a temporary name and returns that name; a write that fails (a
// full disk, an I/O error) deletes what it wrote and throws, leaving target as it was.
NString SetupApplicationWriteBeside(NStream& source, const NString& target) {
    const NString temporary = SetupFileWalker::UnusedNameBeside(target, ".new~");
    try {
        NStdFileStream output(temporary, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
        NStream::CopyTo(source, output);
        output.Flush();
        output.Close();
    } catch (...) {
        SetupApplicationDeleteQuietly(temporary);
        throw;
    }
    return temporary;
}

// source written beside target, then moved over it in one step: target is the old file or the new one,
// never a part of either.
void SetupApplicationReplaceWhole(NStream& source, const NString& target) {
    const NString temporary = SetupApplicationWriteBeside(source, target);
    try {
        NFile::Replace(temporary, target);
    } catch (...) {
        SetupApplicationDeleteQuietly(temporary);
        throw;
    }
}
}  // namespace

NSetupApplicationHooks& SetupApplicationHooks() {
    static NSetupApplicationHooks hooks = MakeSetupApplicationHooks();
    return hooks;
}

NSetupApplication::NSetupApplication() = default;

NSetupApplication::~NSetupApplication() = default;

NSetupApplication* GetSetupApplication() noexcept { return dynamic_cast<NSetupApplication*>(GetModule()); }

int32_t NSetupApplication::Run() {
    NSetupApplicationHooks& hooks = SetupApplicationHooks();
    try {
        hooks.startGui(*this);
        if (SetupApplicationArgumentIs(arguments, 0, "md5")) {
            RunChecksumCommand();
            return 0;
        }

        const NString directory = NFile::GetDirectory(path);
        NFile::SetCurrentDirectory(directory);

        NSfx payload(path);
        payloadStream = &payload;
        struct PayloadRelease {
            NSetupApplication* application;
            ~PayloadRelease() {
                application->payloadStream = nullptr;
                application->sourceStream = nullptr;
            }
        } release{this};

        // An installed copy: no payload, and the installation's state beside the program.
        if (!payload.IsOpen() && NFile::Exists(CombinePaths(directory, NString("setup.state")))) {
            NFile::SetCurrentDirectory(directory);
            if (SetupApplicationArgumentIs(arguments, 0, "update")) {
                // The update manager's failures (no server, no download, no state) are its own to tell:
                // the installed copy is no corrupt installer.
                SetupApplicationShowingFailures([&] { RunUpdateManager(); });
            } else if (SetupApplicationArgumentIs(arguments, 0, "updatesetup") ||
                       NFile::GetFileNameWithoutExtension(path).CompareNoCase(NString("updatesetup")) == 0) {
                ReplaceInstalledSetup(directory);
            } else {
                hooks.runUninstaller(*this);
            }
            return 0;
        }

        sourceStream = &payload;
        if (!payload.IsOpen()) {
            if (!CheckSetupDataIntegrity()) return -1;
            setupFile.Open(NString("setup.dat"), NStdFileStream::OpenRead);
            sourceStream = &setupFile;
        }

        try {
            library.Open(*sourceStream);
        } catch (const NException&) {
            // No setup definition: the payload may name a download instead.
            sourceStream->Seek(0, NStream::FromStart);
            hooks.runDownloader(*this, *sourceStream);
            return 0;
        }
        // Once the library is open, the wizard's and the package's failures are theirs to tell: handed to the
        // downloader, which cannot read this payload, they would end as the corrupt-installer box.
        SetupApplicationShowingFailures([&] {
            if (library.HasSubItem(NString("updateinformation")))
                RunUpdatePackage();
            else
                RunSetupWizard();
        });
        return 0;
    } catch (const NException&) {
        hooks.showError(SetupApplicationText(SetupApplicationCorrupt));
        return 0;
    }
}

void NSetupApplication::RunChecksumCommand() {
    NSetupApplicationHooks& hooks = SetupApplicationHooks();
    try {
        console.WriteLine(NString("Generate MD5"));
        const NString file = arguments.Count() >= 2 ? arguments[1] : NString("setup.dat");
        console.WriteLine(file);
        NStdFileStream input(file, NStdFileStream::OpenRead);
        console.WriteLine(NString("Processing..."));

        NMD5Stream md5;
        {
            NProgressWindow progress(SetupApplicationContent(SetupApplicationText("Generating MD5...")), nullptr, 0, 1,
                                     0, false, 1, NString());
            progress.Show(nullptr);
            NStream::CopyTo(input, md5);
            md5.Finish();
        }
        const NString digest = NHashStream::GetDigestText(md5);
        console.WriteLine(NString("Resulting hash: ") + digest);

        {
            NStdFileStream output(file + NString(".md5"), NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
            output.WriteLine(digest);
            output.Close();
        }
        // Emptied first: data another program left under other formats would otherwise stay, and a paste
        // that prefers one of those would give the old contents instead of the digest.
        NClipboard::Clear();
        NClipboard::SetData(NClipboard::UnicodeTextFormat, NString::WidenToUTF16Data(digest, true));
        hooks.showText(SetupApplicationText("Resulting MD5 hash is"), digest);
    } catch (const NException& e) {
        hooks.showError(e.Message());
    }
}

void NSetupApplication::ReplaceInstalledSetup(const NString& directory) {
    const NString target = CombinePaths(directory, NString("setup.exe"));
    // Started as the installed program itself there is nothing to replace, and its own file is locked for
    // as long as it runs.
    if (NFile::MakeAbsolutePath(target).CompareNoCase(NFile::MakeAbsolutePath(path)) == 0) return;
    // The new program is written beside the target once; only its move over the target, which the running
    // target refuses, is tried again. A program that cannot read or write itself leaves the target whole:
    // no wait mends that, and retrying it would hold the program for hours before it ends.
    NString temporary;
    try {
        NStdFileStream source(path, NStdFileStream::OpenRead);
        temporary = SetupApplicationWriteBeside(source, target);
    } catch (const NException&) {
        return;
    }
    for (int32_t attempt = 1; attempt <= MaxReplaceAttempts; ++attempt) {
        try {
            // A locked target (the running program, a folder in its place) refuses an open for writing at
            // once, without changing it; the move is tried only once that open succeeds.
            if (NFile::Exists(target)) NStdFileStream probe(target, NStdFileStream::OpenWrite);
            NFile::Replace(temporary, target);
            return;
        } catch (const NException&) {
            if (attempt < MaxReplaceAttempts) SetupApplicationHooks().wait(ReplaceRetryMilliseconds);
        }
    }
    SetupApplicationDeleteQuietly(temporary);
}

bool NSetupApplication::CheckSetupDataIntegrity() {
    try {
        NString expected;
        {
            NStdFileStream digestFile(NString("setup.dat.md5"), NStdFileStream::OpenRead);
            NStream::LoadLine(digestFile, expected);
        }
        NStdFileStream data(NString("setup.dat"), NStdFileStream::OpenRead);
        NMD5Stream md5;
        {
            NProgressWindow progress(SetupApplicationContent(SetupApplicationText("Checking installer integrity...")),
                                     nullptr, 0, static_cast<double>(data.GetSize()), 0, false, 1, NString());
            progress.Show(nullptr);
            std::vector<uint8_t> block(IntegrityBlockSize);
            for (;;) {
                const int32_t got = data.Read(block.data(), IntegrityBlockSize);
                if (got <= 0) break;
                md5.Write(block.data(), got);
                progress.SetProgress(static_cast<double>(data.GetPosition()), 0);
            }
        }
        md5.Finish();
        if (NHashStream::GetDigestText(md5).CompareNoCase(expected) != 0) {
            const NString question = SetupApplicationText(
                "We are very sorry, but the installer is corrupt. It is strongly recommended to download it again."
                "\n\nDo you want to try to install the software anyway?");
            if (!SetupApplicationHooks().askQuestion(question)) return false;
        }
    } catch (const NException&) {
        // No digest to check against: the installation goes on.
    } catch (...) {
        NReportSystemException("No md5 is available.");
    }
    return true;
}

void NSetupApplication::RunSetupWizard() {
    auto window = std::make_unique<NSetupWindow>(&library);
    window->ShowModal(nullptr);
    if (library.HasAttribute(NString("updateaddress"))) {
        NXMLItem* item = library.GetOrAddSubItem(NString("executeupdate"));
        const int32_t flag =
            static_cast<int32_t>(item->GetAttributeOrDefault(NString("enabled"), NString("1")).ToInteger(10));
        if (flag != 0 && !window->installedSetupProgram.IsEmpty()) {
            NFile::SetCurrentDirectory(NFile::GetDirectory(window->installedSetupProgram));
            // Its failures end here with its own message: passed on, they would hand the installer's
            // payload to the downloader, which would call a working installation corrupt.
            SetupApplicationShowingFailures([&] { RunUpdateManager(); });
        }
    }
}

void NSetupApplication::RunUpdatePackage() {
    NXMLItem* item = library.GetOrAddSubItem(NString("updateinformation"));
    const NString keyName = library.HasAttribute(NString("installationname"))
                                ? library.GetAttributeOrDefault(NString("installationname"), NString())
                                : library.GetRequiredAttribute(NString("name"));
    NString folder;
    try {
        NRegistryKey key;
        key.Open(NRegistryKey::LocalMachine(), NString("software\\microsoft\\windows\\currentversion\\uninstall"));
        key.Open(key.GetHandle(), keyName);
        folder = NFile::GetDirectory(key.GetValue(NString("UninstallString")));
        key.Close();
    } catch (const NException&) {
        SetupApplicationHooks().showError(SetupApplicationText(
            "No installation has been found on this computer. You either didn't install the software or a buggy "
            "antivirus/registry cleaner removed important components. Please reinstall the software."));
        return;
    }
    NFile::SetCurrentDirectory(folder);
    // A package that was refused (its contents failed their checks) or that the user left without installing
    // leaves the program as it was: its program copied over the installed one would make an unchecked program
    // the installation's uninstaller and update manager.
    if (!ShowPackageInstaller(*item, *sourceStream) || payloadStream == nullptr) return;
    try {
        std::unique_ptr<NStream> stub = payloadStream->OpenProgramStub();
        SetupApplicationReplaceWhole(*stub, CombinePaths(folder, NString("setup.exe")));
    } catch (const NException&) {
        // The installed program stays as it was (in use, no rights, no room).
    }
}

void NSetupApplication::RunUpdateManager() { SetupApplicationHooks().runUpdateManager(*this); }

bool NSetupApplication::ShowPackageInstaller(NXMLItem& item, NStream& stream) {
    return SetupApplicationHooks().showPackageInstaller(item, stream);
}
