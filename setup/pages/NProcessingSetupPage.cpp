#include "setup/pages/NProcessingSetupPage.h"

#include "controls/values/NProgressBar.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/content/NContentData.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/install/NSetupProgressText.h"
#include "setup/install/SetupFileWalker.h"
#include "setup/wizard/NInfoSetupPage.h"
#include "setup/wizard/NSetupWindow.h"
#include "setup/wizard/NStaticHeader.h"
#include "streams/xml/NXMLItem.h"

namespace {

// The gap between the texts and the bars.
constexpr int32_t processingSetupPageSpaceHeight = 24;

NSharedContent ProcessingSetupPageLabel(const char* text) {
    return NContentData::CreateSharedFromString(TranslateText(NString(text), NString()), 24);
}

NProgressBar* ProcessingSetupPageBar(NControl* page, const char* id, const char* label) {
    auto* bar = new NProgressBar(page, NString(id), 0.0, 100.0);  // owned by the page
    NControl::AddLabel(page, ProcessingSetupPageLabel(label), bar);
    return bar;
}

}  // namespace

NProcessingSetupPage::NProcessingSetupPage(NSetupWindow* window) : NSetupPage(window, NString("processing")) {
    auto hold = LockExclusive();
    auto* header = new NStaticHeader(
        this, NString("header"),
        TranslateText(NString("Setup is now installing the software, please wait."), NString()));  // owned
    (new NLayoutTop(this))->AddControl(header);  // layouts are owned by the page
    auto* grid = new NLayoutGrid(this, 2, 0);    // the last layout: AddLabel fills it

    auto* info = new NSetupProgressText(this, NString("Info"));  // owned by the page
    NControl::AddLabel(this, ProcessingSetupPageLabel("Actually performing"), info);
    info->font = int32_t(NStdFont::Bold);
    phaseText = info;

    auto* fileInfo = new NSetupProgressText(this, NString("FileInfo"));  // owned by the page
    NControl::AddLabel(this, NContentData::CreateSharedFromString(NString(), 24), fileInfo);
    operationText = fileInfo;

    auto* space = new NContainer(this, NString("space"));  // owned by the page
    space->layoutRatioX = 0;
    space->layoutRatioY = 0;
    space->minimalClientHeight = processingSetupPageSpaceHeight;
    grid->AddControl(space);
    grid->NextCell();

    totalProgress = ProcessingSetupPageBar(this, "TotalProgess", "Total progress");
    fileProgress = ProcessingSetupPageBar(this, "OpProgress", "File progress");

    // The thread's end reaches the page on the window thread (NSetupThread).
    NEventBase::ConnectMember(&installThread.EndEvent(), this, &NProcessingSetupPage::OnInstallFinished);
    mainPath = NFile::GetSystemPath(0);
}

NProcessingSetupPage::~NProcessingSetupPage() { installThread.EndEvent().RemoveTarget(this); }

bool NProcessingSetupPage::IsSkipped(int32_t) {
    NSetupWindow* window = GetSetupWindow();
    NXMLItem* root = window->GetDefinitionRoot();
    // The stored files are the thread's first step: read whole here, they held the window thread for as long
    // as the payload takes to unpack, with no repaint and no progress.
    CheckPayload(*window, false);
    // The folders are made by the thread after that check, not here: made here, an installer refused as
    // damaged would still leave them on the disk.
    folders.Clear();
    bool first = true;
    for (int32_t i = 0; i < root->SubItemCount(); ++i) {
        NXMLItem* directory = root->SubItem(i);
        if (!NSetupDefinition::IsNamed(*directory, NString("directory"))) continue;
        const NString path = NSetupDefinition::GetRequired(*directory, NString("path"));
        if (first) mainPath = path;
        first = false;
        window->AddPathMacro(NSetupDefinition::GetRequired(*directory, NString("id")), path);
        folders.Add(path);
    }
    installThread.page = this;
    installThread.Start();
    return false;
}

void NProcessingSetupPage::CheckPayload(NSetupWindow& window, bool storedFiles, NProgressBar* progress) {
    NXMLItem& root = *window.GetDefinitionRoot();
    if (!SetupFileWalker::FilesStayInside(root))
        NThrowGeneral(TranslateText(NString("The installer names a file outside the installation's folders.")));
    if (window.definition == nullptr || !storedFiles) return;
    try {
        SetupFileWalker::CheckStoredFiles(root, *window.definition, progress);
    } catch (const NException&) {
        NThrowGeneral(TranslateText(NString("The installer is corrupt, please download it again.")));
    }
}

bool NProcessingSetupPage::CanGoNext() { return false; }
bool NProcessingSetupPage::CanGoBack() { return false; }
bool NProcessingSetupPage::CanExit() { return false; }

void NProcessingSetupPage::OnExit() {
    installThread.EndEvent().RemoveTarget(this);
    installThread.RequestStop();
    installThread.WaitFor(-1);
}

void NProcessingSetupPage::OnInstallFinished(NOnThreadNotifyParams*) {
    // The body has returned; joining releases the system thread and orders its last writes before ours.
    installThread.WaitFor(-1);
    NSetupWindow* window = GetSetupWindow();
    if (!installThread.errorText.IsEmpty()) {
        NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(installThread.errorText, 24), this,
                                        NString());
        SetVisible(false);
        if (window->errorPage != nullptr) window->errorPage->Activate(Forward);
        return;
    }
    SetVisible(false);
    if (nextPage != nullptr) nextPage->Activate(Forward);
}

NSetupPage* MakeProcessingSetupPage(NSetupWindow* window, NXMLItem*) { return new NProcessingSetupPage(window); }

void InstallProcessingSetupPage(NSetupWindowParts& parts) { parts.processing = &MakeProcessingSetupPage; }
