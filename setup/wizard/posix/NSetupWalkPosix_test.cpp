// A walk through the setup program's windows the way a user goes through them (dialogs/posix/
// NUserWalkTestSupport.h): the install wizard through every page, the uninstaller of an installation and the
// update manager of one, each built and run modally as the program runs it, after the program's own start-up
// (its parts, its module object, its GUI), on the off-screen window system, in a process of its own as a new
// user. The table of what it reached is written beside the product's ("setup-walk.txt" in the build folder's
// screens, or in the folder QD_SCREEN_DIR names).

#include <gtest/gtest.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "controls/trees/NDirectoryTreeControl.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/NStringTestSupport.h"
#include "dialogs/NEditTextDialog.h"
#include "dialogs/posix/NUserWalkTestSupport.h"
#include "gui/offscreen/NWindowSystemOffscreen.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindows.h"
#include "hosts/module/NModule.h"
#include "setup/app/NSetupApplication.h"
#include "controls/edit/NEdit.h"
#include "setup/pages/NDirectoryDialog.h"
#include "setup/pages/NDirectorySetupPage.h"
#include "setup/pages/NProcessingSetupPage.h"
#include "setup/pages/NSetupChoicePages.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/uninstall/NUninstallWindow.h"
#include "setup/update/NUpdateInstallerWindow.h"
#include "setup/update/NUpdateTestSupport.h"
#include "setup/wizard/NSetupWindow.h"
#include "streams/net/NSocketTestSupport.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using NUserWalk::Act;
using NUserWalk::Inert;
using NUserWalk::Kind;

// The directory dialog's tree is walked through: its buttons (create, rename, delete, the system folders, the
// drives) are its children.
std::vector<Kind> SetupKinds() {
    std::vector<Kind> kinds{
        {"tree",
         NUserWalk::Is<NDirectoryTreeControl>(),
         {Act::Click, Act::DoubleClick, Act::Arrows, Act::Enter, Act::Space}},
    };
    for (Kind& kind : NUserWalk::StandardKinds()) kinds.push_back(std::move(kind));
    return kinds;
}

// Whether the path is the folder below or lies under it.
bool Below(const NString& folder, const NString& path) {
    const std::string f = NStringTestSupport::Utf8(folder), p = NStringTestSupport::Utf8(path);
    return p.rfind(f, 0) == 0 && (p.size() == f.size() || p[f.size()] == '/') && p.find("/..") == std::string::npos;
}

std::vector<Inert> SetupInert() {
    return {
        {"value", Act::Click, "a press without a move keeps the value"},
        {"value", Act::DoubleClick, "a press without a move keeps the value"},
        // The removal's end: its box shows once, and its click closes it and the uninstaller; the installation
        // is gone, so the uninstaller opens no more (the error box that it finds no installation shows instead).
        {"button", Act::Enter, "shows once, at the end of the removal, which the click before closed",
         "Uninstallation has been completed", "_Button0"},
        {"button", Act::Enter, "the click before removed the installation: the uninstaller opens no more",
         "'uninstaller'", "_Uninstall"},
    };
}

