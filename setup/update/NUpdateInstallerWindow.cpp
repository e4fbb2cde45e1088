#include "setup/update/NUpdateInstallerWindow.h"

#include <memory>

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/values/NProgressBar.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/text/format/NFormatter.h"
#include "dialogs/NDialogHeader.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"
#include "setup/app/NSetupLibraryServices.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/install/NSetupProgressText.h"
#include "streams/NMemoryStream.h"

namespace {

constexpr uint8_t updateWindowTextFlags = 24;
constexpr int32_t updateWindowSettingsHeight = 200;
constexpr int32_t updateWindowListHeight = 150;
constexpr int32_t updateWindowInfoWidth = 600;
constexpr int32_t updateWindowPanelWidth = 400;
constexpr int32_t updateWindowSpacer = 8;

NString UpdateWindowTranslate(const char* text) { return TranslateText(NString(text), NString()); }

NSharedContent UpdateWindowMarkup(const NString& markup) {
    NSharedContent content = NSharedContent::Create();
    content.Edit().SetSTMLFromText(markup);
    return content;
}

NSharedContent UpdateWindowText(const NString& text) {
    return NContentData::CreateSharedFromString(text, updateWindowTextFlags);
}

void UpdateWindowShow(NControlContent* control, const NSharedContent& content) { control->SetSharedContent(content); }

NString UpdateWindowWithoutLineFeeds(NString text) {
    text.ReplaceChar(u'\n', NString());
    return text;
}

}  // namespace

// ---- Offer lists ------------------------------------------------------------------------------------------

NUpdateInstallerWindow::ListBoxType::ListBoxType(NControl* parent, const NString& id, NList<NXMLItem*>* offers)
    : NListBox(parent, id), offers(offers) {
    minimalClientHeight = updateWindowListHeight;
    EnsureItemList();
    SetItemHeight(0);
}

void NUpdateInstallerWindow::ListBoxType::Refresh() {
    auto hold = LockExclusive();
    DeleteItems(*items);
    for (NXMLItem* element : *offers) {
        auto* item = new NListBoxItem(UpdateWindowMarkup(RowText(*element)));  // owned by the list
        item->flags = static_cast<uint8_t>(item->flags & ~NListBoxItem::CheckMask);
        items->AddPointer(item);
    }
    Actualise();
}

bool NUpdateInstallerWindow::ListBoxType::IsTicked(int32_t index) const {
    auto hold = LockShared();
    return items != nullptr && index >= 0 && index < items->Count() && (*items)[index]->GetCheckState() != 0;
}

NString NUpdateInstallerWindow::RowText(const NXMLItem& element) {
    NDateTime released;
    NDateTime::Parse(released, NSetupDefinition::GetRequired(element, NString("time")));
    return NFormatter(NString("<tr><td valign=center width=140><center>{0}<center><i>{1}</i></td><td><justify><b>{2}"
                              "</b></justify>{3}</td></tr>"))
        .AddString(FormatByteSize(NSetupDefinition::GetRequiredNumber(element, NString("size"))))
        .AddString(FormatDateTimeText(released))
        .AddString(NSetupDefinition::GetRequired(element, NString("name")))
        .AddString(UpdateWindowWithoutLineFeeds(element.text))
        .GetResult();
}

NUpdateInstallerWindow::NProcessingThread::~NProcessingThread() {
    RequestStop();
    WaitFor(-1);
}

int32_t NUpdateInstallerWindow::NProcessingThread::Body() { return owner != nullptr ? owner->ProcessUpdates() : 0; }

// ---- Construction -----------------------------------------------------------------------------------------

