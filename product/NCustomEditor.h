#pragma once
// The product's editor root and the builder of its contents.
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

// Builds the product's editor contents (header bar, multiband contents, band panels, modulator and
// multiparameter rows) into the editor root, and raises the plug-in's editor minimal width to at least
// 580. Exceptions pass to the caller (CreateEditorContents guards them).
void BuildEditorContents(NOrvendelAudioEffectPlugin& plugin, NOrvendelAudioEffectPlugin::NCustomEditor& editor);
