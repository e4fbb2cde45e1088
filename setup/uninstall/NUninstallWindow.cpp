#include "setup/uninstall/NUninstallWindow.h"

#include <algorithm>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "controls/values/NProgressBar.h"
#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "core/threads/NThread.h"
#include "dialogs/NDialogHeader.h"
#include "dialogs/NDialogSizing.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/install/NSetupProgressText.h"
#include "streams/net/NWebForm.h"

namespace {

constexpr int32_t uninstallWindowGap = 10;
constexpr int32_t uninstallWindowQuestionWidth = 500;
constexpr int32_t uninstallWindowMinimalWidth = 400;
constexpr int32_t uninstallWindowCommentsHeight = 64;
// Texts shown in a wrapping single-line face.
constexpr uint8_t uninstallWindowTextFlags = 24;

constexpr const char* uninstallWindowReasons[NUninstallWindow::ReasonCount] = {
    "I like it, I will install it again.",
    "It is too complicated for me.",
    "It is too slow.",
    "I just don't like it.",
    "It does not work... <i>(please specify what it does)</i>",
    "I use another software... <i>(please specify)</i>",
    "Something else... <i>(please specify)</i>",
};

NString UninstallWindowTranslated(const char* text) { return TranslateText(NString(text), NString()); }

NSharedContent UninstallWindowText(const NString& text) {
    return NContentData::CreateSharedFromString(text, uninstallWindowTextFlags);
}

NSharedContent UninstallWindowMarkup(const NString& markup) {
    NSharedContent content = NSharedContent::Create();
    content.Edit().SetSTMLFromText(markup);
    return content;
}

void UninstallWindowGap(NControl* window) { new NLayoutOccupyBorder(window, 0, uninstallWindowGap, 0, 0); }

void UninstallWindowAddTop(NControl* window, NControl* control) { (new NLayoutTop(window))->AddControl(control); }

}  // namespace

NUninstallWindowParts& UninstallWindowParts() noexcept {
    static NUninstallWindowParts parts;
    return parts;
}

NUninstallWindow::NUninstallWindow(NControl* parent) : NWindow(nullptr, NString("uninstaller")) {
    NWindow::InitializeWindow(this, parent, UninstallWindowTranslated("Uninstaller"), true, 0, 0, 1, 1, 0);
    try {
        // The installed copy runs in the installation's main folder, where the state lies.
        NSetupDefinition::LoadState(state, NString());
    } catch (const NException&) {
        NMessageDialogWindow::ShowError(
            UninstallWindowText(UninstallWindowTranslated("Sorry. The software definition file has not been found.")),
            nullptr, NString());
        return;
    }
    installationName = NSetupDefinition::GetRequired(state, NString("name"));
    mainPath = NSetupDefinition::GetRequired(state, NString("mainpath"));
    stateLoaded = true;
    Build();
}

NUninstallWindow::~NUninstallWindow() {
    // The removal reads the state and writes to the window's controls until it ends.
    uninstallThread.WaitFor(-1);
}

