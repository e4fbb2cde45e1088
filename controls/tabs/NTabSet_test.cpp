// Tab sets in a shown off-screen window: the tab row's geometry in both modes, selecting (binding rule,
// clamping, pages, change events), the mouse, the keys and the tab menu, scrolling the row and its buttons,
// painting, the definition, the saved state and the help item.

#include "controls/tabs/NTabSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/menus/NMenu.h"
#include "controls/scrolling/NScrollingTestSupport.h"
#include "gui/content/NControlContent.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/control/NKeyCodes.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;

// Decorations of 6 pixels on either side of a caption, neighbours overlapping by 2: a tab starts 10 pixels
// after its left neighbour's caption.
class TabSetTestStyle : public NTestStyle {
public:
    int32_t GetMetric(NStyleMetric metric) override {
        switch (metric) {
        case NStyleMetric::TabSetLeftSize:
        case NStyleMetric::TabSetRightSize: return 6;
        case NStyleMetric::TabSetOverlapSize: return 2;
        default: return NTestStyle::GetMetric(metric);
        }
    }
};

// Receives a page's keyboard shortcuts.
class TabSetShortcutLog : public NEventTarget {
public:
    void OnShortcut(NOnKeyboardShortcutParams* params) { keys.push_back(params->key); }
    std::vector<int32_t> keys;
};

class TabSets : public ::testing::Test {
protected:
    TabSets() : session(new TabSetTestStyle), system(session.System()) {
        window = MakeWindow(u"window", 0, 0, 600, 300);
    }
    ~TabSets() override { window.reset(); }

    // A tab set at 10, 10 of the window, width x 24, with tabs of the given widths ("t0", "t1", ...) and,
    // with pages, a page control for each.
    NTabSet* Add(int32_t w, std::vector<int32_t> widths, bool fitAll = false, bool pages = false) {
        auto* tabSet = new NTabSet(window.get(), NString("tabs"), fitAll);  // owned by the window
        tabSet->x = tabSet->y = 10;
        tabSet->width = w;
        tabSet->height = 24;
        tabSet->SetFlag(NControlFlag::AbsolutePosition);
        tabSet->UpdateWindowPosition();
        for (size_t i = 0; i < widths.size(); ++i) {
            NControl* page = nullptr;
            if (pages) page = AddChild(window.get(), NString("page"), 10, 40, 200, 100);
            tabSet->AddTab(
                NContentData::CreateSharedFromString(NString("t") + NString::FormatInteger(int64_t(i), 10), 24), page,
                widths[i]);
        }
        counter.Listen(tabSet);
        return tabSet;
    }
    void Show() {
        if (!window->GetFlag(NControlFlag::WindowShown)) window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }
    // Lays the tab set out again after a change of size or mode.
    void Relayout(NTabSet* tabSet) {
        tabSet->UpdateLayout();
        ASSERT_TRUE(Drain(system));
    }
    int32_t TakeChanges() {
        EXPECT_TRUE(Drain(system));
        return counter.Take();
    }
    // A mouse event at a point of the tab set (control coordinates).
    void At(NTabSet* tabSet, uint32_t type, int32_t px, int32_t py) {
        system.AdvanceClock(500);
        const uint8_t held = type == NSystemEvent::LeftDown    ? NSystemEvent::LeftButton
                             : type == NSystemEvent::RightDown ? NSystemEvent::RightButton
                                                               : 0;
        Mouse(system, window.get(), type, tabSet->windowX + px, tabSet->windowY + py, held);
        ASSERT_TRUE(Drain(system));
    }
    static bool Visible(NControl* control) { return control->GetFlag(NControlFlag::Visible); }
    static bool Enabled(NControl* control) { return control->GetFlag(NControlFlag::Enabled); }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NScrollingTestSupport::ChangeCounter counter;
};

