#include "product/Module.h"

#include "core/threads/NLock.h"
#include "gui/control/NControl.h"

namespace {

// The generator's list lives as long as the library; modules come and go (the adapters destroy the
// module when their last instance goes), so it is kept outside them.
NStringList& DocumentationFiles() noexcept {
    static NStringList files;
    return files;
}

NLock& DocumentationFilesLock() noexcept {
    static NLock lock;
    return lock;
}

void AddDocumentationFile(const NString& name) {
    NStringList& files = DocumentationFiles();
    for (int32_t i = 0; i < files.Count(); ++i)
        if (files[i] == name) return;
    files.Add(name);
}

NModule* NewProductModule() {
    auto* module = new Module();
    // Named before Initialize: the module's data folder must never be taken from its file name.
    SetModuleName(*module);
    return module;
}

}  // namespace

void Module::Initialize() {
    documentationFolder = "DocEffects";
    // Every control made from here on closes its modal window when the user turns to the host.
    NControl::CloseWhenDeactivatedDefault.store(true, std::memory_order_relaxed);
    NWindowsModule::Initialize();
    NSynchronizerHolder holder(&DocumentationFilesLock());
    // The generator reads every developer text (the introduction, the numbered pages, the end) from the
    // module's documentation folder, not from the root of drive C:, which the Linux builds do not have and
    // where a user's machine keeps no such files: these names are relative to that folder like the others.
    AddDocumentationFile(NString("GENDOC_LFO.txt"));
    AddDocumentationFile(NString("GENDOC_MULTIPARAM.txt"));
    AddDocumentationFile(NString("GENDOC_MIDI.txt"));
}

int32_t SetModuleName(NModule& module) {
    module.name = "Orvendel Quindrel";
    return 0;
}

void RegisterProductModule() noexcept { SetModuleFactory(&NewProductModule); }

const NStringList& ExtraDocumentationFiles() noexcept { return DocumentationFiles(); }
