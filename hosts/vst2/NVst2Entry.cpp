// The VST2 entry of a plug-in module. Alone in its file: it calls the module's CreatePluginObject, so
// only a module that defines one links it.

#include <memory>

#include "core/NException.h"
#include "hosts/NPluginObjectFactory.h"
#include "hosts/module/NInstanceCount.h"
#include "hosts/vst2/NAudioPluginVSTAdapter.h"

Vst2::NAudioPluginVSTAdapter* CreateVstPlugin(Vst2HostCallback host) noexcept {
    Vst2::NAudioPluginVSTAdapter* adapter = NCatchAll(
        "VST Plugin main", static_cast<Vst2::NAudioPluginVSTAdapter*>(nullptr), [&]() -> Vst2::NAudioPluginVSTAdapter* {
            // The module object lives while any adapter of either interface lives; the adapter's
            // destructor gives the count back.
            NInstanceCount::Acquire();
            try {
                std::unique_ptr<NAudioPlugin> plugin(CreatePluginObject());
                if (!plugin) {
                    NInstanceCount::Release();
                    return nullptr;
                }
                return new Vst2::NAudioPluginVSTAdapter(host, std::move(plugin));
            } catch (...) {
                NInstanceCount::Release();
                throw;
            }
        });
    if (adapter == nullptr) LogDebugMessage(NString("Error creating Vst plugin object."));
    return adapter;
}

extern "C" Vst2Effect* VSTPluginMain(Vst2HostCallback host) {
    // Without a callback the host cannot be asked anything; a version of 0 is a host too old to talk to.
    if (host == nullptr || host(nullptr, Vst2HostVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    Vst2::NAudioPluginVSTAdapter* adapter = CreateVstPlugin(host);
    return adapter != nullptr ? adapter->GetEffect() : nullptr;
}
