// The pop-up menu driven through the off-screen window system: its size and columns, choosing with the mouse
// and the keys, sub-menus, the end of a menu by deactivation or for an owner control, its definition, and the
// two menus other controls open (the value menu and the peak meters' channel menu).

#include "controls/menus/NMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "controls/menus/NMenuValuePopups.h"
#include "controls/meters/NPeakMeter.h"
#include "controls/values/NValueButton.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"
#include "values/NValueNumber.h"

namespace {

using namespace NGuiTestSupport;

// What the items and the menu reported.
class MenuLog : public NEventTarget {
public:
    void Watch(NMenu& menu) {
        NEventBase::ConnectMember(&menu.closed, this, &MenuLog::OnClosed);
        for (int32_t i = 0; i < menu.GetCount(); ++i) Watch(menu.GetItemAt(i));
    }
    void Watch(NMenuItem* item) {
        NEventBase::ConnectMember(&item->OnItemChosen, this, &MenuLog::OnChosen);
        if (NMenuT<NMenuItem>* sub = item->GetSubMenu())
            for (int32_t i = 0; i < sub->GetCount(); ++i) Watch(sub->GetItemAt(i));
    }
    void Reset() {
        closed = 0;
        chosen.clear();
    }
    void OnClosed(NOnNotifyParams*) { ++closed; }
    void OnChosen(NOnNotifyParams* params) { chosen.push_back(static_cast<NMenuItem*>(params->sender)->value); }

    int32_t closed = 0;
    std::vector<uint64_t> chosen;
};

// A control that keeps the menu-closed events it is handed.
class MenuOwnerControl : public NControl {
public:
    MenuOwnerControl(NControl* parent, const NString& id) : NControl(parent, id) {}
    int32_t OnEvent(NSystemEvent* event) override {
        if (event->type == NSystemEvent::MenuClosed) results.push_back(event->value);
        if (event->type == NSystemEvent::KeyDown) forwardedKeys.push_back(event->key);
        return 1;
    }
    std::vector<int32_t> results;
    std::vector<uint32_t> forwardedKeys;
};

constexpr uint32_t menuKeySpace = NKeyCode::Space;

class Menus : public ::testing::Test {
protected:
    Menus() : session(new NTestStyle), system(session.System()) {
        owner = MakeWindow(u"owner", 0, 0, 400, 300);
        other = MakeWindow(u"other", 600, 0, 200, 150);
        owner->Show(nullptr);
        other->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        PointAt(50, 40);
    }
    ~Menus() override {
        menu.reset();
        other.reset();
        owner.reset();
    }

    // A window with one peak meter (200 by 100 at 10, 10) of a group of four channels, two in view. The
    // meter leaves its group on every way out: the window goes first.
    struct MeterInWindow {
        NPeakMeter8 group;
        std::unique_ptr<NWindow> host;
        NPeakMeter8::PeakMeter* meter = nullptr;
        ~MeterInWindow() { host.reset(); }
    };
    void ShowMeter(MeterInWindow& shown) {
        shown.host = MakeWindow(u"host", 0, 400, 300, 200);
        shown.meter = new NPeakMeter8::PeakMeter(shown.host.get(), u"meter");
        shown.meter->x = 10;
        shown.meter->y = 10;
        shown.meter->width = 200;
        shown.meter->height = 100;
        shown.meter->UpdateWindowPosition();
        shown.meter->group = &shown.group;
        shown.group.meters[0] = shown.meter;
        shown.group.channelCount = 4;
        shown.group.channelsPerView = 2;
        shown.host->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }

