#include "editor/settings/NSettingsPluginLink.h"

#include "core/files/NFile.h"
#include "dialogs/NMessageDialogWindow.h"
#include "effect/NAudioEffectPluginToAudioPluginMultiBandAdapter.h"
#include "gui/content/NContentData.h"
#include "streams/net/NWebForm.h"

void NSettingsPluginLink::GlobalChange() { multiBand.OnGlobalChange(false); }

void NSettingsPluginLink::ExchangeNow(const NString&, NControl*) {}

NEditorWebSettings& EditorWebSettings() {
    static NEditorWebSettings settings;
    return settings;
}

NString MakeMakerAddress(const NString& path) { return NString("http://") + WebFormSettings().scriptHost + path; }

namespace {

NSharedContent NSettingsPluginLinkText(const NString& text) { return NContentData::CreateSharedFromString(text, 24); }

void NSettingsPluginLinkInformation(const NString& text, NControl* parent) {
    NMessageDialogWindow::ShowInformation(NSettingsPluginLinkText(text), parent, NString());
}
void NSettingsPluginLinkError(const NString& text, NControl* parent) {
    NMessageDialogWindow::ShowError(NSettingsPluginLinkText(text), parent, NString());
}
bool NSettingsPluginLinkQuestion(const NString& text, NControl* parent) {
    return NMessageDialogWindow::AskQuestion(NSettingsPluginLinkText(text), parent, true, NString());
}
int32_t NSettingsPluginLinkModal(NControl& window, NControl* owner) { return window.ShowModal(owner); }
void NSettingsPluginLinkBrowser(const NString& address) { NFile::ExecuteWWW(address); }
void NSettingsPluginLinkMail(const NString& address, const NString& subject) { NFile::ExecuteMail(address, subject); }

}  // namespace

NSettingsDialogs DefaultSettingsDialogs() {
    return NSettingsDialogs{&NSettingsPluginLinkInformation, &NSettingsPluginLinkError,   &NSettingsPluginLinkQuestion,
                            &NSettingsPluginLinkModal,       &NSettingsPluginLinkBrowser, &NSettingsPluginLinkMail};
}

NSettingsDialogs& SettingsDialogs() {
    static NSettingsDialogs dialogs = DefaultSettingsDialogs();
    return dialogs;
}
