#include "editor/modulators/NEditorTitleBar.h"

#include "core/NException.h"
#include "gui/NCaptionButton.h"
#include "gui/NContentData.h"

NEditorTitleBarHooks& GetEditorTitleBarHooks() noexcept {
    static NEditorTitleBarHooks hooks;
    return hooks;
}

void NEditorBypassSwitch::OnClick(NOnItemParams<NCaptionButton*>*) {
    if (button == nullptr) return;
    adapter.SetBypass(button->IsSwitched());
    if (NAudioPluginAdapter* host = adapter.Adapter()) host->SendBypassAutomation();
}

NControl* CreateTitleBarButtons(NAudioEffectPluginToAudioPluginAdapter& adapter, NControl* root,
                                NEditorBypassSwitch& bypass) {
    root->SetCaption(adapter.productName, NCaptionType::Normal);
    const NEditorTitleBarHooks& hooks = GetEditorTitleBarHooks();
    if (hooks.addPresetButtons != nullptr) hooks.addPresetButtons(adapter, root);
    NControl* activePresets =
        hooks.createActivePresetsEditor != nullptr ? hooks.createActivePresetsEditor(adapter, root) : nullptr;
    // The flag is atomic (the audio thread reads it): the button keeps a copy and the click writes it.
    auto* button = new NCaptionButton(
        NString(u"Bypass"), NContentData::CreateSharedFromString(TranslateText(NString("Bypass"), NString()), 24), true,
        NValueLink<bool>(adapter.Bypass()));
    root->InsertCaptionButton(root->captionButtons.Count(), button);  // owned by root
    bypass.button = button;
    NEventBase::ConnectMember(&button->OnCaptionButtonClick, &bypass, &NEditorBypassSwitch::OnClick);
    return activePresets != nullptr ? activePresets : root;
}
