#include "setup/definition/NSetupDefinition.h"

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "streams/xml/NXMLItem.h"

int64_t NSetupDefinition::ReadNumber(const NString& text) { return text.ToInteger(10); }

int64_t NSetupDefinition::GetNumber(const NXMLItem& item, const NString& name, int64_t defaultValue) {
    const int32_t index = NXMLItem::FindAttributeIndex(0, item.AttributeCount() - 1, item.Attributes(), name);
    if (index < 0) return defaultValue;
    return ReadNumber(item.AttributeAt(index).value);
}

int64_t NSetupDefinition::GetRequiredNumber(const NXMLItem& item, const NString& name) {
    return ReadNumber(item.GetRequiredAttribute(name));
}

bool NSetupDefinition::GetFlag(const NXMLItem& item, const NString& name, int64_t defaultValue) {
    return static_cast<uint32_t>(GetNumber(item, name, defaultValue)) != 0;
}

bool NSetupDefinition::GetByteFlag(const NXMLItem& item, const NString& name, int64_t defaultValue) {
    return static_cast<uint8_t>(GetNumber(item, name, defaultValue)) != 0;
}

bool NSetupDefinition::GetWideFlag(const NXMLItem& item, const NString& name, int64_t defaultValue) {
    return GetNumber(item, name, defaultValue) != 0;
}

NString NSetupDefinition::GetText(const NXMLItem& item, const NString& name, const NString& defaultValue) {
    return item.GetAttributeOrDefault(name, defaultValue);
}

NString NSetupDefinition::GetRequired(const NXMLItem& item, const NString& name) {
    return item.GetRequiredAttribute(name);
}

bool NSetupDefinition::IsNamed(const NXMLItem& item, const NString& name) { return item.name.CompareNoCase(name) == 0; }

NXMLItem* NSetupDefinition::FindElement(const NXMLItem& parent, const NString& name) {
    return parent.FindSubItem(name);
}

void NSetupDefinition::CollectElements(const NXMLItem& parent, const NString& name, NList<NXMLItem*>& list) {
    for (int32_t i = 0; i < parent.SubItemCount(); ++i)
        if (IsNamed(*parent.SubItem(i), name)) list.Add(parent.SubItem(i));
}

NString NSetupDefinition::ProductName(const NXMLItem& root) { return GetRequired(root, NString("name")); }

NString NSetupDefinition::InstallationName(const NXMLItem& root) {
    const NString name("installationname");
    const int32_t index = NXMLItem::FindAttributeIndex(0, root.AttributeCount() - 1, root.Attributes(), name);
    if (index >= 0) return root.AttributeAt(index).value;
    return ProductName(root);
}

NString NSetupDefinition::ComponentName(const NXMLItem& element) {
    const NString name("name");
    const NXMLItem* current = &element;
    while (current->Parent() != nullptr) {
        const int32_t index =
            NXMLItem::FindAttributeIndex(0, current->AttributeCount() - 1, current->Attributes(), name);
        if (index >= 0) return current->AttributeAt(index).value;
        current = current->Parent();
    }
    return GetRequired(*current, name);
}

bool NSetupDefinition::PathStaysInside(const NString& relative) {
    if (relative.IsEmpty() || relative[0] == u'/' || relative[0] == u'\\') return false;
    int32_t start = 0;
    for (int32_t i = 0; i <= relative.Length(); ++i) {
        const char16_t c = i < relative.Length() ? relative[i] : u'/';
        if (c == u':') return false;
        if (c != u'/' && c != u'\\') continue;
        if (i - start == 2 && relative[start] == u'.' && relative[start + 1] == u'.') return false;
        start = i + 1;
    }
    return true;
}