TEST_F(TabSets, ScrollingRowFollowsTheWidthsAndOverlaps) {
    NTabSet* tabSet = Add(400, {40, 60, 50});
    Show();
    const NRect c = tabSet->clientRect;
    ASSERT_TRUE(Visible(tabSet->downButton));
    EXPECT_GE(c.left, tabSet->downButton->x + tabSet->downButton->width) << "the row starts after the Down button";
    EXPECT_LT(c.right, tabSet->upButton->x);
    const int32_t l = c.left;
    const NRect expected[] = {
        {l, c.top, l + 51, c.bottom}, {l + 50, c.top, l + 121, c.bottom}, {l + 120, c.top, l + 181, c.bottom}};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tabSet->GetTabRect(i), expected[i]) << i;
        const NRect content = tabSet->GetTabContentRect(expected[i]);
        EXPECT_EQ(content, (NRect{expected[i].left + 6, c.top, expected[i].right - 6, c.bottom}));
    }
    struct Probe {
        int32_t x;
        int32_t tab;
    };
    // A point in an overlap is the left tab's.
    const Probe probes[] = {{l - 1, -1},  {l, 0},       {l + 50, 0},  {l + 51, 0},  {l + 52, 1},
                            {l + 121, 1}, {l + 122, 2}, {l + 181, 2}, {l + 182, -1}};
    for (const Probe& p : probes) EXPECT_EQ(tabSet->TabAtPoint(p.x, c.top), p.tab) << p.x;
    EXPECT_EQ(tabSet->GetCursorAt(l + 10, c.top), static_cast<int32_t>(NStdCursor::Link));
    EXPECT_EQ(tabSet->GetCursorAt(l + 300, c.top), static_cast<int32_t>(NStdCursor::Arrow));
    EXPECT_EQ(tabSet->GetGrowDirections(), 3);

    // Room for the widest caption's tab.
    int32_t widest = 0;
    int32_t tallest = 0;
    {
        NMeasuringScope scope(*tabSet);
        ASSERT_NE(scope.Drawer(), nullptr);
        for (const NTabSet::Tab& tab : tabSet->tabs) {
            int32_t tw = 0;
            int32_t th = 0;
            tab.caption->ComputeSize(*scope.Drawer(), tw, th);
            widest = std::max(widest, tw);
            tallest = std::max(tallest, th);
        }
    }
    int32_t w = 0;
    int32_t h = 0;
    tabSet->GetMinimalContentSize(w, h);
    EXPECT_EQ(w, widest + 12);
    EXPECT_EQ(h, tallest);
    tabSet->SetFitAllButtons(true);
    h = 0;
    tabSet->GetMinimalContentSize(w, h);
    EXPECT_EQ(w, 3 * (widest + 12) - 2 * 2);
}

TEST_F(TabSets, FitAllSharesTheWidthWithoutButtons) {
    NTabSet* tabSet = Add(400, {10, 20, 30, 40}, true);
    Show();
    EXPECT_FALSE(Visible(tabSet->downButton));
    EXPECT_FALSE(Visible(tabSet->upButton));
    ASSERT_EQ(tabSet->clientRect.left, 0);
    ASSERT_EQ(tabSet->clientRect.right, 399);
    // g = 399 - 30 - 12 = 357.
    const int32_t lefts[] = {0, 99, 198, 297};
    const int32_t rights[] = {101, 200, 299, 399};
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(tabSet->GetTabRect(i).left, lefts[i]) << i;
        EXPECT_EQ(tabSet->GetTabRect(i).right, rights[i]) << i;
    }
    EXPECT_EQ(tabSet->GetGrowDirections(), 0);
    // Scrolling again: the buttons come back and narrow the row.
    tabSet->SetFitAllButtons(false);
    Relayout(tabSet);
    EXPECT_TRUE(Visible(tabSet->downButton));
    EXPECT_TRUE(Visible(tabSet->upButton));
    EXPECT_GT(tabSet->clientRect.left, 0);
}

TEST_F(TabSets, WithoutTabsNothingIsShownOrMeasured) {
    NTabSet* tabSet = Add(300, {});
    Show();
    int32_t w = 5;
    int32_t h = 5;
    tabSet->GetMinimalContentSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_FALSE(Visible(tabSet->downButton));
    EXPECT_FALSE(Visible(tabSet->upButton));
    EXPECT_EQ(tabSet->GetTabRect(0), tabSet->clientRect);
    EXPECT_EQ(tabSet->TabAtPoint(5, 5), -1);
    // Only the background: no tab painted.
    const NColor flat = NTestStyle::FlatColor(NControlType::TabSet, tabSet->GetVisualState());
    EXPECT_EQ(Pixel(system, window.get(), tabSet->windowX + 150, tabSet->windowY + 12).Word(), flat.Word());
    tabSet->SetValue(NValueLink<int32_t>(3), false);
    EXPECT_EQ(tabSet->GetSelected(), 0);
}

