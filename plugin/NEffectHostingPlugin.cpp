#include "plugin/NEffectHostingPlugin.h"

#include "core/NException.h"

void NEffectHostingPlugin::ConnectEditors() {
    const NList<NAudioPlugin::AutomationAdapter*>& list = Parameters();
    for (int32_t i = 0; i < list.Count(); ++i) list[i]->ConnectEditor();
}

namespace NEffectHostCallbacks {

NEffectHostingPlugin* PluginOf(NPluginHost& host) noexcept {
    return static_cast<NEffectHostingPlugin*>(host.UserValue(0));
}

int64_t TemporaryParametersReleased(NPluginHost* host, int32_t, NHostCallArgs&) noexcept {
    NEffectHostingPlugin* plugin = host != nullptr ? PluginOf(*host) : nullptr;
    if (plugin != nullptr) plugin->DestroyTemporaryAutomationAdapters();
    return 0;
}

int64_t ConnectEditors(NPluginHost* host, int32_t, NHostCallArgs&) noexcept {
    NEffectHostingPlugin* plugin = host != nullptr ? PluginOf(*host) : nullptr;
    if (plugin == nullptr || !plugin->temporaryParameters) return 0;
    NCatchAll("ConnectEditors", [&] { plugin->ConnectEditors(); });
    return 0;
}

int64_t UpdateProcessingLimit(NPluginHost* host, int32_t, NHostCallArgs&) noexcept {
    NEffectHostingPlugin* plugin = host != nullptr ? PluginOf(*host) : nullptr;
    if (plugin == nullptr) return 0;
    return NCatchAll("UpdateProcessingLimit", int64_t{0}, [&] { return plugin->UpdateProcessingLimit(); });
}

bool Attach(NPluginHost& host, NEffectHostingPlugin& plugin) noexcept {
    if (!host.SetUserValue(0, &plugin)) return false;
    host.SetCallback(4, &TemporaryParametersReleased);
    host.SetCallback(6, &ConnectEditors);
    host.SetCallback(7, &UpdateProcessingLimit);
    return true;
}

}  // namespace NEffectHostCallbacks