NUpdateInstallerWindow::NUpdateInstallerWindow(NXMLItem* singleItem, const NString& stateFolder)
    : NWindow(nullptr, NString("updateinstaller")), singleItem(singleItem) {
    const NString folder = stateFolder.IsEmpty() ? NFile::GetCurrentDirectory() : stateFolder;
    try {
        NSetupDefinition::LoadState(state, folder);
        mainFolder = NSetupDefinition::GetRequired(state, NString("mainpath"));
    } catch (const NException&) {
        NThrowGeneral(
            UpdateWindowTranslate("Software definition file has not been found. Please reinstall the application."));
    }
    NWindow::InitializeWindow(this, nullptr, UpdateWindowTranslate("Update installer"), true, 0, 0,
                              updateWindowInfoWidth, updateWindowSettingsHeight * 2, 0);
    auto hold = LockExclusive();
    const bool listMode = singleItem == nullptr;

    AddGradientHeader(
        this, UpdateWindowText(NSetupDefinition::ProductName(state) + UpdateWindowTranslate(" update manager")));

    auto* bottom = new NLayoutBottom(this);
    auto* bar = new NContainer(this, NString("buttons"));
    bar->layoutRatioY = 0;
    bottom->AddControl(bar);
    auto* row = new NLayoutHorizontal(bar);
    processButton = new NButton(bar, NString("Process"),
                                UpdateWindowText(UpdateWindowTranslate(listMode ? "Download and install" : "Install")));
    exitButton = new NButton(bar, NString("Exit"), UpdateWindowText(UpdateWindowTranslate("Exit")));
    row->AddControl(processButton);
    row->AddControl(exitButton);
    NEventBase::ConnectMember(&processButton->clickEvent, this, &NUpdateInstallerWindow::OnProcess);
    NEventBase::ConnectMember(&exitButton->clickEvent, this, &NUpdateInstallerWindow::OnExit);

    pageSwitch = new NLayoutSwitch(this);
    settingsPage = new NContainer(this, NString("settings"));
    settingsPage->minimalClientHeight = updateWindowSettingsHeight;
    processingPage = new NContainer(this, NString("processing"));
    pageSwitch->AddControl(settingsPage);
    pageSwitch->AddControl(processingPage);

    auto* settingsLayout = new NLayoutVertical(settingsPage);
    // The column shares its height among the controls with a ratio as if each needed the tallest one's
    // height: the titles, the gap and the summary keep their own height (ratio 0), the lists share the rest.
    const auto fixedHeight = [](NControl* control) {
        control->layoutRatioY = 0;
        return control;
    };
    if (listMode) {
        settingsLayout->AddControl(fixedHeight(
            new NStatic(settingsPage, NString("updatestitle"), UpdateWindowText(NString("Available updates")))));
        updateListControl = new ListBoxType(settingsPage, NString("UpdatesListBox"), &updateList);
        settingsLayout->AddControl(updateListControl);
        settingsLayout->AddControl(
            fixedHeight(new NSpacer(settingsPage, NString("spacer"), updateWindowSpacer, updateWindowSpacer)));
        settingsLayout->AddControl(fixedHeight(
            new NStatic(settingsPage, NString("packagestitle"), UpdateWindowText(NString("Available packages")))));
        packageListControl = new ListBoxType(settingsPage, NString("PackagesListBox"), &packageList);
        packageListControl->options = static_cast<uint8_t>(packageListControl->options | NListBoxBase::ItemChecks);
        NEventBase::ConnectMember(&packageListControl->OnItemCheck, this, &NUpdateInstallerWindow::OnPackageCheck);
        settingsLayout->AddControl(packageListControl);
        summaryText = new NStaticMultiLine(settingsPage, NString("info"));
        settingsLayout->AddControl(fixedHeight(summaryText));
    } else {
        const bool isPackage = NSetupDefinition::GetNumber(*singleItem, NString("package"), 0) != 0;
        const NString intro = UpdateWindowTranslate(
            isPackage ? "<justify>You are going to install a package with following information:<p><p>"
                      : "<justify>You are going to install an update with following information:<p><p>");
        auto* info = new NStaticMultiLine(settingsPage, NString("info"),
                                          UpdateWindowMarkup(intro + NFormatter(NString("<b>{0}</b><p><p>{1}"))
                                                                         .AddString(NSetupDefinition::GetText(
                                                                             *singleItem, NString("name"), NString()))
                                                                         .AddString(singleItem->text)
                                                                         .GetResult()));
        info->minimalClientWidth = updateWindowInfoWidth;
        settingsLayout->AddControl(info);
    }
    auto* panel = new NPanel(settingsPage, NString("info"), false);
    panel->minimalClientWidth = updateWindowPanelWidth;
    panel->minimalClientHeight = 0;
    settingsLayout->AddControl(fixedHeight(panel));

    auto* processingLayout = new NLayoutTop(processingPage);
    auto* progressLayout = new NLayoutVertical(processingPage);
    descriptionText = new NStaticMultiLine(processingPage, NString("info"),
                                           UpdateWindowText(UpdateWindowTranslate("Processing files...")));
    processingLayout->AddControl(descriptionText);
    auto* gridPanel = new NContainer(processingPage, NString("progress"));
    progressLayout->AddControl(gridPanel);
    auto* grid = new NLayoutGrid(gridPanel, 2, 3);
    totalProgress = new NProgressBar(gridPanel, NString("totalprogress"));
    // The processing thread and the file walk write their lines into its caption content.
    fileInfoText = new NSetupProgressText(gridPanel, NString("fileinfo"),
                                          UpdateWindowText(UpdateWindowTranslate("Processing files...")));
    fileProgress = new NProgressBar(gridPanel, NString("opprogress"));
    grid->AddControl(
        new NStatic(gridPanel, NString("totallabel"), UpdateWindowText(UpdateWindowTranslate("Total progress"))));
    grid->AddControl(totalProgress);
    grid->AddControl(new NStatic(gridPanel, NString("emptylabel")));
    grid->AddControl(fileInfoText);
    grid->AddControl(
        new NStatic(gridPanel, NString("filelabel"), UpdateWindowText(UpdateWindowTranslate("File progress"))));
    grid->AddControl(fileProgress);

    pageSwitch->SwitchTo(settingsPage, false);
    installed = ReadInstallationDateTime(state);

    installer.stateRoot = &state;
    installer.stateFolder = folder;
    installer.mainFolder = mainFolder;
    installer.installed = installed;
    installer.singleItem = !listMode;
    installer.owner = this;
    installer.description = descriptionText;
    installer.fileInfo = fileInfoText;
    installer.fileProgress = fileProgress;
    installer.totalProgress = totalProgress;
    if (listMode) UpdateSummary();
}

