#include "setup/pages/NDirectorySetupPage.h"

#include <memory>

#include "controls/buttons/NButton.h"
#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "controls/menus/NMenu.h"  // completes the tree's drive menu holder
#include "controls/trees/NDirectoryTreeControl.h"
#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "gui/style/NStyleTypes.h"
#include "gui/layout/NLayoutGrid.h"
#include "gui/layout/NLayoutSide.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/pages/NDirectoryDialog.h"
#include "setup/wizard/NSetupElementLink.h"
#include "setup/wizard/NSetupWindow.h"
#include "setup/wizard/NStaticHeader.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr int32_t directorySetupPageEditWidth = 300;

const NString& DirectorySetupPageRootName() {
    static const NString name("DefaultPaths");
    return name;
}

// The remembered folders: the file as it was read, whatever its root, so that what the page does not know
// survives its rewriting; an empty "DefaultPaths" document when the file is missing, unreadable or holds
// no markup (whose root would have no name).
std::unique_ptr<NXMLItem> DirectorySetupPageReadRemembered() {
    auto document = std::make_unique<NXMLItem>(DirectorySetupPageRootName());
    try {
        NXMLItem::LoadFromFile(*document, NDirectorySetupPage::GetDefaultPathsFile());
        if (!document->name.IsEmpty()) return document;
    } catch (const NException&) {
    }
    return std::make_unique<NXMLItem>(DirectorySetupPageRootName());
}

// The last component of a path: after its last '\', else its last '/', else all of it.
NString DirectorySetupPageLastName(const NString& path) { return NFile::GetFileName(path); }

}  // namespace

NDirectorySetupPage::NDirectorySetupPage(NSetupWindow* window, const NString& id) : NSetupPage(window, id) {
    auto hold = LockExclusive();
    auto* header = new NStaticHeader(
        this, NString("header"),
        TranslateText(NString("Specify installation directories, then click Next."), NString()));  // owned
    (new NLayoutTop(this))->AddControl(header);  // layouts are owned by the page
    auto* grid = new NLayoutGrid(this, 3, 0);

    NXMLItem* root = window->GetDefinitionRoot();
    for (int32_t i = 0; i < root->SubItemCount(); ++i) {
        NXMLItem* directory = root->SubItem(i);
        if (!NSetupDefinition::IsNamed(*directory, NString("directory"))) continue;
        if (!NSetupDefinition::GetFlag(*directory, NString("windows"), 1)) continue;
        const NString directoryId = NSetupDefinition::GetRequired(*directory, NString("id"));

        auto* label = new NStatic(this, directoryId + NString("label"),
                                  NContentData::CreateSharedFromString(
                                      NSetupDefinition::GetRequired(*directory, NString("name")), 24));  // owned
        label->font = int32_t(NStdFont::Bold);
        grid->AddControl(label);

        auto* edit = new NEdit(this, directoryId, NString(), true);  // owned by the page
        edit->minimalClientWidth = directorySetupPageEditWidth;
        AttachSetupElement(*edit, directory);
        edits.Add(edit);
        grid->AddControl(edit);

        auto* browse = new NButton(this, directoryId + NString("browse"),
                                   NContentData::CreateSharedFromString(TranslateText(NString("Browse"), NString()),
                                                                        24));  // owned by the page
        browse->layoutRatioX = 0;
        browse->systemData.Attach(0, edit, false);
        NEventBase::ConnectMember(&browse->clickEvent, this, &NDirectorySetupPage::OnBrowse);
        browseButtons.Add(browse);
        grid->AddControl(browse);

        auto* info = new NStaticMultiLine(this, directoryId + NString("info"), NString(), 8);  // owned by the page
        NSharedContent face = NSharedContent::Create();
        face.Edit().SetSTMLFromText(NString("<i>") + directory->text);
        info->SetSharedContent(face);
        info->SetFlag(NControlFlag::Plastic, true);
        // Under the edit and the button: an empty cell, then the text across the two (the span moves the
        // insertion point past the second), so the next directory starts a row of its own.
        grid->NextCell();
        grid->AddControl(info);
        grid->SetControlSpan(info, 2, true);
    }
}

NXMLItem* NDirectorySetupPage::GetRowElement(NEdit& edit) { return GetSetupElement(edit); }

NString NDirectorySetupPage::GetDefaultPathsFile() {
    return CombinePaths(CombinePaths(NFile::GetSystemPath(1), NString("Orvendel")), NString("DefaultPaths.xml"));
}

NString NDirectorySetupPage::GetRememberedId(NXMLItem& directory) const {
    const NString id = NSetupDefinition::GetRequired(directory, NString("id"));
    return GetSetupWindow()->x64 != 0 ? id + NString("64") : id;
}

bool NDirectorySetupPage::IsSkipped(int32_t) {
    LoadDefaults();
    return UpdateDirectoryRows();
}

bool NDirectorySetupPage::OnNext() { return SaveDefaultPaths(); }

NString NDirectorySetupPage::ExpandPathMacros(const NString& text) const {
    return GetSetupWindow()->ExpandPathMacros(text);
}

void NDirectorySetupPage::LoadDefaults() {
    GetSetupWindow()->CreatePathMacros();
    std::unique_ptr<NXMLItem> remembered = DirectorySetupPageReadRemembered();
    for (NEdit* edit : edits) edit->SetText(ChooseDefault(*GetRowElement(*edit), *remembered));
}

