#include "hosts/module/gui/NModuleStyleSource.h"

#include "gui/windows/NWindows.h"
#include "hosts/module/NModule.h"

void ReadModuleStyleSource(NWindows* root, NBaseStyle::ModuleSource& source) {
    ReadModuleStyleSourceOf(root != nullptr ? root->module : nullptr, source);
}

void ReadModuleStyleSourceOf(NModule* module, NBaseStyle::ModuleSource& source) {
    if (module == nullptr) return;
    source.resources = &module->resources;
    source.modulePath = module->path;
}
