#include "editor/settings/NSettingsPluginLink.h"

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NFileExecute.h"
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
// Opens the address as NFile::ExecuteMail does, but tells its caller when the system could not: ExecuteMail
// keeps every failure to itself, so without a mail client the command would end in silence, the failure
// unreported, and the box that says so would never show.
void NSettingsPluginLinkMail(const NString& address, const NString& subject) {
    if (!NFileExecute::OpenAddress(NFileExecute::MailAddress(address, subject)))
        NThrowGeneral(NString("Could not open the mail client."));
}

}  // namespace

NSettingsDialogs DefaultSettingsDialogs() {
    return NSettingsDialogs{&NSettingsPluginLinkInformation, &NSettingsPluginLinkError,   &NSettingsPluginLinkQuestion,
                            &NSettingsPluginLinkModal,       &NSettingsPluginLinkBrowser, &NSettingsPluginLinkMail};
}

NSettingsDialogs& SettingsDialogs() {
    static NSettingsDialogs dialogs = DefaultSettingsDialogs();
    return dialogs;
}
