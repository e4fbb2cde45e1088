#include "setup/app/NSetupProgram.h"

#include "core/NException.h"
#include "hosts/module/NModule.h"
#include "setup/app/NSetupApplication.h"
#include "setup/app/NSetupBuiltinResources.h"
#include "setup/app/NSetupLibraryServices.h"
#include "setup/install/SetupFileWalker.h"
#include "setup/pages/NProcessingSetupPage.h"
#include "setup/pages/NSetupChoicePages.h"
#include "setup/system/NPresetFolderMigration.h"
#include "setup/uninstall/NUninstallWindow.h"
#include "setup/update/NUpdateInstallerWindow.h"
#include "setup/wizard/NSetupWindow.h"
#include "vector/VecDispatch.h"

int32_t RunSetupProgram(const NStringList& arguments) {
    DetectProcessorFeatures();
    VecAssertDone(VecInitDispatch());
    // Registered at load time already; named here so that a linker keeps the block in the program.
    NRegisterBuiltInResources(SetupBuiltInResourceBlock(), SetupBuiltInResourceBlockSize());
    // The wizard's pages that other components build, and the uninstaller's way to the update manager.
    InstallSetupChoicePages(SetupWindowParts());
    InstallProcessingSetupPage(SetupWindowParts());
    UninstallWindowParts().runUpdateManager = &RunUpdateManager;
    // Preset files and standard folders still in the old data folder move before files go there.
    SetupFileWalker::movePresetFolders = &MovePresetFolders;
    SetModuleFactory([]() -> NModule* { return new NSetupApplication(); });
    NCreateModuleInstance();
    int32_t result = -1;
    try {
        NSetupApplication* application = GetSetupApplication();
        // The creation's failure was reported; without a module there is nothing to run.
        if (application == nullptr)
            throw NException(NString(), NString("Fatal exception occured. Please contact the developer."));
        for (int32_t i = 0; i < arguments.Count(); ++i) application->arguments.Add(arguments[i]);
        application->Initialize();
        result = application->Run();
    } catch (const NException& e) {
        SetupApplicationHooks().showFatal(e.Message());
        result = -1;
    } catch (...) {
        SetupApplicationHooks().showFatal(NString("Fatal exception occured. Please contact the developer."));
        result = -1;
    }
    DestroyModuleInstance();
    return result;
}
