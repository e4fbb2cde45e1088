// The test plug-in as a module of its own, loaded by the tests through its exports alone.

#include "hosts/NPluginObjectFactory.h"
#include "hosts/vst3/testmodule/NVst3TestPlugin.h"

NAudioPlugin* CreatePluginObject() { return new NVst3TestPlugin(); }
