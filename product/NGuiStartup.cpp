#include "product/NGuiStartup.h"

#include <memory>

#include "core/NException.h"
#include "controls/buttons/NButtonCreators.h"
#include "controls/buttons/NCaptionBarButtonMaker.h"
#include "controls/content/NStatic.h"
#include "controls/lists/NListBox.h"
#include "controls/menus/NMenuBar.h"
#include "controls/graphs/NGraphCreators.h"
#include "controls/scrolling/NScrollingCreators.h"
#include "controls/trees/NTreeControl.h"
#include "controls/values/NValueControlCreators.h"
#include "controls/edit/NEditCreators.h"
#include "controls/tabs/NTabSet.h"
#include "controls/views/NViewCreators.h"
#include "controls/trees/NDirectoryTreeControl.h"
#include "controls/colors/NColorEditor.h"
#include "controls/meters/NVector2DEditor.h"
#include "core/files/NPath.h"
#include "dialogs/help/NControlHelp.h"
#include "dialogs/help/NDocumentationGenerator.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/files/NFileListBox.h"
#include "dialogs/files/NFileSelector.h"
#include "shapes/gui/NSignalGeneratorEditor.h"
#include "gui/control/NControlState.h"
#include "gui/windows/NWindows.h"
#include "hosts/module/NModule.h"
#include "hosts/module/gui/NWindowsModule.h"
#include "product/Module.h"
#include "presets/gui/NColorEditorPresets.h"
#include "presets/gui/NPresetExchangeWindow.h"
#include "presets/gui/NPresetNamePrompt.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLDocument.h"
#include "styles/gui/NBaseStyleConfiguration.h"
#include "styles/NStyleFiles.h"
#include "styles/textured/NTexturedStyle.h"

NString StyleConfigurationPath(const NString& folder) { return CombinePaths(folder, NString("Style.cfg")); }

namespace {

// Read aside first: a file that fails half-way must leave nothing of itself behind. A file without markup
// (empty, or garbage without a tag) is as unreadable as one that does not parse.
bool ReadStyleConfiguration(const NString& path, NStyleConfigurationItem& item) {
    if (path.IsEmpty()) return false;
    try {
        NStyleConfigurationItem read;
        NStdFileStream file(path, NStdFileStream::OpenRead);
        if (!read.Load(file)) return false;
        item.CopyFrom(read);
        return true;
    } catch (const NException&) {
        return false;
    }
}

}  // namespace

void LoadStyleConfigurationFile(const NString& path, NStyleConfigurationItem& item) {
    if (ReadStyleConfiguration(path, item)) return;
    item.SetAttribute(NString("Style"), NString("Default (light)"));
    item.SetAttribute(NString("maincolor0"), NString("506B87FF"));
    item.SetAttribute(NString("maincolor1"), NString("0A09E8FF"));
    item.SetAttribute(NString("maincolor2"), NString("EDA50BDC"));
    item.SetAttribute(NString("maincolor3"), NString("1277E3A6"));
}

void SaveStyleConfigurationFile(NStyle& style, const NString& path) {
    NStyleConfigurationItem item;
    style.SaveConfiguration(item);
    // Users edit this file and lose their style with it: a failed write must not leave half of it.
    NXMLDocument::SaveToFileAtomically(item, path, true, NString("utf-8"));
}

bool InitializeNWindows(NModule* module, const NGuiStartupSources& sources) {
    return NCatchAll("NAudioPluginVSTAdapter::InitializeNWindows", false, [&] {
        if (NWindows::Root() != nullptr) return true;
        const NString dataFolder =
            !sources.dataFolder.IsEmpty() || module == nullptr ? sources.dataFolder : module->GetOwnDataPath();

        auto style = std::make_unique<NTexturedStyle>();
        if (!sources.stylesFolder.IsEmpty()) style->SetStylesDirectory(sources.stylesFolder);
        NStyleConfigurationItem configuration;
        // Without a data folder (no module) nothing is read: the defaults.
        LoadStyleConfigurationFile(dataFolder.IsEmpty() ? NString() : StyleConfigurationPath(dataFolder),
                                   configuration);
        if (HasStyleFiles(style->GetStylesDirectory())) {
            style->LoadConfiguration(configuration);
        } else {
            // No style installed (a fresh user, or a host that was given only the module): the built-in
            // style the module carries, in the configured colours, rather than no editor at all.
            NBaseStyle::ModuleSource builtIn;
            ReadModuleStyleSourceOf(module, builtIn);
            if (!style->LoadBuiltInResources(builtIn))
                NThrowGeneral(TranslateText("No styles are available. Please reinstall the software."));
            style->NBaseStyle::LoadConfiguration(configuration);
        }

        NBaseStyle::SetModuleSourceReader(&ReadModuleStyleSource);
        // Caption bars hold real buttons, and definitions can name the controls (both idempotent).
        NCaptionBarButtonMaker::Install();
        // The editor's style command opens the style's configuration window.
        InstallStyleConfigurationWindows();
        RegisterContentControlCreators();
        RegisterButtonCreators();
        RegisterGraphCreators();
        RegisterScrollingCreators();
        RegisterValueControlCreators();
        RegisterListCreators();
        RegisterMenuCreators();
        RegisterTreeCreators();
        RegisterEditCreators();
        RegisterTabCreators();
        RegisterViewCreators();
        RegisterDirectoryTreeCreators();
        RegisterFileListCreators();
        RegisterColorCreators();
        InstallColorEditorPresets();
        InstallPresetNamePrompt();
        // An online preset exchange shows its steps in a progress window.
        NPresetExchange::makeProgress = &NPresetExchangeWindow::MakeProgress;
        RegisterVector2DEditorCreators();
        RegisterFileSelectorCreators();
        RegisterSignalGeneratorEditorCreators();
        NWindowSystem* windowSystem = sources.makeWindowSystem != nullptr ? sources.makeWindowSystem() : nullptr;
        // The root owns the style and the window system from here on, also when making it fails.
        NWindows::Create(module, style.release(), windowSystem);
        if (module != nullptr) NWindows::Root()->moduleName = module->name;
        // F1 shows the help of the control under the pointer.
        NControlHelp::Install(*NWindows::Root(), dataFolder);
        // A window that confirms its closing asks in a message box.
        NMessageDialogWindow::InstallQuestion(*NWindows::Root());
        // "View in web browser" writes the page with the module's documentation texts and files.
        NDocumentationGenerator::Install(
            [](const NString& topic) {
                NWindows* root = NWindows::Root();
                return root != nullptr && root->module != nullptr ? root->module->LoadDocumentation(topic) : NString();
            },
            [] {
                NWindows* root = NWindows::Root();
                return root != nullptr && root->module != nullptr
                           ? CombinePaths(NModule::GetGlobalDataPath(), root->module->documentationFolder)
                           : NString();
            },
            &ExtraDocumentationFiles());

        if (!dataFolder.IsEmpty()) NSetStateFileFolder(dataFolder);
        if (auto* guiModule = dynamic_cast<NWindowsModule*>(module)) guiModule->ownsWindowSystem = 1;
        return true;
    });
}

// The editor's style command (in the editor library, below this one) writes "Style.cfg" through the saver
// above.
#include "editor/settings/NSettingsCommands.h"

namespace {
[[maybe_unused]] const bool NGuiStartupStyleSaverInstalled =
    (StyleConfigurationSaver() = &SaveStyleConfigurationFile, true);
}  // namespace