// A network of the walk's own with its loopback up, so that a server of the walk's own can stand on port 80 of
// 127.0.0.1 in the update server's place, out of every other program's way. False where the system gives none.
bool OwnNetwork() {
    if (unshare(CLONE_NEWNET) != 0) {
        // Without the right to make one, a user namespace of the walk's own gives it, the user mapped to itself.
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
        const auto write = [](const char* path, const std::string& text) {
            std::FILE* file = std::fopen(path, "w");
            if (file == nullptr) return false;
            const bool written = std::fputs(text.c_str(), file) >= 0;
            return std::fclose(file) == 0 && written;
        };
        if (!write("/proc/self/setgroups", "deny") ||
            !write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1"))
            return false;
    }
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return false;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(s, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    up = up && ioctl(s, SIOCSIFFLAGS, &request) == 0;
    close(s);
    return up;
}

// The update server on port 80 of 127.0.0.1: the index, the digest list the tests' key signed, and the packages,
// each answered by the request's query, as often as asked. The packages are answered only while the walk waits
// for the update manager's work (Answer): a slow network, so that the processing page is walked while the work
// runs every time, never after it ended.
class WalkUpdateServer {
public:
    WalkUpdateServer(std::string index, std::vector<NUpdateTestSupport::Entry> packages)
        : index_(std::move(index)), packages_(std::move(packages)) {
        std::vector<NUpdateTestSupport::Entry> signedEntries{{"index", index_}};
        signedEntries.insert(signedEntries.end(), packages_.begin(), packages_.end());
        digests_ = NUpdateTestSupport::Digests(signedEntries);
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(80);
        address.sin_addr.s_addr = NSocketTestSupport::LoopbackAddress();
        ok_ = listener_ >= 0 && bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              listen(listener_, 8) == 0;
        if (ok_) thread_ = std::thread([this] { Run(); });
    }
    ~WalkUpdateServer() {
        ending_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    bool Ok() const { return ok_; }
    void Answer(bool packages) { answering_ = packages; }

private:
    void Run() {
        while (!ending_) {
            pollfd p{listener_, POLLIN, 0};
            if (poll(&p, 1, 20) != 1) continue;
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            const std::string request = NSocketTestSupport::ReadRequest(connection);
            const std::string line = request.substr(0, request.find('\r'));
            std::string reply = NUpdateTestSupport::Reply("", "404 Not Found");
            if (line.find("op=getindex ") != std::string::npos) reply = NUpdateTestSupport::Reply(index_);
            if (line.find("op=getdigests ") != std::string::npos) reply = NUpdateTestSupport::Reply(digests_);
            for (const NUpdateTestSupport::Entry& package : packages_)
                if (line.find("updatename=" + package.name + " ") != std::string::npos) {
                    while (!answering_ && !ending_) usleep(1000);
                    reply = NUpdateTestSupport::Reply(package.content);
                }
            for (size_t sent = 0; sent < reply.size();) {
                const ssize_t n = send(connection, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += size_t(n);
            }
            close(connection);
        }
    }

    std::string index_;
    std::vector<NUpdateTestSupport::Entry> packages_;
    std::string digests_;
    int listener_ = -1;
    bool ok_ = false;
    std::atomic<bool> ending_{false};
    std::atomic<bool> answering_{false};
    std::thread thread_;
};

TEST(SetupWalk, TheWizardAndTheUninstallerAsTheProgramRunsThem) {
    if (std::getenv("QD_WALK_CHILD") == nullptr) {
        NUserWalk::RunAsNewUserInChild("SetupWalk.TheWizardAndTheUninstallerAsTheProgramRunsThem");
        return;
    }
    ASSERT_EQ(NWindows::Root(), nullptr);
    const bool ownNetwork = OwnNetwork();
    const NString home = NString(std::getenv("HOME"));
    // The program's start-up: the parts other components build, its module object and its GUI.
    InstallSetupChoicePages(SetupWindowParts());
    InstallProcessingSetupPage(SetupWindowParts());
    UninstallWindowParts().runUpdateManager = &RunUpdateManager;
    SetModuleFactory([]() -> NModule* { return new NSetupApplication(); });
    NCreateModuleInstance();
    NSetupApplication* application = GetSetupApplication();
    ASSERT_NE(application, nullptr);
    application->Initialize();
    SetupApplicationHooks().startGui(*application);
    ASSERT_NE(NWindows::Root(), nullptr);
    auto* system = dynamic_cast<NWindowSystemOffscreen*>(NWindows::Root()->WindowSystem());
    ASSERT_NE(system, nullptr);
    NFile::SetCurrentDirectory(home);
    // What every system the program installs on has: the registry's list of uninstall entries.
    NFile::CreatePath(CombinePaths(NFile::GetSystemPath(1),
                                   NString("Registry/HKEY_LOCAL_MACHINE/software/microsoft/windows/currentversion/"
                                           "uninstall")));

    const std::string target = NStringTestSupport::Utf8(CombinePaths(home, NString("installed")));
    NLargeResourceLibrary definition;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(
        definition,
        "<install name=\"Quindrel\">"
        "<onstart><info title=\"Welcome\">This wizard installs the plug-in on your computer.</info></onstart>"
        "<configuration id=\"full\" name=\"Full installation\">The plug-in for every host, its presets "
        "and its manual.</configuration>"
        "<configuration id=\"lite\" name=\"Plug-in only\" setup=\"1\">Only the plug-in.</configuration>"
        "<files name=\"VST2 plug-in (64-bit)\" destination=\"{vst}\"/>"
        "<files name=\"Presets\" destination=\"{app}\"/>"
        "<directory id=\"vst\" name=\"VST plug-in folder\" default=\"" +
            target + "/vst\"/>" + "<directory id=\"app\" name=\"Application folder\" default=\"" + target + "/app\"/>" +
            "<onsuccess><info type=\"success\"/></onsuccess><onerror><info type=\"error\"/></onerror>" + "</install>"));

    {
        NUserWalk::Walker walker(*system, SetupKinds(), SetupInert());
        walker.hasPages = [](NControl* window) {
            return dynamic_cast<NSetupWindow*>(window) != nullptr || dynamic_cast<NUpdateInstallerWindow*>(window);
        };
        // The processing page while the installation runs, the uninstaller while the removal runs.
        walker.busy = [](NControl* window) {
            if (auto* setup = dynamic_cast<NSetupWindow*>(window))
                return dynamic_cast<NProcessingSetupPage*>(setup->currentPage) != nullptr;
            if (auto* uninstaller = dynamic_cast<NUninstallWindow*>(window))
                return !uninstaller->uninstallButton->GetFlag(NControlFlag::Enabled);
            if (auto* manager = dynamic_cast<NUpdateInstallerWindow*>(window))
                return manager->processingPage->IsVisibleOnScreen();
            return false;
        };
        // The removal leaves the uninstaller to open no more: its other buttons are walked first.
        walker.walkAtEnd = [](NControl* window, NControl* control) {
            auto* uninstaller = dynamic_cast<NUninstallWindow*>(window);
            return uninstaller != nullptr && control == uninstaller->uninstallButton;
        };
        // The directory buttons that change folders act on the selected one: before each press a folder of
        // the walk's own, made under the user's home, is selected, and nothing is pressed on any other.
        const NString sandbox = CombinePaths(home, NString("walk folders"));
        NFile::CreatePath(sandbox);
        const auto walkFolderItem = [&](NDirectoryDialog& dialog) {
            return dialog.tree->FindPath(NFile::GetRelativePath(sandbox, dialog.tree->GetRootPath()), false);
        };
        walker.arrange = [&](NControl* window, NControl* control, Act act) {
            // The name the walk typed on the on-screen keyboard stays below the selected folder, as the folder
            // operations take it: trimmed.
            if (auto* ask = dynamic_cast<NEditTextDialog*>(window); ask != nullptr && control == ask->okButton) {
                NString typed = ask->editor->GetText();
                typed.Trim();
                const std::string text = NStringTestSupport::Utf8(typed);
                if (text.empty() || (text[0] != '/' && text[0] != '\\' && text.find("..") == std::string::npos)) return;
                std::fprintf(stderr, "the walk typed a name that leaves its folder: %s\n", text.c_str());
                std::abort();
            }
            // The installation writes into the folders the directory page holds: none may lie outside the home.
            if (auto* setup = dynamic_cast<NSetupWindow*>(window); setup != nullptr && control == setup->nextButton)
                if (auto* page = dynamic_cast<NDirectorySetupPage*>(setup->currentPage))
                    for (NEdit* edit : page->edits)
                        if (!Below(home, NFile::MakeAbsolutePath(edit->GetText()))) {
                            std::fprintf(stderr, "the walk would install outside its home: %s\n",
                                         NStringTestSupport::Utf8(edit->GetText()).c_str());
                            std::abort();
                        }
            auto* dialog = dynamic_cast<NDirectoryDialog*>(window);
            const NString id = control->GetId();
            if (dialog == nullptr) return;
            const bool changesFolders = control->parent == dialog->tree &&
                                        (id == NString("create") || id == NString("rename") || id == NString("delete"));
            // The folder the dialog's OK chooses becomes a destination: after the system folders and the
            // drives it may be any folder of the machine, so the walk's own is chosen.
            const bool chooses = control == dialog->buttons.ok && !Below(home, dialog->tree->GetSelectedPath());
            const bool onTree = control == dialog->tree;
            if (!changesFolders && !chooses && !onTree) return;
            const NString folder = CombinePaths(sandbox, NString("folder"));
            NFile::CreatePath(folder);
            // A system folder or a drive chosen before may show a part of the machine without the home: the
            // whole machine again, as its "Root" button shows it.
            if (!Below(dialog->tree->GetRootPath(), folder)) dialog->tree->ShowSystemFolder(-1);
            {
                // The tree lists a folder once: the walk's folder, made again after a Delete, is read anew.
                auto hold = dialog->tree->LockExclusive();
                if (NDirectoryTreeDynamic* item = walkFolderItem(*dialog)) {
                    // Through the tree, which moves the selection off the children that closing discards.
                    dialog->tree->SetItemOpen(item, false);
                    dialog->tree->SetItemOpen(item, true);
                }
                dialog->tree->Actualise();
            }
            if (onTree) {
                // The rows about the home are the machine's folders, which differ from run to run: the walk's
                // folder, closed with one inside, is the row the mouse opens, the home above it the one
                // selected before; the keys move from and open the walk's folder.
                SelectPathInTree(*dialog->tree, sandbox, true);
                {
                    auto hold = dialog->tree->LockExclusive();
                    if (NDirectoryTreeDynamic* item = walkFolderItem(*dialog)) dialog->tree->SetItemOpen(item, false);
                    dialog->tree->Actualise();
                }
                if (act == Act::Click || act == Act::DoubleClick) SelectPathInTree(*dialog->tree, home, true);
                return;
            }
            SelectPathInTree(*dialog->tree, folder, true);
            const NString selected = dialog->tree->GetSelectedPath();
            if (selected != folder) {
                std::fprintf(stderr, "the walk's folder is not the selected one: %s\n",
                             NStringTestSupport::Utf8(selected).c_str());
                std::abort();
            }
        };
        walker.aim = [&](NControl* window, NControl* control, Act act, NVector2DT<int>& point) {
            auto* dialog = dynamic_cast<NDirectoryDialog*>(window);
            if (dialog == nullptr || control != dialog->tree || (act != Act::Click && act != Act::DoubleClick))
                return false;
            auto hold = dialog->tree->LockExclusive();
            NRect row;
            NDirectoryTreeDynamic* item = walkFolderItem(*dialog);
            if (item == nullptr || dialog->tree->GetItemRect(item, row) < 0) return false;
            point = {control->windowX + (row.left + row.right) / 2, control->windowY + (row.top + row.bottom) / 2};
            return true;
        };
        const auto wizard = [&] {
            auto window = std::make_unique<NSetupWindow>(&definition);
            window->ShowModal(nullptr);
        };
        walker.WalkModal(wizard);
        // The pages after the components', as the installer runs them: the user goes on with Next to the
        // directory page, whose folders lie in a new folder of the user's; its Next installs into them (the
        // processing page, which shows while the installation runs) and shows the end page.
        walker.WalkModal(wizard, [&](NControl* window) {
            auto* setup = dynamic_cast<NSetupWindow*>(window);
            if (setup == nullptr) return;
            for (int32_t page = 0; page < 3; ++page) {
                NControl* next = setup->nextButton;
                NGuiTestSupport::Click(*system, window, next->windowX + next->width / 2,
                                       next->windowY + next->height / 2);
                walker.Drain();
            }
        });
        // The uninstaller of an installation, as the installed copy runs it beside its "setup.state".
        const NString installation = CombinePaths(home, NString("installation"));
        NFile::CreatePath(CombinePaths(installation, NString("app")));
        {
            const std::string state = "<install name=\"Quindrel\" installationname=\"Quindrel\" mainpath=\"" +
                                      NStringTestSupport::Utf8(installation) + "\" adminrights=\"0\"></install>";
            std::FILE* file =
                std::fopen(NStringTestSupport::Utf8(CombinePaths(installation, NString("setup.state"))).c_str(), "wb");
            ASSERT_NE(file, nullptr);
            std::fwrite(state.data(), 1, state.size(), file);
            std::fclose(file);
        }
        NFile::SetCurrentDirectory(installation);
        walker.WalkModal([&] {
            auto window = std::make_unique<NUninstallWindow>(nullptr);
            if (window->stateLoaded) window->ShowModal(nullptr);
        });
        NFile::SetCurrentDirectory(home);

        // The update manager as the installed copy runs it when started to update ("setup update"), beside an
        // installation whose update address names a server of the walk's own, which offers one update and one
        // package. Every opening finds the installation as it was before the update, so the offer stands.
        std::vector<std::string> updateUnreached;
        if (ownNetwork) {
            NUpdateTestSupport::UseTestKey();
            const NString updated = CombinePaths(home, NString("updated"));
            NFile::CreatePath(CombinePaths(updated, NString("app")));
            const std::string folder = NStringTestSupport::Utf8(updated);
            const auto package = [&](const std::string& file, const std::string& content) {
                return NUpdateTestSupport::Package(
                    "<install><files><file name='" + file + "' op='create' @f@/></files></install>", {{"f", content}},
                    folder);
            };
            WalkUpdateServer server(
                NUpdateTestSupport::Expand(
                    "<index><update name='Fix' time='2024-03-08 10:00:00' size='10000' filename='fix.lib'>What the "
                    "fix mends.</update><update name='Extra' package='1' time='2024-02-01 00:00:00' size='300' "
                    "filename='extra.lib'>More presets.</update></index>",
                    ""),
                {{"fix", package("fix.txt", "fixed")}, {"extra", package("extra.txt", "extra")}});
            ASSERT_TRUE(server.Ok());
            walker.holdsWork = [](NControl* window) {
                return dynamic_cast<NUpdateInstallerWindow*>(window) != nullptr;
            };
            walker.waiting = [&](bool waiting) { server.Answer(waiting); };
            walker.WalkModal([&] {
                NUpdateTestSupport::WriteText(
                    CombinePaths(updated, NString("setup.state")),
                    NUpdateTestSupport::Expand(
                        "<install name='Quindrel' id='Quindrel' updateaddress='127.0.0.1/updates' "
                        "time='2024-03-07 09:05:00' mainpath='$'><files name='Main' "
                        "enabled='1' currentpath='$/app'/></install>",
                        folder));
                NFile::SetCurrentDirectory(updated);
                try {
                    application->RunUpdateManager();
                } catch (const NException& e) {
                    ADD_FAILURE() << "the update manager: " << NStringTestSupport::Utf8(e.Message());
                }
            });
            walker.holdsWork = nullptr;
            walker.waiting = nullptr;
            NFile::SetCurrentDirectory(home);
        } else {
            updateUnreached.push_back("the update manager: the system gives the walk no network of its own");
        }

        std::vector<std::string> unreached{
            "the update manager's window from the uninstaller's Update: the installation the walk's uninstaller "
            "removes names no update server (its box says so); the installed copy started to update opens it"};
        unreached.insert(unreached.end(), updateUnreached.begin(), updateUnreached.end());
        walker.Finish();
        walker.WriteTable(NUserWalk::OutputFolder(QD_SCREEN_DEFAULT_DIR) + "/setup-walk.txt", unreached);
        std::printf("The setup walk: %s\n", walker.Summary().c_str());
        for (const std::string& fault : walker.Failures()) ADD_FAILURE() << fault;
    }
    delete NWindows::Root();
    NWindows::SetRoot(nullptr);
    DestroyModuleInstance();
}

}  // namespace
