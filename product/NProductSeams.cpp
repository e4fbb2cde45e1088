#include "product/NProductSeams.h"

#include "controls/buttons/NButtonCreators.h"
#include "controls/buttons/NCaptionBarButtonMaker.h"
#include "controls/colors/NColorEditor.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEditCreators.h"
#include "controls/graphs/NGraphCreators.h"
#include "controls/lists/NListBox.h"
#include "controls/menus/NMenuBar.h"
#include "controls/meters/NVector2DEditor.h"
#include "controls/scrolling/NScrollingCreators.h"
#include "controls/tabs/NTabSet.h"
#include "controls/trees/NDirectoryTreeControl.h"
#include "controls/trees/NTreeControl.h"
#include "controls/values/NValueControlCreators.h"
#include "controls/views/NViewCreators.h"
#include "core/files/NPath.h"
#include "core/text/NString.h"
#include "dialogs/help/NControlHelp.h"
#include "dialogs/help/NDocumentationGenerator.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/NValueEntryDialog.h"
#include "dialogs/files/NFileListBox.h"
#include "dialogs/files/NFileSelector.h"
#include "editor/settings/NSettingsCommands.h"
#include "shapes/gui/NSignalGeneratorEditor.h"
#include "gui/control/NXmlLoader.h"
#include "gui/windows/NWindows.h"
#include "hosts/module/NModule.h"
#include "hosts/module/gui/NModuleStyleSource.h"
#include "presets/NPresetExchange.h"
#include "presets/gui/NColorEditorPresets.h"
#include "presets/gui/NPresetExchangeWindow.h"
#include "presets/gui/NPresetNamePrompt.h"
#include "product/Module.h"
#include "product/NGuiStartup.h"
#include "product/editor/NOrvendelEditor.h"
#include "product/editor/NOrvendelEditorLinks.h"
#include "styles/NBaseStyle.h"
#include "styles/gui/NBaseStyleConfiguration.h"
#include "styles/textured/NTexturedStyle.h"

void InstallProductSeams() {
    // Every module the library creates is the product's, named before it initialises.
    RegisterProductModule();
    // The editor's style command writes "Style.cfg" the way the GUI start-up reads it.
    StyleConfigurationSaver() = &SaveStyleConfigurationFile;
    // The editor frame, the modulator editors and the ring modulator's band panels.
    InstallOrvendelEditorFrameSeams();
    // The header's and main menu's commands, the modulator buttons' menus, the parameter choosers and the
    // controller editor's preset bar and learn tick.
    InstallOrvendelEditorSeams();
}

void InstallGuiSeams() {
    // A style finds the library beside the root's module.
    NBaseStyle::SetModuleSourceReader(&ReadModuleStyleSource);
    // A GUI root given no style gets the textured one.
    NWindows::SetDefaultStyleMaker([]() -> NStyle* { return new NTexturedStyle(); });
    // Caption bars hold real buttons.
    NCaptionBarButtonMaker::Install();
    // The editor's style command opens the style's configuration window.
    InstallStyleConfigurationWindows();
    // Definitions can name the controls.
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterContentControlCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterButtonCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterGraphCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterScrollingCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterValueControlCreators);
    // Shift+click on a value control, and a click on a knob's value text, type the value in a dialog.
    InstallValueEntryDialog();
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterListCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterMenuCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterTreeCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterEditCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterTabCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterViewCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterDirectoryTreeCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterFileListCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterColorCreators);
    InstallColorEditorPresets();
    InstallPresetNamePrompt();
    // An online preset exchange shows its steps in a progress window.
    NPresetExchange::makeProgress = &NPresetExchangeWindow::MakeProgress;
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterVector2DEditorCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterFileSelectorCreators);
    NControl::NXmlLoader::AddLibraryRegistration(&RegisterSignalGeneratorEditorCreators);
    InstallSignalShapeRandomizer();
    // The definition loader's tables are full before the first window is made.
    NControl::NXmlLoader::Initialize();
}

void InstallGuiRootSeams(NWindows& root, const NString& dataFolder) {
    // F1 shows the help of the control under the pointer.
    NControlHelp::Install(root, dataFolder);
    // A window that confirms its closing asks in a message box; a control's failure shows in the error box.
    NMessageDialogWindow::InstallQuestion(root);
    NMessageDialogWindow::InstallErrorBox(root);
    // "View in web browser" writes the page with the module's documentation texts and files.
    NDocumentationGenerator::Install(
        [](const NString& topic) {
            NWindows* current = NWindows::Root();
            return current != nullptr && current->module != nullptr ? current->module->LoadDocumentation(topic)
                                                                    : NString();
        },
        [] {
            NWindows* current = NWindows::Root();
            return current != nullptr && current->module != nullptr
                       ? CombinePaths(NModule::GetGlobalDataPath(), current->module->documentationFolder)
                       : NString();
        },
        &ExtraDocumentationFiles());
}
