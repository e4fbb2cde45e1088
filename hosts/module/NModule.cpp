#include "hosts/module/NModule.h"

#include <atomic>

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NFileSystem.h"
#include "core/files/NPath.h"
#include "core/threads/NLock.h"
#include "hosts/module/NLibraryEntry.h"
#include "hosts/module/NModuleSystem.h"
#include "streams/net/NSocketPlatform.h"
#include "streams/NMemoryStream.h"
#include "streams/NStdFileStream.h"
#include "streams/resources/NBuiltinResources.h"
#include "streams/xml/NConfigurationFile.h"
#include "streams/xml/NXMLItem.h"

namespace {

std::atomic<NModule*> theModule{nullptr};

NModule* MakePlainModule() { return new NModule(); }

std::atomic<NModuleFactory> moduleFactory{&MakePlainModule};

// The resource library linked into the library, registered while it loads.
std::atomic<const uint8_t*> builtInData{NBuiltInResourceBlock};
std::atomic<int32_t> builtInLength{NBuiltInResourceBlockSize};

bool EqualNoCaseAscii(const char* a, const char* b) noexcept {
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
        if (x == 0) return true;
    }
}

bool ResourcesEmpty(NResourceLibrary& resources) {
    return resources.Index().SubItemCount() == 0 && resources.Index().AttributeCount() == 0;
}

// The caller's path as the request gives it, copied: the caller's heap is not ours.
NString RequestPath(const NModuleRequest& request) {
    if (request.pathText == nullptr || request.pathLength <= 0) return NString();
    if ((request.pathFlags & NString::LiteralFlag) == 0)
        return NString(static_cast<const char16_t*>(request.pathText), request.pathLength);
    NString path;
    const char* text = static_cast<const char*>(request.pathText);
    for (int32_t i = 0; i < request.pathLength; ++i) path.Append(NString::Widen(text[i]));
    return path;
}

NString UserDataFolder() { return NFile::GetSystemPath(1); }

// Creates a folder, reporting nothing: a caller gets its path all the same.
void CreateQuietly(const char* qualifiedName, const NString& folder) {
    NCatchAll(qualifiedName, [&] {
        if (!NFile::IsDirectory(folder)) NFile::CreatePath(folder);
    });
}

}  // namespace

NModule::NModule() : documentationFolder("Doc") { NModuleSystem::StartComponentServices(); }

// The codec caches (by name and the reverse maps) are kept: the module dies with its last instance and
// is made again for the next one, and emptied caches with their filled flag still set would make the
// next single-byte codec lookup fail. The socket library is stopped here, with the last instance and
// outside the loader lock; the next module's first connection starts it again.
NModule::~NModule() {
    NSocketPlatform::Cleanup();
    NModuleSystem::StopComponentServices();
}

void NModule::RegisterAllPlugins(const NString&) {}

void NModule::RegisterService(const char* serviceName, Service service) noexcept {
    if (serviceCount_ >= MaxServices) return;
    services_[serviceCount_++] = NamedService{serviceName, service};
}

int64_t NModule::RunService(const char* serviceName, NTag* arguments) {
    if (serviceName == nullptr) return -1;
    if (EqualNoCaseAscii(serviceName, "NRegisterAllPlugins")) {
        const char* names = arguments != nullptr ? static_cast<const char*>(arguments[0].Payload()) : nullptr;
        RegisterAllPlugins(names != nullptr ? NString::CopyText(names) : NString());
        return 0;
    }
    for (int32_t i = 0; i < serviceCount_; ++i)
        if (EqualNoCaseAscii(services_[i].name, serviceName)) return services_[i].service(this, arguments);
    return -1;
}

void NModule::RequireLoaded(const NLoadedLibrary& record) {
    if (record.handle == nullptr) NThrowGeneral(TranslateText("Dynamic link library has not been loaded."));
}

int64_t NModule::CallService(const NLoadedLibrary& record, const char* serviceName, NTag* arguments) {
    RequireLoaded(record);
    if (record.module == nullptr) NThrowGeneral(TranslateText("The library does not support Orvendel service access."));
    return record.module->RunService(serviceName, arguments);
}

void NModule::DLLLoaded(NLoadedLibrary& record) {
    NCatchAll("NModule::DLLLoaded", [&] {
        NModuleRequest request{};
        request.services = &NLibraryMemoryServices();
        request.lock = GetLibraryLock();
        request.pathText = record.path.RawText();
        request.pathLength = record.path.Length();
        request.pathFlags = record.path.IsLiteral() ? NString::LiteralFlag : 0;
        RequireLoaded(record);
        using Initialize = NModule* (*)(const NModuleRequest*);
        auto initialize =
            reinterpret_cast<Initialize>(NFileSystem::LibrarySymbol(record.handle, "NLibraryDLLInitialize"));
        if (initialize != nullptr) record.module = initialize(&request);
    });
}

void NModule::LoadBuiltInResources() {
    const uint8_t* data = builtInData.load();
    const int32_t length = builtInLength.load();
    if (data == nullptr || length <= 0 || !ResourcesEmpty(resources)) return;
    NMemoryStream stream;
    stream.AttachData(data, length);
    resources.LoadInPlace(stream);
}