NString NDirectorySetupPage::ChooseDefault(NXMLItem& directory, NXMLItem& remembered) {
    if (NSetupDefinition::GetFlag(directory, NString("StoreSystemDefaults"), 0)) {
        NXMLItem* path = remembered.FindSubItemByAttribute(NString("Path"), NString("id"), GetRememberedId(directory));
        if (path != nullptr && NFile::IsDirectory(path->text)) return path->text;
    }
    const NString primary =
        NFile::MakeAbsolutePath(ExpandPathMacros(NSetupDefinition::GetRequired(directory, NString("default"))));
    if (NFile::Exists(primary)) return primary;

    NList<NXMLItem*> alternatives;
    NSetupDefinition::CollectElements(directory, NString("default"), alternatives);
    NStringList candidates;
    for (NXMLItem* alternative : alternatives)
        candidates.Add(NFile::MakeAbsolutePath(ExpandPathMacros(alternative->text)));
    for (const NString& candidate : candidates)
        if (NFile::Exists(candidate)) return candidate;
    // Nothing exists yet: a folder that can be made where its parent is.
    if (NFile::IsDirectory(NFile::GetDirectory(primary))) return primary;
    for (const NString& candidate : candidates)
        if (NFile::IsDirectory(NFile::GetDirectory(candidate))) return candidate;
    return primary;
}

bool NDirectorySetupPage::UpdateDirectoryRows() {
    NXMLItem* root = GetSetupWindow()->GetDefinitionRoot();
    auto uses = [](NXMLItem& element, const NString& placeholder) {
        return NSetupDefinition::GetFlag(element, NString("enabled"), 0) &&
               NSetupDefinition::GetRequired(element, NString("destination")).FindNoCase(placeholder) >= 0;
    };
    bool anyUsed = false;
    for (int32_t row = 0; row < edits.Count(); ++row) {
        NXMLItem* directory = GetRowElement(*edits[row]);
        const NString placeholder = NFormatter(NString("{{{0}}}"))
                                        .AddString(NSetupDefinition::GetRequired(*directory, NString("id")))
                                        .GetResult();
        bool used = false;
        for (int32_t i = 0; i < root->SubItemCount() && !used; ++i) {
            NXMLItem* files = root->SubItem(i);
            if (!NSetupDefinition::IsNamed(*files, NString("files"))) continue;
            used = uses(*files, placeholder);
            for (int32_t k = 0; k < files->SubItemCount() && !used; ++k) {
                NXMLItem* copy = files->SubItem(k);
                if (NSetupDefinition::IsNamed(*copy, NString("copy"))) used = uses(*copy, placeholder);
            }
        }
        edits[row]->SetEnabled(used);
        browseButtons[row]->SetEnabled(used);
        anyUsed = anyUsed || used;
    }
    return !anyUsed;
}

bool NDirectorySetupPage::SaveDefaultPaths() {
    std::unique_ptr<NXMLItem> remembered = DirectorySetupPageReadRemembered();
    for (NEdit* edit : edits) {
        NXMLItem* directory = GetRowElement(*edit);
        const NString text = NFile::MakeAbsolutePath(edit->GetText());
        directory->SetAttribute(NString("path"), text);
        if (!NSetupDefinition::GetFlag(*directory, NString("StoreSystemDefaults"), 0)) continue;
        const NString id = GetRememberedId(*directory);
        NXMLItem* path = remembered->FindSubItemByAttribute(NString("Path"), NString("id"), id);
        if (path == nullptr) {
            path = remembered->AddSubItem(NString("Path"));
            path->SetAttribute(NString("id"), id);
        }
        path->text = text;
    }
    // The folders are only a convenience for the next installation: a file that cannot be written (its
    // folder is not made here) leaves the wizard going. Written beside and moved over the old file: a file
    // cut short by a crash or a full disk would read as none, and every remembered folder in it, those of
    // other installations included, would be lost.
    NCatchAll("DefaultPaths save",
              [&] { NXMLItem::SaveToFileAtomically(*remembered, GetDefaultPathsFile(), false, NString("UTF-8")); });
    return true;
}

void NDirectorySetupPage::OnBrowse(NOnClickParams* params) {
    auto* button = dynamic_cast<NControl*>(params->sender);
    NEdit* edit = button != nullptr ? dynamic_cast<NEdit*>(static_cast<NObject*>(button->systemData.Get(0))) : nullptr;
    if (edit == nullptr) return;
    const NString current = NFile::MakeAbsolutePath(edit->GetText());
    NDirectoryDialog dialog(NString(), TranslateText(NString("Select directory"), NString()), NString(), true);
    SelectPathInTree(*dialog.tree, current, false);
    // Owned by the wizard, which it blocks while open: shown without an owner, the wizard would still take
    // Next, Back and Cancel, and a folder chosen after the page was left would land in a row already saved,
    // never to be used.
    if (dialog.ShowModal(this) != 1) return;
    const NString last = DirectorySetupPageLastName(current);
    NString chosen = dialog.GetSelectedPath();
    if (!last.IsEmpty() && DirectorySetupPageLastName(chosen).CompareNoCase(last) != 0)
        chosen = CombinePaths(chosen, last);
    edit->SetText(chosen);
}

NSetupPage* MakeDirectorySetupPage(NSetupWindow* window, NXMLItem*) {
    return new NDirectorySetupPage(window, NString("directories"));
}
