#pragma once
// Module: the plug-in's module object, a module with a GUI. It names the module after the maker and
// the product (so the module's data folder, which holds the global configuration, is "Orvendel
// Quindrel"), uses the plug-in's documentation folder and registers the extra documentation texts.

#include <cstdint>

#include "core/text/NStringList.h"
#include "hosts/module/gui/NWindowsModule.h"

class Module : public NWindowsModule {
public:
    Module() = default;

    // Documentation folder "DocEffects", the GUI-wide close-when-deactivated default switched on
    // (NControl::CloseWhenDeactivatedDefault), the GUI module's initialisation (with its named
    // services), then the extra documentation texts (ExtraDocumentationFiles).
    void Initialize() override;

    // Carried for the module's users; no operation reads it.
    int32_t reserved = 0;
};

// Sets the module's name to "Orvendel Quindrel". Answers 0.
int32_t SetModuleName(NModule& module);

// Makes Module the library's module class (SetModuleFactory): every module created afterwards is a
// named Module.
void RegisterProductModule() noexcept;

// The extra text files the documentation generator adds to the modulators', multiparameters' and
// MIDI pages, in this order: "GENDOC_LFO.txt", "GENDOC_MULTIPARAM.txt", "GENDOC_MIDI.txt". The names
// are relative: the generator finds them in the module's documentation folder, as it finds the
// topics (NModule::LoadDocumentation). Process-wide; each name is registered once however often a
// module is initialised. Registering never opens a file.
const NStringList& ExtraDocumentationFiles() noexcept;
