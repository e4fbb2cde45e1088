#pragma once
// NTabSet: a row of tabs, each with a caption and an optional page control; selecting a tab shows its page
// and hides the others. The row either shares its width equally among the tabs (fit all buttons) or shows
// them at their own widths and scrolls horizontally: the "Down" button on the left and the "Up" button on
// the right bring hidden tabs into view, and a right click offers a menu of every tab.
//
// Tabs are their caption's width plus the style's left and right decorations ("tabsetleftsize",
// "tabsetrightsize"); neighbours overlap by "tabsetoverlapsize", and a point in an overlap belongs to the left
// tab, while the selected tab is painted last, over its neighbours. The tabs fill the client rectangle, the
// area the two buttons' side layouts leave.
//
// The selected index lives in an NValueLink (the tab set's own integer or an owner's variable); code that
// reads it checks it, since an owner's variable may change behind the tab set's back. Pages are not owned.
//
// GUI thread only; queries take the window's shared lock, changes the exclusive one. Change events are
// posted: their handlers run later from the GUI queue.

#include <cstdint>
#include <memory>

#include "core/containers/NList.h"
#include "gui/content/NContentData.h"
#include "gui/control/NControl.h"
#include "values/NValueLink.h"

class NMenu;
class NRepeaterButton;

class NTabSet : public NControl {
public:
    // One tab.
    struct Tab {
        NControl* page = nullptr;  // not owned; may be null
        NSharedContent caption;
        int32_t width = 0;  // pixels, without the decorations
    };

    // The tab menu's id.
    static constexpr const char16_t* TabMenuId = u"MixerModeMenu";

    // No tabs, index 0 (own, assigned), type "tabset", no vertical layout ratio, hover look, the style's
    // default size; the "Down" button (icon "left") in a left side layout and the "Up" button (icon "right")
    // in a right one, neither a tab stop, both using the tab set's help. The definition loader passes
    // fitAll false.
    NTabSet(NControl* parent, const NString& id, bool fitAll = false);
    // Deletes the tab menu; pages stay.
    ~NTabSet() override;

    // Appends a tab holding a reference to caption (shared, not copied); width 0 (or below) takes the caption's
    // measured width. Adding the first tab, or any tab while the window is shown, actualises.
    void AddTab(const NSharedContent& caption, NControl* page, int32_t width);
    // The binding rule of NValueLink::Apply; on a change the index is clamped into the tabs, the pages are
    // switched with the window's painting held back, the window is refreshed and, with notify, the change
    // event is posted.
    void SetValue(const NValueLink<int32_t>& link, bool notify);
    // On a change while the window is shown: Actualise and invalidate.
    void SetFitAllButtons(bool on);
    bool GetFitAllButtons() const;
    // Read under the shared lock.
    int32_t GetSelected() const;
    int32_t GetTabCount() const;

    // A tab's rectangle in control coordinates (inclusive), the client rectangle's top and bottom; the client
    // rectangle when there are no tabs.
    NRect GetTabRect(int32_t index) const;
    // The rectangle less the decorations.
    NRect GetTabContentRect(const NRect& rect) const;
    // The first tab whose rectangle holds the point (control coordinates), else -1.
    int32_t TabAtPoint(int32_t x, int32_t y) const;
    // Both buttons hidden in fit-all mode or without tabs; otherwise both shown, "Down" enabled when a tab
    // before the one at the row's left edge exists, "Up" when one after the tab at its right edge does.
    void UpdateScrollButtons();
    // Shows the selected tab's page and hides the others (tabs without pages are skipped), scrolls the tab
    // into view and updates the buttons. Does nothing when called from inside itself; swallows exceptions.
    virtual void Actualise();
    // Moves the row so that the tab lies wholly inside the client rectangle, never leaving room after the
    // last tab and never below 0; nothing in fit-all mode; 0 with at most one tab.
    void EnsureTabVisible(int32_t index);
    // The buttons' actions: the tab before the one at the row's left edge, or after the one at its right
    // edge, comes into view.
    void ScrollTabsDown();
    void ScrollTabsUp();

