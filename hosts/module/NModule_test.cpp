// The module protocol and the module object: memory services, NLibraryDLLInitialize, named services,
// loaded-library records and the creation of the one module.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "core/NException.h"
#include "core/threads/NLock.h"
#include "core/files/NFileSystem.h"
#include "core/threads/NThread.h"
#include "hosts/module/NLibraryEntry.h"
#include "hosts/module/NModule.h"
#include "hosts/module/NPluginHost.h"
#include "vector/VecDispatch.h"
#include "vector/VecTesting.h"
#include "vector/sse/VecSseRoutines.h"
#include "streams/NStream.h"

namespace {

std::string Utf8(const NString& s) {
    NDataBlockHolder b = s.ToUTF8(false);
    return std::string(reinterpret_cast<const char*>(b->data), static_cast<size_t>(b->size));
}

std::string FailureOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const NException& e) {
        return Utf8(e.Message());
    }
    return "no failure";
}

// Each test starts and ends without a module, with this library's own services and lock.
class NModuleTest : public ::testing::Test {
protected:
    void SetUp() override { DestroyModuleInstance(); }
    void TearDown() override {
        DestroyModuleInstance();
        NLibraryMemoryServices() = NDefaultMemoryServices();
        SetLibraryLock(nullptr);
        SetModuleFactory(nullptr);
    }
};

TEST_F(NModuleTest, DefaultMemoryServices) {
    const NMemoryServiceTable& s = NDefaultMemoryServices();
    void* block = s.allocate(16);
    ASSERT_NE(block, nullptr);
    block = s.reallocate(block, 4096);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(s.reallocate(block, 0), nullptr) << "size 0 frees the block";
    void* fresh = s.reallocate(nullptr, 32);
    ASSERT_NE(fresh, nullptr) << "a null block is allocated";
    s.free(fresh);
    EXPECT_EQ(FailureOf([&] { s.free(nullptr); }), "NULL cannot be released.");
    EXPECT_EQ(s.reallocate(nullptr, 0), nullptr);
    s.reserved4(nullptr);
    s.reserved5(nullptr);
}

// A host's services that count what passes through them.
int hostAllocations = 0;
void* HostAllocate(size_t size) {
    ++hostAllocations;
    return NDefaultMemoryServices().allocate(size);
}

TEST_F(NModuleTest, DllInitializeCreatesTheModuleOnceAndTakesTheHostsServices) {
    NMemoryServiceTable hostServices = NDefaultMemoryServices();
    hostServices.allocate = HostAllocate;
    NLock hostLock;
    NModuleRequest request{&hostServices, &hostLock, "host/path.bin", 13, NString::LiteralFlag, {}};

    NModule* module = NLibraryDLLInitialize(&request);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module, GetModule());
    EXPECT_EQ(GetLibraryLock(), &hostLock);
    EXPECT_EQ(NLibraryMemoryServices().allocate, &HostAllocate);
    EXPECT_FALSE(module->path.IsEmpty());
    EXPECT_FALSE(module->name.IsEmpty()) << "named after its file";
    EXPECT_GT(module->resources.EntryCount(), 0) << "the built-in resources were read";

    // A second call replaces the services and the lock but neither renames nor initialises.
    module->name = "kept";
    NMemoryServiceTable second = NDefaultMemoryServices();
    NLock secondLock;
    NModuleRequest again{&second, &secondLock, u"other", 5, 0, {}};
    EXPECT_EQ(NLibraryDLLInitialize(&again), module);
    EXPECT_EQ(Utf8(module->name), "kept");
    EXPECT_EQ(GetLibraryLock(), &secondLock);
    EXPECT_EQ(NLibraryMemoryServices().allocate, NDefaultMemoryServices().allocate);
    SetLibraryLock(nullptr);
}

