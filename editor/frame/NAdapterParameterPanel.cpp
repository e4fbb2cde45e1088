#include "editor/frame/NAdapterParameterPanel.h"

#include "core/NException.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/content/NContentData.h"
#include "streams/clipboard/NClipboard.h"
#include "streams/xml/NXMLItem.h"

NAudioEffectPluginToAudioPluginAdapter::PluginParametersExt::PluginParametersExt(
    NAudioEffectPluginToAudioPluginAdapter& shown, NControl* parent, const NString& id, bool framed)
    : NPluginParameters(parent, id, framed, false), adapter(&shown) {
    AddCopyButton();
    shown.SetParameterPanel(&view);
}

NAudioEffectPluginToAudioPluginAdapter::PluginParametersExt::PluginParametersExt(NControl* parent, const NString& id,
                                                                                 bool framed, bool scrollable)
    : NPluginParameters(parent, id, framed, scrollable), adapter(nullptr) {}

NAudioEffectPluginToAudioPluginAdapter::PluginParametersExt::~PluginParametersExt() {
    if (adapter != nullptr && adapter->ParameterPanel() == &view) adapter->SetParameterPanel(nullptr);
}

void NAudioEffectPluginToAudioPluginAdapter::PluginParametersExt::AddCopyButton() {
    auto* button = new NCaptionButton(
        NString("copy"), NContentData::CreateSharedWithStdIcon(static_cast<int32_t>(NStdIcon::ClipboardCopy), 0));
    InsertCaptionButton(captionButtons.Count(), button);  // owned by the panel
    copyButton = button;
    copyButton->help = TranslateText(
        NString("<name><img icon=clipboardcopy> button</name> copies settings of selected band or master into system "
                "clipboard, so you can paste it somewhere."));
    NEventBase::ConnectMember(&copyButton->OnCaptionButtonClick, this, &PluginParametersExt::OnCaptionButton);
}

uint32_t NAudioEffectPluginToAudioPluginAdapter::PluginParametersExt::ClipboardFormat() {
    static const uint32_t format = RegisterClipboardFormatName(NString("NAudioPluginSettings"));
    return format;
}

void NAudioEffectPluginToAudioPluginAdapter::PluginParametersExt::CopySettings(NPlugin& effect) {
    NXMLItem item(NString("Settings"));
    effect.SaveParameters(&item);
    NXMLItem::SaveToClipboard(ClipboardFormat(), item);
}

void NAudioEffectPluginToAudioPluginAdapter::PluginParametersExt::OnCopy() {
    if (effect == nullptr) return;
    try {
        CopySettings(*effect);
    } catch (const NException& e) {
        if (showError)
            showError(e.Message());
        else
            NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(e.Message(), 24), this, NString());
    }
}

void NAudioEffectPluginToAudioPluginAdapter::PluginParametersExt::OnParameterControlChanged(int32_t index) {
    if (adapter != nullptr) adapter->OnParameterControlChanged(index);
}

void NAudioEffectPluginToAudioPluginAdapter::PluginParametersExt::OnCaptionButton(
    NOnItemParams<NCaptionButton*>* params) {
    if (params != nullptr && params->item == copyButton) OnCopy();
}
