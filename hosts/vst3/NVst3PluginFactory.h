#pragma once
// The VST3 side of the plug-in's module: the factory a host gets from `GetPluginFactory`, with its one
// audio module class, and the instances it creates (an NAudioPluginVST3Adapter around a new plug-in
// object from CreatePluginObject).

#include <cstdint>

#include "hosts/vst3/Vst3Abi.h"

// The class identifier of the plug-in: the words "Qzxv", "Tkwu", "Vlqr", "Vlqr".
extern const Vst3Tuid NVst3PluginClassId;

class NVst3PluginFactory final : public Vst3PluginFactory3 {
public:
    // The one factory of the module; it outlives every reference a host holds.
    static NVst3PluginFactory& Instance() noexcept;

    // The factory interfaces 1 to 3.
    Vst3Result queryInterface(const char* iid, void** object) override;
    uint32_t addRef() override;
    uint32_t release() override;

    // Vendor "Orvendel", Unicode flag.
    Vst3Result getFactoryInfo(Vst3FactoryInfo* info) override;
    int32_t countClasses() override { return 1; }
    // Class 0 only: "Quindrel", "Audio Module Class", many instances.
    Vst3Result getClassInfo(int32_t index, Vst3ClassInfo* info) override;
    // With sub-categories "Fx|Modulation", no vendor of its own, version "7.06", "VST 3.5.1".
    Vst3Result getClassInfo2(int32_t index, Vst3ClassInfo2* info) override;
    Vst3Result getClassInfoUnicode(int32_t index, Vst3ClassInfoW* info) override;
    // A new instance of the class answering iid; the class must be ours.
    Vst3Result createInstance(const char* cid, const char* iid, void** object) override;
    Vst3Result setHostContext(Vst3Unknown* context) override;

    // References hosts hold now.
    uint32_t References() const noexcept { return references_.load(); }

private:
    NVst3PluginFactory() = default;
    std::atomic<uint32_t> references_{0};
};

// The class's create function: the new adapter's audio processor (holding the creator's reference),
// or null when the plug-in could not be made. The context is not used.
Vst3AudioProcessor* CreateVst3Instance(void* context);

extern "C" {
// The factory with one more reference for the caller; the same factory on every call.
Vst3PluginFactory* GetPluginFactory();
// Windows module entry and exit: nothing to do.
bool InitDll();
bool ExitDll();
}