void NModule::Initialize() {
    const NString file = NFileSystem::ModuleFileName(instanceHandle);
    // A name the system could not give whole (longer than the buffer) would name another file, and the
    // resources and data folders would be looked for beside it: the path a loading host handed in stays.
    if (!file.IsEmpty()) path = NFile::MakeAbsolutePath(file);
    LoadBuiltInResources();
    if (name.IsEmpty()) name = NFile::GetFileNameWithoutExtension(path);
    if (ResourcesEmpty(resources)) {
        const NString beside = path.IsEmpty() ? NString() : NFile::SetExtension(path, "nrf");
        if (!beside.IsEmpty() && NFile::Exists(beside)) {
            NStdFileStream file(beside, NStdFileStream::OpenRead);
            resources.Load(file);
        }
    }
}

NString NModule::GetGlobalDataPath() {
    const NString folder = CombinePaths(UserDataFolder(), "Data");
    CreateQuietly("NModule::GetGlobalDataPath", folder);
    return folder;
}

NString NModule::GetDataPath(const NString& dataName) {
    const NString folder = NFile::MakeAbsolutePath(CombinePaths(UserDataFolder(), dataName));
    CreateQuietly("NModule::GetDataPath", folder);
    return folder;
}

NString NModule::GetOwnDataPath() const { return GetDataPath(name); }

NString NModule::GetGlobalConfigurationPath() const {
    return CombinePaths(GetOwnDataPath(), NConfigurationFile::GlobalName);
}

NString NModule::GetPluginConfigurationPath() { return CombinePaths(UserDataFolder(), NConfigurationFile::PluginName); }

// Through the one guarded configuration writer rather than straight over the file: a file that is there
// but cannot be read holds the user's settings, and writing a fresh document over it would lose them.
void NModule::SaveGlobalConfiguration(NXMLItem& configuration) const {
    NConfigurationFile::Save(GetGlobalConfigurationPath(), configuration);
}

void NModule::SavePluginConfiguration(NXMLItem& configuration) {
    NConfigurationFile::Save(GetPluginConfigurationPath(), configuration);
}

NString NModule::LoadDocumentation(const NString& topic) const {
    return NCatchAll("NModule::LoadDocumentation", NString(), [&] {
        const NString file = CombinePaths(CombinePaths(GetGlobalDataPath(), documentationFolder), topic + ".txt");
        NString text;
        if (!NFile::Exists(file)) return text;
        NStdFileStream stream(file, NStdFileStream::OpenRead);
        StreamToText(stream, text, true);
        return text;
    });
}

// ---- The library's module ----------------------------------------------------------------------------

NModule* GetModule() noexcept { return theModule.load(); }

void SetModuleFactory(NModuleFactory factory) noexcept {
    moduleFactory.store(factory != nullptr ? factory : &MakePlainModule);
}

void NCreateModuleInstance() {
    NCatchAll("NCreateModuleInstance", [&] {
        NModule* module = moduleFactory.load()();
        // No first-module pointer is kept beside it: nothing reads one, and the module goes with its last
        // instance and is made again with the next, so such a pointer would be left dangling.
        theModule.store(module);
        // Null is the main program for the system's module queries.
        module->instanceHandle = NLibraryInstance();
    });
}

void DestroyModuleInstance() noexcept {
    NCatchAll("NCreateModuleInstance", [&] {
        // Cleared before the deletion: a destructor that throws cannot leave the pointer dangling, and
        // code reached from the destructor finds no half-destroyed module.
        NModule* module = theModule.exchange(nullptr);
        delete module;
    });
}

void EnsureModuleCreated() {
    // Made on the first call; C++ destroys it at exit, after the module.
    static NLock creationLock;
    NSynchronizerHolder holder(&creationLock);
    if (GetModule() != nullptr) return;
    NCreateModuleInstance();
    NModule* module = GetModule();
    if (module == nullptr) return;  // the failure was reported; entry points go on without one
    module->LoadBuiltInResources();
    module->Initialize();
}

void NRegisterBuiltInResources(const uint8_t* block, int32_t length) noexcept {
    builtInData.store(block);
    builtInLength.store(length);
}

NModule* NLibraryDLLInitialize(const NModuleRequest* request) {
    return NCatchAll("NLibraryDLLInitialize", static_cast<NModule*>(nullptr), [&]() -> NModule* {
        // A careless caller's table would fail far from here: refuse it at the door.
        if (request == nullptr || request->services == nullptr || request->services->allocate == nullptr ||
            request->services->free == nullptr || request->services->reallocate == nullptr)
            return nullptr;
        NLibraryMemoryServices() = *request->services;
        SetLibraryLock(request->lock);
        if (NModule* existing = GetModule()) return existing;
        NCreateModuleInstance();
        NModule* module = GetModule();
        if (module == nullptr) return nullptr;
        module->path = RequestPath(*request);
        module->Initialize();
        return module;
    });
}
