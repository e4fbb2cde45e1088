#pragma once
// The product's editor root.
//
// GUI thread only.

#include "plugin/gui/NAudioPluginEditor.h"
#include "product/NOrvendelAudioEffectPlugin.h"

// The editor root of NOrvendelAudioEffectPlugin; it behaves as NAudioPlugin::NEditor does.
class NOrvendelAudioEffectPlugin::NCustomEditor : public NAudioPlugin::NEditor {
public:
    NCustomEditor(NControl* parent, const NString& id, NOrvendelAudioEffectPlugin* plugin)
        : NEditor(parent, id, plugin) {}
};
