#pragma once
// The product's editor root.
//
// GUI thread only.

#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "plugin/gui/NAudioPluginEditor.h"
#include "product/NOrvendelAudioEffectPlugin.h"

// The editor root of NOrvendelAudioEffectPlugin; it behaves as NAudioPlugin::NEditor does, and it is the
// editor the plug-in's model refreshes and asks for the Alt key (its view, registered by the plug-in once
// the contents are built and dropped before the root goes).
class NOrvendelAudioEffectPlugin::NCustomEditor : public NAudioPlugin::NEditor {
public:
    NCustomEditor(NControl* parent, const NString& id, NOrvendelAudioEffectPlugin* plugin)
        : NEditor(parent, id, plugin), view_(*this, *plugin) {}

    NAdapterEditorView& View() noexcept { return view_; }

private:
    class ModelView final : public NAdapterEditorView {
    public:
        ModelView(NCustomEditor& editor, NOrvendelAudioEffectPlugin& plugin) : editor_(editor), plugin_(plugin) {}
        // The band graph and the band panels follow the layout and the band effects (a state may have
        // brought another band count), then every control of the root.
        void Refresh() override;
        void Invalidate() override;
        // Alt as the window system reports the keys held now.
        bool AltHeld() override;

    private:
        NCustomEditor& editor_;
        NOrvendelAudioEffectPlugin& plugin_;
    };
    ModelView view_;
};