NUpdateInstallerWindow::~NUpdateInstallerWindow() = default;

// ---- Index and downloads ----------------------------------------------------------------------------------

void NUpdateInstallerWindow::QueryUpdateIndex() {
    try {
        address = DeriveUpdateServerAddress(state);
        address.port = serverPort;
    } catch (const NException&) {
        NMessageDialogWindow::ShowError(
            UpdateWindowText(UpdateWindowTranslate("Sorry. This software does not support automatic updates.")), this,
            NString());
        NWindow::Close(this, 1);
        return;
    }
    NMemoryStream reply;
    ::DownloadFromUpdateServer(address, NString("op=getindex"), reply, nullptr, MaxUpdateIndexSize);
    // The index and every package are checked against the maker's signed digest list before they are read:
    // anyone on the network's way could answer in the server's place.
    NMemoryStream list;
    try {
        ::DownloadFromUpdateServer(address, NString("op=getdigests"), list, nullptr, MaxUpdateIndexSize);
    } catch (const NException&) {
        ThrowNotSignedByMaker();
    }
    digests.Load(list);
    if (!digests.Matches(NString("index"), reply)) ThrowNotSignedByMaker();
    try {
        reply.Seek(0, NStream::FromStart);
        if (!updateIndex.Load(reply)) NThrowGeneral(NString());
    } catch (const NException&) {
        NThrowGeneral(UpdateWindowTranslate("Could not connect the server. Please try again later."));
    }
    SortUpdateIndex(updateIndex, state, installed, updateList, packageList);
    if (!updateList.IsEmpty() || !packageList.IsEmpty()) {
        // The single-item mode has no lists to show.
        if (updateListControl != nullptr) updateListControl->Refresh();
        if (packageListControl != nullptr) packageListControl->Refresh();
        UpdateSummary();
        return;
    }
    NMessageDialogWindow::ShowInformation(
        UpdateWindowText(UpdateWindowTranslate("No updates or packages are available at the moment.")), this,
        NString());
    NWindow::Close(this, 1);
}

