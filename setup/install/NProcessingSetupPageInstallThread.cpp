// The install thread of the processing page: the installation itself, on its own thread.

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/install/NSetupProgressText.h"
#include "setup/install/SetupFileWalker.h"
#include "setup/pages/NProcessingSetupPage.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/payload/NSizeStream.h"
#include "setup/system/NLinks.h"
#include "setup/system/NRegistryKey.h"
#include "setup/wizard/NSetupWindow.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

// The start-menu programs folders (system path kinds) of all users and of the user.
constexpr int32_t installThreadProgramsAllUsers = 9;
constexpr int32_t installThreadProgramsUser = 10;

// Sets the element's "currentpath" to its "destination" with the macros expanded, when it is enabled.
void InstallThreadSetCurrentPath(NXMLItem& element, const NSetupWindow& window) {
    if (!NSetupDefinition::GetFlag(element, NString("enabled"), 0)) return;
    element.SetAttribute(NString("currentpath"),
                         window.ExpandPathMacros(NSetupDefinition::GetRequired(element, NString("destination"))));
}

// The program that runs, without its payload: the library's own source when it is the program's
// payload, else the program file of this process.
std::unique_ptr<NStream> InstallThreadOpenProgramStub(NLargeResourceLibrary& library) {
    if (auto* payload = dynamic_cast<NSfx*>(library.GetSource())) return payload->OpenProgramStub();
    NSfx running;
    return running.OpenProgramStub();
}

}  // namespace

NProcessingSetupPage::InstallThread::~InstallThread() {
    RequestStop();
    WaitFor(-1);
}

int32_t NProcessingSetupPage::InstallThread::Body() { return Run(); }

int32_t NProcessingSetupPage::InstallThread::Run() {
    try {
        NSetupWindow& window = *page->GetSetupWindow();
        NLargeResourceLibrary& library = *window.definition;
        NXMLItem& root = *window.GetDefinitionRoot();
        allUsers = window.allUsers;
        // The payload first, then the chosen folders: a damaged one ends on the error page with nothing made.
        NSetupProgressText::Show(page->phaseText, TranslateText(NString("Checking installer integrity..."), NString()));
        NProcessingSetupPage::CheckPayload(window, true, page->totalProgress);
        for (const NString& folder : page->folders) NFile::CreatePath(folder);

        for (int32_t i = 0; i < root.SubItemCount(); ++i) {
            NXMLItem& files = *root.SubItem(i);
            if (!NSetupDefinition::IsNamed(files, NString("files"))) continue;
            InstallThreadSetCurrentPath(files, window);
            // A copy is placed even when its group is not installed.
            for (int32_t j = 0; j < files.SubItemCount(); ++j) {
                NXMLItem& copy = *files.SubItem(j);
                if (NSetupDefinition::IsNamed(copy, NString("copy"))) InstallThreadSetCurrentPath(copy, window);
            }
        }

        SetupFileWalker walker;
        walker.ProcessSetupFiles(root, &library, page->phaseText, page->operationText, page->fileProgress,
                                 page->totalProgress, false);

        const NString mainPath = page->mainPath;
        const NString stubPath = CombinePaths(mainPath, NSetupDefinition::ProgramStubName());
        window.installedSetupProgram = stubPath;
        {
            std::unique_ptr<NStream> stub = InstallThreadOpenProgramStub(library);
            NStdFileStream target(stubPath, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
            NStream::CopyTo(*stub, target);
            // The last bytes the run time holds are written here, where a full disk fails the installation;
            // written by the close, their loss would leave a cut setup.exe behind a successful one.
            target.Flush();
        }

        const NUninstallEntry entry = NUninstallEntry::FromDefinition(root, mainPath);
        NRegistryKey key;
        key.Open(NRegistryKey::LocalMachine(), entry.parentKey);
        key.Create(key.GetHandle(), entry.keyName);
        for (const NUninstallEntryValue& value : entry.values) {
            if (value.isNumber)
                key.SetNumber(value.name, value.number);
            else
                key.SetText(value.name, value.text);
        }

        NSetupProgressText::Show(page->phaseText, TranslateText(NString("Creating shortcuts..."), NString()));
        CreateLinks(NLinkContext::ForSystem(window.pathMacros, mainPath, allUsers != 0),
                    NFile::GetSystemPath(allUsers != 0 ? installThreadProgramsAllUsers : installThreadProgramsUser),
                    root);

        root.SetAttribute(NString("mainpath"), mainPath);
        root.SetIntegerAttribute(NString("adminrights"), allUsers);
        NSetupDefinition::SaveState(root, mainPath);
        key.Close();
    } catch (const NException& failure) {
        errorText = failure.Message();
    } catch (...) {
        // Without a text the page would report success for an installation that stopped half-way.
        NReportSystemException("NProcessingSetupPage::InstallThread::Run");
        errorText = TranslateText(NString("The installation has failed."), NString());
    }
    return 0;
}
