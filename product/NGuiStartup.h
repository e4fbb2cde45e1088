#pragma once
// The plug-in's GUI start-up: the first editor of the process makes the GUI root, painted by a textured
// style that the user's style configuration "Style.cfg" (in the module's own data folder) selects and
// recolours. The editor's style command writes that file back after the user changed the style.
//
// Host GUI thread only; nothing here runs on the audio thread.

#include "core/text/NString.h"
#include "hosts/module/gui/NModuleStyleSource.h"
#include "styles/NBaseStyle.h"

class NModule;
class NStyle;
class NWindowSystem;

// The style configuration file in a folder: the folder joined with "Style.cfg".
NString StyleConfigurationPath(const NString& folder);

// Reads the style configuration file at path into item, which must be fresh. A file that is missing, cannot
// be read or parsed, or holds no markup (and an empty path) gives the defaults instead: "Style" "Default (light)" and the four main colours
// "506B87FF", "0A09E8FF", "EDA50BDC", "1277E3A6" (no size factors, so both are 1). Never half-read: a
// failed read leaves nothing of the file in the item.
void LoadStyleConfigurationFile(const NString& path, NStyleConfigurationItem& item);

// The style's configuration (an item "StyleConfiguration" filled by NStyle::SaveConfiguration) written to
// path as UTF-8 without indentation. The previous file stays whole until the new one is complete. Failures
// throw; the style command ends silently on them.
void SaveStyleConfigurationFile(NStyle& style, const NString& path);

// Where the start-up reads from. Empty folders take the module's own data folder and the textured style's
// own styles folder; a null maker takes the platform's window system.
struct NGuiStartupSources {
    NString dataFolder;
    NString stylesFolder;
    NWindowSystem* (*makeWindowSystem)() = nullptr;
};

// Makes the process's GUI root unless one exists: a new textured style reads "Style.cfg" from the data
// folder (LoadStyleConfigurationFile) and takes that configuration (its style file from the styles folder
// and its colours), then the root is made with the module and the style, which reads its definition.
// Before the root is made the module source reader is installed; once it exists the window state files go
// to the data folder and a module with a GUI owns the root (deleting it with itself). True when a root
// exists afterwards. Never throws: any failure (no style file in the styles folder, a damaged style file or
// definition) leaves no root and answers false, reporting any exception but NException as "SYSTEM
// EXCEPTION! NAudioPluginVSTAdapter::InitializeNWindows".
bool InitializeNWindows(NModule* module, const NGuiStartupSources& sources = {});
