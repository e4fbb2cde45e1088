#include "hosts/module/gui/NWindowsModule.h"

#include "gui/style/NStyle.h"
#include "gui/windows/NWindows.h"

namespace {

// The first tag's payload as an 8-bit text; null gives the empty text.
NString FirstTagText(NTag* arguments) {
    const char* text = arguments != nullptr ? static_cast<const char*>(arguments[0].Payload()) : nullptr;
    return text != nullptr ? NString::CopyText(text) : NString();
}

void SetWindowsInitialised(NModule* module) {
    if (auto* own = dynamic_cast<NWindowsModule*>(module)) own->ownsWindowSystem = 1;
}

}  // namespace

NWindowsModule::NWindowsModule() { NWindows::SetModuleFlagSetter(&SetWindowsInitialised); }

NWindowsModule::~NWindowsModule() {
    if (ownsWindowSystem == 0) return;
    ownsWindowSystem = 0;
    if (NWindows* root = NWindows::Root()) {
        delete root;
        NWindows::SetRoot(nullptr);
    }
}

void NWindowsModule::DLLLoaded(NLoadedLibrary& record) {
    NModule::DLLLoaded(record);
    NWindows* root = NWindows::Root();
    if (root == nullptr) return;
    NTag arguments[4];
    arguments[0].SetNotOwned(root);
    for (int32_t k = 1; k < 4; ++k) arguments[k].SetNotOwned(nullptr);
    struct ResetLastToFirst {
        NTag* tags;
        ~ResetLastToFirst() {
            for (int32_t i = 3; i >= 0; --i) tags[i].Reset();
        }
    } reset{arguments};
    CallService(record, "NWindowsConfiguration", arguments);
}

void NWindowsModule::Initialize() {
    NModule::Initialize();
    RegisterService("NWindowsConfiguration", &OnConfiguration);
    RegisterService("NWindowsCreateStyle", &OnCreateStyle);
    RegisterService("NWindowsRegisterStyle", &OnRegisterStyle);
}

NStyle* NWindowsModule::CreateStyle(const NString&) { return nullptr; }

void NWindowsModule::RegisterStyle(bool) {}

int64_t NWindowsModule::OnConfiguration(NModule*, NTag* arguments) {
    void* payload = arguments != nullptr ? arguments[0].Payload() : nullptr;
    NWindows::SetRoot(static_cast<NWindows*>(static_cast<NObject*>(payload)));
    return 0;
}

int64_t NWindowsModule::OnCreateStyle(NModule* module, NTag* arguments) {
    auto* self = static_cast<NWindowsModule*>(module);
    return static_cast<int64_t>(reinterpret_cast<intptr_t>(self->CreateStyle(FirstTagText(arguments))));
}

int64_t NWindowsModule::OnRegisterStyle(NModule* module, NTag* arguments) {
    static_cast<NWindowsModule*>(module)->RegisterStyle(arguments != nullptr && arguments[0].Payload() != nullptr);
    return 0;
}
