#include "gui/help/NControlHelpPage.h"

#include <algorithm>

#include "core/files/NFile.h"
#include "core/files/NPath.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/windows/NCaptionButton.h"
#include "gui/control/NControl.h"
#include "gui/help/NControlPicture.h"
#include "gui/help/NStringPairHashMap.h"
#include "gui/windows/NWindows.h"
#include "gui/stml/NHelpMarkup.h"
#include "streams/NStream.h"
#include "streams/xml/NEntityTable.h"
#include "streams/xml/NXMLItem.h"

namespace {

const char* const ImageHead = "<img src=\"images/";
const char* const ImageTail = "\" />";
const char* const CentredImageTail = "\" align=\"center\" />";
const char* const SmallHeadingHead = "<h3><img src=\"images/";
const char* const TypeImageHead = "<img src=\"images/controls/";
const char* const TypeDescriptionHead = "<div class=\"controltypeinfo\">";

// The text between the first "<name>" and the next "</name>" (the rest without one); empty without a
// "<name>". Tags are found without regard to case, as the markup reads them.
NString NameOf(const NString& text) {
    const NString open("<name>");
    const int32_t start = text.FindNoCase(open);
    if (start < 0) return NString();
    const int32_t from = start + open.Length();
    const int32_t end = text.FindNoCase(NString("</name>"), from);
    return text.Mid(from, (end < 0 ? text.Length() : end) - from);
}

// Replaces every "<img icon" up to and including the next ">" (the rest without one) by the text that
// replacement() gives; true when anything was replaced.
template <class Replacement>
bool ReplaceInlineIcons(NString& text, Replacement replacement) {
    const NString tag("<img icon");
    int32_t found = text.FindNoCase(tag);
    if (found < 0) return false;
    NString result;
    int32_t position = 0;
    while (found >= 0) {
        result += text.Mid(position, found - position);
        result += replacement();
        const int32_t close = text.FindNoCase(NString(">"), found + tag.Length());
        position = close < 0 ? text.Length() : close + 1;
        found = text.FindNoCase(tag, position);
    }
    result += text.Mid(position, text.Length() - position);
    text = result;
    return true;
}

NString ModuleName() {
    NWindows* root = NWindows::Root();
    return root != nullptr ? root->moduleName : NString();
}

// A line break, "<p>", the text on lines of its own, "</p>".
void AppendParagraph(NString& section, const NString& text) {
    section.AppendLineBreak();
    section += NString("<p>");
    section.AppendLineBreak();
    section += text;
    section.AppendLineBreak();
    section += NString("</p>");
}

// What the page needs of a control, read under its window lock.
struct ControlFacts {
    bool included = false;
    bool large = false;
    bool window = false;
    bool helpProvider = false;
    bool editor = false;
    bool mainWindow = false;
    bool hasCaption = false;
    int32_t extent = 0;
    NString id;
    NList<NCaptionButton*> buttons;
    NList<NControl*> children;
};

ControlFacts ReadFacts(NControl* control) {
    auto hold = control->LockShared();
    ControlFacts facts;
    facts.included = control->GetFlag(NControlFlag::IncludedInHelp);
    const NControlType type = control->controlType;
    facts.large = type == NControlType::Window || type == NControlType::Panel || type == NControlType::Control;
    facts.window = type == NControlType::Window;
    facts.helpProvider = control->GetFlag(NControlFlag::HelpProvider);
    facts.editor = control->GetFlag(NControlFlag::PluginEditor);
    const NControl* top = control->topWindow != nullptr ? control->topWindow : control;
    facts.mainWindow = top->ownerWindow == nullptr;
    facts.hasCaption = control->captionType != NCaptionType::None;
    facts.extent = std::max(control->ShownWidth(), control->ShownHeight());
    facts.id = control->id;
    facts.buttons = control->captionButtons;
    for (NControl* child : control->children)
        if (child->GetFlag(NControlFlag::Visible) && !child->GetFlag(NControlFlag::PassThrough))
            facts.children.Add(child);
    return facts;
}

void WriteCaptionButtonSection(NControl* control, NCaptionButton* button, NStream& stream, const NBitmap& picture,
                               const NString& folder) {
    NString help = button->GetHelpText();
    NString title = NameOf(help);
    if (title.IsEmpty()) return;
    ConvertHelpMarkupToHTML(help);
    NString file;
    const bool titlePicture = ReplaceInlineIcons(title, [&] {
        if (file.IsEmpty()) SaveControlPicture(control, file, button, picture, folder);
        return NString(ImageHead) + file + NString(ImageTail);
    });
    ReplaceInlineIcons(help, [] { return NString("the"); });

    NString section;
    if (titlePicture) {
        section.AppendLineBreak();
        section += NString("<h3>") + title + NString("</h3>");
        section.AppendLineBreak();
    } else {
        if (file.IsEmpty()) SaveControlPicture(control, file, button, picture, folder);
        section.AppendLineBreak().AppendLineBreak();
        section += NString(SmallHeadingHead) + file + NString(ImageTail);
        section.AppendLineBreak();
        section += title + NString("</h3>");
    }
    AppendParagraph(section, help);
    stream.WriteText(section);
}

}  // namespace

