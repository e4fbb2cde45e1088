#include "controls/menus/NMenuItem.h"

#include <memory>
#include <utility>

#include "controls/menus/NMenu.h"
#include "gui/style/NEnumTraitsStyle.h"
#include "gui/stml/NSTML.h"

namespace {

NString MenuItemIconCell(int32_t icon) {
    if (icon == -1) return NString();
    return NString("<img icon=") + NEnumTraits<NStdIcon>::GetName(icon) + NString(" align=center valign=center>");
}

// The icon column's cell opening; the column keeps its width whether or not it shows an icon.
const char* const menuItemIconColumn =
    "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 padding=3>";

std::unique_ptr<NMenuItem> MenuItemFromRow(const NString& row, uint64_t value, NBitmap* picture = nullptr) {
    auto document = std::make_unique<NSTML>();
    document->Parse(row);
    // The row's image number 0; the table does not own it.
    if (picture != nullptr) document->AddImage(0, NSTML::ImageBitmap, picture);
    NSharedContent content = NSharedContent::Create();
    NContentData& data = content.Edit();
    data.SetSTMLObject(std::move(document));
    data.SetBorders(0, 0);
    return std::make_unique<NMenuItem>(std::move(content), value);
}

}  // namespace

NMenuItem::NMenuItem(NSharedContent itemContent, uint64_t itemValue)
    : value(itemValue), content(std::move(itemContent)) {}

NMenuItem::~NMenuItem() {
    if (ownsSubMenu) delete subMenu;
}

void NMenuItem::SetSubMenu(Menu* menu, bool owned) {
    if (ownsSubMenu && subMenu != menu) delete subMenu;
    subMenu = menu;
    ownsSubMenu = owned;
}

NString NMenuItem::IconRowText(const NString& text, int32_t icon) {
    return NString(menuItemIconColumn) + MenuItemIconCell(icon) + NString("</td><td valign=center>") + text +
           NString("</td></tr>");
}

NString NMenuItem::IconAndInfoRowText(const NString& title, const NString& info, int32_t icon) {
    return NString(menuItemIconColumn) + MenuItemIconCell(icon) + NString("</td><td valign=center autosize=1><p><b>") +
           title + NString("</b><p>") + info + NString("</td></tr>");
}

std::unique_ptr<NMenuItem> NMenuItem::CreateWithIcon(const NString& text, int32_t icon, uint64_t value) {
    NSharedContent content = NSharedContent::Create();
    NContentData& data = content.Edit();
    data.SetSTMLFromText(IconRowText(text, icon));
    data.SetBorders(0, 0);
    return std::make_unique<NMenuItem>(std::move(content), value);
}

std::unique_ptr<NMenuItem> NMenuItem::CreateWithIconAndInfo(const NString& title, const NString& info, int32_t icon,
                                                            uint64_t value) {
    return MenuItemFromRow(IconAndInfoRowText(title, info, icon), value);
}

std::unique_ptr<NMenuItem> NMenuItem::CreateWithPicture(const NString& text, NBitmap* picture, uint64_t value) {
    return MenuItemFromRow(NString(menuItemIconColumn) + NString("<img number=0 align=center valign=center></td>") +
                               NString("<td valign=center>") + text + NString("</td></tr>"),
                           value, picture);
}

uint64_t NMenuItem::FireChosen() {
    NOnNotifyParams params;
    params.sender = this;
    NEventProcessor* queue = GetGlobalEventProcessor();
    if (OnItemChosen.Post(queue, params)) queue->OnEventsPosted();
    return value;
}
