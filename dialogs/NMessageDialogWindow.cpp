#include "dialogs/NMessageDialogWindow.h"

#include <algorithm>
#include <cstdint>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/content/NStatic.h"
#include "core/NException.h"
#include "dialogs/NDialogCursorOverride.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/windows/NWindows.h"
#include "gui/layout/NLayoutSide.h"

namespace {

// The face of one button of a standard box: a translated text with an icon left of it, or the icon alone.
struct NMessageDialogWindowButton {
    const char* text;  // null: the icon alone
    NStdIcon icon;
    NModalValue modalValue;
};

constexpr NMessageDialogWindowButton messageDialogInformationButtons[] = {{nullptr, NStdIcon::Ok, NModalValue::Ok}};
constexpr NMessageDialogWindowButton messageDialogErrorButtons[] = {{"Close", NStdIcon::Close, NModalValue::Ok}};
constexpr NMessageDialogWindowButton messageDialogQuestionButtons[] = {{"Yes", NStdIcon::Ok, NModalValue::Yes},
                                                                       {"No", NStdIcon::Close, NModalValue::No}};

// Builds a standard box, runs it modally and returns its modal result; neverAgain, when given, is the
// flag the "never again" check box is bound to.
template <size_t Count>
int32_t RunMessageDialogBox(const NSharedContent& info, NControl* parent, const NString& caption,
                            const char* defaultCaption, NStdBitmap picture,
                            const NMessageDialogWindowButton (&faces)[Count], int32_t defaultButton, bool question,
                            int8_t* neverAgain) {
    NDialogCursorOverride cursor;
    const NString shownCaption = caption.IsEmpty() ? TranslateText(NString(defaultCaption), NString()) : caption;
    NSharedContent pictureContent = NSharedContent::Create();
    pictureContent.Edit().SetStdBitmap(static_cast<int32_t>(picture));
    NMessageDialogWindow dialog(parent, shownCaption, info, pictureContent, int32_t(Count), defaultButton);
    for (size_t i = 0; i < Count; ++i) {
        const NMessageDialogWindowButton& face = faces[i];
        const int32_t icon = static_cast<int32_t>(face.icon);
        dialog.buttons[i]->SetSharedContent(
            face.text == nullptr ? NContentData::CreateSharedWithStdIcon(icon, 0)
                                 : NContentData::CreateSharedWithTextAndIcon(
                                       TranslateText(NString(face.text), NString()), icon, NContentData::PictureLeft));
        dialog.buttons[i]->modalValue = face.modalValue;
    }
    if (question) dialog.SetFlag(NControlFlag::CloseOnEscape, false);
    if (neverAgain != nullptr) {
        auto* box = new NCheckBox(&dialog, NString("NeverAgain"),
                                  NContentData::CreateSharedFromString(
                                      TranslateText(NString("Never show this window again."), NString()), 24),
                                  NValueLink<int8_t>(neverAgain));  // owned by the dialog
        dialog.extraRow->AddControl(box);
    }
    return dialog.ShowModal(NWindow::KeepOwner);
}

}  // namespace

NMessageDialogWindow::NMessageDialogWindow(NControl* parent, const NString& caption, const NSharedContent& info,
                                           const NSharedContent& picture, int32_t count, int32_t defaultButton)
    : NControl(nullptr, NString()) {
    const NRect area = GetMonitorWorkArea();
    const int32_t width = static_cast<int32_t>((int64_t(area.right) - area.left + 1) / 4);
    NWindow::InitializeWindow(this, parent, caption, true, 0, 0, width, 1, 0);
    auto hold = LockExclusive();
    // A fixed size that fits the contents at the first show (AdaptSizesOnShow), and no state of its own.
    SetFlag(NControlFlag::ResizableHorizontally, false);
    SetFlag(NControlFlag::ResizableVertically, false);
    SetFlag(NControlFlag::SaveStateAutomatically, false);
    SetFlag(NControlFlag::DetectMinimalSize, false);
    SetFlag(NControlFlag::ClosesOnFocusLoss, false);
    SetFlag(NControlFlag::AdaptSizesOnShow);

    pictureControl = new NStatic(this, NString("Image"), picture);  // owned by the window

    // The caller's block stays as it was: the caller's reference makes Edit change a copy of our own.
    NSharedContent text = info ? info : NSharedContent::Create();
    NContentData& data = text.Edit();
    data.alignment = 0;
    if (data.textFlags == 24) data.textFlags = 8;
    infoControl = new NStatic(this, NString("Info"), text);
    infoControl->SetFlag(NControlFlag::PlasticAdaptSize);
    infoControl->SetFlag(NControlFlag::Plastic);
    infoControl->layoutRatioX = 100;
    infoControl->layoutRatioY = 100;
    infoControl->layoutBorderX = 10;
    infoControl->layoutBorderY = 10;
    SetClientControl(infoControl);

    auto* row = new NLayoutBottom(this);  // owned by the window's layouts
    buttonCount = std::clamp<int32_t>(count, 0, MaxButtons);
    for (int32_t i = 0; i < buttonCount; ++i) {
        NString number;
        NString buttonId("Button");
        buttonId.Append(NString::FromInteger(number, i, 10));
        buttons[i] = new NButton(this, buttonId, NContentData::CreateSharedFromString(NString(), 24));
        buttons[i]->modalValue = NModalValue::Ok;
        row->AddControl(buttons[i]);
    }
    if (defaultButton >= 0 && defaultButton < buttonCount) {
        buttons[defaultButton]->MakeDefault();
        buttons[defaultButton]->SetFocus();
    }
    extraRow = new NLayoutBottom(this);
    (new NLayoutLeft(this))->AddControl(pictureControl);
    SetCaptionFlags(0);
}

void NMessageDialogWindow::ShowInformation(const NSharedContent& info, NControl* parent, const NString& caption) {
    RunMessageDialogBox(info, parent, caption, "Information", NStdBitmap::Notice, messageDialogInformationButtons, 0,
                        false, nullptr);
}

void NMessageDialogWindow::ShowError(const NSharedContent& info, NControl* parent, const NString& caption) {
    RunMessageDialogBox(info, parent, caption, "Error", NStdBitmap::Exclamation, messageDialogErrorButtons, 0, false,
                        nullptr);
}

bool NMessageDialogWindow::AskQuestion(const NSharedContent& info, NControl* parent, bool defaultIsYes,
                                       const NString& caption) {
    return RunMessageDialogBox(info, parent, caption, "Question", NStdBitmap::Question, messageDialogQuestionButtons,
                               defaultIsYes ? 0 : 1, true, nullptr) == static_cast<int32_t>(NModalValue::Yes);
}

void NMessageDialogWindow::InstallQuestion(NWindows& root) {
    root.askQuestion = [](const NSharedContent& question, NControl* window) {
        return AskQuestion(question, window, true, NString());
    };
}

void NMessageDialogWindow::InstallErrorBox(NWindows& root) {
    root.showError = [](const NSharedContent& message, NControl* window) { ShowError(message, window, NString()); };
}

bool NMessageDialogWindow::AskQuestionWithNeverAgain(const NSharedContent& info, bool& neverAgain, NControl* parent,
                                                     bool defaultIsYes, const NString& caption) {
    int8_t ticked = 0;
    const int32_t result = RunMessageDialogBox(info, parent, caption, "Question", NStdBitmap::Question,
                                               messageDialogQuestionButtons, defaultIsYes ? 0 : 1, true, &ticked);
    neverAgain = ticked != 0;
    return result == static_cast<int32_t>(NModalValue::Yes);
}