void WriteControlHelpPage(NControl* control, NStream& stream, const NBitmap& picture, const NString& folder,
                          NStringPairHashMap& types) {
    const ControlFacts facts = ReadFacts(control);
    if (!facts.included) return;

    NXMLItem info;
    control->GetHelpInfo(info);
    NString text = info.GetAttributeOrDefault(NString("info"), NString());

    // The control's picture is written once, when the page first names it.
    NString file;
    auto controlPicture = [&]() -> const NString& {
        if (file.IsEmpty()) ExportControlPicture(control, file, picture, folder);
        return file;
    };

    if (!text.IsEmpty() || facts.large) {
        // The module's name and an id are plain text, not markup: escaped for the page, since a "<" or "&"
        // in them would otherwise be read as a tag or an entity and break the heading.
        NString title = facts.editor ? NEntityTable().Encode(ModuleName()) : NameOf(text);
        if (title.IsEmpty() && facts.window) title = NEntityTable().Encode(facts.id);
        bool titlePicture = false;
        if (!text.IsEmpty() || !title.IsEmpty()) {
            ConvertHelpMarkupToHTML(text);
            titlePicture =
                ReplaceInlineIcons(title, [&] { return NString(ImageHead) + controlPicture() + NString(ImageTail); });
            ReplaceInlineIcons(text, [] { return NString("the"); });
        }

        NString section;
        if ((facts.large || facts.helpProvider) && facts.extent >= 8) {
            const NString level(facts.window ? "1" : "2");
            section.AppendLineBreak().AppendLineBreak();
            section += NString("<h") + level + NString(">") + title + NString("</h") + level + NString(">");
            section.AppendLineBreak();
            section += NString(ImageHead) + controlPicture() + NString(CentredImageTail);
            section.AppendLineBreak();
        } else if (titlePicture) {
            section.AppendLineBreak().AppendLineBreak();
            section += NString("<h3>") + title + NString("</h3>");
        } else {
            section.AppendLineBreak().AppendLineBreak();
            section += NString(SmallHeadingHead) + controlPicture() + NString(ImageTail);
            section.AppendLineBreak();
            section += title + NString("</h3>");
        }
        if (!text.IsEmpty()) AppendParagraph(section, text);
        stream.WriteText(section);
    }

    if (facts.hasCaption)
        for (NCaptionButton* button : facts.buttons)
            if ((button->flags & NCaptionButton::Shown) != 0)
                WriteCaptionButtonSection(control, button, stream, picture, folder);

    if (facts.mainWindow) {
        const NString kind = info.GetAttributeOrDefault(NString("controlname"), NString());
        if (!kind.IsEmpty() && types.Find(kind) == nullptr) {
            const NString kindFolder = CombinePaths(folder, NString("controls"));
            NFile::CreatePath(kindFolder);
            NString kindPicture;
            ExportControlPicture(control, kindPicture, picture, kindFolder);
            NString description = NString("<h2>") + kind + NString("</h2>");
            description.AppendLineBreak().AppendLineBreak();
            description += NString(TypeImageHead) + kindPicture + NString(CentredImageTail);
            description.AppendLineBreak().AppendLineBreak();
            description += NString(TypeDescriptionHead) + info.GetAttributeOrDefault(NString("control"), NString()) +
                           NString("</div>") + NString("<ul>");
            for (int32_t i = 0; i < info.SubItemCount(); ++i) {
                const NXMLItem* item = info.SubItem(i);
                if (item->name.CompareNoCase(NString("controlitem")) == 0)
                    description += NString("<li>") + item->text + NString("</li>");
            }
            description += NString("</ul>");
            ConvertHelpMarkupToHTML(description);
            types.Insert(kind, description);
        }
    }

    for (NControl* child : facts.children) WriteControlHelpPage(child, stream, picture, folder, types);
}