void NUpdateInstallerWindow::DownloadFromUpdateServer(const NString& query, const NString&, NStream& target,
                                                      NProgressBar* progress) {
    ::DownloadFromUpdateServer(address, query, target, progress, MaxUpdatePackageSize);
}

bool NUpdateInstallerWindow::DownloadUpdate(NXMLItem& element) {
    const NString name = NSetupDefinition::GetRequired(element, NString("name"));
    UpdateWindowShow(
        descriptionText,
        UpdateWindowMarkup(NFormatter(UpdateWindowTranslate("<b>Installing {0}...")).AddString(name).GetResult()));
    NSetupProgressText::Show(fileInfoText,
                             NFormatter(UpdateWindowTranslate("Downloading {0}...")).AddString(name).GetResult());
    const NString file =
        NFile::GetFileNameWithoutExtension(NSetupDefinition::GetRequired(element, NString("filename")));
    auto package = std::make_unique<NMemoryStream>();
    DownloadFromUpdateServer(NString("op=getupdate&updatename=") + file, element.text, *package, fileProgress);
    if (!digests.Matches(file, *package)) ThrowNotSignedByMaker();
    return InstallUpdate(element, *package);
}

bool NUpdateInstallerWindow::InstallUpdate(NXMLItem& element, NStream& stream) {
    return installer.InstallUpdate(element, stream);
}

// ---- Summary and processing -------------------------------------------------------------------------------

void NUpdateInstallerWindow::UpdateSummary() {
    int64_t updateBytes = 0, packageBytes = 0;
    for (NXMLItem* element : updateList) updateBytes += NSetupDefinition::GetRequiredNumber(*element, NString("size"));
    int32_t ticked = 0;
    for (int32_t i = 0; i < packageList.Count(); ++i) {
        if (packageListControl == nullptr || !packageListControl->IsTicked(i)) continue;
        ++ticked;
        packageBytes += NSetupDefinition::GetRequiredNumber(*packageList[i], NString("size"));
    }
    itemsToProcess = updateList.Count() + ticked;
    processButton->SetEnabled(itemsToProcess > 0);
    if (summaryText == nullptr) return;
    UpdateWindowShow(
        summaryText,
        UpdateWindowMarkup(
            NFormatter(UpdateWindowTranslate("<tr><td><p>Number of updates: {0}<p>Size: {1}</td><td><p>Number "
                                             "of packages: {2} of {3}<p>Size: {4}</td><td valign=center><p><b>"
                                             "To download: <cred>{5}</cred></b>"))
                .AddInteger(updateList.Count())
                .AddString(FormatByteSize(updateBytes))
                .AddInteger(ticked)
                .AddInteger(packageList.Count())
                .AddString(FormatByteSize(packageBytes))
                .AddString(FormatByteSize(updateBytes + packageBytes))
                .GetResult()));
}

