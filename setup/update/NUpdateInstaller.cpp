#include "setup/update/NUpdateInstaller.h"

#include "controls/values/NProgressBar.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "dialogs/NMessageDialogWindow.h"
#include "gui/control/NControl.h"
#include "gui/content/NControlContent.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/install/NSetupProgressText.h"
#include "setup/payload/NLargeResourceLibrary.h"
#include "setup/update/NUpdateServer.h"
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

void UpdateInstallerRemoveNamed(NXMLItem& item, const char* name) {
    for (int32_t i = item.SubItemCount() - 1; i >= 0; --i)
        if (UpdateInstallerIsNamed(*item.SubItem(i), name)) item.RemoveSubItem(i, false);
}

// A "currentpath" that ends in a file name (one with a '.') loses that name.
void UpdateInstallerCutFileName(NXMLItem& item) {
    if (!NSetupDefinition::GetFlag(item, NString("enabled"), 0)) return;
    const NString path = NSetupDefinition::GetText(item, NString("currentpath"), NString());
    if (NFile::GetFileName(path).FindLastChar(u'.', 0x7FFFFFFF) >= 0)
        item.SetAttribute(NString("currentpath"), NFile::GetDirectory(path));
}

}  // namespace

void NUpdateInstaller::MergeFileGroups(NXMLItem& stateRoot, const NXMLItem& packageRoot) {
    int32_t s = 0, p = 0;
    for (;;) {
        while (s < stateRoot.SubItemCount() && !UpdateInstallerIsNamed(*stateRoot.SubItem(s), "files")) ++s;
        while (p < packageRoot.SubItemCount() && !UpdateInstallerIsNamed(*packageRoot.SubItem(p), "files")) ++p;
        if (s >= stateRoot.SubItemCount() || p >= packageRoot.SubItemCount()) return;
        NXMLItem& installed = *stateRoot.SubItem(s++);
        const NXMLItem& package = *packageRoot.SubItem(p++);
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
        UpdateInstallerRemoveNamed(installed, "file");
        UpdateInstallerRemoveNamed(installed, "dir");
        // The installed "copy" elements keep their choices; the package's own are never taken over.
        for (int32_t i = 0; i < package.SubItemCount(); ++i) {
            const NXMLItem& child = *package.SubItem(i);
            if (UpdateInstallerIsNamed(child, "copy")) continue;
            installed.AddSubItem(child.name)->CopyFrom(child);
        }
    }
}

bool NUpdateInstaller::InstallUpdate(NXMLItem& element, NStream& stream) {
    if (stateRoot == nullptr) NThrowNotInitialized(NString("No installation state."));
    const bool isPackage = NSetupDefinition::GetNumber(element, NString("package"), 0) != 0;
    if (!isPackage) {
        NDateTime released;
        NDateTime::Parse(released, NSetupDefinition::GetRequired(element, NString("time")));
        if (NDateTime::ToSeconds(released) <= NDateTime::ToSeconds(installed))
            NThrowGeneral(TranslateText(NString("This update is already installed.")));
    }
    const NString name = NSetupDefinition::GetRequired(element, NString("name"));
    UpdateInstallerShow(
        description,
        UpdateInstallerMarkup(NFormatter(NString("<b>Installing <i>{0}</i>...")).AddString(name).GetResult()));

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
    // Every packed file unpacks whole before the first one is written: a damaged download changes nothing.
    try {
        SetupFileWalker::CheckStoredFiles(library, library);
    } catch (const NException&) {
        NThrowGeneral(TranslateText(NString("The update has not been downloaded correctly. Please try again.")));
    }

    NSetupProgressText::Show(fileInfo,
                             NFormatter(TranslateText(NString("Installing {0}..."))).AddString(name).GetResult());
    MergeFileGroups(*stateRoot, library);
    walker.ProcessSetupFiles(*stateRoot, &library, nullptr, fileInfo, fileProgress, totalProgress, false);

    NSetupProgressText::Show(fileInfo, NString("Updating installation state..."));
    if (isPackage) {
        NXMLItem* record = stateRoot->AddSubItem(NString("package"));
        record->CopyFrom(element);
        record->name = NString("package");
    } else {
        stateRoot->SetAttribute(NString("time"), NSetupDefinition::GetRequired(element, NString("time")));
    }
    NSetupDefinition::SaveState(*stateRoot, stateFolder);
    if (totalProgress != nullptr) totalProgress->SetValue(totalProgress->GetValue() + 1.0);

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
    if (executeIndex >= 0)
        (executor != nullptr ? executor : &UpdateInstallerExecute)(CombinePaths(mainFolder, execute), mainFolder,
                                                                   !restart);
    return restart;
}
