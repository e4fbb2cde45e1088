// The list control driven through the off-screen window system: geometry and scrolling, selection by
// mouse and keys, checks, dragging, painting, definitions and saved state.

#include "controls/lists/NListBox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/scrolling/NScrollBar.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using namespace NGuiTestSupport;
using ListBits = NListBoxItemBaseWithFeatures;

constexpr int32_t listRow = 18;  // the test style's item height

std::string ListText(const NString& text) { return NXMLTestSupport::Utf8(text); }

// The posted events of a list, in the order their handlers ran.
class ListEventLog : public NEventTarget {
public:
    void Watch(NListBox* list) {
        NEventBase::ConnectMember(&list->OnSelectionChange, this, &ListEventLog::OnSelection);
        NEventBase::ConnectMember(&list->OnScroll, this, &ListEventLog::OnScrolled);
        NEventBase::ConnectMember(&list->OnItemCheck, this, &ListEventLog::OnCheck);
        NEventBase::ConnectMember(&list->OnItemMove, this, &ListEventLog::OnMove);
        NEventBase::ConnectMember(&list->OnItemMoveEnd, this, &ListEventLog::OnMoveEnd);
    }
    void OnSelection(NOnNotifyParams*) { log.push_back("selection"); }
    void OnScrolled(NOnNotifyParams*) { log.push_back("scroll"); }
    void OnCheck(NOnItemParams<NListBoxItem*>* params) { log.push_back("check " + ListText(params->item->GetText())); }
    void OnMove(NOnNotifyParams*) { log.push_back("move"); }
    void OnMoveEnd(NOnNotifyParams*) { log.push_back("moveend"); }
    void OnEnter(NOnNotifyParams*) { log.push_back("enter"); }
    std::vector<std::string> log;
};

class ListBoxes : public ::testing::Test {
protected:
    ListBoxes() : session(new NTestStyle), system(session.System()) {
        RegisterListCreators();
        window = MakeWindow(u"window", 0, 0, 300, 260);
    }
    ~ListBoxes() override { window.reset(); }

