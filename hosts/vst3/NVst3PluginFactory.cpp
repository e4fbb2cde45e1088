#include "hosts/vst3/NVst3PluginFactory.h"

#include <algorithm>
#include <memory>

#include "core/NException.h"
#include "hosts/NPluginObjectFactory.h"
#include "hosts/module/NInstanceCount.h"
#include "hosts/vst3/NAudioPluginVST3Adapter.h"

namespace {

constexpr uint32_t FourCC(const char (&text)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(text[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[2])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(text[3]));
}

constexpr const char* Vendor = "Orvendel";
// The maker's web address and contact address, as the product's editor names them.
constexpr const char* VendorUrl = "http://www.orvendel.example";
constexpr const char* VendorEmail = "mailto:support@orvendel.example";
constexpr const char* ClassName = "Quindrel";
constexpr const char* SubCategories = "Fx|Modulation";
constexpr const char* Version = "7.06";
constexpr const char* SdkVersion = "VST 3.5.1";

template <size_t N>
void CopyText(char (&to)[N], const char* text) {
    size_t i = 0;
    for (; i + 1 < N && text[i] != 0; ++i) to[i] = text[i];
    to[i] = 0;
}

template <size_t N>
void CopyText(Vst3Char (&to)[N], const char* text) {
    size_t i = 0;
    for (; i + 1 < N && text[i] != 0; ++i) to[i] = static_cast<Vst3Char>(static_cast<uint8_t>(text[i]));
    to[i] = 0;
}

// The class's information in the record of the second factory, or in its 16-bit twin.
template <class Info>
void FillClassInfo(Info& info) {
    info = Info{};
    info.cid = NVst3PluginClassId;
    info.cardinality = Vst3ManyInstances;
    CopyText(info.category, Vst3CategoryAudioModule);
    CopyText(info.name, ClassName);
    info.classFlags = 0;
    CopyText(info.subCategories, SubCategories);
    CopyText(info.version, Version);
    CopyText(info.sdkVersion, SdkVersion);
}

}  // namespace

const Vst3Tuid NVst3PluginClassId = Vst3MakeTuid(FourCC("Qzxv"), FourCC("Tkwu"), FourCC("Vlqr"), FourCC("Vlqr"));

NVst3PluginFactory& NVst3PluginFactory::Instance() noexcept {
    static NVst3PluginFactory factory;
    return factory;
}

Vst3Result NVst3PluginFactory::queryInterface(const char* iid, void** object) {
    if (object == nullptr) return Vst3InvalidArgument;
    *object = nullptr;
    if (!Vst3Unknown::Iid.Matches(iid) && !Vst3PluginFactory::Iid.Matches(iid) &&
        !Vst3PluginFactory2::Iid.Matches(iid) && !Vst3PluginFactory3::Iid.Matches(iid))
        return Vst3NoInterface;
    *object = this;
    addRef();
    return Vst3ResultOk;
}

uint32_t NVst3PluginFactory::addRef() { return references_.fetch_add(1) + 1; }

uint32_t NVst3PluginFactory::release() {
    // A release the host does not owe is not taken below zero.
    uint32_t count = references_.load();
    while (count > 0 && !references_.compare_exchange_weak(count, count - 1)) {
    }
    return count > 0 ? count - 1 : 0;
}

Vst3Result NVst3PluginFactory::getFactoryInfo(Vst3FactoryInfo* info) {
    if (info == nullptr) return Vst3InvalidArgument;
    *info = Vst3FactoryInfo{};
    CopyText(info->vendor, Vendor);
    CopyText(info->url, VendorUrl);
    CopyText(info->email, VendorEmail);
    info->flags = Vst3FactoryUnicode;
    return Vst3ResultOk;
}

Vst3Result NVst3PluginFactory::getClassInfo(int32_t index, Vst3ClassInfo* info) {
    if (index != 0 || info == nullptr) return Vst3InvalidArgument;
    *info = Vst3ClassInfo{};
    info->cid = NVst3PluginClassId;
    info->cardinality = Vst3ManyInstances;
    CopyText(info->category, Vst3CategoryAudioModule);
    CopyText(info->name, ClassName);
    return Vst3ResultOk;
}

Vst3Result NVst3PluginFactory::getClassInfo2(int32_t index, Vst3ClassInfo2* info) {
    if (index != 0 || info == nullptr) return Vst3InvalidArgument;
    FillClassInfo(*info);
    return Vst3ResultOk;
}

Vst3Result NVst3PluginFactory::getClassInfoUnicode(int32_t index, Vst3ClassInfoW* info) {
    if (index != 0 || info == nullptr) return Vst3InvalidArgument;
    FillClassInfo(*info);
    return Vst3ResultOk;
}

Vst3Result NVst3PluginFactory::createInstance(const char* cid, const char* iid, void** object) {
    if (object == nullptr || iid == nullptr) return Vst3InvalidArgument;
    *object = nullptr;
    if (!NVst3PluginClassId.Matches(cid)) return Vst3NoInterface;
    Vst3AudioProcessor* processor = CreateVst3Instance(nullptr);
    if (processor == nullptr) return Vst3OutOfMemory;
    // The creator's reference goes; the answer holds its own (none when the interface is not ours).
    const Vst3Result result = processor->queryInterface(iid, object);
    processor->release();
    return result;
}

Vst3Result NVst3PluginFactory::setHostContext(Vst3Unknown*) { return Vst3NotImplemented; }

Vst3AudioProcessor* CreateVst3Instance(void*) {
    return NCatchAll("VST3 Plugin main", static_cast<Vst3AudioProcessor*>(nullptr), [&]() -> Vst3AudioProcessor* {
        // The module exists while the plug-in object is made (the adapter then keeps it alive).
        NInstanceCount::Acquire();
        struct Hold {
            ~Hold() { NInstanceCount::Release(); }
        } hold;
        std::unique_ptr<NAudioPlugin> plugin(CreatePluginObject());
        if (!plugin) return nullptr;
        auto* adapter = new NAudioPluginVST3Adapter(std::move(plugin));
        return static_cast<Vst3AudioProcessor*>(adapter);
    });
}

extern "C" {

Vst3PluginFactory* GetPluginFactory() {
    NVst3PluginFactory& factory = NVst3PluginFactory::Instance();
    factory.addRef();
    return &factory;
}

bool InitDll() { return true; }

bool ExitDll() { return true; }
}