TEST_F(TabSets, SetValueClampsSwitchesPagesAndNotifiesOnAChange) {
    // The first tab actualises the set before the window shows; later ones wait for it.
    NControl* hidden = AddChild(window.get(), NString("hidden"), 10, 40, 200, 100);
    NControl* second = AddChild(window.get(), NString("second"), 10, 40, 200, 100);
    hidden->SetVisible(false);
    NTabSet* early = Add(400, {});
    early->AddTab(NContentData::CreateSharedFromText("one", 24), hidden, 40);
    EXPECT_TRUE(Visible(hidden));
    early->AddTab(NContentData::CreateSharedFromText("two", 24), second, 40);
    EXPECT_TRUE(Visible(second));
    delete early;

    NTabSet* tabSet = Add(400, {40, 40, 40}, false, true);
    Show();
    auto pagesShown = [&] {
        std::vector<bool> shown;
        for (const NTabSet::Tab& tab : tabSet->tabs) shown.push_back(Visible(tab.page));
        return shown;
    };
    EXPECT_EQ(pagesShown(), (std::vector<bool>{true, false, false}));
    struct Step {
        int32_t value;
        bool notify;
        int32_t selected;
        int32_t changes;
    };
    const Step steps[] = {{7, true, 2, 1}, {2, true, 2, 0}, {-5, true, 0, 1}, {1, false, 1, 0}, {1, true, 1, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        tabSet->SetValue(NValueLink<int32_t>(s.value), s.notify);
        EXPECT_EQ(tabSet->GetSelected(), s.selected);
        EXPECT_EQ(TakeChanges(), s.changes);
        std::vector<bool> expected(3, false);
        expected[size_t(s.selected)] = true;
        EXPECT_EQ(pagesShown(), expected);
    }
    // Bound to an outside integer: its value, clamped, at once.
    int32_t outside = 12;
    tabSet->SetValue(NValueLink<int32_t>(&outside), false);
    EXPECT_EQ(outside, 2);
    EXPECT_EQ(pagesShown(), (std::vector<bool>{false, false, true}));
    // Changed behind the tab set's back to something outside the tabs: nothing breaks, no page shows.
    outside = 40;
    tabSet->Actualise();
    tabSet->Invalidate();
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(pagesShown(), (std::vector<bool>{false, false, false}));
    NSystemEvent left;
    left.type = NSystemEvent::KeyDown;
    left.key = NKeyCode::Left;
    EXPECT_EQ(tabSet->OnEvent(&left), 1);
    EXPECT_EQ(outside, 2);
}

TEST_F(TabSets, TheWindowShowsTheSelectedPageOnceSelected) {
    NTabSet* tabSet = Add(400, {});
    std::vector<Recorder<NControl>*> pages;
    for (const uint8_t red : {200, 40}) {
        auto* page = AddChild<Recorder<NControl>>(window.get(), NString("page"), 10, 40, 200, 100);
        page->colour = NColor::FromRGBA(red, 90, 90);
        tabSet->AddTab(NContentData::CreateSharedFromText("tab", 24), page, 40);
        pages.push_back(page);
    }
    Show();
    for (const int32_t selected : {1, 0, 1}) {
        SCOPED_TRACE(selected);
        tabSet->SetValue(NValueLink<int32_t>(selected), true);
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(Pixel(system, window.get(), pages[0]->windowX + 50, pages[0]->windowY + 50),
                  pages[size_t(selected)]->colour);
    }
}

TEST_F(TabSets, MouseAndKeysSelect) {
    NTabSet* tabSet = Add(400, {40, 60, 50}, false, true);
    Show();
    const NRect c = tabSet->clientRect;
    At(tabSet, NSystemEvent::MouseMove, tabSet->GetTabRect(1).left + 20, 12);
    EXPECT_EQ(tabSet->hovered, 1);
    At(tabSet, NSystemEvent::LeftDown, tabSet->GetTabRect(2).left + 20, 12);
    EXPECT_EQ(tabSet->GetSelected(), 2);
    EXPECT_EQ(tabSet->hovered, 2) << "a press tracks the hovered tab as a move does";
    At(tabSet, NSystemEvent::LeftUp, tabSet->GetTabRect(2).left + 20, 12);
    EXPECT_EQ(tabSet->GetSelected(), 2);
    // The release ends the press's mouse capture, which takes the hover away until the pointer moves.
    EXPECT_EQ(tabSet->hovered, -1);
    At(tabSet, NSystemEvent::MouseMove, tabSet->GetTabRect(2).left + 20, 12);
    EXPECT_EQ(tabSet->hovered, 2);
    EXPECT_EQ(TakeChanges(), 1);
    // Beyond the last tab: nothing selected.
    At(tabSet, NSystemEvent::LeftDown, c.left + 250, 12);
    EXPECT_EQ(tabSet->GetSelected(), 2);
    EXPECT_EQ(tabSet->hovered, -1);
    EXPECT_EQ(TakeChanges(), 0);

    struct Step {
        uint32_t key;
        int32_t selected;
        int32_t changes;
    };
    const Step steps[] = {{NKeyCode::Right, 2, 0},
                          {NKeyCode::Left, 1, 1},
                          {NKeyCode::Left, 0, 1},
                          {NKeyCode::Left, 0, 0},
                          {NKeyCode::Right, 1, 1}};
    for (const Step& s : steps) {
        NSystemEvent down;
        down.type = NSystemEvent::KeyDown;
        down.key = s.key;
        NSystemEvent up = down;
        up.type = NSystemEvent::KeyUp;
        EXPECT_EQ(tabSet->OnEvent(&down), 1);
        EXPECT_EQ(tabSet->OnEvent(&up), 1);
        EXPECT_EQ(tabSet->GetSelected(), s.selected);
        EXPECT_EQ(TakeChanges(), s.changes);
    }
    tabSet->SetFocus();
    Key(system, window.get(), NKeyCode::Right);
    EXPECT_EQ(TakeChanges(), 1);
    EXPECT_EQ(tabSet->GetSelected(), 2);
}

TEST_F(TabSets, RightClickOffersEveryTabInAMenu) {
    NTabSet* fit = Add(200, {30, 30}, true);
    Show();
    At(fit, NSystemEvent::RightDown, 20, 12);
    At(fit, NSystemEvent::RightUp, 20, 12);
    EXPECT_EQ(fit->tabMenu, nullptr) << "no menu in fit-all mode";
    delete fit;

    NTabSet* tabSet = Add(500, {40, 40, 40, 40});
    Relayout(tabSet);
    At(tabSet, NSystemEvent::RightDown, tabSet->clientRect.left + 20, 12);
    At(tabSet, NSystemEvent::RightUp, tabSet->clientRect.left + 20, 12);
    NMenu* menu = tabSet->tabMenu.get();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetId(), NString("MixerModeMenu"));
    ASSERT_EQ(menu->GetCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(menu->GetItemAt(i)->value, uint64_t(i));
        EXPECT_EQ(menu->GetItemAt(i)->content.Get(), tabSet->tabs[i].caption.Get()) << "the tab's own caption";
    }
    bool shown = false;
    system.IsVisible(menu, shown);
    ASSERT_TRUE(shown);
    system.AdvanceClock(500);
    const NRect row = menu->GetItemRect(2);
    Mouse(system, menu, NSystemEvent::LeftDown, (row.left + row.right) / 2, (row.top + row.bottom) / 2,
          NSystemEvent::LeftButton);
    Mouse(system, menu, NSystemEvent::LeftUp, (row.left + row.right) / 2, (row.top + row.bottom) / 2);
    EXPECT_EQ(TakeChanges(), 1);
    EXPECT_EQ(tabSet->GetSelected(), 2);

    // A second menu replaces the first; dismissed, it leaves the selection alone.
    At(tabSet, NSystemEvent::RightUp, tabSet->clientRect.left + 20, 12);
    ASSERT_NE(tabSet->tabMenu.get(), nullptr);
    Key(system, tabSet->tabMenu.get(), NKeyCode::Escape);
    EXPECT_EQ(TakeChanges(), 0);
    EXPECT_EQ(tabSet->GetSelected(), 2);
}

