#include "editor/settings/NContactForm.h"

#include "controls/edit/NEdit.h"
#include "core/NException.h"
#include "core/text/NStringOperations.h"
#include "core/time/NDateTime.h"
#include "dialogs/NNoteWindow.h"
#include "editor/settings/NSettingsPluginLink.h"
#include "effect/NAudioEffectPluginToAudioPluginAdapter.h"
#include "gui/content/NContentData.h"
#include "streams/NMemoryStream.h"
#include "streams/NStorage.h"
#include "streams/net/NWebForm.h"
#include "streams/xml/NXMLItem.h"

namespace {

// The standard bitmap "notice".
constexpr int32_t NContactFormNoticeBitmap = 2;

NString NContactFormUpper(const char* text) {
    NString result;
    MakeUpperCaseCopy(NString(text), result);
    return result;
}

NString NContactFormEditText(const NEdit* edit) { return edit != nullptr ? edit->GetText() : NString(); }

}  // namespace

NString ContactFormSubject() { return NContactFormUpper("Quindrel (prog)"); }
NString PresetSubmissionSubject() { return NContactFormUpper("Quindrel (preset)"); }

void OnContactForm(NSettingsPluginLink& link, NControl* menuWindow) {
    const NSettingsDialogs& dialogs = SettingsDialogs();
    try {
        NSharedContent intro = NContentData::CreateSharedFromString(
            TranslateText(NString("You can use this form to contact Orvendel directly. You can present your notes, "
                                  "opinions, ideas, bugs or just anything you want our people to know. This way we "
                                  "would like to improve our software as much as possible!")),
            24);
        intro.Edit().SetStdBitmap(NContactFormNoticeBitmap);
        NNoteWindow window(menuWindow, NString("note"), NString(), intro);
        if (dialogs.runModal(window, NWindow::KeepOwner) != 1) return;
        try {
            NNoteWindow::Send(window, WebFormSettings().noteFormAddress, ContactFormSubject(), MakeFormCheckCode());
            dialogs.showInformation(TranslateText(NString("Your note has successfully been posted.")), &window);
        } catch (const NException& e) {
            dialogs.showError(e.Message(), link.EditorWindow());
        }
    } catch (const NException& e) {
        dialogs.showError(e.Message(), menuWindow);
    }
}

void OnContactByMail(NSettingsPluginLink&, NControl* menuWindow) {
    try {
        SettingsDialogs().openMail(EditorWebSettings().contactMailAddress, NString("Quindrel"));
    } catch (const NException&) {
        SettingsDialogs().showInformation(
            TranslateText(
                NString("Could not open your mail client. There is probably none configured in your system.")),
            menuWindow);
    }
}

void SendPresetReport(const NNoteWindowWithAttachement& window, const NXMLItem& document, const NString& address,
                      const NString& subject, const NString& checkText, const NString& attachmentName) {
    NMemoryStream attachment;
    document.Save(attachment, false, NString("utf-8"));
    NNoteWindowWithAttachement::Send(window, attachment, address, subject, checkText, attachmentName);
}

void SendPreset(NSettingsPluginLink& link, NControl* commandWindow) {
    const NSettingsDialogs& dialogs = SettingsDialogs();
    try {
        NNoteWindowWithAttachement window(NString("SendPreset"), NString());
        if (dialogs.runModal(window, commandWindow) != 1) return;
        NXMLItem document{NString("TESTINGPRESET")};
        NXMLItem* preset = document.AddSubItem(NString("preset"));
        link.plugin.StoreSettings(NStorage{true, preset});
        preset->SetAttribute(NString("name"), NString("TEST ") + NContactFormEditText(window.nameEdit));
        NNoteWindowWithAttachement::StoreAuthor(window, *document.GetOrAddSubItem(NString("AUTHOR")));
        NDateTime now;
        NDateTime::Now(now);
        const NString attachmentName = NString("Quindrelpresets") + NDateTime::ToText(now) + NString(".xml");
        SendPresetReport(window, document, WebFormSettings().noteFormAddress, PresetSubmissionSubject(),
                         MakeFormCheckCode(), attachmentName);
        dialogs.showInformation(TranslateText(NString("Your preset has successfully been submitted.")), &window);
    } catch (const NException& e) {
        dialogs.showError(e.Message(), commandWindow);
    }
}