    // A list of count items "item0" ... at the window's top left, rows whole rows high, its client area
    // clientWidth wide (the docked bar takes the rest).
    NListBox* Make(int32_t count, int32_t rows = 4, int32_t columns = 1, uint8_t options = 0) {
        list = AddChild<NListBox>(window.get(), u"list", 10, 10, 100, rows * listRow);
        list->options |= options;
        list->columnCount = columns;
        list->EnsureItemList();
        for (int32_t i = 0; i < count; ++i) {
            auto* item = new NListBoxItem(NContentData::CreateSharedFromString(NString::Printf("item%d", i), 24));
            list->items->AddPointer(item);
        }
        // Room for the bar, which takes the style's default width.
        list->SetSize(100 + list->scrollBar->width, rows * listRow);
        events.Watch(list);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
        // The docked bar and its spacing take what they take: make the client area 100 wide.
        const int32_t clientWidth = list->clientRect.right - list->clientRect.left + 1;
        if (clientWidth != 100) {
            list->SetSize(list->width + 100 - clientWidth, rows * listRow);
            EXPECT_TRUE(Drain(system));
        }
        events.log.clear();
        return list;
    }
    void Settle() { ASSERT_TRUE(Drain(system)); }
    int32_t X(int32_t localX) const { return list->windowX + localX; }
    int32_t Y(int32_t localY) const { return list->windowY + localY; }
    // A press and release on the middle of a visible item.
    void ClickItem(int32_t index, uint8_t modifiers = 0) {
        const NRect r = list->GetItemRect(index);
        ASSERT_FALSE(r.IsEmpty()) << index;
        const int32_t x = X((r.left + r.right) / 2 + 10);
        const int32_t y = Y((r.top + r.bottom) / 2);
        Mouse(system, window.get(), NSystemEvent::LeftDown, x, y, uint8_t(modifiers | NSystemEvent::LeftButton));
        Mouse(system, window.get(), NSystemEvent::LeftUp, x, y, modifiers);
        Settle();
    }
    void Press(uint32_t key, uint8_t modifiers = 0) {
        list->SetFocus();
        NSystemEvent event;
        event.type = NSystemEvent::KeyDown;
        event.key = key;
        // Key events carry the modifiers the system reports as held.
        system.SetInputState(modifiers);
        Inject(system, window.get(), event);
        event.type = NSystemEvent::KeyUp;
        Inject(system, window.get(), event);
        Settle();
        system.SetInputState(0);
    }
    std::vector<int32_t> Selected() const {
        std::vector<int32_t> result;
        for (int32_t i = 0; i < list->GetCount(); ++i)
            if (list->GetItemAt(i)->flags & ListBits::Selected) result.push_back(i);
        return result;
    }
    std::vector<std::string> Order() const {
        std::vector<std::string> result;
        for (int32_t i = 0; i < list->GetCount(); ++i) result.push_back(ListText(list->GetItemAt(i)->GetText()));
        return result;
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NListBox* list = nullptr;
    ListEventLog events;
};

TEST_F(ListBoxes, EmptyOneAndManyItems) {
    struct Case {
        int32_t count;
        int32_t visible, fully;
        int32_t barMaximum, barPage;
        bool barEnabled;
    } const cases[] = {
        {0, 0, 0, 0, 1, false},
        {1, 4, 4, 0, 1, false},
        {3, 4, 4, 2, 3, false},
        {10, 4, 4, 9, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        Make(c.count);
        EXPECT_EQ(list->current, 0);
        EXPECT_EQ(list->firstVisible, 0);
        EXPECT_EQ(list->visibleCount, c.visible);
        EXPECT_EQ(list->fullyVisibleCount, c.fully);
        EXPECT_EQ(list->scrollBar->GetMaximum(), c.barMaximum);
        EXPECT_EQ(list->scrollBar->GetPageSize(), c.barPage);
        EXPECT_EQ(list->scrollBar->GetFlag(NControlFlag::Enabled), c.barEnabled);
        EXPECT_EQ(list->ItemIndexAt(5, 5), c.count == 0 ? -1 : 0);
        EXPECT_EQ(list->ItemIndexAt(5, 1000), c.count - 1);
        EXPECT_EQ(list->GetItemRect(0).IsEmpty(), c.count == 0);
        EXPECT_EQ(list->GetCurrentItem() == nullptr, c.count == 0);
        delete list;
    }
}

TEST_F(ListBoxes, GridGeometryAndScrolling) {
    struct Case {
        const char* name;
        int32_t count, rows, columns;
        int32_t fully, barMaximum;
        std::vector<std::pair<int32_t, int32_t>> firstVisible;  // SetFirstVisible argument, result
    } const cases[] = {
        {"one column", 10, 4, 1, 4, 9, {{8, 6}, {-3, 0}, {3, 3}}},
        {"two columns", 10, 2, 2, 4, 10, {{5, 4}, {9, 8}, {10, 8}, {3, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(c.count, c.rows, c.columns);
        EXPECT_EQ(list->fullyVisibleCount, c.fully);
        EXPECT_EQ(list->scrollBar->GetMaximum(), c.barMaximum);
        EXPECT_EQ(list->columnWidth, 100 / c.columns);
        for (auto [argument, expected] : c.firstVisible) {
            list->SetFirstVisible(argument);
            EXPECT_EQ(list->firstVisible, expected) << argument;
            // The item below the first sits in the second row's first column.
            if (expected + c.columns >= c.count) continue;
            const NRect r = list->GetItemRect(expected + c.columns);
            EXPECT_EQ(r, (NRect{0, listRow, 100 / c.columns - 1, 2 * listRow - 1}));
            EXPECT_EQ(list->ItemIndexAt(r.left + 1, r.top + 1), expected + c.columns);
        }
        delete list;
    }
}

TEST_F(ListBoxes, ScrollingPostsOnceAndKeepsTheCurrentItemVisible) {
    Make(10);
    list->EnsureVisible(9);
    EXPECT_EQ(list->firstVisible, 6);
    list->SetFirstVisible(6);  // no change: nothing posted
    Settle();
    EXPECT_EQ(events.log, (std::vector<std::string>{"scroll"}));

    // A selection that scrolls posts the scroll first; neither handler runs before the queue does.
    events.log.clear();
    list->SetSelectedIndex(1, true);
    EXPECT_TRUE(events.log.empty());
    Settle();
    EXPECT_EQ(events.log, (std::vector<std::string>{"scroll", "selection"}));
    EXPECT_EQ(list->firstVisible, 1);

    // Dragging the bar scrolls the list through the bar's change event.
    list->scrollBar->SetPosition(5, true);
    Settle();
    EXPECT_EQ(list->firstVisible, 5);
}

TEST_F(ListBoxes, AClientLowerThanARowShowsNothing) {
    Make(5, 1);
    list->SetSize(list->width, listRow - 4);
    Settle();
    EXPECT_EQ(list->fullRows, 0);
    EXPECT_EQ(list->visibleCount, 1);
    for (int32_t i = 0; i < 5; ++i) EXPECT_TRUE(list->GetItemRect(i).IsEmpty()) << i;
}

TEST_F(ListBoxes, ColumnsFollowTheWidthOrTheColumnWidth) {
    Make(10, 2, 3);
    EXPECT_EQ(list->columnWidth, 33);
    list->options |= NListBoxBase::ComputeColumnCount;
    list->columnWidth = 25;
    list->Actualise();
    EXPECT_EQ(list->columnCount, 4);
    EXPECT_EQ(list->fullyVisibleCount, 8);
    // The point in the third column of the second row.
    EXPECT_EQ(list->ItemIndexAt(2 * 25 + 3, listRow + 3), 6);
    // A column width of 0 must not divide by zero.
    list->columnWidth = 0;
    list->Actualise();
    EXPECT_EQ(list->columnCount, 100);
}

TEST_F(ListBoxes, MeasuredHeights) {
    Make(8, 4, 1);
    list->SetItemHeight(0);
    Settle();
    const int32_t h = list->GetItemHeight(0);
    ASSERT_GT(h, 0);
    const int32_t fit = (4 * listRow) / h;
    EXPECT_EQ(list->fullyVisibleCount, fit);
    EXPECT_EQ(list->GetItemRect(1), (NRect{0, h, 99, 2 * h - 1}));
    EXPECT_EQ(list->ItemIndexAt(3, h + 1), 1);

    // Scrolled to the end, the first visible item moves back while earlier items still fit.
    list->SetFirstVisible(7);
    EXPECT_EQ(list->firstVisible, 8 - fit);
    EXPECT_EQ(list->fullyVisibleCount, fit);

    // All items fitting: the counts equal the items, nothing is moved back.
    delete list;
    Make(2, 4, 1);
    list->SetItemHeight(0);
    Settle();
    EXPECT_EQ(list->firstVisible, 0);
    EXPECT_EQ(list->fullyVisibleCount, 2);
    EXPECT_EQ(list->visibleCount, 2);
    EXPECT_FALSE(list->scrollBar->GetFlag(NControlFlag::Enabled));
}

namespace {

// An item whose row is taller while it is the current one.
struct TallWhenCurrentItem : NListBoxItem {
    using NListBoxItem::NListBoxItem;
    int32_t Measure(const NListBoxBase&, NDrawer&, int32_t, bool isCurrent) const { return isCurrent ? 30 : 10; }
};

}  // namespace

// Rows measured by their items, which are told whether they are the current one: the current row is laid out
// taller wherever the keys move it.
TEST_F(ListBoxes, ItemsMeasureTheCurrentOneAsTheyAsk) {
    constexpr uint32_t down = 40;
    const struct Case {
        int32_t downs;
        std::vector<int32_t> tops, heights;  // of the first four rows
    } cases[] = {
        {0, {0, 30, 40, 50}, {30, 10, 10, 10}},
        {2, {0, 10, 20, 50}, {10, 10, 30, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.downs);
        auto* tall = AddChild<NListBoxT<TallWhenCurrentItem>>(window.get(), u"tall", 10, 10, 100, 4 * listRow);
        tall->SetItemHeight(0);
        for (int32_t i = 0; i < 6; ++i)
            tall->AddItem(
                new TallWhenCurrentItem(NContentData::CreateSharedFromString(NString::Printf("item%d", i), 24)));
        window->Show(nullptr);
        Settle();
        tall->SetFocus();
        for (int32_t i = 0; i < c.downs; ++i) {
            NSystemEvent event;
            event.type = NSystemEvent::KeyDown;
            event.key = down;
            Inject(system, window.get(), event);
            event.type = NSystemEvent::KeyUp;
            Inject(system, window.get(), event);
            Settle();
        }
        ASSERT_EQ(tall->current, c.downs);
        std::vector<int32_t> tops, heights;
        for (int32_t i = 0; i < 4; ++i) {
            const NRect r = tall->GetItemRect(i);
            tops.push_back(r.top - tall->clientRect.top);
            heights.push_back(r.bottom - r.top + 1);
        }
        EXPECT_EQ(tops, c.tops);
        EXPECT_EQ(heights, c.heights);
        delete tall;
    }
}

TEST_F(ListBoxes, MouseSelection) {
    struct Click {
        int32_t item;
        uint8_t modifiers;
        std::vector<int32_t> selected;
        int32_t current, anchor;
    };
    struct Case {
        const char* name;
        uint8_t options;
        std::vector<Click> clicks;
    } const cases[] = {
        {"single", 0, {{2, 0, {}, 2, 2}, {1, NSystemEvent::Ctrl, {}, 1, 1}}},
        {"multi: plain clicks replace the selection",
         NListBoxBase::MultiSelect,
         {{2, 0, {2}, 2, 2}, {3, 0, {3}, 3, 3}}},
        {"multi: Shift extends from the anchor, Ctrl toggles one",
         NListBoxBase::MultiSelect,
         {{2, 0, {2}, 2, 2},
          {5, NSystemEvent::Shift, {2, 3, 4, 5}, 5, 2},
          {3, NSystemEvent::Ctrl, {2, 4, 5}, 3, 3},
          {0, NSystemEvent::Ctrl, {0, 2, 4, 5}, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(8, 8, 1, c.options);
        for (const Click& click : c.clicks) {
            SCOPED_TRACE(click.item);
            events.log.clear();
            ClickItem(click.item, click.modifiers);
            EXPECT_EQ(Selected(), click.selected);
            EXPECT_EQ(list->current, click.current);
            EXPECT_EQ(list->anchor, click.anchor);
            EXPECT_EQ(events.log, (std::vector<std::string>{"selection"}));
        }
        delete list;
    }
}

// A list emptied and refilled with fewer items keeps its Shift anchor inside (at the first item once the
// list was empty): a Shift click selects items of the list only.
TEST_F(ListBoxes, ShiftClickAfterARefillWithFewerItemsStaysInTheList) {
    Make(10, 10, 1, NListBoxBase::MultiSelect);
    ClickItem(9);
    ASSERT_EQ(list->anchor, 9);
    list->DeleteAllItems();
    for (int32_t i = 0; i < 3; ++i)
        list->AddItem(new NListBoxItem(NContentData::CreateSharedFromString(NString::Printf("new%d", i), 24)));
    list->Actualise();
    Settle();
    ClickItem(2, NSystemEvent::Shift);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 1, 2}));
    EXPECT_GE(list->anchor, 0);
    EXPECT_LT(list->anchor, 3);
    delete list;
}

TEST_F(ListBoxes, KeyboardNavigation) {
    constexpr uint32_t pageUp = 33, pageDown = 34, end = 35, home = 36, left = 37, up = 38, right = 39, down = 40;
    struct Case {
        const char* name;
        int32_t columns;
        uint8_t options;
        int32_t start;
        uint32_t key;
        uint8_t modifiers;
        int32_t current, firstVisible;
        std::vector<int32_t> selected;  // multi-selection lists
    } const cases[] = {
        {"down", 1, 0, 0, down, 0, 1, 0, {}},
        {"down scrolls to keep the current item visible", 1, 0, 3, down, 0, 4, 1, {}},
        {"up on the first item", 1, 0, 0, up, 0, 0, 0, {}},
        {"page down", 1, 0, 1, pageDown, 0, 5, 2, {}},
        {"page down past the end does nothing", 1, 0, 8, pageDown, 0, 8, 5, {}},
        {"page up", 1, 0, 6, pageUp, 0, 2, 2, {}},
        {"end", 1, 0, 0, end, 0, 9, 6, {}},
        {"home", 1, 0, 9, home, 0, 0, 0, {}},
        {"left in one column", 1, 0, 3, left, 0, 3, 0, {}},
        {"right in a grid", 2, 0, 0, right, 0, 1, 0, {}},
        {"down in a grid moves a row", 2, 0, 1, down, 0, 3, 0, {}},
        {"shift down extends without scrolling",
         1,
         NListBoxBase::MultiSelect,
         3,
         down,
         NSystemEvent::Shift,
         4,
         0,
         {3, 4}},
        {"ctrl A selects every item",
         1,
         NListBoxBase::MultiSelect,
         3,
         65,
         NSystemEvent::Ctrl,
         3,
         0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(10, c.columns == 1 ? 4 : 2, c.columns, c.options);
        list->SetSelectedIndex(c.start, false);
        if (c.options & NListBoxBase::MultiSelect) {
            list->SetAllSelected(false, false);
            list->SetItemSelected(c.start, true, false);
        }
        // Start from the top where the start item is already visible.
        if (c.start < list->fullyVisibleCount) list->SetFirstVisible(0);
        Press(c.key, c.modifiers);
        EXPECT_EQ(list->current, c.current);
        EXPECT_EQ(list->firstVisible, c.firstVisible);
        if (c.options & NListBoxBase::MultiSelect) {
            EXPECT_EQ(Selected(), c.selected);
        }
        delete list;
    }
}

namespace {

// An item of a given height whatever the width.
struct FixedHeightItem : NListBoxItem {
    FixedHeightItem(int32_t i, int32_t h)
        : NListBoxItem(NContentData::CreateSharedFromString(NString::Printf("item%d", i), 24)), height(h) {}
    int32_t Measure(const NListBoxBase&, NDrawer&, int32_t, bool) const { return height; }
    int32_t height;
};

}  // namespace

// Left and Right in columns of measured rows pick the row beside the current row's top: the rows beside its
// top and its centre differ here (column 0: 10, 30, 30 high; column 1: 10, 10, 10, 40).
TEST_F(ListBoxes, LeftAndRightAcrossMeasuredColumnsPickTheRowBesideTheTop) {
    constexpr uint32_t left = 37, right = 39;
    const struct Case {
        int32_t start;
        uint32_t key;
        int32_t current;
    } cases[] = {{1, right, 4}, {6, left, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        auto* columns = AddChild<NListBoxT<FixedHeightItem>>(window.get(), u"columns", 10, 10, 100, 4 * listRow);
        columns->columnCount = 2;
        columns->SetItemHeight(0);
        const int32_t heights[] = {10, 30, 30, 10, 10, 10, 40, 10};
        for (int32_t i = 0; i < 8; ++i) columns->AddItem(new FixedHeightItem(i, heights[i]));
        window->Show(nullptr);
        Settle();
        ASSERT_EQ(columns->GetItemRect(3).top, columns->clientRect.top);  // the second column starts at row 3
        columns->SetSelectedIndex(c.start, false);
        columns->SetFocus();
        NSystemEvent event;
        event.type = NSystemEvent::KeyDown;
        event.key = c.key;
        Inject(system, window.get(), event);
        event.type = NSystemEvent::KeyUp;
        Inject(system, window.get(), event);
        Settle();
        EXPECT_EQ(columns->current, c.current);
        delete columns;
    }
}

namespace {

// An item that notes each drawing of its row (a grid list asks for the content only to draw it).
struct DrawnItem : NListBoxItem {
    DrawnItem(int32_t i, std::vector<int32_t>* drawnRows)
        : NListBoxItem(NContentData::CreateSharedFromString(NString::Printf("item%d", i), 24)),
          index(i),
          drawn(drawnRows) {}
    NSharedContent GetContent() const {
        drawn->push_back(index);
        return content;
    }
    int32_t index;
    std::vector<int32_t>* drawn;
};

}  // namespace

// Moving to a row that is already in view repaints the two rows that changed, not the whole list; a move that
// scrolls repaints the list.
TEST_F(ListBoxes, ASelectionInViewRepaintsOnlyItsRows) {
    constexpr uint32_t up = 38, down = 40;
    const struct Case {
        int32_t start;
        uint32_t key;
        std::vector<int32_t> drawn;
    } cases[] = {{0, down, {0, 1}}, {2, up, {1, 2}}, {3, down, {1, 2, 3, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        std::vector<int32_t> drawn;
        auto* grid = AddChild<NListBoxT<DrawnItem>>(window.get(), u"grid", 10, 10, 100, 4 * listRow);
        for (int32_t i = 0; i < 8; ++i) grid->AddItem(new DrawnItem(i, &drawn));
        window->Show(nullptr);
        grid->SetSelectedIndex(c.start, false);
        grid->SetFocus();
        Settle();
        drawn.clear();
        NSystemEvent event;
        event.type = NSystemEvent::KeyDown;
        event.key = c.key;
        Inject(system, window.get(), event);
        event.type = NSystemEvent::KeyUp;
        Inject(system, window.get(), event);
        Settle();
        std::sort(drawn.begin(), drawn.end());
        EXPECT_EQ(drawn, c.drawn);
        delete grid;
    }
}

namespace {

// A measured item (as FixedHeightItem) that notes each drawing of its row, as DrawnItem.
struct DrawnMeasuredItem : DrawnItem {
    DrawnMeasuredItem(int32_t i, int32_t h, std::vector<int32_t>* drawnRows) : DrawnItem(i, drawnRows), height(h) {}
    int32_t Measure(const NListBoxBase&, NDrawer&, int32_t, bool) const { return height; }
    int32_t height;
};

}  // namespace

// A click on the check box of the top row of a second column of measured rows repaints that row, although the
// rows of the first column below it are outside the repainted area.
TEST_F(ListBoxes, ACheckInALaterColumnOfMeasuredRowsIsRedrawn) {
    std::vector<int32_t> drawn;
    auto* columns = AddChild<NListBoxT<DrawnMeasuredItem>>(window.get(), u"columns", 10, 10, 100, 4 * listRow);
    columns->options |= NListBoxBase::ItemChecks;
    columns->columnCount = 2;
    columns->SetItemHeight(0);
    const int32_t heights[] = {10, 30, 30, 10, 10, 10, 40, 10};
    for (int32_t i = 0; i < 8; ++i) columns->AddItem(new DrawnMeasuredItem(i, heights[i], &drawn));
    window->Show(nullptr);
    Settle();
    ASSERT_EQ(columns->GetItemRect(3).top, columns->clientRect.top);  // the second column starts at row 3
    drawn.clear();
    const NRect box = columns->GetCheckBoxRect(3);
    const int32_t x = columns->windowX + (box.left + box.right) / 2, y = columns->windowY + (box.top + box.bottom) / 2;
    Mouse(system, window.get(), NSystemEvent::LeftDown, x, y, NSystemEvent::LeftButton);
    Mouse(system, window.get(), NSystemEvent::LeftUp, x, y, 0);
    Settle();
    EXPECT_EQ(columns->GetItemAt(3)->GetCheckState(), 1);
    EXPECT_EQ(drawn, std::vector<int32_t>{3});
    delete columns;
}

// Selecting every item reports a change only in a list that has items to select.
TEST_F(ListBoxes, SelectAllPostsAChangeOnlyWithAnItemList) {
    for (const bool withItems : {true, false}) {
        SCOPED_TRACE(withItems);
        Make(3, 4, 1, NListBoxBase::MultiSelect);
        if (!withItems) list->SetItemList(nullptr, false);
        Settle();
        events.log.clear();
        list->SetAllSelected(true, true);
        Settle();
        EXPECT_EQ(events.log, withItems ? std::vector<std::string>{"selection"} : std::vector<std::string>{});
        delete list;
    }
}

TEST_F(ListBoxes, EnterKey) {
    Make(3);
    NSystemEvent enter;
    enter.type = NSystemEvent::KeyDown;
    enter.key = 13;
    // Without a handler the key goes on to the base handling, which does not use it.
    EXPECT_EQ(list->OnEvent(&enter), 0);
    enter.type = NSystemEvent::KeyUp;
    EXPECT_EQ(list->OnEvent(&enter), 0);

    NEventBase::ConnectMember(&list->OnEnterKey, &events, &ListEventLog::OnEnter);
    Press(13);
    EXPECT_EQ(events.log, (std::vector<std::string>{"enter"}));

    // With item checks Enter toggles the current item's check instead.
    events.log.clear();
    list->options |= NListBoxBase::ItemChecks;
    Press(13);
    EXPECT_EQ(list->GetItemAt(0)->GetCheckState(), 1);
    EXPECT_EQ(events.log, (std::vector<std::string>{"check item0"}));
    // Space, which the list's help names for it, toggles the check as well.
    Press(32);
    EXPECT_EQ(list->GetItemAt(0)->GetCheckState(), 0);
    EXPECT_EQ(events.log, (std::vector<std::string>{"check item0", "check item0"}));
}

TEST_F(ListBoxes, ChecksByMouseAndToggle) {
    Make(5, 5, 1, NListBoxBase::ItemChecks | NListBoxBase::MultiSelect);
    auto pressCheckBox = [&](int32_t index) {
        const NRect box = list->GetCheckBoxRect(index);
        Mouse(system, window.get(), NSystemEvent::LeftDown, X(box.left + 2), Y(box.top + 2), NSystemEvent::LeftButton);
        Mouse(system, window.get(), NSystemEvent::LeftUp, X(box.left + 2), Y(box.top + 2));
        Settle();
    };
    EXPECT_EQ(list->GetCursorAt(list->GetCheckBoxRect(1).left + 1, list->GetCheckBoxRect(1).top + 1),
              int32_t(NStdCursor::Link));
    pressCheckBox(1);
    EXPECT_EQ(list->GetItemAt(1)->GetCheckState(), 1);
    EXPECT_EQ(list->current, 0);  // a check-box press does not move the current item

    // A grayed item becomes off.
    list->SetItemCheck(2, 2, false);
    list->ToggleItemCheck(2, false);
    EXPECT_EQ(list->GetItemAt(2)->GetCheckState(), 0);

    // A disabled item that is not selected is left alone, and the press goes nowhere else.
    list->GetItemAt(3)->flags &= ~ListBits::Enabled;
    EXPECT_EQ(list->GetCursorAt(list->GetCheckBoxRect(3).left + 1, list->GetCheckBoxRect(3).top + 1),
              int32_t(NStdCursor::No));
    events.log.clear();
    pressCheckBox(3);
    EXPECT_EQ(list->GetItemAt(3)->GetCheckState(), 0);
    EXPECT_EQ(list->current, 0);
    EXPECT_TRUE(events.log.empty());

    // A selected item sets every selected enabled item to its new state.
    list->SetItemSelected(1, true, false);
    list->SetItemSelected(3, true, false);
    list->SetItemSelected(4, true, false);
    list->ToggleItemCheck(4, true);
    Settle();
    EXPECT_EQ(list->GetItemAt(1)->GetCheckState(), 1);  // already on
    EXPECT_EQ(list->GetItemAt(3)->GetCheckState(), 0);  // disabled
    EXPECT_EQ(list->GetItemAt(4)->GetCheckState(), 1);
    EXPECT_EQ(list->GetItemAt(0)->GetCheckState(), 1);  // selected by Actualise as the first current item
}

TEST_F(ListBoxes, DraggingMovesItems) {
    struct Case {
        const char* name;
        uint8_t options;
        std::vector<int32_t> selected;
        int32_t from, to;
        std::vector<std::string> order;
    } const cases[] = {
        {"single item",
         NListBoxBase::ItemsMovable,
         {},
         1,
         4,
         {"item0", "item2", "item3", "item4", "item1", "item5", "item6", "item7"}},
        {"two selected up by 4",
         NListBoxBase::ItemsMovable | NListBoxBase::MultiSelect,
         {3, 5},
         5,
         1,
         {"item3", "item5", "item0", "item1", "item2", "item4", "item6", "item7"}},
        {"two selected down by 4",
         NListBoxBase::ItemsMovable | NListBoxBase::MultiSelect,
         {3, 5},
         3,
         7,
         {"item0", "item1", "item2", "item4", "item6", "item7", "item3", "item5"}},
        {"not movable",
         NListBoxBase::MultiSelect,
         {3, 5},
         5,
         1,
         {"item0", "item1", "item2", "item3", "item4", "item5", "item6", "item7"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(8, 8, 1, c.options);
        list->SetSelectedIndex(c.from, false);
        list->SetAllSelected(false, false);
        for (int32_t i : c.selected) list->SetItemSelected(i, true, false);
        const bool movable = (c.options & NListBoxBase::ItemsMovable) != 0;
        auto at = [&](int32_t index) { return Y(list->GetItemRect(index).top + 5); };
        Mouse(system, window.get(), NSystemEvent::LeftDown, X(20), at(c.from), NSystemEvent::LeftButton);
        Mouse(system, window.get(), NSystemEvent::MouseMove, X(20), at(c.to), NSystemEvent::LeftButton);
        Mouse(system, window.get(), NSystemEvent::LeftUp, X(20), at(c.to));
        Settle();
        EXPECT_EQ(Order(), c.order);
        EXPECT_EQ(list->current, movable ? c.to : c.from);
        // A press in a multi-selection list always reports the selection.
        std::vector<std::string> posted;
        if (c.options & NListBoxBase::MultiSelect) posted.push_back("selection");
        if (movable) posted.insert(posted.end(), {"move", "moveend"});
        EXPECT_EQ(events.log, posted);
        delete list;
    }
}

TEST_F(ListBoxes, SelectOnMoveFollowsTheMouseAndIgnoresTheWheel) {
    Make(6, 6, 1, NListBoxBase::SelectOnMove);
    Mouse(system, window.get(), NSystemEvent::MouseMove, X(20), Y(4 * listRow + 5));
    Settle();
    EXPECT_EQ(list->current, 4);
    EXPECT_EQ(events.log, (std::vector<std::string>{"selection"}));
    Mouse(system, window.get(), NSystemEvent::Wheel, X(20), Y(5), 0, -120);
    Settle();
    EXPECT_EQ(list->current, 4);
    EXPECT_EQ(list->firstVisible, 0);
}

// Without a visible bar the wheel moves the current item by whole steps: a delta over 120 truncated
// toward zero, a smaller one by its sign; a forward turn moves up.
TEST_F(ListBoxes, TheWheelWithoutABarMovesByWholeSteps) {
    Make(8, 8);
    list->scrollBar->SetVisible(false);
    Settle();
    const struct {
        int32_t delta, current;  // from item 3
    } cases[] = {{180, 2}, {-180, 4}, {240, 1}, {-360, 6}, {60, 2}, {-239, 4}, {0, 3}};
    for (const auto& c : cases) {
        list->SetSelectedIndex(3, false);
        Settle();
        // The wheel turns where the cursor is: it moves there first.
        Mouse(system, window.get(), NSystemEvent::MouseMove, X(20), Y(5));
        Mouse(system, window.get(), NSystemEvent::Wheel, X(20), Y(5), 0, c.delta);
        Settle();
        EXPECT_EQ(list->current, c.current) << c.delta;
    }
}

TEST_F(ListBoxes, PaintsItemsThroughTheStyle) {
    Make(6, 4, 1, NListBoxBase::ItemChecks);
    list->SetSelectedIndex(1, false);
    list->SetItemCheck(2, 1, false);
    list->GetItemAt(3)->flags &= ~ListBits::HasCheckBox;
    window->Redraw();
    Settle();
    const NColor highlight = NColor::FromRGBA(255, 255, 0);
    // The list's own background, beside an unselected item's text.
    const NColor back = Pixel(system, window.get(), X(95), Y(2));
    ASSERT_NE(back.blue, highlight.blue);
    const NRect box2 = list->GetCheckBoxRect(2);
    struct Point {
        const char* name;
        int32_t x, y;
        NColor colour;
    } const points[] = {
        {"current item, right end", 95, listRow + 2, highlight},
        {"the item after it", 95, 2 * listRow + 2, back},
        {"check box frame", box2.left, box2.top, NColor::FromRGBA(64, 64, 64)},
        {"checked box inside", box2.left + 3, box2.top + 3, NColor::FromRGBA(0, 0, 0)},
        {"unchecked box inside", list->GetCheckBoxRect(0).left + 3, list->GetCheckBoxRect(0).top + 3,
         NColor::FromRGBA(255, 255, 255)},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.name);
        const NColor pixel = Pixel(system, window.get(), X(p.x), Y(p.y));
        EXPECT_EQ(pixel.red, p.colour.red);
        EXPECT_EQ(pixel.green, p.colour.green);
        EXPECT_EQ(pixel.blue, p.colour.blue);
    }
}

// ---- Definitions and saved state ---------------------------------------------------------------------------

std::unique_ptr<NXMLItem> ListParse(const std::string& xml) {
    auto item = std::make_unique<NXMLItem>();
    EXPECT_TRUE(NXMLTestSupport::LoadBytes(*item, xml)) << xml;
    return item;
}

TEST_F(ListBoxes, DefinitionReadsKeysAndItems) {
    auto definition = ListParse(
        "<window><listbox multiselect=\"1\" selected=\"2\" itemchecks=\"true\" columncount=\"2\" itemheight=\"20\">"
        "<item text=\"a\"/><item text=\"b\" check=\"2\" enabled=\"0\"/><ITEM text=\"c\" check=\"5\" hascheckbox=\"0\"/>"
        "<item text=\"d\" check=\"-1\" selected=\"1\"/></listbox></window>");
    NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
    list = dynamic_cast<NListBox*>(window->children[window->children.Count() - 1]);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->options & 0x0F, NListBoxBase::OwnsItems | NListBoxBase::MultiSelect);
    EXPECT_EQ(list->itemHeight, 20);
    EXPECT_EQ(list->columnCount, 2);
    ASSERT_EQ(list->GetCount(), 4);
    EXPECT_EQ(list->current, 2);
    // Actualise selected the current item 0 when the first item arrived; "d" was selected by its own key.
    EXPECT_EQ(Selected(), (std::vector<int32_t>{0, 3}));
    const uint8_t expectedFlags[] = {0x2C, 0x22, 0x05, 0x2F};
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(list->GetItemAt(i)->flags, expectedFlags[i]) << i;
    EXPECT_EQ(ListText(list->GetItemAt(1)->GetText()), "b");
}

TEST_F(ListBoxes, SavedStateRoundTrips) {
    struct Case {
        const char* name;
        uint8_t options;
        int32_t current;
        std::vector<int32_t> checked, selected;
        std::string saved;
    } const cases[] = {
        {"single selection",
         0,
         2,
         {1},
         {},
         "<s> [selected=item2]\n  <VScrollBar> [mmax=3] [mmin=0] [pagesize=4] [pos=0]\n"},
        {"checks",
         NListBoxBase::ItemChecks,
         1,
         {0, 2},
         {},
         "<s> [selected=item1]\n  <VScrollBar> [mmax=3] [mmin=0] [pagesize=4] [pos=0]\n  <item> [check=1] [id=item0]\n "
         " <item> [check=1] [id=item2]\n"},
        {"multi-selection",
         NListBoxBase::MultiSelect,
         3,
         {},
         {1, 3},
         "<s> [selected=item3]\n  <VScrollBar> [mmax=3] [mmin=0] [pagesize=4] [pos=0]\n  <item> [id=item1] "
         "[selected=1]\n  <item> [id=item3] [selected=1]\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make(4, 4, 1, c.options);
        list->SetSelectedIndex(c.current, false);
        list->SetAllSelected(false, false);
        for (int32_t i : c.checked) list->SetItemCheck(i, 1, false);
        for (int32_t i : c.selected) list->SetItemSelected(i, true, false);
        NXMLItem state(NString("s"));
        EXPECT_TRUE(list->SaveState(&state));
        // The control's own state comes first: the docked bar's.
        EXPECT_EQ(NXMLTestSupport::Dump(state), c.saved);

        // The texts changed case meanwhile; the state still finds them, and restoring posts the changes.
        for (int32_t i = 0; i < 4; ++i) list->GetItemAt(i)->content.Edit().SetText(NString::Printf("ITEM%d", i));
        list->SetSelectedIndex(0, false);
        list->SetAllSelected(false, false);
        for (int32_t i = 0; i < 4; ++i) list->SetItemCheck(i, 3, false);
        events.log.clear();
        list->LoadState(&state);
        EXPECT_EQ(list->current, c.current);
        for (int32_t i = 0; i < 4; ++i) {
            const bool checked = std::find(c.checked.begin(), c.checked.end(), i) != c.checked.end();
            EXPECT_EQ(list->GetItemAt(i)->GetCheckState(), (c.options & NListBoxBase::ItemChecks) && checked ? 1 : 0);
        }
        EXPECT_EQ(Selected(), c.selected);
        Settle();
        EXPECT_FALSE(events.log.empty());
        delete list;
    }
}

TEST_F(ListBoxes, AnEmptyCurrentTextIsNotSaved) {
    Make(2);
    list->GetItemAt(0)->content.Edit().SetText(NString());
    NXMLItem state(NString("s"));
    list->SaveState(&state);
    EXPECT_FALSE(state.HasAttribute(NString("selected")));
}

}  // namespace