    // ---- Overrides ---------------------------------------------------------------------------------------

    // The control keys, "fitallbuttons", then a tab per "item" of the "items" sub-element (added to the
    // definition when missing): its caption keys and "size".
    void LoadFromXML(NXMLItem* element) override;
    // Fit all: room for every tab at the widest caption's width; scrolling: room for the widest tab.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    // No direction in fit-all mode, both otherwise.
    int32_t GetGrowDirections() override;
    // The control's layout update, Actualise, the buttons.
    void UpdateLayout() override;
    void Paint(NDrawer& drawer) override;
    // "info" (the own help), "controlname", "control" and four "controlitem" sub-items.
    void GetHelpInfo(NXMLItem& info) override;
    // A key press or release that the selected page's keyboard shortcuts take, while the focus is on the
    // tab set or below it: before the focused control's handler, unlike the shortcuts of the page itself.
    int32_t PreprocessWindowEvent(NControl* child, NSystemEvent* event) override;
    // The same offer for a key that the focused control and its levels left unused while the focus is beside
    // the tab set, so that a page's shortcuts work wherever the focus is in the window; nothing while the tab
    // set is not on screen or not enabled.
    int32_t OnUnhandledEvent(NSystemEvent* event) override;
    // Left press selects the tab under the pointer (notifying); moves and leaving track the hovered tab; a
    // right release opens the tab menu (not in fit-all mode); Left and Right arrows select the neighbours.
    int32_t OnEvent(NSystemEvent* event) override;
    // "link" over a tab.
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;
    // The control state, then "selected".
    bool SaveState(NXMLItem* element) override;
    // The control state, then "selected" (default: the current index) clamped into the tabs, through
    // SetValue without a change event.
    void LoadState(NXMLItem* element) override;

    // ---- Operations the tab set adds -----------------------------------------------------------------------

    // The tab's caption into rect with the drawer's state flags set to state.
    virtual void DrawTabContent(NDrawer& drawer, int32_t index, const NRect& rect, uint8_t state);
    // A new pop-up menu ("MixerModeMenu", replacing the previous one) of every tab's caption with its index
    // as value, shown at the pointer; the choice selects that tab and posts the change event.
    virtual void ShowTabMenu();

    // ---- Handlers -----------------------------------------------------------------------------------------
    void OnScrollDownClicked(NOnClickParams* params);
    void OnScrollUpClicked(NOnClickParams* params);
    // The tab menu ended: a chosen row selects its tab.
    void OnTabMenuItem(NOnNotifyParams* params);

    // ---- Fields --------------------------------------------------------------------------------------------

    NList<Tab> tabs;
    NValueLink<int32_t> selected{0};
    int32_t hovered = -1;
    int32_t scrollOffset = 0;  // pixels the row is moved to the left; 0 or more
    int32_t actualiseDepth = 0;
    bool fitAllButtons = false;
    NRepeaterButton* downButton = nullptr;  // children, owned by the tab set as every child is
    NRepeaterButton* upButton = nullptr;
    std::unique_ptr<NMenu> tabMenu;

private:
    // The selected index when it names a tab, else -1.
    int32_t ValidSelected() const noexcept;
    // Clamps the index in use into the tabs and marks it assigned.
    void ClampSelected() noexcept;
    // The style's decorations and overlap.
    void GetDecorations(int32_t& left, int32_t& right, int32_t& overlap) const;
    NRepeaterButton* AddScrollButton(const char16_t* name, int32_t icon, bool left,
                                     void (NTabSet::*handler)(NOnClickParams*));
    void TrackHover(int32_t windowPointX, int32_t windowPointY);
};

// Registers "tabset" with the definition loader.
void RegisterTabCreators();
