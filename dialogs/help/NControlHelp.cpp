#include "dialogs/help/NControlHelp.h"

#include "core/NException.h"
#include "core/files/NFile.h"
#include "core/files/NFileExecute.h"
#include "core/files/NPath.h"
#include "core/text/format/NFormatter.h"
#include "dialogs/NMessageDialogWindow.h"
#include "dialogs/help/NViewerWindow.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/control/NControl.h"
#include "gui/help/NControlPicture.h"
#include "gui/windows/NWindows.h"
#include "streams/xml/NXMLItem.h"

namespace {

constexpr const char* controlHelpSeparator = "<justify><s/></justify>";
constexpr const char* controlHelpHeadingOpen = "<center invert=1 singleline=1><l2>";
constexpr const char* controlHelpHeadingClose = "</l2></center>";

NString ControlHelpText(const char* text) { return TranslateText(NString(text), NString()); }

// The "info" of a control's help description, empty when it gives none.
NString ControlHelpInfoOf(NControl* control) {
    NXMLItem info;
    control->GetHelpInfo(info);
    return info.HasAttribute(NString("info")) ? info.GetAttribute() : NString();
}

// The installed context help: the F1 key and the caption's help button. An error never leaves the window
// system's handling of the key or the click.
void ControlHelpOnRequest(NControl* control, int32_t mode) {
    try {
        NControlHelp::ShowControlHelp(mode, control);
    } catch (const NException& e) {
        NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(e.Message(), 24), control, NString());
    }
}

}  // namespace

const char* const NControlHelp::Header =
    "<tagset name=\"name\"><b><cred></tagset>"
    "<tagset name=\"shortcut\"><p><cgreen></tagset>"
    "<tagset name=\"shortcutnop\"><cgreen></tagset>"
    "<tagset name=\"control\"><cgreen></tagset>"
    "<tagset name=\"value\"><cgreen></tagset>"
    "<tagset name=\"reference\"><cred><i></tagset>"
    "<tagset name=\"symbol\"><cgreen></tagset>"
    "<tagset name=\"example\"><i></tagset>"
    "<tagset name=\"range\"><cgreen></tagset>";

NString NControlHelp::ownDataPath;
void (*NControlHelp::generateDocumentation)(NControl* owner, const NString& file) = nullptr;

NString NControlHelp::CollectSubControlHelp(NControl* control) {
    NString collected;
    if (!control->GetFlag(NControlFlag::HelpProvider)) return collected;
    NList<NCaptionButton*> buttons;
    NList<NControl*> children;
    {
        auto hold = control->LockShared();
        buttons = control->captionButtons;
        children = control->children;
    }
    for (NCaptionButton* button : buttons) {
        const NString help = button->GetHelpText();
        if (help.IsEmpty()) continue;
        collected += NString(controlHelpSeparator);
        collected += help;
    }
    for (NControl* child : children) {
        if (!child->GetFlag(NControlFlag::Visible) || !child->GetFlag(NControlFlag::IncludedInHelp)) continue;
        if (child->GetFlag(NControlFlag::HelpProvider)) {
            collected += CollectSubControlHelp(child);
            continue;
        }
        const NString info = ControlHelpInfoOf(child);
        if (info.IsEmpty()) continue;
        collected += NString(controlHelpSeparator);
        collected += info;
    }
    return collected;
}

