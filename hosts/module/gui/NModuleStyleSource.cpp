#include "hosts/module/gui/NModuleStyleSource.h"

#include "gui/NWindows.h"
#include "hosts/module/NModule.h"

void ReadModuleStyleSource(NWindows* root, NBaseStyle::ModuleSource& source) {
    NModule* module = root != nullptr ? root->module : nullptr;
    if (module == nullptr) return;
    source.resources = &module->resources;
    source.modulePath = module->path;
}
