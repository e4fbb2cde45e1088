#pragma once
// The one plug-in object behind every host adapter comes from the plug-in module: each module that
// links the host adapters defines this function (the product its final plug-in class, tests a small
// plug-in of their own).

class NAudioPlugin;

// A new, initialised plug-in object, owned by the caller (the adapter deletes it through its
// NAudioPlugin part). Failures throw; the adapters' entry points catch them.
NAudioPlugin* CreatePluginObject();