TEST_F(TabSets, TheRowScrollsTheTabIntoViewAndNeverPastTheLastTab) {
    // Four tabs of 112 pixels, starting 110 apart, on a row of 250.
    NTabSet* tabSet = Add(378, {100, 100, 100, 100});
    Show();
    const NRect c = tabSet->clientRect;
    ASSERT_EQ(c.right - c.left + 1, 250) << "buttons of the style's default width, 60, and the layout space, 4";
    struct Step {
        const char* what;
        int32_t startOffset;  // -1: as left by the previous step
        int32_t tab;
        int32_t offset;
        bool down, up;  // the buttons enabled afterwards
    };
    const Step steps[] = {
        {"first tab", 0, 0, 0, false, true},
        // Tab 0 still holds the probe point just inside the row's left edge.
        {"a tab past the right edge comes in by its right edge", -1, 2, 82, false, true},
        {"the last tab", -1, 3, 192, true, false},
        {"a tab left of the row comes in by its left edge", -1, 0, 0, false, true},
        {"no room is left after the last tab", 300, 3, 192, true, false},
        {"never below 0", 5, 0, 0, false, true},
        {"an index outside the tabs only pulls the row back", 400, 9, 192, true, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.startOffset >= 0) tabSet->scrollOffset = s.startOffset;
        tabSet->EnsureTabVisible(s.tab);
        EXPECT_EQ(tabSet->scrollOffset, s.offset);
        tabSet->UpdateScrollButtons();
        EXPECT_EQ(Enabled(tabSet->downButton), s.down);
        EXPECT_EQ(Enabled(tabSet->upButton), s.up);
    }

    // Selecting scrolls the selected tab into view.
    tabSet->SetValue(NValueLink<int32_t>(3), false);
    EXPECT_EQ(tabSet->scrollOffset, 192);
    tabSet->SetValue(NValueLink<int32_t>(1), false);
    EXPECT_EQ(tabSet->scrollOffset, 110);

    // The buttons: "Up" brings the tab after the one at the right edge, "Down" the one before the tab at
    // the left edge.
    auto click = [&](NButton* button) {
        system.AdvanceClock(500);
        Click(system, window.get(), button->windowX + button->width / 2, button->windowY + button->height / 2);
        ASSERT_TRUE(Drain(system));
    };
    // A disabled button takes no click: the buttons follow the offset set here.
    tabSet->scrollOffset = 0;
    tabSet->UpdateScrollButtons();
    click(tabSet->upButton);
    EXPECT_EQ(tabSet->scrollOffset, 192);
    click(tabSet->upButton);
    EXPECT_EQ(tabSet->scrollOffset, 192) << "the last tab in view: no change";
    click(tabSet->downButton);
    EXPECT_EQ(tabSet->scrollOffset, 0) << "tab 1 sits at the left edge: tab 0 comes in";
    tabSet->ScrollTabsDown();
    EXPECT_EQ(tabSet->scrollOffset, 0) << "nothing to bring in";
    EXPECT_EQ(TakeChanges(), 0) << "scrolling selects nothing";

    // A tab wider than the row comes in by its left edge.
    NTabSet* wide = Add(378, {100, 300, 100});
    Relayout(wide);
    wide->EnsureTabVisible(1);
    EXPECT_EQ(wide->scrollOffset, 110);
    // In fit-all mode the offset stays; with one tab it returns to 0.
    wide->fitAllButtons = true;
    wide->scrollOffset = 50;
    wide->EnsureTabVisible(2);
    EXPECT_EQ(wide->scrollOffset, 50);
    NTabSet* single = Add(370, {100});
    single->scrollOffset = 50;
    single->EnsureTabVisible(0);
    EXPECT_EQ(single->scrollOffset, 0);
}