    // The pointer at x, y of the owner window (where menus open).
    void PointAt(int32_t px, int32_t py) {
        Mouse(system, owner.get(), NSystemEvent::MouseMove, px, py);
        EXPECT_TRUE(Drain(system));
        // Clicks just after a window was hidden belong to that window: let that time pass.
        system.AdvanceClock(500);
    }
    static NMenuItem* Add(NMenuT<NMenuItem>& to, const char* text, uint64_t value, bool enabled = true) {
        std::unique_ptr<NMenuItem> item = NMenuItem::CreateWithIcon(NString(text), -1, value);
        item->SetEnabled(enabled);
        NMenuItem* added = item.get();
        to.AddItem(std::move(item));
        return added;
    }
    // A menu of the rows
    //   0 "one" (1), 1 separator, 2 "two" (2, disabled), 3 "three" (3),
    //   4 "more" (sub-menu: "four" (4), "five" (5)), 5 "locked" (disabled, sub-menu: "six" (6)).
    NMenu& MakeSample() {
        menu = std::make_unique<NMenu>(nullptr, u"menu");
        Add(*menu, "one", 1);
        NMenu::AddSeparator(menu.get());
        Add(*menu, "two", 2, false);
        Add(*menu, "three", 3);
        auto* more = new NMenu(nullptr, u"more");
        Add(*more, "four", 4);
        Add(*more, "five", 5);
        Add(*menu, "more", 0)->SetSubMenu(more, true);
        auto* locked = new NMenu(nullptr, u"locked");
        Add(*locked, "six", 6);
        NMenuItem* lockedItem = Add(*menu, "locked", 0, false);
        lockedItem->SetSubMenu(locked, true);
        log.Watch(*menu);
        return *menu;
    }
    // Mouse events at the middle of a row (its own window's coordinates).
    void AtRow(NMenuT<NMenuItem>& at, int32_t row, uint32_t type) {
        const NRect r = at.GetItemRect(row);
        ASSERT_FALSE(r.IsEmpty()) << row;
        Mouse(system, &at, type, (r.left + r.right) / 2, (r.top + r.bottom) / 2,
              type == NSystemEvent::LeftDown ? NSystemEvent::LeftButton : 0);
        ASSERT_TRUE(Drain(system));
    }
    bool Shown(NControl* window) {
        bool visible = false;
        system.IsVisible(window, visible);
        return visible;
    }
    NRect ScreenRect(NControl* window) {
        NRect r;
        system.GetRect(r, window);
        return r;
    }
    NMenu* SubMenuOf(int32_t row) { return static_cast<NMenu*>(menu->GetItemAt(row)->GetSubMenu()); }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> owner;
    std::unique_ptr<NWindow> other;
    std::unique_ptr<NMenu> menu;
    MenuLog log;
};

// ---- Size ------------------------------------------------------------------------------------------------

// Rows of the tallest item, columns of the widest; a menu taller than the work area grows columns, never
// more than fit its width, even when the rows then run past the bottom.
TEST_F(Menus, SizeGrowsColumnsToFitTheWorkArea) {
    // The size of one row and one column, from a menu of one item.
    menu = std::make_unique<NMenu>(nullptr, u"menu");
    Add(*menu, "item", 0);
    int32_t columnWidth = 0;
    int32_t twoRows = 0;
    menu->GetMinimalContentSize(columnWidth, twoRows);
    const int32_t rowHeight = menu->itemHeight;
    ASSERT_GT(rowHeight, 2);
    ASSERT_GT(columnWidth, 4);
    EXPECT_GE(twoRows, rowHeight);  // at least the minimum of visible rows
    EXPECT_TRUE(menu->options & NListBoxBase::UnscaledItemHeight);

    struct Case {
        int32_t items;
        int32_t rowsThatFit;
        int32_t columnsThatFit;  // 0: any number
        int32_t columns;
        int32_t rows;
    };
    const Case cases[] = {
        {5, 5, 0, 1, 5},
        {6, 5, 0, 2, 3},
        {12, 5, 0, 3, 4},
        {40, 5, 4, 4, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.items) + " items");
        const int32_t workWidth = c.columnsThatFit > 0 ? columnWidth * c.columnsThatFit + columnWidth / 2 : 1900;
        system.SetMonitors(
            {{NRect{0, 0, 1919, 1079}, NRect{0, 0, workWidth - 1, rowHeight * c.rowsThatFit + rowHeight / 2}}});
        menu = std::make_unique<NMenu>(nullptr, u"menu");
        for (int32_t i = 0; i < c.items; ++i) Add(*menu, "item", i);
        int32_t w = 0;
        int32_t h = 0;
        menu->GetMinimalContentSize(w, h);
        EXPECT_EQ(menu->columnCount, c.columns);
        EXPECT_EQ(w, columnWidth * c.columns);
        EXPECT_EQ(h, rowHeight * c.rows);
    }

    // A row with a sub-menu reserves the marker column (the 16-pixel icon and the spacing) in every row.
    system.SetMonitors({{NRect{0, 0, 1919, 1079}, NRect{0, 0, 1919, 1039}}});
    menu = std::make_unique<NMenu>(nullptr, u"menu");
    Add(*menu, "item", 0)->SetSubMenu(new NMenu(nullptr, u"sub"), true);
    int32_t w = 0;
    int32_t h = 0;
    menu->GetMinimalContentSize(w, h);
    EXPECT_TRUE(menu->hasSubMenus);
    EXPECT_EQ(w, columnWidth + 16 + menu->markerSpacing);

