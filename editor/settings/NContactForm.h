#pragma once
// The editor's ways to reach the maker: the contact form (a note posted to the maker's note script), the
// mail command (the user's mail client), and the preset submission (the current settings with the
// author's details posted as an attachment). Each runs on the GUI thread, blocks it while it posts, and
// reports the outcome in a message box; nothing is stored locally and nothing is retried.
//
// The form address is the web-form settings' note script (WebFormSettings().noteFormAddress). What goes
// out travels in plain HTTP; nothing of it is logged.

#include "core/text/NString.h"

class NControl;
class NNoteWindowWithAttachement;
class NSettingsPluginLink;
class NXMLItem;

// The form subjects: "Quindrel (prog)" and "Quindrel (preset)" in ASCII upper case.
NString ContactFormSubject();
NString PresetSubmissionSubject();

// The contact form over menuWindow: the note window (id "note", the intro text with the "notice" picture)
// runs modally; on OK the note is posted and "Your note has successfully been posted." shown over the note
// window, or the failure's message over the editor window (an empty note: "You did not specify any
// note."). Cancel sends and shows nothing.
// Also known as NOrvendelAudioEffectPlugin::OnContactForm.
void OnContactForm(NSettingsPluginLink& link, NControl* menuWindow);
// Opens the mail client with a message to the maker's contact address, subject "Quindrel"; when that fails,
// an information box over menuWindow says so.
// Also known as NOrvendelAudioEffectPlugin::OnContactByMail.
void OnContactByMail(NSettingsPluginLink& link, NControl* menuWindow);

// Posts document (written indented in UTF-8 into memory) as the attachment attachmentName of the window's
// form (NNoteWindowWithAttachement::Send). Failures throw NException as SendWebFormMessage throws them.
void SendPresetReport(const NNoteWindowWithAttachement& window, const NXMLItem& document, const NString& address,
                      const NString& subject, const NString& checkText, const NString& attachmentName);

// Preset submission over commandWindow: asks for the author's details ("SendPreset"); on OK posts a
// "TESTINGPRESET" document holding the current settings as "preset" (named "TEST " + the Name field) and
// "AUTHOR", then shows "Your preset has successfully been submitted."; a failure shows its message over
// commandWindow.
// Also known as NAudioEffectPluginToAudioPluginAdapter::SendPreset.
void SendPreset(NSettingsPluginLink& link, NControl* commandWindow);