TEST_F(TabSets, HugeTabWidthsStayInRange) {
    NTabSet* tabSet = Add(400, {2147483647, 2147483647, 2147483647});
    Show();
    tabSet->SetValue(NValueLink<int32_t>(2), false);
    ASSERT_TRUE(Drain(system));
    EXPECT_GE(tabSet->scrollOffset, 0);
    for (int32_t i = 0; i < 3; ++i) EXPECT_LE(tabSet->GetTabRect(i).left, tabSet->GetTabRect(i).right) << i;
    tabSet->SetValue(NValueLink<int32_t>(0), false);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(tabSet->scrollOffset, 0);
    tabSet->SetFitAllButtons(true);
    ASSERT_TRUE(Drain(system));
    int32_t w = 0;
    int32_t h = 0;
    tabSet->GetMinimalContentSize(w, h);
    EXPECT_GT(w, 0);
    EXPECT_EQ(tabSet->TabAtPoint(tabSet->clientRect.right, 5), 2);
}

TEST_F(TabSets, TheSelectedTabIsPaintedOverItsNeighbours) {
    NTabSet* tabSet = Add(400, {40, 60, 50});
    tabSet->SetValue(NValueLink<int32_t>(1), false);
    Show();
    const int32_t wx = tabSet->windowX;
    const int32_t wy = tabSet->windowY;
    const NRect first = tabSet->GetTabRect(0);
    const NRect second = tabSet->GetTabRect(1);
    const NColor selected = NTestStyle::FlatColor(NControlType::TabSet, 1);
    const NColor plain = NTestStyle::FlatColor(NControlType::TabSet, 0);
    // The overlap of tabs 0 and 1 shows tab 1; a decoration pixel of tab 0 outside the overlap shows tab 0.
    EXPECT_EQ(Pixel(system, window.get(), wx + second.left, wy + 1).Word(), selected.Word());
    EXPECT_EQ(Pixel(system, window.get(), wx + first.left + 1, wy + 1).Word(), plain.Word());
    tabSet->SetValue(NValueLink<int32_t>(0), false);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(Pixel(system, window.get(), wx + second.left, wy + 1).Word(), selected.Word());
    EXPECT_EQ(Pixel(system, window.get(), wx + second.right - 1, wy + 1).Word(), plain.Word());

    // Another control type: the selected tab is a solid block of the shape colour, its caption inverted.
    tabSet->controlType = NControlType::Control;
    tabSet->Invalidate();
    ASSERT_TRUE(Drain(system));
    const NColor shape = NTestStyle::FlatColor(NControlType::Control, tabSet->GetVisualState());
    EXPECT_EQ(Pixel(system, window.get(), wx + first.left + 1, wy + 1).Word(), shape.Word());
    EXPECT_NE(Pixel(system, window.get(), wx + second.right - 1, wy + 1).Word(), shape.Word());
    EXPECT_FALSE(tabSet->GetFlag(NControlFlag::InvertBackground));
}

