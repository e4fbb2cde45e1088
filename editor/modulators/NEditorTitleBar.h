#pragma once
// The title bar of the adapter's editor: the plug-in's name as the caption, the adapter's preset buttons,
// the active-presets part and the "Bypass" switch. Built each time the editor is built. GUI thread.

#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "gui/NControl.h"

class NCaptionButton;

// The parts of the title bar that other components of the plug-in editor build. Each may be null.
struct NEditorTitleBarHooks {
    using Adapter = NAudioEffectPluginToAudioPluginAdapter;
    // Adds the adapter's preset buttons (with the "Presets" text) to root's caption bar, the adapter's preset
    // manager taking root as its parent window.
    void (*addPresetButtons)(Adapter& adapter, NControl* root) = nullptr;
    // Builds the active-presets part of the editor under root; the control under which the editor is built
    // on, or null.
    NControl* (*createActivePresetsEditor)(Adapter& adapter, NControl* root) = nullptr;
};
NEditorTitleBarHooks& GetEditorTitleBarHooks() noexcept;

// The "Bypass" switch of the title bar: it switches the plug-in's bypass and reports the new state to the
// host adapter, when one is attached.
class NEditorBypassSwitch : public NEventTarget {
public:
    explicit NEditorBypassSwitch(NAudioEffectPluginToAudioPluginAdapter& adapter) : adapter(adapter) {}
    void OnClick(NOnItemParams<NCaptionButton*>* params);

    NAudioEffectPluginToAudioPluginAdapter& adapter;
    NCaptionButton* button = nullptr;  // owned by the root's caption bar
};

// Captions root with the plug-in's name, adds the preset buttons, the active-presets part and the bypass
// switch (connected to bypass, which must outlive root's caption bar). Answers the control under which the
// caller goes on building: the active-presets part when there is one, else root.
NControl* CreateTitleBarButtons(NAudioEffectPluginToAudioPluginAdapter& adapter, NControl* root,
                                NEditorBypassSwitch& bypass);
