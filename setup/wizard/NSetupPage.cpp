#include "setup/wizard/NSetupPage.h"

#include "controls/buttons/NButton.h"
#include "core/NException.h"
#include "dialogs/NMessageDialogWindow.h"
#include "setup/wizard/NInfoSetupPage.h"
#include "setup/wizard/NSetupWindow.h"
#include "streams/xml/NXMLItem.h"

NSetupPage::NSetupPage(NSetupWindow* window, const NString& id) : NPanel(window, id, false) { SetVisible(false); }

bool NSetupPage::IsSkipped(int32_t) { return false; }
bool NSetupPage::CanGoNext() { return true; }
bool NSetupPage::CanGoBack() { return true; }
bool NSetupPage::CanExit() { return true; }
bool NSetupPage::OnNext() { return true; }
bool NSetupPage::OnPrevious() { return true; }
void NSetupPage::OnExit() {}

NSetupWindow* NSetupPage::GetSetupWindow() const noexcept { return static_cast<NSetupWindow*>(topWindow); }

bool NSetupPage::IsFirst() const {
    const NList<NSetupPage*>& pages = GetSetupWindow()->pages;
    return !pages.IsEmpty() && pages[0] == this;
}

bool NSetupPage::IsLast() const {
    const NList<NSetupPage*>& pages = GetSetupWindow()->pages;
    return pages.IsEmpty() || pages[pages.Count() - 1] == this;
}

void NSetupPage::UpdateButtons() {
    NSetupWindow* window = GetSetupWindow();
    const bool shown = finalPage == 0;
    if (window->nextButton != nullptr) window->nextButton->SetVisible(shown);
    if (window->previousButton != nullptr) window->previousButton->SetVisible(shown);
    if (window->nextButton != nullptr) window->nextButton->SetEnabled(!IsLast() && CanGoNext());
    if (window->previousButton != nullptr) window->previousButton->SetEnabled(!IsFirst() && CanGoBack());
    if (window->exitButton != nullptr) window->exitButton->SetVisible(CanExit());
}

void NSetupPage::Enter(int32_t direction) {
    if (IsSkipped(direction)) {
        NSetupPage* target = direction == Backward ? previousPage : nextPage;
        if (target == nullptr) {
            NWindow::Close(GetSetupWindow(), 1);
            return;
        }
        // A skipped page still writes its marks into the definition.
        OnNext();
        SetVisible(false);
        target->Activate(direction);
        return;
    }
    GetSetupWindow()->currentPage = this;
    SetVisible(true);
    UpdateButtons();
}

void NSetupPage::Activate(int32_t direction) {
    try {
        Enter(direction);
    } catch (const NException& failure) {
        SetVisible(false);
        NSetupWindow* window = GetSetupWindow();
        NSetupPage* errorPage = window->errorPage;
        if (errorPage != nullptr && errorPage != this) {
            errorPage->Activate(Forward);
        } else {
            // The error page failing on its own entry must not lead back to itself: it stays, as far as it
            // got, so that the user can still leave with Exit.
            window->currentPage = this;
            SetVisible(true);
            UpdateButtons();
        }
        NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(failure.Message(), 24), this, NString());
    }
}

void NSetupPage::GoNext() {
    if (IsLast() || !CanGoNext() || !OnNext()) return;
    if (nextPage == nullptr) {
        NWindow::Close(GetSetupWindow(), 1);
        return;
    }
    SetVisible(false);
    nextPage->Activate(Forward);
}

void NSetupPage::GoPrevious() {
    if (IsFirst() || !CanGoBack() || !OnPrevious()) return;
    // The first page of the list is the only one without a previous page in the chain; pages outside the
    // chain (abort, error) have none either and stay where they are.
    if (previousPage == nullptr) return;
    SetVisible(false);
    previousPage->Activate(Backward);
}

void NSetupPage::Exit() {
    NSetupWindow* window = GetSetupWindow();
    if (finalPage != 0) {
        OnExit();
        NWindow::Close(window, 2);
        return;
    }
    NXMLItem* root = window->GetDefinitionRoot();
    const NString question = root != nullptr && root->HasAttribute(NString("exitconfirm"))
                                 ? root->GetAttribute()
                                 : TranslateText(NString("Are you sure you want to exit the installation."), NString());
    if (!NMessageDialogWindow::AskQuestion(NContentData::CreateSharedFromString(question, 24), this, true, NString()))
        return;
    OnExit();
    SetVisible(false);
    if (window->abortPage != nullptr) window->abortPage->Activate(Forward);
}
