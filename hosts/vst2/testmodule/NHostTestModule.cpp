// The test plug-in as a loadable module: the host adapters' tests load it through its exports alone,
// natively and under Wine, as a host would. Two probes tell the tests how many plug-in objects live
// and whether the module object exists.

#include <atomic>

#include "hosts/NPluginObjectFactory.h"
#include "hosts/module/NModule.h"
#include "hosts/vst2/testmodule/NHostTestPlugin.h"

namespace {

std::atomic<int32_t> liveObjects{0};

class CountedPlugin : public NHostTestSupport::HostTestPlugin {
public:
    CountedPlugin() {
        latency = 32;
        ++liveObjects;
    }
    ~CountedPlugin() override { --liveObjects; }
};

}  // namespace

NAudioPlugin* CreatePluginObject() { return new CountedPlugin(); }

extern "C" {
int32_t NHostTestPluginObjects() { return liveObjects.load(); }
int32_t NHostTestModuleExists() { return GetModule() != nullptr ? 1 : 0; }
}
