#include "setup/update/NUpdateInstaller.h"

#include "controls/values/NProgressBar.h"
#include "core/NException.h"
#include "core/containers/NList.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/control/NControl.h"
#include "gui/content/NControlContent.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/install/NSetupProgressText.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/update/NSignedDigestList.h"
#include "setup/update/NUpdateServer.h"
#include "streams/NStdFileStream.h"
#include "streams/NStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr uint8_t updateInstallerTextFlags = 24;

void UpdateInstallerShowInformation(NControl* owner, const NSharedContent& text) {
    NMessageDialogWindow::ShowInformation(text, owner, NString());
}

void UpdateInstallerExecute(const NString& file, const NString& folder, bool wait) {
    NFile::Execute(file, nullptr, folder, wait);
}

NSharedContent UpdateInstallerMarkup(const NString& markup) {
    NSharedContent content = NSharedContent::Create();
    content.Edit().SetSTMLFromText(markup);
    return content;
}

void UpdateInstallerShow(NControlContent* control, const NSharedContent& content) {
    if (control != nullptr) control->SetSharedContent(content);
}

bool UpdateInstallerIsNamed(const NXMLItem& item, const char* name) {
    return NSetupDefinition::IsNamed(item, NString(name));
}

// A "currentpath" that ends in a file name (one with a '.') loses that name.
void UpdateInstallerCutFileName(NXMLItem& item) {
    if (!NSetupDefinition::GetFlag(item, NString("enabled"), 0)) return;
    const NString path = NSetupDefinition::GetText(item, NString("currentpath"), NString());
    if (NFile::GetFileName(path).FindLastChar(u'.', 0x7FFFFFFF) >= 0)
        item.SetAttribute(NString("currentpath"), NFile::GetDirectory(path));
}

}  // namespace

int32_t NUpdateInstaller::MergeFileGroups(NXMLItem& stateRoot, NXMLItem& packageRoot) {
    int32_t s = 0, p = 0, paired = 0;
    for (;;) {
        while (s < stateRoot.SubItemCount() && !UpdateInstallerIsNamed(*stateRoot.SubItem(s), "files")) ++s;
        while (p < packageRoot.SubItemCount() && !UpdateInstallerIsNamed(*packageRoot.SubItem(p), "files")) ++p;
        if (s >= stateRoot.SubItemCount() || p >= packageRoot.SubItemCount()) return paired;
        ++paired;
        NXMLItem& installed = *stateRoot.SubItem(s++);
        NXMLItem& package = *packageRoot.SubItem(p++);
        if (NSetupDefinition::GetFlag(package, NString("removelastfilefrompath"), 0)) {
            try {
                UpdateInstallerCutFileName(installed);
                for (int32_t i = 0; i < installed.SubItemCount(); ++i)
                    if (UpdateInstallerIsNamed(*installed.SubItem(i), "copy"))
                        UpdateInstallerCutFileName(*installed.SubItem(i));
            } catch (const NException&) {
                NThrowGeneral(NString(
                    "Installation log is not complete. Please download and use the newest installer. There is no "
                    "need to remove current installation."));
            }
        }
        installed.RemoveSubItems(NString("file"));
        installed.RemoveSubItems(NString("dir"));
        // The installed "copy" elements keep their choices; the package's own are never taken over.
        package.RemoveSubItems(NString("copy"));
        installed.AppendSubItemCopies(package);
    }
}

