#include "setup/install/UninstallThread.h"

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/install/NSetupProgressText.h"
#include "setup/system/NLinks.h"
#include "setup/system/NPathMacros.h"
#include "setup/system/NRegistryKey.h"
#include "streams/xml/NXMLItem.h"

namespace {

// The start-menu folders (system path kinds) of all users and of the user: programs, then the menu itself.
constexpr int32_t uninstallThreadProgramsAllUsers = 9;
constexpr int32_t uninstallThreadProgramsUser = 10;
constexpr int32_t uninstallThreadMenuAllUsers = 7;
constexpr int32_t uninstallThreadMenuUser = 8;

void UninstallThreadRemoveLinks(const NXMLItem& root, const NString& mainPath, bool allUsers, int32_t kind) {
    // Removal finds its links by name only: the destinations, and so the macros, play no part.
    const NPathMacros noMacros;
    RemoveLinks(NLinkContext::ForSystem(noMacros, mainPath, allUsers), NFile::GetSystemPath(kind), root);
}

}  // namespace

UninstallThread::~UninstallThread() {
    RequestStop();
    WaitFor(-1);
}

int32_t UninstallThread::Body() { return Run(); }

int32_t UninstallThread::Run() {
    completed = false;
    NXMLItem& root = *state;
    allUsers = NSetupDefinition::GetRequiredNumber(root, NString("adminrights")) != 0 ? 1 : 0;
    NSetupProgressText::Show(statusText, TranslateText(NString("Removing files..."), NString()));
    walker.ProcessSetupFiles(root, nullptr, nullptr, nullptr, nullptr, progress, true);

    try {
        UninstallThreadRemoveLinks(root, mainPath, allUsers != 0,
                                   allUsers != 0 ? uninstallThreadProgramsAllUsers : uninstallThreadProgramsUser);
    } catch (const NException&) {
        try {
            UninstallThreadRemoveLinks(root, mainPath, allUsers != 0,
                                       allUsers != 0 ? uninstallThreadMenuAllUsers : uninstallThreadMenuUser);
        } catch (const NException&) {
            ++walker.errorCount;
        }
    }

    const NUninstallEntry entry = NUninstallEntry::FromDefinition(root, mainPath);
    NRegistryKey entries;
    entries.Open(NRegistryKey::LocalMachine(), entry.parentKey);
    NRegistryKey::DeleteKey(entries.GetHandle(), entry.keyName);
    NFile::Delete(NSetupDefinition::StatePath(mainPath));
    // The program stub and the main folder stay: the state file is the installation's last trace. The stub is
    // usually the program running this thread, and a removal left to the system's next start names a path
    // that a reinstallation before then writes again, so that the new setup.exe would go at the restart.
    NSetupProgressText::Show(statusText, TranslateText(NString("Done."), NString()));
    entries.Close();
    completed = true;
    return 0;
}