    // Single-line mode measures each row at the set item height, unwrapped: the rows keep that height. A
    // row wider than the work area is measured wrapped, as without the mode.
    for (const bool fits : {true, false}) {
        SCOPED_TRACE(fits ? "fits" : "wider than the work area");
        system.SetMonitors({{NRect{0, 0, 1919, 1079}, NRect{0, 0, fits ? 1919 : columnWidth / 2, 1039}}});
        menu = std::make_unique<NMenu>(nullptr, u"menu");
        Add(*menu, "item", 0);
        menu->singleLine = true;
        menu->itemHeight = 1;
        menu->options |= NListBoxBase::UnscaledItemHeight;
        menu->GetMinimalContentSize(w, h);
        EXPECT_EQ(menu->itemHeight, fits ? 3 : rowHeight);
        if (fits) {
            EXPECT_EQ(w, columnWidth);
        }
    }
}

// The menu opens with its top left at the pointer, moved back inside the work area near its edges.
TEST_F(Menus, OpensAtThePointerInsideTheWorkArea) {
    struct Case {
        int32_t px, py;
        bool insideRight, insideBottom;
    };
    const Case cases[] = {{50, 40, false, false}, {395, 290, true, true}};
    system.SetMonitors({{NRect{0, 0, 1919, 1079}, NRect{0, 0, 399, 299}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.px) + ", " + std::to_string(c.py));
        MakeSample();
        PointAt(c.px, c.py);
        menu->Show(owner.get());
        ASSERT_TRUE(Drain(system));
        const NRect r = ScreenRect(menu.get());
        EXPECT_EQ(r.left, c.insideRight ? 399 - (r.right - r.left) : c.px);
        EXPECT_EQ(r.top, c.insideBottom ? 299 - (r.bottom - r.top) : c.py);
        EXPECT_EQ(r.right - r.left + 1, menu->width);
        menu.reset();
    }
}

// ---- Choosing ----------------------------------------------------------------------------------------------

