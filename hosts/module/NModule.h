#pragma once
// NModule: the one module object of a library built on this class library (in the plug-in, one per
// DLL). It is created by the first entry point that needs it (EnsureModuleCreated) or by a loading
// host (NLibraryDLLInitialize) and destroyed when the library is unloaded (NLibraryProcessDetach), or
// earlier when the last host adapter goes (NInstanceCount). It owns the library's per-module state: its
// path and name, its resources, its named services and its console, and it gives the per-product
// folders, configuration files and documentation texts.

#include <cstdint>

#include "core/NObject.h"
#include "core/containers/NTag.h"
#include "core/text/NString.h"
#include "core/text/NStringList.h"
#include "hosts/module/NModuleProtocol.h"
#include "streams/NConsoleStream.h"
#include "streams/resources/NResourceLibrary.h"

class NModule;
class NXMLItem;

// What a module keeps for each library it has loaded.
struct NLoadedLibrary {
    NString path;
    void* handle = nullptr;     // null: not loaded
    NModule* module = nullptr;  // the loaded library's module; null until DLLLoaded has run
};

class NModule : public NObject {
public:
    // A named service: (module, four tags) → result. The caller fills each tag as not owned (or
    // leaves it empty); the service may leave an owned result in a tag, which the caller deletes.
    using Service = int64_t (*)(NModule* module, NTag* arguments);
    static constexpr int32_t MaxServices = 64;

    // Empty path and name, empty resources, a console over the standard input and output,
    // documentation folder "Doc", no named services; the system's component services started.
    NModule();
    // Stops the component services the constructor started.
    ~NModule() override;
    NModule(const NModule&) = delete;
    NModule& operator=(const NModule&) = delete;

    // ---- Operations (in this order in the table of virtual operations) ------------------------

    // Called after this module has loaded another library built on the class library: hands it
    // this library's memory services, lock and the record's path, and keeps the module it gives
    // back in the record. Failures are caught; the record then stays as it was.
    virtual void DLLLoaded(NLoadedLibrary& record);
    // Fills the path from the instance handle (made absolute), loads the built-in resources, names
    // the module after its file when it has no name, and without built-in resources loads the
    // resource library beside the module's file (extension "nrf") when there is one.
    virtual void Initialize();
    // The run operation of a program's module: what the program does between its module's
    // initialisation and its destruction; its result is the program's exit code. Base: nothing, 0.
    virtual int32_t Run() { return 0; }
    // Base: nothing.
    virtual void RegisterAllPlugins(const NString& names);

    // ---- Named services -------------------------------------------------------------------------

    // Registers a service under an 8-bit name (a static text). Beyond MaxServices the registration
    // is dropped.
    void RegisterService(const char* name, Service service) noexcept;
    // Runs one of this module's services: "NRegisterAllPlugins" calls RegisterAllPlugins with the
    // first tag's payload as an 8-bit text (null: empty) and gives 0; another name (compared without
    // regard to ASCII case) runs the first service registered under it; an unknown name gives -1.
    int64_t RunService(const char* name, NTag* arguments);
    // Throws "Dynamic link library has not been loaded." (code 0) when the record has no handle.
    static void RequireLoaded(const NLoadedLibrary& record);
    // Runs a service of a loaded library's module. Throws as RequireLoaded, and "The library does
    // not support Orvendel service access." (code 0) when the library gave no module.
    static int64_t CallService(const NLoadedLibrary& record, const char* name, NTag* arguments);

    // ---- Resources ---------------------------------------------------------------------------

    // Reads the built-in resource block in place into the resources, once: only when a block is
    // registered and the resources are still empty.
    void LoadBuiltInResources();
    // The entry of the identifier (compared without regard to case), rewound to its start; none
    // throws "Cannot find requested resource ({0})." (code 0).
    NResourceEntry& GetResource(const NString& identifier) { return resources.GetResource(identifier); }

    // ---- Folders, configuration and documentation ----------------------------------------------
    // U is the user's application data folder of the library (system path kind 1).

    // U combined with "Data", created when missing (a failure to create is not reported).
    static NString GetGlobalDataPath();
    // U combined with the name, made absolute, created when missing (failures not reported).
    static NString GetDataPath(const NString& name);
    // GetDataPath of the module's name.
    NString GetOwnDataPath() const;
    // The own data folder (created) combined with "GlobalConfiguration.xml".
    NString GetGlobalConfigurationPath() const;
    // U combined with "NPluginConfiguration.xml"; nothing is created.
    static NString GetPluginConfigurationPath();
    // Renames the element to "Configuration" and writes it, indented, in UTF-8, over the file, with
    // the guards of NConfigurationFile: a file that exists but cannot be read is left unchanged and
    // the call throws; failures to open or write throw, leaving the file as it was.
    void SaveGlobalConfiguration(NXMLItem& configuration) const;
    static void SavePluginConfiguration(NXMLItem& configuration);
    // The text of "<topic>.txt" in the documentation folder (the global data folder combined with
    // the documentation folder name), read as 8-bit text; the empty text when there is no such file
    // or it cannot be read.
    NString LoadDocumentation(const NString& topic) const;

    // ---- Fields -----------------------------------------------------------------------------------

    NString path;
    NString name;
    // A program's arguments, filled by its entry, without the program's name; a program started without
    // any holds its own path as the one argument. Empty in a library.
    NStringList arguments;
    NResourceLibrary resources;
    NConsoleStream console;
    NString documentationFolder;  // "Doc"; the plug-in's module uses "DocEffects"
    void* instanceHandle = nullptr;

private:
    struct NamedService {
        const char* name;
        Service service;
    };
    NamedService services_[MaxServices] = {};
    int32_t serviceCount_ = 0;
};

// ---- The library's module ------------------------------------------------------------------------

// The module, or null before the first entry point created it.
NModule* GetModule() noexcept;

// Makes the library's module object; the plug-in registers its own module class here. The default
// makes a plain NModule.
using NModuleFactory = NModule* (*)();
void SetModuleFactory(NModuleFactory factory) noexcept;

// Creates the module through the factory, records it and gives it the instance handle recorded by
// the library entry (or the main program's when none was recorded). Failures are caught and
// reported with the name "NCreateModuleInstance"; the module may then stay null.
void NCreateModuleInstance();
// Deletes the module and sets the pointer to null; nothing without a module. Failures are caught
// (reported with the name "NCreateModuleInstance").
void DestroyModuleInstance() noexcept;
// Called by the plug-in's entry points before they create a plug-in object: creates, fills with its
// built-in resources and initialises the module once, serialised between threads. Failures reach
// the caller (the creation lock is released on the way).
void EnsureModuleCreated();

// The built-in resource block the module reads in place; registered at load time.
void NRegisterBuiltInResources(const uint8_t* block, int32_t length) noexcept;

extern "C" {
// The module protocol's entry for a loading host: takes over the request's memory services and
// lock, and creates (named after the request's path) and initialises the module unless it exists.
// Returns the module, or null on failure.
NModule* NLibraryDLLInitialize(const NModuleRequest* request);
}