TEST_F(NModuleTest, DllInitializeRefusesIncompleteRequests) {
    NMemoryServiceTable partial = NDefaultMemoryServices();
    partial.free = nullptr;
    NModuleRequest noTable{nullptr, nullptr, nullptr, 0, 0, {}};
    NModuleRequest holes{&partial, nullptr, nullptr, 0, 0, {}};
    EXPECT_EQ(NLibraryDLLInitialize(nullptr), nullptr);
    EXPECT_EQ(NLibraryDLLInitialize(&noTable), nullptr);
    EXPECT_EQ(NLibraryDLLInitialize(&holes), nullptr);
    EXPECT_EQ(GetModule(), nullptr);
    EXPECT_EQ(NLibraryMemoryServices().free, NDefaultMemoryServices().free);
}

class RecordingModule final : public NModule {
public:
    void RegisterAllPlugins(const NString& names) override { registered = Utf8(names); }
    std::string registered = "none";
};

int64_t Doubling(NModule*, NTag* arguments) { return 2 * *static_cast<int64_t*>(arguments[0].Payload()); }

TEST_F(NModuleTest, NamedServices) {
    RecordingModule module;
    module.RegisterService("Double", &Doubling);
    NLoadedLibrary record{"loaded", &module, &module};  // any non-null handle counts as loaded

    int64_t value = 21;
    NTag arguments[4];
    arguments[0].SetNotOwned(reinterpret_cast<NObject*>(&value));
    EXPECT_EQ(NModule::CallService(record, "double", arguments), 42) << "names match without regard to case";
    EXPECT_EQ(NModule::CallService(record, "Triple", arguments), -1);

    char names[] = "first;second";
    arguments[0].SetNotOwned(reinterpret_cast<NObject*>(names));
    EXPECT_EQ(NModule::CallService(record, "NRegisterAllPlugins", arguments), 0);
    EXPECT_EQ(module.registered, "first;second");
    NTag empty[4];
    EXPECT_EQ(module.RunService("nregisterallplugins", empty), 0);
    EXPECT_EQ(module.registered, "");
    arguments[0].Reset();

    NLoadedLibrary notLoaded{"x", nullptr, &module};
    NLoadedLibrary noModule{"x", &module, nullptr};
    EXPECT_EQ(FailureOf([&] { NModule::CallService(notLoaded, "Double", arguments); }),
              "Dynamic link library has not been loaded.");
    EXPECT_EQ(FailureOf([&] { NModule::CallService(noModule, "Double", arguments); }),
              "The library does not support Orvendel service access.");

    // Registrations beyond the table's 64 entries are dropped.
    for (int i = 1; i < NModule::MaxServices; ++i) module.RegisterService("Filler", &Doubling);
    module.RegisterService("Late", &Doubling);
    EXPECT_EQ(module.RunService("Late", arguments), -1);
}

// A host built on the class library lays the four tags of a service's argument block out as
// {32-bit kind; 64-bit payload} each and hands the block over by address; the service reads the tags
// as the host wrote them, and the host reads a result left in a tag the same way.
TEST_F(NModuleTest, ServiceArgumentBlocksKeepTheHostsLayout) {
    RecordingModule module;
    module.RegisterService("Double", &Doubling);
    module.RegisterService("Kinds", [](NModule*, NTag* arguments) -> int64_t {
        int64_t kinds = 0;
        for (int32_t k = 0; k < 4; ++k) kinds = kinds * 10 + arguments[k].Kind();
        return kinds;
    });
    NLoadedLibrary record{"loaded", &module, &module};

    int64_t value = 21;
    alignas(8) unsigned char block[64] = {};
    for (int32_t k = 0; k < 4; ++k) block[16 * k] = 1;  // kind 1 in every tag, payloads null
    const uintptr_t address = reinterpret_cast<uintptr_t>(&value);
    for (int32_t b = 0; b < 8; ++b) block[8 + b] = static_cast<unsigned char>(uint64_t(address) >> (8 * b));
    NTag arguments[4];
    static_assert(sizeof(arguments) == sizeof(block));
    std::memcpy(static_cast<void*>(arguments), block, sizeof(block));
    EXPECT_EQ(NModule::CallService(record, "Double", arguments), 42);
    EXPECT_EQ(NModule::CallService(record, "Kinds", arguments), 1111) << "a not-owned null is kind 1";

    arguments[1].SetNotOwned(reinterpret_cast<NObject*>(&value));
    std::memcpy(block, static_cast<const void*>(arguments), sizeof(block));
    EXPECT_EQ(block[16], 1);
    uint64_t payload = 0;
    for (int32_t b = 0; b < 8; ++b) payload |= uint64_t(block[24 + b]) << (8 * b);
    EXPECT_EQ(payload, uint64_t(address));
    for (NTag& tag : arguments) tag.Reset();  // nothing owned: nothing deleted
}