bool NSetupDefinition::FilesStayInside(const NXMLItem& group) {
    // The folders nest as deep as the document says: no recursion.
    NList<const NXMLItem*> pending;
    pending.Add(&group);
    while (!pending.IsEmpty()) {
        const NXMLItem& element = *pending[pending.Count() - 1];
        pending.RemoveAt(pending.Count() - 1);
        for (int32_t i = 0; i < element.SubItemCount(); ++i) {
            const NXMLItem& child = *element.SubItem(i);
            if (IsNamed(child, NString("copy"))) {
                for (int32_t k = 0; k < child.SubItemCount(); ++k) {
                    const NXMLItem& pair = *child.SubItem(k);
                    if (!IsNamed(pair, NString("extension"))) continue;
                    // The new extension ends a file name: with it the name must still stay inside.
                    if (!PathStaysInside(NString("x.") + GetText(pair, NString("dst"), NString()))) return false;
                }
                continue;
            }
            if (!IsNamed(child, NString("file")) && !IsNamed(child, NString("dir"))) continue;
            const NString name = GetText(child, NString("name"), NString());
            if (!name.IsEmpty() && !PathStaysInside(name)) return false;
            pending.Add(&child);
        }
    }
    return true;
}

NString NSetupDefinition::StateFileName() { return NString("setup.state"); }

NString NSetupDefinition::ProgramStubName() { return NString("setup") + NString(".exe"); }

NString NSetupDefinition::StatePath(const NString& mainPath) { return CombinePaths(mainPath, StateFileName()); }

bool NSetupDefinition::HasState(const NString& mainPath) { return NFile::Exists(StatePath(mainPath)); }

void NSetupDefinition::SaveState(const NXMLItem& root, const NString& mainPath) {
    NXMLItem::SaveToFileAtomically(root, StatePath(mainPath), false, NString("utf-8"));
}

void NSetupDefinition::LoadState(NXMLItem& root, const NString& mainPath) {
    const NString path = StatePath(mainPath);
    NXMLItem::LoadFromFile(root, path);
    // An empty or markup-free file would otherwise pass as an empty installation.
    if (root.name.IsEmpty())
        NThrowGeneral(NFormatter(TranslateText(NString("The installation state \"{0}\" holds no setup definition.")))
                          .AddString(path)
                          .GetResult());
}

namespace {

NString NSetupDefinitionBackslashes(NString path) {
    path.ReplaceChar(u'/', NString("\\"));
    return path;
}

NUninstallEntryValue NSetupDefinitionText(const char* name, const NString& text) {
    NUninstallEntryValue value;
    value.name = NString(name);
    value.text = text;
    return value;
}

NUninstallEntryValue NSetupDefinitionNumber(const char* name, uint32_t number) {
    NUninstallEntryValue value;
    value.name = NString(name);
    value.isNumber = true;
    value.number = number;
    return value;
}

}  // namespace

NString NUninstallEntry::KeyPath() const { return parentKey + NString("\\") + keyName; }

NString NUninstallEntry::InfoAddress() { return NString("http://www.orvendel.com/"); }

NUninstallEntry NUninstallEntry::FromDefinition(const NXMLItem& root, const NString& mainPath) {
    NUninstallEntry entry;
    entry.parentKey = NString("software\\microsoft\\windows\\currentversion\\uninstall");
    entry.keyName = NSetupDefinition::InstallationName(root);
    NString folder = NSetupDefinitionBackslashes(mainPath);
    // A trailing separator would give the stub's path a doubled one.
    while (folder.Length() > 1 && folder.CharAt(folder.Length() - 1) == u'\\') folder.Remove(folder.Length() - 1, 1);
    const NString stub = folder + NString("\\") + NSetupDefinition::ProgramStubName();
    entry.values.Add(NSetupDefinitionText("DisplayName", NSetupDefinition::ProductName(root)));
    entry.values.Add(NSetupDefinitionText("InstallLocation", folder));
    entry.values.Add(NSetupDefinitionText("UninstallString", stub));
    entry.values.Add(NSetupDefinitionText("DisplayIcon", stub));
    entry.values.Add(NSetupDefinitionText("Publisher", NString("Orvendel")));
    entry.values.Add(NSetupDefinitionText("URLInfoAbout", InfoAddress()));
    entry.values.Add(NSetupDefinitionNumber("NoModify", 1));
    entry.values.Add(NSetupDefinitionNumber("NoRepair", 1));
    return entry;
}