int32_t NUpdateInstallerWindow::ProcessUpdates() {
    try {
        if (singleItem != nullptr) {
            if (singleItemStream == nullptr) NThrowNotInitialized(NString("No package to install."));
            InstallUpdate(*singleItem, *singleItemStream);
            singleItemInstalled = true;
            return 0;
        }
        int32_t done = 0;
        totalProgress->SetRange(0.0, static_cast<double>(itemsToProcess), 0.0);
        // The file walk measures the total bar in the bytes of one package; between items it counts items again.
        auto process = [&](NXMLItem& element) {
            const bool restart = DownloadUpdate(element);
            totalProgress->SetRange(0.0, static_cast<double>(itemsToProcess), static_cast<double>(++done));
            return restart;
        };
        for (NXMLItem* element : updateList) {
            if (processingThread.IsStopRequested()) return 0;
            if (process(*element)) return 1;
        }
        for (int32_t i = 0; i < packageList.Count(); ++i) {
            if (processingThread.IsStopRequested()) return 0;
            if (packageListControl->IsTicked(i) && process(*packageList[i])) return 1;
        }
    } catch (const NException& e) {
        errorText = e.Message();
    } catch (const std::bad_alloc&) {
        // A package too large for memory ends processing like any other failure.
        errorText = UpdateWindowTranslate("Out of memory.");
    } catch (...) {
        // Without a text the end would report success for processing that stopped half-way.
        NReportSystemException("NUpdateInstallerWindow::ProcessUpdates");
        errorText = UpdateWindowTranslate("The installation has failed.");
    }
    return 0;
}

void NUpdateInstallerWindow::OnProcess(NOnClickParams*) {
    // A second click queued before the button was disabled would run this again: the completion would be
    // connected twice, so the end of processing would show its message twice and close the window twice.
    if (processingStarted_) return;
    pageSwitch->SwitchTo(processingPage, true);
    processButton->SetEnabled(false);
    if (singleItem != nullptr) exitButton->SetEnabled(false);
    processingThread.owner = this;
    NEventBase::ConnectMember(&processingThread.EndEvent(), this, &NUpdateInstallerWindow::OnProcessingFinished);
    processingStarted_ = true;
    processingThread.Start();
}

void NUpdateInstallerWindow::OnExit(NOnClickParams*) {
    if (processingStarted_) {
        if (!NMessageDialogWindow::AskQuestion(
                UpdateWindowText(UpdateWindowTranslate("Are you sure you want to terminate the installation?")), this,
                false, NString()))
            return;
        processingThread.RequestStop();
        NMessageDialogWindow::ShowInformation(
            UpdateWindowText(UpdateWindowTranslate("Program will terminate as soon as current update is installed.")),
            this, NString());
        return;
    }
    if (NMessageDialogWindow::AskQuestion(
            UpdateWindowText(UpdateWindowTranslate("Are you sure you want to close the application?")), this, false,
            NString()))
        NWindow::Close(this, 1);
}

bool NUpdateInstallerWindow::OnCloseRequest(NOnClickParams* params) {
    // Closed while processing, the window would vanish, its destruction would wait for the current item on
    // the window thread, and the outcome would never be shown.
    if (processingStarted_) {
        if (singleItem == nullptr) OnExit(nullptr);
        return false;
    }
    return NWindow::OnCloseRequest(params);
}

void NUpdateInstallerWindow::OnPackageCheck(NOnItemParams<NListBoxItem*>*) { UpdateSummary(); }

void NUpdateInstallerWindow::OnProcessingFinished(NOnThreadNotifyParams*) {
    if (!errorText.IsEmpty())
        NMessageDialogWindow::ShowError(UpdateWindowText(errorText), this, NString());
    else
        NMessageDialogWindow::ShowInformation(
            UpdateWindowText(UpdateWindowTranslate("Updates has been successfuly installed.")), this, NString());
    NWindow::Close(this, 1);
}

// ---- The program's entries --------------------------------------------------------------------------------

void RunUpdateManager() {
    auto window = std::make_unique<NUpdateInstallerWindow>(nullptr);
    NWindow::PrepareToShow(window.get());
    window->QueryUpdateIndex();
    if (!window->updateList.IsEmpty() || !window->packageList.IsEmpty()) window->ShowModal(NWindow::KeepOwner);
}

bool ShowUpdatePackageInstaller(NXMLItem& item, NStream& stream) {
    auto window = std::make_unique<NUpdateInstallerWindow>(&item);
    window->singleItemStream = &stream;
    window->ShowModal(NWindow::KeepOwner);
    return window->singleItemInstalled;
}