bool NUpdateInstaller::InstallUpdate(NXMLItem& element, NStream& stream) {
    if (stateRoot == nullptr) NThrowNotInitialized(NString("No installation state."));
    const bool isPackage = NSetupDefinition::GetNumber(element, NString("package"), 0) != 0;
    if (!isPackage) {
        NDateTime released;
        NDateTime::Parse(released, NSetupDefinition::GetRequired(element, NString("time")));
        if (NDateTime::ToMicroseconds(released) <= NDateTime::ToMicroseconds(installed))
            NThrowGeneral(TranslateText(NString("This update is already installed.")));
    }
    const NString name = NSetupDefinition::GetRequired(element, NString("name"));
    UpdateInstallerShow(
        description,
        UpdateInstallerMarkup(
            NFormatter(TranslateText(NString("<b>Installing <i>{0}</i>..."))).AddString(name).GetResult()));

    NLargeResourceLibrary library;
    try {
        stream.Seek(0, NStream::FromStart);
        library.Open(stream);
    } catch (const NException&) {
        NThrowGeneral(TranslateText(NString("The update has not been downloaded correctly. Please try again.")));
    }
    // Refused before the state changes: nothing the server sends may reach outside the installation.
    const int32_t executeIndex =
        NXMLItem::FindAttributeIndex(0, element.AttributeCount() - 1, element.Attributes(), NString("execute"));
    const NString execute = executeIndex >= 0 ? element.AttributeAt(executeIndex).value : NString();
    // (An empty file name takes the group's own file name, which the installation state supplies.)
    if (!SetupFileWalker::FilesStayInside(library) ||
        (executeIndex >= 0 && !NSetupDefinition::PathStaysInside(execute)))
        NThrowGeneral(TranslateText(NString("The update names a file outside the installation's folders.")));
    NSetupProgressText::Show(fileInfo,
                             NFormatter(TranslateText(NString("Installing {0}..."))).AddString(name).GetResult());
    // The merge goes into a copy: the state in memory stays as it was when the update fails.
    NXMLItem merged(stateRoot->name);
    merged.CopyFrom(*stateRoot);
    const int32_t paired = MergeFileGroups(merged, library);
    // Only the groups the package pairs are walked. A group of the installation past the package's last
    // one keeps its files and its list: its entries name positions in the payload it was installed from,
    // which this library does not hold.
    NXMLItem walked(merged.name);
    NList<NXMLItem*> groups;
    NSetupDefinition::CollectElements(merged, NString("files"), groups);
    for (int32_t g = 0; g < paired; ++g) walked.AddSubItem(groups[g]->name)->CopyFrom(*groups[g]);
    // Every packed file the walk reads unpacks whole before the first one is written: a damaged download
    // changes nothing.
    try {
        SetupFileWalker::CheckStoredFiles(walked, library);
    } catch (const NException&) {
        NThrowGeneral(TranslateText(NString("The update has not been downloaded correctly. Please try again.")));
    }

    // The new files are all written before any old one is replaced, and the old ones come back when the
    // state cannot be saved: a failure half-way (a full disk, a file a host holds) leaves the installation
    // whole and the update on offer.
    walker.staged = true;
    const NString executed = executeIndex >= 0 ? CombinePaths(mainFolder, execute) : NString();
    NSignedDigestList::Digest executedDigest{};
    try {
        walker.ProcessSetupFiles(walked, &library, nullptr, fileInfo, fileProgress, totalProgress, false);
        // The file an update starts is one it writes itself from its checked bytes, and no other: a file
        // already in the installation, or one the package does not hold, is refused before anything changes.
        if (executeIndex >= 0) {
            NString written;
            if (!walker.FindStagedFile(executed, written))
                NThrowGeneral(TranslateText(NString("The update starts a file it does not install.")));
            NStdFileStream file(written, NStdFileStream::OpenRead);
            executedDigest = NSignedDigestList::Sha256(file);
        }
        walker.CommitStaged();
        try {
            NSetupProgressText::Show(fileInfo, NString("Updating installation state..."));
            if (isPackage) {
                NXMLItem* record = merged.AddSubItem(NString("package"));
                record->CopyFrom(element);
                record->name = NString("package");
            } else {
                merged.SetAttribute(NString("time"), NSetupDefinition::GetRequired(element, NString("time")));
            }
            NSetupDefinition::SaveState(merged, stateFolder);
        } catch (...) {
            walker.RestoreStaged();
            throw;
        }
    } catch (...) {
        walker.DiscardStaged();
        walker.staged = false;
        throw;
    }
    walker.staged = false;
    stateRoot->CopyFrom(merged);
    walker.FinishStaged();
    if (totalProgress != nullptr) totalProgress->Advance(1.0);

    const InformationBox box = informationBox != nullptr ? informationBox : &UpdateInstallerShowInformation;
    const int32_t infoIndex =
        NXMLItem::FindAttributeIndex(0, element.AttributeCount() - 1, element.Attributes(), NString("showinfo"));
    if (infoIndex >= 0) box(owner, UpdateInstallerMarkup(element.AttributeAt(infoIndex).value));
    const bool restart = NSetupDefinition::GetNumber(element, NString("restart"), 0) != 0;
    if (restart && !singleItem)
        box(owner, NContentData::CreateSharedFromString(
                       TranslateText(NString(
                           "The update requires the installer to exit. Please run the update installer again later.")),
                       updateInstallerTextFlags));
    if (executeIndex >= 0) {
        // Checked again just before it starts: nothing may have changed it since it was written.
        bool same = false;
        try {
            NStdFileStream file(executed, NStdFileStream::OpenRead);
            same = NSignedDigestList::Sha256(file) == executedDigest;
        } catch (const NException&) {
        }
        if (!same) NThrowGeneral(TranslateText(NString("The update starts a file it does not install.")));
        (executor != nullptr ? executor : &UpdateInstallerExecute)(executed, mainFolder, !restart);
    }
    return restart;
}