// The pointer over the selected tab paints it with the hover bit, as it does the other tabs.
TEST_F(TabSets, TheSelectedTabShowsTheHoverLook) {
    struct RecordingTabs : NTabSet {
        using NTabSet::NTabSet;
        void DrawTabContent(NDrawer& drawer, int32_t index, const NRect& rect, uint8_t state) override {
            if (index >= 0 && index < 3) states[index] = state;
            NTabSet::DrawTabContent(drawer, index, rect, state);
        }
        uint8_t states[3] = {};
    };
    auto* tabSet = new RecordingTabs(window.get(), NString("tabs"), false);  // owned by the window
    tabSet->x = tabSet->y = 10;
    tabSet->width = 400;
    tabSet->height = 24;
    tabSet->SetFlag(NControlFlag::AbsolutePosition);
    tabSet->UpdateWindowPosition();
    for (int32_t i = 0; i < 3; ++i)
        tabSet->AddTab(NContentData::CreateSharedFromString(NString("t") + NString::FormatInteger(i, 10), 24), nullptr,
                       50);
    tabSet->SetValue(NValueLink<int32_t>(1), false);
    Show();
    auto pointAt = [&](int32_t i) {
        const NRect tab = tabSet->GetTabRect(i);
        Mouse(system, window.get(), NSystemEvent::MouseMove, tabSet->windowX + (tab.left + tab.right) / 2,
              tabSet->windowY + tabSet->ShownHeight() / 2);
        ASSERT_TRUE(Drain(system));
    };
    for (const int32_t pointed : {0, 1, 2}) {
        SCOPED_TRACE(pointed);
        pointAt(pointed);
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ((tabSet->states[i] & NVisualState::Highlighted) != 0, i == pointed) << "tab " << i;
    }
}

