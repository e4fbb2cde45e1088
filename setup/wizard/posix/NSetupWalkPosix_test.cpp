// A walk through the setup program's windows the way a user goes through them (dialogs/posix/
// NUserWalkTestSupport.h): the install wizard through every page, and the uninstaller of the installation it
// made, each built and run modally as the program runs it, after the program's own start-up (its parts, its
// module object, its GUI), on the off-screen window system, in a process of its own as a new user. The table
// of what it reached is written beside the product's ("setup-walk.txt" in the build folder's screens, or in
// the folder QD_SCREEN_DIR names).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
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
#include "setup/pages/NDirectoryDialog.h"
#include "setup/pages/NProcessingSetupPage.h"
#include "setup/pages/NSetupChoicePages.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/uninstall/NUninstallWindow.h"
#include "setup/update/NUpdateInstallerWindow.h"
#include "setup/wizard/NSetupWindow.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using NUserWalk::Act;
using NUserWalk::Inert;
using NUserWalk::Kind;

// The directory dialog's tree is walked through: its buttons (create, rename, delete, the system folders, the
// drives) are its children.
std::vector<Kind> SetupKinds() {
    std::vector<Kind> kinds{
        {"tree", NUserWalk::Is<NDirectoryTreeControl>(), {Act::Click, Act::DoubleClick, Act::Arrows, Act::Enter}},
    };
    for (Kind& kind : NUserWalk::StandardKinds()) kinds.push_back(std::move(kind));
    return kinds;
}

std::vector<Inert> SetupInert() {
    return {
        {"value", Act::Click, "a press without a move keeps the value"},
        {"value", Act::DoubleClick, "a press without a move keeps the value"},
        // The directory dialog shows the whole machine, opened down to the folder of the row: which folder lies
        // under the pointer depends on the machine's folders, and one without sub-folders has nothing to open.
        {"tree", Act::DoubleClick, "a folder without sub-folders has nothing to open", "NDirectoryDialog"},
        {"tree", Act::Enter, "a folder without sub-folders has nothing to open", "NDirectoryDialog"},
    };
}

TEST(SetupWalk, TheWizardAndTheUninstallerAsTheProgramRunsThem) {
    if (std::getenv("QD_WALK_CHILD") == nullptr) {
        NUserWalk::RunAsNewUserInChild("SetupWalk.TheWizardAndTheUninstallerAsTheProgramRunsThem");
        return;
    }
    ASSERT_EQ(NWindows::Root(), nullptr);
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
        walker.hasPages = [](NControl* window) { return dynamic_cast<NSetupWindow*>(window) != nullptr; };
        // The directory buttons that change folders act on the selected one: before each press a folder of
        // the walk's own, made under the user's home, is selected, and nothing is pressed on any other.
        const NString sandbox = CombinePaths(home, NString("walk folders"));
        NFile::CreatePath(sandbox);
        walker.arrange = [&](NControl* window, NControl* control, Act) {
            // The name the walk typed on the on-screen keyboard stays below the selected folder.
            if (auto* ask = dynamic_cast<NEditTextDialog*>(window); ask != nullptr && control == ask->okButton) {
                const std::string text = NStringTestSupport::Utf8(ask->editor->GetText());
                if (text.empty() || (text[0] != '/' && text[0] != '\\' && text.find("..") == std::string::npos)) return;
                std::fprintf(stderr, "the walk typed a name that leaves its folder: %s\n", text.c_str());
                std::abort();
            }
            auto* dialog = dynamic_cast<NDirectoryDialog*>(window);
            const NString id = control->GetId();
            if (dialog == nullptr || control->parent != dialog->tree ||
                (id != NString("create") && id != NString("rename") && id != NString("delete")))
                return;
            const NString folder = CombinePaths(sandbox, NString("folder"));
            NFile::CreatePath(folder);
            {
                // The tree lists a folder once: the walk's folder, made again after a Delete, is read anew.
                auto hold = dialog->tree->LockExclusive();
                if (NDirectoryTreeDynamic* item =
                        dialog->tree->FindPath(NFile::GetRelativePath(sandbox, dialog->tree->GetRootPath()), false)) {
                    item->SetOpen(false);
                    item->SetOpen(true);
                }
                dialog->tree->Actualise();
            }
            SelectPathInTree(*dialog->tree, folder, true);
            const NString selected = dialog->tree->GetSelectedPath();
            if (selected != folder) {
                std::fprintf(stderr, "the walk's folder is not the selected one: %s\n",
                             NStringTestSupport::Utf8(selected).c_str());
                std::abort();
            }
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

        const std::vector<std::string> unreached{
            "the update manager's list: the manager asks port 80 of the host the installation names (the "
            "maker's by default) for lists the maker's key signed; only the setup program's end-to-end test, "
            "root in a network namespace of its own and with a program built for the tests' key, serves one",
            "the update manager from the uninstaller's Update: pressed, it would reach for the maker's server; "
            "the walk presses Uninstall first, which turns Update off"};
        walker.WriteTable(NUserWalk::OutputFolder(QD_SCREEN_DEFAULT_DIR) + "/setup-walk.txt", unreached);
        std::printf("The setup walk: %s\n", walker.Summary().c_str());
        for (const std::string& fault : walker.Failures()) ADD_FAILURE() << fault;
    }
    delete NWindows::Root();
    NWindows::SetRoot(nullptr);
    DestroyModuleInstance();
}

}  // namespace