void NUninstallWindow::Build() {
    auto hold = LockExclusive();
    SetFlag(NControlFlag::SaveStateAutomatically, false);

    const NString title = installationName + UninstallWindowTranslated(" uninstaller");
    AddGradientHeader(this, UninstallWindowText(title));
    new NLayoutOccupyBorder(this, uninstallWindowGap, uninstallWindowGap, uninstallWindowGap, uninstallWindowGap);

    auto* question =
        new NStatic(this, NString("top"),
                    UninstallWindowText(NFormatter(UninstallWindowTranslated("Are you sure you want to uninstall {0}?"))
                                            .AddString(installationName)
                                            .GetResult()));  // owned by the window, like every control below
    question->font = int32_t(NStdFont::Large1);
    question->minimalClientWidth = uninstallWindowQuestionWidth;
    UninstallWindowAddTop(this, question);
    UninstallWindowGap(this);

    auto* request = new NStaticMultiLine(
        this, NString("top2"),
        UninstallWindowTranslated(
            "If you are certain you want to remove the software from your computer, please help us improve it by "
            "selecting the reasons you are doing so. We would appreciate any information that would help us make "
            "our software better. Thank you!"),
        uninstallWindowTextFlags);
    request->SetFlag(NControlFlag::Plastic);
    UninstallWindowAddTop(this, request);
    UninstallWindowGap(this);

    for (int32_t i = 0; i < ReasonCount; ++i) {
        reasons[i] = new NCheckBox(this, NString("option") + NString::FormatInteger(i, 10),
                                   UninstallWindowMarkup(UninstallWindowTranslated(uninstallWindowReasons[i])));
        UninstallWindowAddTop(this, reasons[i]);
    }
    UninstallWindowGap(this);

    comments = new NMultiLineEdit(this, NString("details"));
    comments->SetMultiLine(true);
    comments->SetCaption(UninstallWindowTranslated("Comments"), NCaptionType::Small);
    comments->layoutRatioY = 100;
    comments->minimalClientHeight = uninstallWindowCommentsHeight;
    UninstallWindowAddTop(this, comments);

    auto* buttonRow = new NLayoutBottom(this);
    const auto makeButton = [&](const char* name) {
        auto* button = new NButton(this, NString(name), UninstallWindowText(UninstallWindowTranslated(name)));
        button->font = int32_t(NStdFont::Large1);
        buttonRow->AddControl(button);
        return button;
    };
    uninstallButton = makeButton("Uninstall");
    updateButton = makeButton("Update");
    cancelButton = makeButton("Cancel");
    NEventBase::ConnectMember(&uninstallButton->clickEvent, this, &NUninstallWindow::OnUninstallClick);
    NEventBase::ConnectMember(&updateButton->clickEvent, this, &NUninstallWindow::OnUpdateClick);
    cancelButton->modalValue = NModalValue::Cancel;

    UninstallWindowGap(this);
    // Shows what the removal writes from its thread.
    statusText =
        new NSetupProgressText(this, NString("info"), UninstallWindowText(UninstallWindowTranslated("Preparing...")));
    statusText->layoutRatioX = 100;
    UninstallWindowAddTop(this, statusText);

    UninstallWindowGap(this);
    progressBar = new NProgressBar(this, NString("progress"), 0.0, 100.0);
    progressBar->SetValue(0.0);
    UninstallWindowAddTop(this, progressBar);
    UninstallWindowGap(this);

    minimalClientWidth = uninstallWindowMinimalWidth;
    SetFlag(NControlFlag::CloseOnEscape, false);
    NDialogGrowToMinimalSize(this);
    // A strip is as high as its control: the comments keep at least their least height, which the style's
    // one-line default would take away again.
    comments->SetFlag(NControlFlag::UseStyleDefaultSize, false);
    comments->SetSize(comments->width, std::max(comments->height, comments->minimalHeight));
    UpdateClientRects();
    ArrangeLayouts();
    // The closing gap takes up any shortfall of the layouts' estimate, so the sizing above cannot see that
    // the strips above the buttons run into them: what they overlap is added.
    const int32_t overlap = progressBar->y + progressBar->height + uninstallWindowGap - uninstallButton->y;
    if (overlap > 0) {
        SetSize(width, height + overlap);
        minimalHeight = std::max(minimalHeight, height);
        UpdateClientRects();
        ArrangeLayouts();
    }
}

NString NUninstallWindow::GetReasonsText() {
    NString text;
    for (int32_t i = 0; i < ReasonCount; ++i) {
        if (reasons[i] == nullptr || reasons[i]->GetState() != 1) continue;
        text += NString(uninstallWindowReasons[i]);
        text += NString("\n");
    }
    return text;
}

NString NUninstallWindow::GetComments() const {
    if (comments == nullptr) return NString();
    NString text = comments->GetText();
    text.Trim();
    return text;
}