NControlHelp::Document NControlHelp::Compose(NControl* control) {
    NXMLItem description;
    control->GetHelpInfo(description);
    // A control that uses its parent's help gathers the parent's after its own; a later "info" replaces an
    // earlier one, and a top-level window never passes the request on.
    while (control->parent != nullptr && control->GetFlag(NControlFlag::UseParentHelp)) {
        control = control->parent;
        control->GetHelpInfo(description);
    }
    Document document;
    document.owner = control;
    const NString subControls = CollectSubControlHelp(control);

    NString body;
    const bool hasInfo = description.HasAttribute(NString("info"));
    if (hasInfo) {
        body += NString(controlHelpSeparator);
        body += description.GetAttribute();
    }
    body += subControls;
    if (!subControls.IsEmpty()) {
        body += NString("<p/><p><i><cgreen>");
        body += ControlHelpText(
            "Move mouse cursor on a control and press F1 to get detailed info about it. If the F1 key is captured "
            "by another application, try using Ctrl+F1, Shift+F1 or another combination.");
        body += NString("</cgreen></i></p>");
    }
    document.hasContent = hasInfo || !subControls.IsEmpty();

    bool hasUsageItems = false;
    for (int32_t i = 0; i < description.SubItemCount(); ++i)
        if (description.SubItem(i)->GetName().CompareNoCase(NString("controlitem")) == 0) hasUsageItems = true;
    const bool hasUsage = description.HasAttribute(NString("control"));
    if (hasUsage || hasUsageItems) {
        if (!body.IsEmpty())
            body = NString(controlHelpHeadingOpen) + ControlHelpText("Control meaning") +
                   NString(controlHelpHeadingClose) + body;
        if (document.hasContent)
            body += NString("<p/>");
        else
            document.hasContent = true;
        body += NString(controlHelpHeadingOpen);
        body += ControlHelpText("General control usage");
        body += NString("</l2></center><tr><td><justify></justify>");
        if (description.HasAttribute(NString("control"))) body += description.GetAttribute();
        for (int32_t i = 0; i < description.SubItemCount(); ++i) {
            NXMLItem* item = description.SubItem(i);
            if (item->GetName().CompareNoCase(NString("controlitem")) != 0) continue;
            body += NFormatter(NString("<li>{0}</li>")).AddString(item->text).GetResult();
        }
        body += NString("</td></tr>");
    }
    document.text = NString(Header) + body;
    return document;
}

NString NControlHelp::DocumentationFile(NControl* owner) {
    NString name = owner->GetId();
    name.ReplaceNoCase(NString("Orvendel "), NString());
    // An id is free text: as a folder and file name it must stay inside "Documentations".
    name = MakePictureFileStem(name, ControlPictureNameLimit);
    bool onlyDots = !name.IsEmpty();
    for (int32_t i = 0; i < name.Length(); ++i) onlyDots = onlyDots && name[i] == u'.';
    if (onlyDots) name = NString("_") + name;
    const NString folder = CombinePaths(NFile::ReplaceFileName(ownDataPath, NString("Documentations")), name);
    return CombinePaths(folder, name + NString("_documentation.htm"));
}

void NControlHelp::ShowControlHelp(int32_t mode, NControl* control) {
    if (control == nullptr) return;
    const Document document = Compose(control);
    NControl* window = document.owner->topWindow != nullptr ? document.owner->topWindow : document.owner;
    if (!document.hasContent) {
        if (mode == 1)
            NViewerWindow::ShowText(NContentData::CreateSharedFromString(
                                        ControlHelpText("Sorry, no help is defined for this control."), 24),
                                    window, NString());
        return;
    }
    NSharedContent content = NSharedContent::Create();
    content.Edit().SetSTMLFromText(document.text);
    const bool toBrowser = NViewerWindow::ShowHelpWindow(content, window, NString());
    content = NSharedContent();
    if (!toBrowser || generateDocumentation == nullptr) return;
    try {
        const NString file = DocumentationFile(document.owner);
        NFile::CreatePath(NFile::GetDirectory(file));
        generateDocumentation(document.owner, file);
        // The page is a file of our own, handed to the desktop's opener: NFile::ExecuteWWW takes web
        // addresses only and would refuse the file, so the page would never open, and it keeps its failures
        // to itself, so a browser that did not start would pass for success.
        if (!NFileExecute::OpenAddress(file))
            NThrowGeneral(NFormatter(ControlHelpText("Could not execute file \"{0}\".")).AddString(file).GetResult());
    } catch (const NException& e) {
        NMessageDialogWindow::ShowError(NContentData::CreateSharedFromString(e.Message(), 24), document.owner,
                                        NString());
    }
}

void NControlHelp::Install(NWindows& root, const NString& dataFolder) {
    ownDataPath = dataFolder;
    root.contextHelp = &ControlHelpOnRequest;
}
