#pragma once
// NMenuBarT<Menu>: a horizontal row of entries inside a window. Each entry shows a content and either drops
// its pop-up menu down below itself or, without a menu, acts as a button. The bar keeps one hot entry (under
// the mouse or moved by the arrow keys) and a menu mode: while it is on, the hot entry's menu is open, and
// moving the hot entry moves the open menu with it. Commands arrive through OnMenuCommand (posted).
//
// Neighbouring entries overlap by the style's "menubaroverlapsize": the hot entry is painted last, on top,
// while a point in an overlap belongs to the left entry.
//
// An entry's menu carries a corrector in its control data table that clears the entry's pointer when the
// menu is destroyed, so an entry never points to a destroyed menu.
//
// GUI thread only; geometry, hit tests and painting read under the window's shared lock, changes take it
// exclusively.
//
// NMenuBar is the bar over NMenu that also reads its entries from a definition ("menubar").

#include <cstdint>
#include <memory>

#include "controls/menus/NMenu.h"
#include "core/containers/NList.h"
#include "core/containers/NTag.h"
#include "gui/control/NControl.h"

template <class Menu>
class NMenuBarT : public NControl {
public:
    // One entry.
    class Item : public NObject {
    public:
        static constexpr uint8_t OwnsMenu = 0x01;
        static constexpr uint8_t Enabled = 0x02;

        // Takes the caller's reference to content; a menu gets the corrector of this entry. An owned menu is
        // the entry's from the call on, also when the constructor throws, and also when its data table has
        // no free slot for the corrector. A menu owned elsewhere whose table is full is refused (NException),
        // and the caller keeps it.
        Item(NSharedContent itemContent, Menu* itemMenu, bool ownsMenu, bool enabled);
        // The same with a menu the entry owns.
        Item(NSharedContent itemContent, std::unique_ptr<Menu> ownedMenu, bool enabled);
        // Deletes an owned menu; a menu that is not owned loses this entry's corrector.
        ~Item() override;
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;

        bool IsEnabled() const noexcept { return (flags & Enabled) != 0; }

        NSharedContent content;
        Menu* menu = nullptr;
        uint8_t flags = 0;
        int32_t width = 0;  // the content's size as measured by the bar, without the insets
        int32_t height = 0;
        NTag tag;
        NEvent<NOnNotifyParams> OnBarItemClick;  // an entry without menu was clicked (sender: the entry)
    };

    // Kept (owned) in the control data table of an entry's menu; clears the entry's menu when it goes.
    class ItemCorrector : public NObject {
    public:
        explicit ItemCorrector(Item* guarded) noexcept : item(guarded) {}
        ~ItemCorrector() override {
            if (item != nullptr) item->menu = nullptr;
        }
        Item* item;
    };
    // The tag of the correctors in the menus' control data tables.
    static constexpr int32_t CorrectorTag = 0x4D424943;

    // Control type "menubar", no vertical layout ratio, the style's default size.
    NMenuBarT(NControl* parent, const NString& id);
    // Deletes every entry (and the menus they own).
    ~NMenuBarT() override;

    // Appends an entry (taken over from the call on: deleted when it cannot be appended) under the exclusive
    // lock.
    void AddEntry(Item* entry);
    // Moves the hot entry (-1: none), closing the old entry's menu and, in menu mode, opening the new one's.
    // Also known as SetOpenItem.
    void SetHotItem(int32_t index);
    // In menu mode: drops the entry's menu down below it (an enabled entry with a menu only).
    void OpenItemMenu(int32_t index);
    // The first entry whose rectangle holds the point (control coordinates); -1 for none.
    // Also known as HitTest.
    int32_t ItemIndexAt(int32_t x, int32_t y) const;
    // The entry's rectangle: its content, the insets on both sides, the client height; the client rectangle
    // for a bar without entries.
    NRect GetItemRect(int32_t index) const;
    // The rectangle less the insets.
    NRect GetItemContentRect(int32_t index) const;
    // Measures every entry's content (centred), wrapping contents that can wrap to the given height.
    // Also known as MeasureItems.
    void ComputeItemSizes(int32_t height);

    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    void UpdateLayout() override;
    void Paint(NDrawer& drawer) override;
    int32_t OnEvent(NSystemEvent* event) override;
    // "link" over an enabled entry.
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;
    // Draws the entry's content into rect with the drawer's state set to the bar's.
    virtual void DrawItemContent(NDrawer& drawer, int32_t index, const NRect& rect, uint8_t state);

    NList<Item*> entries;
    int32_t hotIndex = -1;  // also known as the open item index
    bool menuMode = false;  // also known as the flag that the menus are open
    // A menu entry was chosen (menu and item: the pop-up and its chosen item) or an entry without menu was
    // clicked (menu null, item the entry).
    NEvent<NOnMenuParams> OnMenuCommand;

private:
    bool IsEntry(int32_t index) const noexcept { return index >= 0 && index < entries.Count(); }
    void PostCommand(NObject* menu, NObject* item);
    void GetInsets(int32_t& left, int32_t& right, int32_t& overlap) const;
};

class NMenuBar : public NMenuBarT<NMenu> {
public:
    NMenuBar(NControl* parent, const NString& id) : NMenuBarT<NMenu>(parent, id) {}
    // The control keys, then one entry per "item" sub-element (any case): its content keys, and an owned
    // menu read from it when it holds "item" elements of its own.
    void LoadFromXML(NXMLItem* element) override;
};

extern template class NMenuBarT<NMenu>;

// Registers "menubar" with the definition loader.
void RegisterMenuCreators();
