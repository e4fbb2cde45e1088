#pragma once
// NWindowsModule: the module of a library that has a GUI. Besides what every module does it hands the
// libraries it loads its GUI root, so that a loaded library's windows live in the loading program's window
// system, and it answers three named services: "NWindowsConfiguration" (takes a loading program's GUI root),
// "NWindowsCreateStyle" (makes a style by name) and "NWindowsRegisterStyle" (registers styles). When it
// owns the GUI root it deletes it with itself.

#include <cstdint>

#include "core/containers/NTag.h"
#include "core/text/NString.h"
#include "hosts/module/NModule.h"

class NStyle;

class NWindowsModule : public NModule {
public:
    // Installs the GUI root's setter of the windows-initialised flag (NWindows::Create sets it).
    NWindowsModule();
    // Deletes the GUI root (and with it the window system) when this module owns it, and clears the process's
    // root.
    ~NWindowsModule() override;

    // The module's loading, then, when this library has a GUI root, the loaded library is given it through
    // its "NWindowsConfiguration" service. A library without a module answers "The library does not support
    // Orvendel service access.".
    void DLLLoaded(NLoadedLibrary& record) override;
    // The module's initialisation, then the three named services.
    void Initialize() override;
    // A style by name; base: null.
    virtual NStyle* CreateStyle(const NString& name);
    // Registers the module's styles; base: nothing.
    virtual void RegisterStyle(bool flag);

    // The services, as the module's table runs them (module, four tags) → result.
    // The first tag's payload (an NWindows, or null) becomes the process's GUI root; 0.
    static int64_t OnConfiguration(NModule* module, NTag* arguments);
    // The first tag's payload read as an 8-bit text (null: empty) names the style; the style's address.
    static int64_t OnCreateStyle(NModule* module, NTag* arguments);
    // RegisterStyle with true when the first tag holds a payload; 0.
    static int64_t OnRegisterStyle(NModule* module, NTag* arguments);

    // Set by NWindows::Create when it built the GUI root for this module: the module deletes the root with
    // itself.
    // Also known as the module's windows-initialised flag.
    uint8_t ownsWindowSystem = 0;
};