TEST_F(TabSets, DefinitionReadsTheTabsAndTheMode) {
    RegisterTabCreators();
    struct Case {
        const char* xml;
        std::vector<int32_t> sizes;  // 0: the caption's own width
        bool fitAll;
    };
    const Case cases[] = {
        {"<tabset><items><item text=\"One\" size=\"0\"/><Item text=\"Two\" size=\"80\"/><item text=\"Three\"/>"
         "</items></tabset>",
         {0, 80, 0},
         false},
        {"<TABSET fitallbuttons=\"1\"><ITEMS><item text=\"A\" size=\"-40\"/><other/></ITEMS></TABSET>", {0}, true},
        {"<tabset fitallbuttons=\"0\"/>", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto definition = NScrollingTestSupport::Parse(std::string("<window>") + c.xml + "</window>");
        NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
        auto* tabSet = dynamic_cast<NTabSet*>(window->children[window->children.Count() - 1]);
        ASSERT_NE(tabSet, nullptr);
        EXPECT_EQ(tabSet->GetFitAllButtons(), c.fitAll);
        ASSERT_EQ(tabSet->GetTabCount(), int32_t(c.sizes.size()));
        NMeasuringScope scope(*tabSet);
        ASSERT_NE(scope.Drawer(), nullptr);
        for (int32_t i = 0; i < tabSet->GetTabCount(); ++i) {
            const NTabSet::Tab& tab = tabSet->tabs[i];
            EXPECT_EQ(tab.page, nullptr);
            int32_t w = 0;
            int32_t h = 0;
            tab.caption->ComputeSize(*scope.Drawer(), w, h);
            EXPECT_GT(w, 0);
            EXPECT_EQ(tab.width, c.sizes[size_t(i)] != 0 ? c.sizes[size_t(i)] : w) << i;
        }
        // The definition keeps an "items" element, empty when it had none.
        NXMLItem* element = definition->SubItem(0);
        ASSERT_GE(element->SubItemCount(), 1);
        EXPECT_EQ(element->SubItem(0)->GetName().CompareNoCase(NString("items")), 0);
        if (c.sizes.empty()) {
            EXPECT_EQ(element->SubItem(0)->SubItemCount(), 0);
        }
        delete tabSet;
    }
}

TEST_F(TabSets, SavedStateRoundTripsAndHostileStateIsClamped) {
    NTabSet* tabSet = Add(400, {40, 40, 40}, false, true);
    Show();
    tabSet->SetValue(NValueLink<int32_t>(2), false);
    NXMLItem state;
    EXPECT_TRUE(tabSet->SaveState(&state));
    EXPECT_EQ(state.GetAttributeOrDefault(NString("selected"), NString()), NString("2"));
    NTabSet* other = Add(400, {40, 40, 40}, false, true);
    other->LoadState(&state);
    EXPECT_EQ(other->GetSelected(), 2);
    EXPECT_TRUE(Visible(other->tabs[2].page));
    EXPECT_FALSE(Visible(other->tabs[0].page));

    struct Case {
        const char* xml;
        int32_t selected;
    };
    const Case cases[] = {
        {"<s/>", 1},
        {"<s selected=\"1\"/>", 1},
        {"<s selected=\"7\"/>", 2},
        {"<s selected=\"-4\"/>", 0},
        {"<s selected=\"2x\"/>", 2},
        {"<s selected=\"junk\"/>", 0},
        {"<s selected=\"99999999999999999999\"/>", 0},
        {"<s selected=\"2147483647\"/>", 2},
        {"<s selected=\"-2147483648\"/>", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        other->SetValue(NValueLink<int32_t>(1), false);
        auto element = NScrollingTestSupport::Parse(c.xml);
        other->LoadState(element.get());
        EXPECT_EQ(other->GetSelected(), c.selected);
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(Visible(other->tabs[i].page), i == c.selected) << i;
    }
    EXPECT_EQ(TakeChanges(), 0) << "restoring fires no change event";

    NTabSet* empty = Add(400, {});
    auto element = NScrollingTestSupport::Parse("<s selected=\"3\"/>");
    empty->LoadState(element.get());
    EXPECT_EQ(empty->GetSelected(), 0);
}

TEST_F(TabSets, TheSelectedPagesShortcutsTakeTheirKeys) {
    NTabSet* tabSet = Add(400, {40, 40}, false, true);
    TabSetShortcutLog log;
    NKeyboardShortcut shortcut;
    shortcut.key = 0x53;
    shortcut.modifiers = NSystemEvent::Ctrl;
    NEventBase::ConnectMember(&tabSet->tabs[1].page->keyboardShortcuts, &log, &TabSetShortcutLog::OnShortcut, shortcut);
    Show();
    NSystemEvent press;
    press.type = NSystemEvent::KeyDown;
    press.key = 0x53;
    press.modifiers = NSystemEvent::Ctrl;
    NSystemEvent release = press;
    release.type = NSystemEvent::KeyUp;
    EXPECT_EQ(tabSet->PreprocessWindowEvent(nullptr, &press), 0) << "the page of tab 0 has no shortcuts";
    tabSet->SetValue(NValueLink<int32_t>(1), false);
    EXPECT_EQ(tabSet->PreprocessWindowEvent(nullptr, &press), 1);
    EXPECT_EQ(tabSet->PreprocessWindowEvent(nullptr, &release), 1);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(log.keys, std::vector<int32_t>{0x53});
    press.modifiers = 0;
    EXPECT_EQ(tabSet->PreprocessWindowEvent(nullptr, &press), 0);
    NSystemEvent move;
    move.type = NSystemEvent::MouseMove;
    EXPECT_EQ(tabSet->PreprocessWindowEvent(nullptr, &move), 0);
}

TEST_F(TabSets, HelpDescribesTheTabSet) {
    NTabSet* tabSet = Add(400, {40});
    NXMLItem plain;
    tabSet->GetHelpInfo(plain);
    EXPECT_FALSE(plain.HasAttribute(NString("info")));
    EXPECT_EQ(plain.GetAttributeOrDefault(NString("controlname"), NString()), NString("Tab-set"));
    EXPECT_EQ(plain.GetAttributeOrDefault(NString("control"), NString()),
              NString("Tab-set is typically used whereever there is too much to edit, but not enough space to fit. It "
                      "can be also used to switch between possible alternatives."));
    const char* const hints[] = {
        "<control>Left mouse button</control> selects a tab.",
        "<control>Right mouse button</control> shows a menu containing all of the tabs. This can be useful when "
        "there are too many of them and cannot fit in the control.",
        "<control>Left and right arrows</control> select neighboring tab.",
        "Click on one of the buttons on the border to scroll in the control and show currently invisible tabs.",
    };
    ASSERT_EQ(plain.SubItemCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(plain.SubItem(i)->name, NString("controlitem"));
        EXPECT_EQ(plain.SubItem(i)->text, NString(hints[i]));
    }
    tabSet->SetHelp(NString("Pages"));
    NXMLItem own;
    tabSet->GetHelpInfo(own);
    EXPECT_EQ(own.GetAttributeOrDefault(NString("info"), NString()), NString("Pages"));
    EXPECT_TRUE(tabSet->downButton->GetFlag(NControlFlag::UseParentHelp));
    EXPECT_FALSE(tabSet->upButton->GetFlag(NControlFlag::TabStop));
    EXPECT_EQ(tabSet->downButton->GetId(), NString("Down"));
    EXPECT_EQ(tabSet->upButton->GetId(), NString("Up"));
}

}  // namespace