// Rows follow the mouse; a release over the current row chooses it, once; a press alone, a release over a
// disabled row or a separator, and a release over another row than the current one choose nothing.
TEST_F(Menus, TheMouseChoosesOnRelease) {
    struct Step {
        int32_t row;
        uint32_t type;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        int64_t result;  // -1: still open
    };
    const Case cases[] = {
        {"click", {{3, NSystemEvent::LeftDown}, {3, NSystemEvent::LeftUp}}, 3},
        {"press alone", {{3, NSystemEvent::LeftDown}}, -1},
        {"press, move on, release",
         {{0, NSystemEvent::LeftDown}, {3, NSystemEvent::MouseMove}, {3, NSystemEvent::LeftUp}},
         3},
        {"disabled row", {{2, NSystemEvent::MouseMove}, {2, NSystemEvent::LeftDown}, {2, NSystemEvent::LeftUp}}, -1},
        {"separator", {{1, NSystemEvent::LeftDown}, {1, NSystemEvent::LeftUp}}, -1},
        {"release over a row with a sub-menu", {{4, NSystemEvent::LeftDown}, {4, NSystemEvent::LeftUp}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Reset();
        MakeSample();
        menu->Show(owner.get());
        ASSERT_TRUE(Drain(system));
        for (const Step& step : c.steps) AtRow(*menu, step.row, step.type);
        EXPECT_EQ(menu->resultValue, c.result);
        EXPECT_EQ(Shown(menu.get()), c.result == -1);
        EXPECT_EQ(log.closed, c.result == -1 ? 0 : 1);
        EXPECT_EQ(log.chosen, c.result == -1 ? std::vector<uint64_t>{} : std::vector<uint64_t>{uint64_t(c.result)});
        EXPECT_EQ(menu->chosenItem, c.result == -1 ? nullptr : menu->GetItemAt(3));
        menu.reset();
        PointAt(50, 40);
    }
}

// Hovering a row with a sub-menu opens it at that row's top beside the menu; hovering another row closes it;
// the choice made in the sub-menu is the root's.
TEST_F(Menus, SubMenusFollowTheHoveredRow) {
    MakeSample();
    menu->Show(owner.get());
    ASSERT_TRUE(Drain(system));
    NMenu* more = SubMenuOf(4);
    AtRow(*menu, 4, NSystemEvent::MouseMove);
    ASSERT_TRUE(Shown(more));
    EXPECT_EQ(menu->openSubMenu, more);
    EXPECT_EQ(more->parentMenu, menu.get());
    const NRect own = ScreenRect(menu.get());
    EXPECT_EQ(ScreenRect(more).left, own.right + 1);
    EXPECT_EQ(ScreenRect(more).top, own.top + menu->GetItemRect(4).top);
    EXPECT_EQ(system.GetFocusWindow(), menu.get());  // the keys stay with the parent

    AtRow(*menu, 3, NSystemEvent::MouseMove);
    EXPECT_FALSE(Shown(more));
    EXPECT_EQ(menu->openSubMenu, nullptr);
    AtRow(*menu, 4, NSystemEvent::MouseMove);
    ASSERT_TRUE(Shown(more));
    // A disabled row never opens its sub-menu.
    AtRow(*menu, 5, NSystemEvent::MouseMove);
    EXPECT_FALSE(Shown(SubMenuOf(5)));
    AtRow(*menu, 4, NSystemEvent::MouseMove);

    // Into the sub-menu: it takes the activation without ending the chain, and a click there chooses.
    system.AdvanceClock(500);
    AtRow(*more, 1, NSystemEvent::MouseMove);
    EXPECT_EQ(system.GetFocusWindow(), more);
    EXPECT_TRUE(Shown(menu.get()));
    AtRow(*more, 1, NSystemEvent::LeftDown);
    AtRow(*more, 1, NSystemEvent::LeftUp);
    EXPECT_EQ(menu->resultValue, 5);
    EXPECT_EQ(menu->chosenItem, more->GetItemAt(1));
    EXPECT_EQ(log.chosen, std::vector<uint64_t>{5});
    EXPECT_EQ(log.closed, 1);
    EXPECT_FALSE(Shown(menu.get()));
    EXPECT_FALSE(Shown(more));

    // A menu destroyed with a sub-menu open (one it does not own) closes it and leaves no link to itself.
    NMenu kept(nullptr, u"kept");
    Add(kept, "seven", 7);
    menu->GetItemAt(3)->SetSubMenu(&kept, false);
    PointAt(50, 40);
    menu->Show(owner.get());
    ASSERT_TRUE(Drain(system));
    AtRow(*menu, 3, NSystemEvent::MouseMove);
    ASSERT_TRUE(Shown(&kept));
    menu.reset();
    EXPECT_FALSE(Shown(&kept));
    EXPECT_EQ(kept.parentMenu, nullptr);
}

// The keys of a modal menu, sent where the system sends them (the active window): Up and Down move over
// every row (disabled ones too), Enter and Space choose, Escape ends the whole chain, Right enters an
// enabled row's sub-menu, Left leaves it.
TEST_F(Menus, KeysChooseInAModalMenu) {
    struct Case {
        const char* name;
        std::vector<uint32_t> keys;
        int32_t shown;
        int64_t result;
    };
    const uint32_t down = NKeyCode::Down, up = NKeyCode::Up, enter = NKeyCode::Enter, escape = NKeyCode::Escape,
                   left = NKeyCode::Left, right = NKeyCode::Right, end = NKeyCode::End;
    const Case cases[] = {
        {"Enter chooses the first row", {enter}, 1, 1},
        {"Space chooses too", {menuKeySpace}, 1, 1},
        {"Escape cancels", {escape}, 2, -1},
        {"a separator cannot be chosen", {down, enter, escape}, 2, -1},
        {"down over the separator and a disabled row", {down, down, down, enter}, 1, 3},
        {"up at the top stays", {up, enter}, 1, 1},
        {"right enters the sub-menu", {down, down, down, down, right, down, enter}, 1, 5},
        {"left returns to the parent", {down, down, down, down, right, left, up, enter}, 1, 3},
        {"escape in a sub-menu ends the chain", {down, down, down, down, right, escape}, 2, -1},
        {"a disabled row's sub-menu stays shut", {end, right, enter, escape}, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Reset();
        MakeSample();
        std::vector<std::function<void()>> steps;
        for (uint32_t key : c.keys)
            steps.push_back([this, key] {
                NControl* active = system.GetFocusWindow();
                ASSERT_NE(active, nullptr);
                Key(system, active, key);
            });
        Script<NWindowSystemOffscreen> script(system, steps);
        EXPECT_EQ(menu->ShowModal(owner.get()), c.shown);
        EXPECT_EQ(script.Done(), c.keys.size());
        EXPECT_EQ(menu->resultValue, c.result);
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(log.chosen, c.result == -1 ? std::vector<uint64_t>{} : std::vector<uint64_t>{uint64_t(c.result)});
        EXPECT_FALSE(Shown(menu.get()));
        EXPECT_FALSE(Shown(SubMenuOf(4)));
        EXPECT_FALSE(Shown(SubMenuOf(5)));
        menu.reset();
    }
}

// A free-standing menu ends (result 2) when a window outside its chain becomes active; a menu dropped down for
// an owner control leaves that to the owner and reports its end and the keys it cannot use to it.
TEST_F(Menus, DeactivationAndOwnerControls) {
    MakeSample();
    menu->Show(owner.get());
    ASSERT_TRUE(Drain(system));
    AtRow(*menu, 4, NSystemEvent::MouseMove);
    system.InjectFocus(SubMenuOf(4));  // the chain's own sub-menu: nothing ends
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(Shown(menu.get()));
    system.InjectFocus(other.get());
    ASSERT_TRUE(Drain(system));
    EXPECT_FALSE(Shown(menu.get()));
    EXPECT_FALSE(Shown(SubMenuOf(4)));
    EXPECT_EQ(log.closed, 1);
    EXPECT_EQ(menu->resultValue, -1);

    auto* bar = AddChild<MenuOwnerControl>(owner.get(), u"bar", 0, 0, 100, 20);
    menu->ShowAsDropDown(100, 100, owner.get(), bar);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(ScreenRect(menu.get()).left, 100);
    EXPECT_EQ(system.GetFocusWindow(), menu.get());
    system.InjectFocus(other.get());
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(Shown(menu.get()));
    // Left in the root and Right on a row without sub-menu go to the owner; Escape ends with 2, a choice with 1.
    Key(system, menu.get(), NKeyCode::Home);
    Key(system, menu.get(), NKeyCode::Left);
    Key(system, menu.get(), NKeyCode::Right);
    Key(system, menu.get(), NKeyCode::Escape);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(bar->forwardedKeys, (std::vector<uint32_t>{NKeyCode::Left, NKeyCode::Right}));
    EXPECT_EQ(bar->results, std::vector<int32_t>{2});
    EXPECT_TRUE(Shown(menu.get()));  // the owner closes it
    Key(system, menu.get(), NKeyCode::Enter);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(bar->results, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(menu->resultValue, 1);
    NMenu::CloseChain(menu.get());
    EXPECT_FALSE(Shown(menu.get()));
}

// "link" over every row, "no" in an empty menu.
TEST_F(Menus, Cursor) {
    MakeSample();
    menu->Show(owner.get());
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(menu->GetCursorAt(5, 5), static_cast<int32_t>(NStdCursor::Link));
    EXPECT_EQ(menu->GetCursorAt(5, menu->height - 3), static_cast<int32_t>(NStdCursor::Link));
    NMenu empty(nullptr, u"empty");
    EXPECT_EQ(empty.GetCursorAt(5, 5), static_cast<int32_t>(NStdCursor::No));
}

// A row shows its picture in the icon column; a row with a sub-menu shows the "right" icon (the test style's
// icon 1, grey 4) at the right end of the row, a row without one does not.
TEST_F(Menus, RowsShowPicturesAndSubMenuMarkers) {
    NBitmap picture(NVector2DT<int>{12, 12}, false);
    const NColor red = NColor::FromRGBA(250, 0, 0);
    std::fill_n(picture.Pixels(), 12 * 12, red);
    menu = std::make_unique<NMenu>(nullptr, u"menu");
    menu->AddItem(NMenuItem::CreateWithPicture(NString("picture"), &picture, 1));
    Add(*menu, "more", 2)->SetSubMenu(new NMenu(nullptr, u"sub"), true);
    menu->Show(owner.get());
    ASSERT_TRUE(Drain(system));
    NBitmap shot;
    ASSERT_TRUE(system.CaptureWindowBitmap(menu.get(), shot));
    auto countIn = [&](int32_t row, int32_t from, int32_t to, NColor colour) {
        const NRect r = menu->GetItemRect(row);
        int32_t found = 0;
        for (int32_t y = r.top; y <= r.bottom; ++y)
            for (int32_t x = r.left + from; x <= r.left + to; ++x) {
                const NColor p = shot.PixelAt(x, y);
                // Blending rounds by a few steps.
                found += std::abs(p.red - colour.red) <= 6 && std::abs(p.green - colour.green) <= 6 &&
                         std::abs(p.blue - colour.blue) <= 6;
            }
        return found;
    };
    const NRect row = menu->GetItemRect(0);
    const int32_t width = row.right - row.left + 1;
    const NColor marker = NColor::FromRGBA(4, 4, 4);
    EXPECT_GT(countIn(0, 0, 30, red), 0);
    EXPECT_EQ(countIn(0, 30, width - 1, red), 0);
    EXPECT_EQ(countIn(0, width - 30, width - 1, marker), 0);
    EXPECT_GT(countIn(1, width - 30, width - 1, marker), 0);
}

// ---- Definition ----------------------------------------------------------------------------------------------

TEST_F(Menus, DefinitionReadsNestedItems) {
    auto definition = std::make_unique<NXMLItem>();
    ASSERT_TRUE(
        NXMLTestSupport::LoadBytes(*definition,
                                   "<menu><item text=\"a\" id=\"7\" icon=\"add\"/><ITEM text=\"b\" id=\"-1\"/>"
                                   "<other/><item text=\"c\"><item text=\"c1\" id=\"11\"/>"
                                   "<item text=\"c2\" id=\"12\"><item text=\"deep\" id=\"13\"/></item></item></menu>"));
    menu = std::make_unique<NMenu>(nullptr, u"menu");
    menu->LoadFromXML(definition.get());
    ASSERT_EQ(menu->GetCount(), 3);
    EXPECT_EQ(menu->GetItemAt(0)->value, 7u);
    EXPECT_EQ(static_cast<int64_t>(menu->GetItemAt(1)->value), -1);
    EXPECT_EQ(menu->GetItemAt(2)->value, 0u);
    EXPECT_EQ(menu->GetItemAt(0)->GetSubMenu(), nullptr);
    auto* c = menu->GetItemAt(2)->GetSubMenu();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(menu->GetItemAt(2)->ownsSubMenu);
    ASSERT_EQ(c->GetCount(), 2);
    EXPECT_EQ(c->GetItemAt(1)->value, 12u);
    ASSERT_NE(c->GetItemAt(1)->GetSubMenu(), nullptr);
    EXPECT_EQ(c->GetItemAt(1)->GetSubMenu()->GetItemAt(0)->value, 13u);

    // A chosen value of -1 reads as nothing chosen.
    log.Watch(*menu);
    Script<NWindowSystemOffscreen> script(system, {[this] { Key(system, menu.get(), NKeyCode::Down); },
                                                   [this] { Key(system, menu.get(), NKeyCode::Enter); }});
    EXPECT_EQ(menu->ShowModal(owner.get()), 2);
    EXPECT_EQ(menu->chosenItem, menu->GetItemAt(1));
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(log.chosen.size(), 1u);
}

// The rich-text rows keep the icon column whether or not there is an icon, and take the texts unchanged.
TEST_F(Menus, ItemRows) {
    struct Case {
        NString text;
        int32_t icon;
        const char* cell;
    };
    const Case cases[] = {
        {NString("plain"), -1, ""},
        {NString("<b>bold</b>"), static_cast<int32_t>(NStdIcon::Add), "<img icon=add align=center valign=center>"}};
    for (const Case& c : cases) {
        const std::string row = NXMLTestSupport::Utf8(NMenuItem::IconRowText(c.text, c.icon));
        EXPECT_EQ(row, std::string("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                                   "fillalpha=50 padding=3>") +
                           c.cell + "</td><td valign=center>" + NXMLTestSupport::Utf8(c.text) + "</td></tr>");
    }
    // Deleting an item deletes its owned sub-menu with that sub-menu's own items (ASan watches).
    std::unique_ptr<NMenuItem> item = NMenuItem::CreateWithIconAndInfo(NString("title"), NString("info"), -1, 3);
    auto* sub = new NMenu(nullptr, u"sub");
    Add(*sub, "x", 1)->SetSubMenu(new NMenu(nullptr, u"deeper"), true);
    item->SetSubMenu(sub, true);
    item.reset();
}

// Menus and lists describe themselves as list boxes: the kind's name and the usage lines that apply, in order,
// after the control's own help.
TEST_F(Menus, HelpDescribesAListBox) {
    struct Case {
        const char* name;
        uint8_t options;
        const char* controlName;
        std::vector<std::string> firstWords;  // of each usage line
    };
    const std::vector<std::string> common = {"<control>Left mouse button</control>", "<control>Mouse-wheel</control>",
                                             "<control>Arrow keys</control>", "<control>Space</control>",
                                             "<control>Home</control>"};
    const Case cases[] = {
        {"menu", 0, "Listbox", common},
        {"movable",
         NListBoxBase::ItemsMovable,
         "Listbox",
         {common[0], "<control>Left mouse button drag</control>", common[1], common[2], common[3], common[4]}},
        {"multi-selection",
         NListBoxBase::MultiSelect,
         "Multi-selection listbox",
         {common[0], common[1], common[2], common[3], common[4], "<control>Click with Ctrl</control>",
          "<control>Click with Shift</control>"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        menu = std::make_unique<NMenu>(nullptr, u"menu");
        menu->options |= c.options;
        menu->SetHelp(NString("own words"));
        NXMLItem info;
        info.AddSubItem(NString("earlier"));
        menu->GetHelpInfo(info);
        EXPECT_EQ(NXMLTestSupport::Utf8(info.GetAttributeOrDefault(NString("info"), NString())), "own words");
        EXPECT_EQ(NXMLTestSupport::Utf8(info.GetAttributeOrDefault(NString("controlname"), NString())), c.controlName);
        ASSERT_EQ(info.SubItemCount(), int32_t(c.firstWords.size()) + 1);
        EXPECT_EQ(NXMLTestSupport::Utf8(info.SubItem(0)->GetName()), "earlier");
        for (size_t i = 0; i < c.firstWords.size(); ++i) {
            NXMLItem* line = info.SubItem(int32_t(i) + 1);
            EXPECT_EQ(NXMLTestSupport::Utf8(line->GetName()), "controlitem");
            EXPECT_EQ(NXMLTestSupport::Utf8(line->text).rfind(c.firstWords[i], 0), 0u)
                << NXMLTestSupport::Utf8(line->text);
        }
    }
}

// ---- The menus of other controls -------------------------------------------------------------------------

// A value button of 20 steps opens the menu of its steps on a click; the chosen row becomes the value.
TEST_F(Menus, ValueMenuEndToEnd) {
    using MenuIntValue = NValueNumber<int, int, 1, 0>;
    auto host = MakeWindow(u"host", 0, 400, 200, 100);
    auto* button = new NValueButton(host.get(), u"value", new MenuIntValue(NValueLink<int>(0), 0, 19), true);
    button->x = 10;
    button->y = 10;
    button->width = 80;
    button->height = 20;
    button->SetFlag(NControlFlag::AbsolutePosition);
    button->UpdateWindowPosition();
    host->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    auto open = [&]() -> NMenu* {
        system.AdvanceClock(500);
        Click(system, host.get(), button->windowX + 5, button->windowY + 5);
        EXPECT_TRUE(Drain(system));
        auto* shown = dynamic_cast<NMenuValueMenu*>(button->valueMenu.Get());
        return shown != nullptr ? shown->GetMenu() : nullptr;
    };
    NMenu* valueMenu = open();
    ASSERT_NE(valueMenu, nullptr);
    ASSERT_TRUE(Shown(valueMenu));
    ASSERT_EQ(valueMenu->GetCount(), 20);
    system.AdvanceClock(500);
    AtRow(*valueMenu, 7, NSystemEvent::LeftDown);
    AtRow(*valueMenu, 7, NSystemEvent::LeftUp);
    EXPECT_FALSE(Shown(valueMenu));
    EXPECT_EQ(NXMLTestSupport::Utf8(button->GetValue()->GetText()), "7");

    // A menu opened over a shown one replaces it; it opens on its first row.
    button->OpenValueMenu();
    button->OpenValueMenu();
    ASSERT_TRUE(Drain(system));
    valueMenu = static_cast<NMenuValueMenu*>(button->valueMenu.Get())->GetMenu();
    ASSERT_TRUE(Shown(valueMenu));
    Key(system, valueMenu, NKeyCode::Down);
    Key(system, valueMenu, NKeyCode::Enter);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(NXMLTestSupport::Utf8(button->GetValue()->GetText()), "1");

    // Dismissed: the value stays.
    valueMenu = open();
    ASSERT_NE(valueMenu, nullptr);
    ASSERT_TRUE(Shown(valueMenu));
    Key(system, valueMenu, NKeyCode::Escape);
    ASSERT_TRUE(Drain(system));
    EXPECT_FALSE(Shown(valueMenu));
    EXPECT_EQ(NXMLTestSupport::Utf8(button->GetValue()->GetText()), "1");
    host.reset();
}

// A right click on a peak meter's bar offers the windows of channels; the chosen one becomes the group's.
TEST_F(Menus, ChannelMenuEndToEnd) {
    MeterInWindow shown;
    ShowMeter(shown);
    NPeakMeter8& group = shown.group;
    NPeakMeter8::PeakMeter* meter = shown.meter;
    // The right click as the bar reports it.
    NOnClickParams click;
    click.sender = meter->bars[0];
    meter->bars[0]->rightClick.CallNow(click);
    ASSERT_TRUE(Drain(system));
    ASSERT_NE(meter->menu, nullptr);
    ASSERT_TRUE(Shown(meter->menu.get()));
    EXPECT_EQ(meter->menu->GetCount(), 3);
    EXPECT_EQ(system.GetFocusWindow(), meter->menu.get());
    Key(system, meter->menu.get(), NKeyCode::Down);
    Key(system, meter->menu.get(), NKeyCode::Down);
    Key(system, meter->menu.get(), NKeyCode::Enter);
    ASSERT_TRUE(Drain(system));
    EXPECT_FALSE(Shown(meter->menu.get()));
    EXPECT_EQ(group.firstShownChannel, 2);

    // With every channel in view there is nothing to choose: the new menu stays empty and hidden.
    group.channelsPerView = 4;
    meter->bars[0]->rightClick.CallNow(click);
    ASSERT_TRUE(Drain(system));
    ASSERT_NE(meter->menu, nullptr);
    EXPECT_EQ(meter->menu->GetCount(), 0);
    EXPECT_FALSE(Shown(meter->menu.get()));
}

// The channel menu from a real right-button press and release on a bar: released over the bar it opens;
// released off the bar it does not.
TEST_F(Menus, ARightClickOnAPeakMetersBarOpensTheChannelMenu) {
    MeterInWindow shown;
    ShowMeter(shown);
    NPeakMeter8& group = shown.group;
    NWindow* host = shown.host.get();
    NPeakMeter8::PeakMeter* meter = shown.meter;
    NControl* bar = meter->bars[0];
    ASSERT_TRUE(bar->IsVisibleOnScreen());
    const int32_t bx = bar->windowX + bar->ShownWidth() / 2;
    const int32_t by = bar->windowY + bar->ShownHeight() / 2;
    ASSERT_EQ(host->ControlAtPoint(bx, by), bar);
    system.AdvanceClock(500);

    // Pressed on the bar, released beside the meter: no click, no menu.
    Mouse(system, host, NSystemEvent::RightDown, bx, by, NSystemEvent::RightButton);
    Mouse(system, host, NSystemEvent::RightUp, 250, 150);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(meter->menu, nullptr);

    Mouse(system, host, NSystemEvent::RightDown, bx, by, NSystemEvent::RightButton);
    Mouse(system, host, NSystemEvent::RightUp, bx, by);
    ASSERT_TRUE(Drain(system));
    ASSERT_NE(meter->menu, nullptr);
    ASSERT_TRUE(Shown(meter->menu.get()));
    EXPECT_EQ(meter->menu->GetCount(), 3);
    Key(system, meter->menu.get(), NKeyCode::Down);
    Key(system, meter->menu.get(), NKeyCode::Enter);
    ASSERT_TRUE(Drain(system));
    EXPECT_FALSE(Shown(meter->menu.get()));
    EXPECT_EQ(group.firstShownChannel, 1);
}

// Activation in a chain three menus deep: a row with a sub-menu opens it and posts nothing; a leaf records
// the choice on the root and closes every menu with 1. The activation moving to a menu of the chain keeps
// it open, to any other window ends it with 2.
TEST_F(Menus, ActivationThroughAChainThreeMenusDeep) {
    menu = std::make_unique<NMenu>(nullptr, u"menu");
    auto* second = new NMenu(nullptr, u"second");
    auto* third = new NMenu(nullptr, u"third");
    Add(*third, "leaf", 9);
    Add(*third, "off", 8, false);
    Add(*second, "deeper", 0)->SetSubMenu(third, true);
    Add(*menu, "first", 0)->SetSubMenu(second, true);
    log.Watch(*menu);
    for (int32_t round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        log.Reset();
        menu->Show(owner.get());
        ASSERT_TRUE(Drain(system));
        menu->current = 0;
        menu->ActivateCurrentItem();
        second->current = 0;
        second->ActivateCurrentItem();
        ASSERT_TRUE(Drain(system));
        EXPECT_TRUE(Shown(second));
        EXPECT_TRUE(Shown(third));
        EXPECT_EQ(third->parentMenu, second);
        EXPECT_TRUE(log.chosen.empty());
        // A disabled leaf does nothing.
        third->current = 1;
        third->ActivateCurrentItem();
        ASSERT_TRUE(Drain(system));
        EXPECT_TRUE(Shown(third));
        third->CloseUnlessInChain(second);
        third->CloseUnlessInChain(menu.get());
        second->CloseUnlessInChain(third);
        ASSERT_TRUE(Drain(system));
        EXPECT_TRUE(Shown(menu.get()));
        EXPECT_TRUE(Shown(third));
        if (round == 0) {
            third->current = 0;
            third->ActivateCurrentItem();
            ASSERT_TRUE(Drain(system));
            EXPECT_EQ(menu->chosenItem, third->GetItemAt(0));
            EXPECT_EQ(menu->resultValue, 9);
            EXPECT_EQ(log.chosen, std::vector<uint64_t>{9});
        } else {
            third->CloseUnlessInChain(other.get());
            ASSERT_TRUE(Drain(system));
            EXPECT_EQ(menu->chosenItem, nullptr);
            EXPECT_EQ(menu->resultValue, -1);
            EXPECT_TRUE(log.chosen.empty());
        }
        EXPECT_EQ(log.closed, 1);
        EXPECT_FALSE(Shown(menu.get()));
        EXPECT_FALSE(Shown(second));
        EXPECT_FALSE(Shown(third));
    }
}

}  // namespace
