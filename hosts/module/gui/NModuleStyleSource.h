#pragma once
// Where a style finds its built-in library: the module of the GUI root. The GUI start-ups (the plug-in's,
// the setup program's) install ReadModuleStyleSource as the base style's module source reader.

#include "styles/NBaseStyle.h"

class NModule;
class NWindows;

// Fills the built-in style library's source from the module of a GUI root: the module's resources and the
// path of its file. Nothing for a null root or a root without a module.
void ReadModuleStyleSource(NWindows* root, NBaseStyle::ModuleSource& source);
// The same from a module (nothing for null), before any GUI root exists.
void ReadModuleStyleSourceOf(NModule* module, NBaseStyle::ModuleSource& source);