void NUninstallWindow::SendSurvey(const NString& reasonsText, const NString& commentText) {
    // The survey never stands in the way of the removal: a failed post is dropped.
    NCatchAll("NUninstallWindow::OnUninstall", [&] {
        const NUninstallWindowParts::FormSender send =
            UninstallWindowParts().sendForm != nullptr ? UninstallWindowParts().sendForm : &SendWebFormMessage;
        send(WebFormSettings().noteFormAddress, NString("UNINSTALLATION - ") + installationName, MakeFormCheckCode(),
             reasonsText + NString("\n\n") + commentText, NString(), NString(), NString(), false);
    });
}

void NUninstallWindow::StartRemoval() {
    uninstallThread.state = &state;
    uninstallThread.mainPath = mainPath;
    uninstallThread.statusText = statusText;
    uninstallThread.progress = progressBar;
    NEventBase::ConnectMember(&uninstallThread.EndEvent(), this, &NUninstallWindow::OnThreadEnd);
    uninstallThread.Start();
    // Only once the thread runs: a thread that could not be made would otherwise leave a window that refuses
    // every close, with all its buttons disabled. Its end reaches this thread only through the queue, later.
    removing_ = true;
}

void NUninstallWindow::OnUninstall() {
    NCatchAll("NUninstallWindow::OnUninstall", [&] {
        // The removal runs once per window, and never for a window that was not built.
        if (!stateLoaded || uninstallThread.HasSystemThread()) return;
        const NString reasonsText = GetReasonsText();
        const NString commentText = GetComments();
        if (!reasonsText.IsEmpty() || !commentText.IsEmpty()) SendSurvey(reasonsText, commentText);
        uninstallButton->SetEnabled(false);
        updateButton->SetEnabled(false);
        cancelButton->SetEnabled(false);
        StartRemoval();
    });
}

void NUninstallWindow::OnUpdate() {
    NCatchAll("NUninstallWindow::OnUpdate", [&] {
        NWindow::Close(this, 1);
        // Gone from the screen before the update manager opens its own window.
        NWindow::DoClose(this);
        if (UninstallWindowParts().runUpdateManager == nullptr) return;
        // The update manager's failures (no server, no download) are told here: the uninstaller has closed
        // already, and dropped they would end the program without a word, as if the update had been done.
        try {
            UninstallWindowParts().runUpdateManager();
        } catch (const NException& e) {
            NMessageDialogWindow::ShowError(UninstallWindowText(e.Message()), nullptr, NString());
        } catch (...) {
            NReportSystemException("NUninstallWindow::OnUpdate");
            NMessageDialogWindow::ShowError(
                UninstallWindowText(UninstallWindowTranslated("The installation has failed.")), nullptr, NString());
        }
    });
}

void NUninstallWindow::OnFinished() {
    NCatchAll("NUninstallWindow::OnFinished", [&] {
        progressBar->SetRange(0.0, 1.0, 1.0);
        int32_t errors = uninstallThread.walker.errorCount;
        // A body that ended early left its registry entry or state behind: the plain completion text would
        // report a removal that stopped half-way as a whole one.
        if (!uninstallThread.completed && errors < 1) errors = 1;
        if (errors < 1) {
            NMessageDialogWindow::ShowInformation(
                UninstallWindowText(UninstallWindowTranslated("Uninstallation has been completed.")), this, NString());
        } else {
            NMessageDialogWindow::ShowInformation(
                UninstallWindowMarkup(UninstallWindowTranslated(
                    "<b>Uninstallation has been completed.</b><p><p>Some of the files could not be deleted. You may "
                    "delete them manually, but they are completely harmless.")),
                this, NString());
        }
        removing_ = false;
        NWindow::Close(this, 1);
    });
}

bool NUninstallWindow::OnCloseRequest(NOnClickParams* params) {
    // Closed while the removal runs, the window would vanish with no result while files are still being
    // removed, and the completion box, the only word of files left behind, would never be shown.
    if (removing_) return false;
    return NWindow::OnCloseRequest(params);
}

void NUninstallWindow::OnThreadEnd(NOnThreadNotifyParams*) { OnFinished(); }

void NUninstallWindow::OnUninstallClick(NOnClickParams*) { OnUninstall(); }

void NUninstallWindow::OnUpdateClick(NOnClickParams*) { OnUpdate(); }
