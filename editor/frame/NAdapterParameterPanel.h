#pragma once
// The parameter panel of an effect shown without the multiband layer ("MainPluginParameters"): the generic
// panel of the effect's parameters with a caption button that copies the effect's settings to the
// clipboard. Changes made through the panel, and those the effect reports itself, reach the host as
// automation of the effect's host parameters.
//
// GUI thread only.

#include <cstdint>
#include <functional>

#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "plugin/gui/NPluginParameters.h"

class NCaptionButton;

class NAudioEffectPluginToAudioPluginAdapter::PluginParametersExt : public NPluginParameters {
public:
    // An empty panel of adapter's effect in parent; the adapter's host parameters refresh it from now on.
    PluginParametersExt(NAudioEffectPluginToAudioPluginAdapter& adapter, NControl* parent, const NString& id,
                        bool framed);
    // The adapter forgets the panel when it is still the adapter's.
    ~PluginParametersExt() override;

    // The effect's settings onto the clipboard as "NAudioPluginSettings"; nothing without an effect. A
    // failure is shown to the user and leaves the clipboard as it was.
    void OnCopy();

    // The clipboard format of one effect's settings.
    static uint32_t ClipboardFormat();
    // Puts effect's settings on the clipboard under ClipboardFormat; NException on failure.
    static void CopySettings(NPlugin& effect);

    // Null for a band panel, whose multiband layer tells the host of its edits itself.
    NAudioEffectPluginToAudioPluginAdapter* const adapter;
    NAudioEffectPlugin* effect = nullptr;  // not owned; the panel's settings source
    NCaptionButton* copyButton = nullptr;
    // Shows a failure to the user (empty: the error message box owned by the panel).
    std::function<void(const NString& message)> showError;

protected:
    // The base of the band panels: no adapter, no caption button yet (the subclass adds the copy button
    // among its own through AddCopyButton).
    PluginParametersExt(NControl* parent, const NString& id, bool framed, bool scrollable);
    // Appends the "copy" caption button, whose click copies the effect's settings (OnCopy).
    void AddCopyButton();
    // Also known as PluginParametersExt::OnParameterEdited.
    void OnParameterControlChanged(int32_t index) override;

private:
    void OnCaptionButton(NOnItemParams<NCaptionButton*>* params);
};