TEST_F(NModuleTest, DllLoadedLeavesTheRecordWhenNothingAnswers) {
    NModule module;
    NLoadedLibrary unloaded{"lib", nullptr, nullptr};
    module.DLLLoaded(unloaded);
    EXPECT_EQ(unloaded.module, nullptr);
    EXPECT_EQ(unloaded.handle, nullptr);
}

TEST_F(NModuleTest, EnsureModuleCreatedMakesOneModuleAcrossThreads) {
    static std::atomic<int> made{0};
    SetModuleFactory([]() -> NModule* {
        ++made;
        return new NModule();
    });
    made = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) threads.emplace_back([] { EnsureModuleCreated(); });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(made.load(), 1);
    NModule* module = GetModule();
    ASSERT_NE(module, nullptr);
    ASSERT_GT(module->resources.EntryCount(), 0);

    // A resource found in another letter case comes back rewound.
    const NString id = module->resources.Entry(0).identifier;
    NString upper;
    for (int32_t i = 0; i < id.Length(); ++i) {
        char16_t c = id.CharAt(i);
        upper.Append(c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c);
    }
    NResourceEntry& entry = module->GetResource(id);
    uint8_t byte;
    entry.GetMemoryStream().Read(&byte, 1);
    EXPECT_EQ(&module->GetResource(upper), &entry);
    EXPECT_EQ(entry.GetMemoryStream().GetPosition(), 0);
    EXPECT_EQ(FailureOf([&] { module->GetResource("no such resource"); }),
              "Cannot find requested resource (no such resource).");

    DestroyModuleInstance();
    EXPECT_EQ(GetModule(), nullptr);
    DestroyModuleInstance();  // nothing left: nothing happens
}

TEST_F(NModuleTest, LibraryAttachAndDetach) {
    void* handle = NFileSystem::ModuleOfAddress(reinterpret_cast<const void*>(&HostAllocate));
    ASSERT_NE(handle, nullptr);
    CpuHasSse2 = 0;
    VecScopedCodePath generic(0);  // the entry must choose again, not find the best path already set
    ASSERT_TRUE(generic.Selected());
    NLibraryProcessAttach(handle);
    EXPECT_EQ(NLibraryInstance(), handle);
    EXPECT_EQ(CpuHasSse2, 1) << "every x86-64 processor has SSE2";
    uint64_t features = 0;
    ASSERT_EQ(VecQueryCpuFeatureMask(&features), 1);
    EXPECT_EQ(VecCurrentCodePath(), VecCodePathFromMask(features)) << "the best path of this processor";
    EnsureModuleCreated();
    ASSERT_NE(GetModule(), nullptr);
    EXPECT_EQ(GetModule()->instanceHandle, handle);
    EXPECT_FALSE(GetModule()->path.IsEmpty()) << "the path of the recorded handle's file";

    NLibraryProcessDetach();
    EXPECT_TRUE(IsLibraryDetaching());
    EXPECT_EQ(GetModule(), nullptr);
    SetLibraryDetaching(false);
    NLibraryProcessAttach(nullptr);
}

TEST(NPluginHost, DispatchReachesTheEffectOnlyOnceItsFunctionIsSet) {
    NPluginHost host;
    EXPECT_EQ(NPluginHost::Dispatch(host, 3, 4), -1);
    int instance = 10;
    host.instance = &instance;
    host.function = [](void* i, int32_t opcode, intptr_t argument) -> int64_t {
        return *static_cast<int*>(i) * 100 + opcode * 10 + argument;
    };
    EXPECT_EQ(NPluginHost::Dispatch(host, 3, 4), 1034);
}

}  // namespace
