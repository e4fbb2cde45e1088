#include "setup/system/NLinks.h"

#include "core/NException.h"
#include "core/containers/NDataBlock.h"
#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "setup/definition/NSetupDefinition.h"
#include "setup/system/NPathMacros.h"
#include "setup/system/NShellLinkPlatform.h"
#include "streams/NStdFileStream.h"
#include "streams/xml/NXMLItem.h"

namespace {

bool LinksIsWebAddress(const NString& target) { return target.FindNoCase(NString("://")) >= 0; }

// Where a shortcut's link goes: the desktop when its "desktop" flag is set.
NString LinksPath(const NLinkContext& context, const NString& linksFolder, const NXMLItem& shortcut) {
    const NString name = NSetupDefinition::GetRequired(shortcut, NString("name"));
    const bool desktop = NSetupDefinition::GetFlag(shortcut, NString("desktop"), 0);
    return CombinePaths(desktop ? context.DesktopFolder() : linksFolder, name);
}

void LinksCreateOne(const NLinkContext& context, const NString& linksFolder, const NXMLItem& shortcut) {
    NString target, arguments;
    bool hasPreset = false;
    for (int32_t i = 0; i < shortcut.AttributeCount(); ++i)
        if (shortcut.AttributeAt(i).name.CompareNoCase(NString("preset")) == 0) hasPreset = true;
    if (hasPreset) {
        const NString preset = NSetupDefinition::GetText(shortcut, NString("preset"), NString());
        if (preset.CompareNoCase(NString("uninstall")) == 0 || preset.CompareNoCase(NString("update")) == 0) {
            target = CombinePaths(context.mainPath, NSetupDefinition::ProgramStubName());
            arguments = preset;
        }
    } else {
        const NString destination = NSetupDefinition::GetRequired(shortcut, NString("destination"));
        target = context.macros != nullptr ? context.macros->ExpandPathMacros(destination) : destination;
        arguments = NSetupDefinition::GetText(shortcut, NString("arguments"), NString());
    }
    // No target (an unknown preset) gives no link: the library counts the empty path as existing.
    if (target.IsEmpty()) return;
    if (!LinksIsWebAddress(target) && !NFile::Exists(target)) return;
    CreateFileLink(target, LinksPath(context, linksFolder, shortcut), arguments, shortcut.text);
}

void LinksWriteText(const NString& path, const NString& text) {
    NStdFileStream file(path, NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    NDataBlockHolder bytes = text.ToUTF8(false);
    file.Write(bytes.Get()->data, bytes.Get()->size);
}

}  // namespace

NLinkContext NLinkContext::ForSystem(const NPathMacros& macros, const NString& mainPath, bool allUsers) {
    NLinkContext context;
    context.macros = &macros;
    context.mainPath = mainPath;
    context.desktopKind = allUsers ? 11 : 12;
    return context;
}

NString NLinkContext::DesktopFolder() const {
    return desktopFolder.IsEmpty() ? NFile::GetSystemPath(desktopKind) : desktopFolder;
}

void CreateLinks(const NLinkContext& context, const NString& linksFolder, const NXMLItem& element) {
    for (int32_t i = 0; i < element.SubItemCount(); ++i) {
        const NXMLItem& child = *element.SubItem(i);
        if (!NSetupDefinition::IsNamed(child, NString("shortcut"))) continue;
        try {
            LinksCreateOne(context, linksFolder, child);
        } catch (...) {
            NReportSystemException("Links");
        }
    }
    for (int32_t i = 0; i < element.SubItemCount(); ++i) {
        const NXMLItem& child = *element.SubItem(i);
        if (!NSetupDefinition::IsNamed(child, NString("shortcutdirectory"))) continue;
        const NString folder = CombinePaths(linksFolder, NSetupDefinition::GetRequired(child, NString("name")));
        NFile::CreatePath(folder);
        CreateLinks(context, folder, child);
    }
}

void RemoveLinks(const NLinkContext& context, const NString& linksFolder, const NXMLItem& element) {
    for (int32_t i = 0; i < element.SubItemCount(); ++i) {
        const NXMLItem& child = *element.SubItem(i);
        if (!NSetupDefinition::IsNamed(child, NString("shortcut"))) continue;
        try {
            RemoveFileLink(LinksPath(context, linksFolder, child));
        } catch (...) {
            // Already gone, or held: the rest is removed all the same.
        }
    }
    for (int32_t i = 0; i < element.SubItemCount(); ++i) {
        const NXMLItem& child = *element.SubItem(i);
        if (!NSetupDefinition::IsNamed(child, NString("shortcutdirectory"))) continue;
        try {
            const NString folder = CombinePaths(linksFolder, NSetupDefinition::GetRequired(child, NString("name")));
            RemoveLinks(context, folder, child);
            NFile::DeleteDirectory(folder);  // only an empty folder goes
        } catch (...) {
        }
    }
}

void CreateFileLink(const NString& target, const NString& linkPath, const NString& arguments,
                    const NString& description) {
    if (LinksIsWebAddress(target)) {
        NString text("[InternetShortcut]\nURL=");
        text.Append(target);
        text.Append(u'\n');
        LinksWriteText(linkPath + NString(".url"), text);
        return;
    }
    NString systemTarget = target;
    systemTarget.ReplaceChar(u'/', NString("\\"));
    const NString linkFile = linkPath + NString(".lnk");
    if (NShellLinkPlatform::SaveShellLink(systemTarget, linkFile, arguments,
                                          description.IsEmpty() ? systemTarget : description,
                                          NFile::GetDirectory(systemTarget)))
        return;
    NString message = NFormatter(TranslateText(NString("Could not create file link at \"{0}\" to \"{1}\"."), NString()))
                          .AddString(linkFile)
                          .AddString(systemTarget)
                          .GetResult();
    message.Append(u' ');
    message.Append(SystemErrorText());
    NThrowGeneral(message);
}

void RemoveFileLink(const NString& linkPath) {
    const NString url = linkPath + NString(".url");
    if (NFile::Exists(url))
        NFile::Delete(url);
    else
        NFile::Delete(linkPath + NString(".lnk"));
}
