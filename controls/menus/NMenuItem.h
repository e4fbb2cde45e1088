#pragma once
// NMenuItem: one row of a pop-up menu (NMenuT). Its look is a shared content (usually a one-row rich-text
// table with an icon column, so that texts of rows with and without icons line up); it carries the caller's
// value, an optional sub-menu (owned or not) and the event that fires when the row is chosen.
//
// Items are plain records on the GUI thread; the menu that holds them locks its window.

#include <cstdint>
#include <memory>

#include "controls/lists/NListBoxItem.h"
#include "core/containers/NTag.h"
#include "core/threads/NEvent.h"
#include "gui/content/NContentData.h"

template <class Item>
class NMenuT;
class NBitmap;

class NMenuItem : public NObject, public NListBoxItemBaseWithFeatures {
public:
    using Menu = NMenuT<NMenuItem>;

    // Takes the caller's reference to content; enabled with a check box, no sub-menu.
    NMenuItem(NSharedContent itemContent, uint64_t itemValue);
    // Deletes an owned sub-menu (with its items), an owned tag object, and disconnects OnItemChosen.
    ~NMenuItem() override;
    NMenuItem(const NMenuItem&) = delete;
    NMenuItem& operator=(const NMenuItem&) = delete;

    // A row of an icon cell (empty for icon -1, the column keeps its width) and the text, as rich text.
    static std::unique_ptr<NMenuItem> CreateWithIcon(const NString& text, int32_t icon, uint64_t value);
    // The same with a bold title over an information paragraph.
    static std::unique_ptr<NMenuItem> CreateWithIconAndInfo(const NString& title, const NString& info, int32_t icon,
                                                            uint64_t value);
    // The same with a picture (such as a file's icon) in the icon cell; the caller keeps and frees picture,
    // which must outlive the item.
    static std::unique_ptr<NMenuItem> CreateWithPicture(const NString& text, NBitmap* picture, uint64_t value);
    // The rich-text rows of the two makers; texts are put in unchanged, so markup inside them takes effect.
    static NString IconRowText(const NString& text, int32_t icon);
    static NString IconAndInfoRowText(const NString& title, const NString& info, int32_t icon);

    // Posts OnItemChosen (sender: the item) and returns the value.
    // Also known as NMenuItem::PostClick.
    uint64_t FireChosen();

    // Hands the sub-menu over (owned: deleted with the item); the previous owned one is deleted.
    void SetSubMenu(Menu* menu, bool owned);
    Menu* GetSubMenu() const noexcept { return subMenu; }
    bool IsEnabled() const noexcept { return (flags & Enabled) != 0; }
    void SetEnabled(bool enabled) noexcept {
        flags = static_cast<uint8_t>(enabled ? flags | Enabled : flags & ~Enabled);
    }

    // What the list draws and measures.
    // Also known as GetSharedContentReference (the menu item's form).
    NSharedContent GetContent() const { return content; }
    // Menu rows are not found by text.
    NString GetText() const { return NString(); }

    // The menu row's own part (value, sub-menu, chosen event, tag); also known as NMenuItemBaseWithFeatures.
    uint64_t value = 0;
    Menu* subMenu = nullptr;
    bool ownsSubMenu = false;
    NSharedContent content;
    NEvent<NOnNotifyParams> OnItemChosen;
    NTag tag;
};

// The record of a menu command: the pop-up menu whose choice is reported (null for a menu-bar entry
// without menu) and the chosen item (the pop-up's item, or the bar's entry).
struct NOnMenuParams : NEventParams {
    NObject* menu = nullptr;
    NObject* item = nullptr;
};
