// The interval graph's geometry: hit tests at named pixels, keeping the borders ordered, the cursor query
// and the interval buttons; its help paragraphs; its mouse editing and its painting.

#include "controls/graphs/NGraphIntervals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "controls/graphs/NGraphEditor.h"
#include "core/text/NStringTestSupport.h"
#include "core/threads/NEvent.h"
#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawerToNBitmap.h"
#include "core/NTabletMode.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "streams/xml/NXMLItem.h"
#include "values/NValueNumber.h"

namespace {

using namespace NGuiTestSupport;
using IntervalsNumber = NValueNumber<double, double, 0, 0>;

// A graph over an editor whose plot runs from pixel 100 to 300 across (1 pixel = 0.005) and from 200 (value 0)
// up to 100 (value 1).
class IntervalGeometry : public ::testing::Test {
protected:
    IntervalGeometry() : session(new NTestStyle) {
        window = MakeWindow(u"window", 0, 0, 400, 300);
        editor = new NGraphEditor(window.get(), u"graph");
        editor->plotRect = NRect{100, 100, 300, 200};
        editor->AddGraph(&graph, false);
    }
    ~IntervalGeometry() override {
        window.reset();
        graph.borders.Clear();
    }
    void Build(const std::vector<double>& borderPositions, const std::vector<double>& intervalValues) {
        for (double p : borderPositions) {
            values.push_back(std::make_unique<IntervalsNumber>(NValueLink<double>(p), 0.0, 1.0));
            graph.borders.AddPointer(values.back().get());
        }
        for (double v : intervalValues) {
            auto interval = std::make_unique<NGraphIntervals::Interval>();
            if (!std::isnan(v)) {
                values.push_back(std::make_unique<IntervalsNumber>(NValueLink<double>(v), 0.0, 1.0));
                interval->value = values.back().get();
            }
            graph.intervals.Add(std::move(interval));
        }
    }
    double Border(int32_t i) const { return graph.borders[i]->GetNormalized(); }
    static int32_t Cursor(NStdCursor c) { return static_cast<int32_t>(c); }
    // Hands the graph an event at a point of the editor; then runs what it posted.
    int32_t Send(uint32_t type, int32_t x, int32_t y, uint8_t modifiers = 0, int32_t wheel = 0) {
        NSystemEvent event;
        event.type = type;
        event.x = editor->windowX + x;
        event.y = editor->windowY + y;
        event.modifiers = modifiers;
        event.wheel = wheel;
        const int32_t used = graph.OnEvent(*editor, event);
        ExecuteQueuedEvents(GetGlobalEventProcessor());
        return used;
    }

    Session session;
    std::unique_ptr<NWindow> window;
    NGraphEditor* editor = nullptr;
    NGraphIntervals graph;
    std::vector<std::unique_ptr<IntervalsNumber>> values;
};

TEST_F(IntervalGeometry, FindsBordersAndIntervalsAtNamedPixels) {
    Build({0.25, 0.5, 0.75}, {0.2, 0.4, 0.6, 0.8});  // borders at pixels 150, 200, 250
    struct Case {
        int32_t x;
        int32_t border;
        int32_t interval;
    };
    const Case cases[] = {
        {146, 0, 0}, {154, 0, 1}, {145, -1, 0}, {155, -1, 1}, {150, 0, 1},
        {204, 1, 2}, {196, 1, 1}, {120, -1, 0}, {290, -1, 3}, {300, -1, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(graph.FindBorderAt(*editor, {c.x, 150}), c.border) << c.x;
        EXPECT_EQ(graph.FindIntervalAt(*editor, {c.x, 150}), c.interval) << c.x;
    }
}

TEST_F(IntervalGeometry, IntervalsWithoutBordersOrWithoutAnyAnswerTheirEdgeCases) {
    EXPECT_EQ(graph.FindIntervalAt(*editor, {150, 150}), -1);
    EXPECT_EQ(graph.GetCursorAt(*editor, 150, 150), -1);
    Build({}, {0.5});
    EXPECT_EQ(graph.FindIntervalAt(*editor, {150, 150}), 0);
    EXPECT_EQ(graph.FindBorderAt(*editor, {150, 150}), -1);
}

TEST_F(IntervalGeometry, ValueAndCentreHandlesTakeLessThanFourPixels) {
    Build({0.25, 0.75}, {0.5, 0.25, std::nan("")});  // interval 1's value at pixel y 175; handles at 150
    struct Case {
        int32_t interval, x, y;
        bool onValue, onCentre;
    };
    const Case cases[] = {
        {1, 200, 175, true, false},  {1, 200, 178, true, false},  {1, 200, 179, false, false},
        {1, 200, 171, false, false}, {1, 200, 150, false, true},  {1, 203, 153, false, true},
        {1, 204, 150, false, false}, {1, 200, 154, false, false}, {0, 125, 150, true, false},
        {2, 275, 150, false, false},  // no value, and the last interval has no centre handle
    };
    for (const Case& c : cases) {
        EXPECT_EQ(graph.IsOnIntervalValue(*editor, c.interval, {c.x, c.y}), c.onValue) << c.interval << " " << c.y;
        EXPECT_EQ(graph.IsOnIntervalCentre(*editor, c.interval, {c.x, c.y}), c.onCentre) << c.interval << " " << c.x;
    }
    EXPECT_FALSE(graph.IsOnIntervalCentre(*editor, 0, {125, 150}));  // first interval: no handle either
}

TEST_F(IntervalGeometry, KeepsBordersOrderedWithAMinimumGap) {
    struct Case {
        std::vector<double> before;
        int32_t moved;
        double to;
        std::vector<double> after;
    };
    const Case cases[] = {
        {{0.3, 0.5, 0.7}, 1, 0.8, {0.3, 0.8, 0.80001}},
        {{0.3, 0.5, 0.7}, 1, 0.1, {0.09999, 0.1, 0.7}},
        {{0.3, 0.5, 0.7}, 1, 0.6, {0.3, 0.6, 0.7}},
        // Border 0 cannot go below 0: the forward pass from border 1 moves the moved border instead.
        {{0.00001, 0.00002}, 1, 0.0, {0.00001, 0.00002}},
        // Nor above 1.
        {{0.5, 0.99999, 1.0}, 0, 1.0, {1.0, 0.99999, 1.0}},
    };
    for (const Case& c : cases) {
        values.clear();
        graph.borders.Clear();
        graph.intervals.Clear();
        Build(c.before, {});
        graph.borders[c.moved]->SetNormalized(c.to);
        graph.KeepBordersOrdered(c.moved);
        for (size_t i = 0; i < c.after.size(); ++i) EXPECT_NEAR(Border(int32_t(i)), c.after[i], 1e-12) << i;
    }
}

TEST_F(IntervalGeometry, CursorFollowsDragsThenBordersButtonsHandlesAndValues) {
    Build({0.25, 0.75}, {0.5, 0.25, 0.5});
    auto button = std::make_unique<NGraphIntervals::Button>(NValueLink<bool>(), NSharedContent(), NSharedContent(), 0);
    button->rect = NRect{180, 110, 190, 120};
    graph.intervals[1]->buttons.Add(std::move(button));
    struct Case {
        int32_t x, y, cursor;
    };
    const Case cases[] = {
        {152, 175, Cursor(NStdCursor::ArrowLR)},
        {185, 115, Cursor(NStdCursor::Link)},
        {200, 150, Cursor(NStdCursor::Link)},
        {210, 176, Cursor(NStdCursor::ArrowUD)},
        {210, 190, -1},
        {185, 125, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(graph.GetCursorAt(*editor, c.x, c.y), c.cursor) << c.x << "," << c.y;
    graph.SetFlags(NGraph::KindState16);
    EXPECT_EQ(graph.GetCursorAt(*editor, 210, 190), Cursor(NStdCursor::Arrow));
    graph.movedInterval = 1;
    EXPECT_EQ(graph.GetCursorAt(*editor, 0, 0), Cursor(NStdCursor::Hollow));
    graph.draggedBorder = 0;
    EXPECT_EQ(graph.GetCursorAt(*editor, 0, 0), Cursor(NStdCursor::ArrowLR));
    graph.draggedValue = 2;
    EXPECT_EQ(graph.GetCursorAt(*editor, 0, 0), Cursor(NStdCursor::ArrowUD));
}

TEST_F(IntervalGeometry, ButtonsKeepTheirBindingAndOwnTheirPictures) {
    bool outside = false;
    NSharedContent picture = NSharedContent::Create();
    const NValueLink<bool> bound(&outside);
    NGraphIntervals::Button toOutside(bound, picture, picture, 7);
    EXPECT_EQ(toOutside.variable.pointer, &outside);
    EXPECT_EQ(toOutside.kind, 7);
    EXPECT_TRUE(toOutside.rect.IsEmpty());
    // Private copies: the shared picture is untouched.
    EXPECT_NE(toOutside.pictures[0].Get(), picture.Get());
    EXPECT_NE(toOutside.pictures[0].Get(), toOutside.pictures[1].Get());
    EXPECT_EQ(picture->flags & NContentData::ExplicitBorders, 0);
    EXPECT_NE(toOutside.pictures[0]->flags & NContentData::ExplicitBorders, 0);
    EXPECT_EQ(toOutside.pictures[1]->borderX, 0);
    EXPECT_EQ(toOutside.pictures[1]->alignment, 0);

    const NValueLink<bool> own(true);
    NGraphIntervals::Button withOwn(own, NSharedContent(), NSharedContent(), 0);
    EXPECT_TRUE(withOwn.variable.RefersToSelf());
    EXPECT_TRUE(*withOwn.variable.pointer);
}

TEST_F(IntervalGeometry, HelpDescribesTheIntervalGestures) {
    NXMLItem help;
    graph.AddHelpInfo(help);
    ASSERT_EQ(help.SubItemCount(), 3);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(NStringTestSupport::Utf8(help.SubItem(i)->name), "controlitem");
        texts.push_back(NStringTestSupport::Utf8(help.SubItem(i)->text));
    }
    const std::string opening = "<control>Left mouse button</control> can be used to select an interval.";
    const std::string ending = "Hold <control>Ctrl</control> to get more precision.";
    EXPECT_EQ(texts[0].rfind(opening, 0), 0u) << texts[0];
    EXPECT_EQ(texts[0].substr(texts[0].size() - ending.size()), ending) << texts[0];
    EXPECT_EQ(texts[1], "<control>Left mouse button click on a selected interval</control> deselects the interval.");
    EXPECT_EQ(texts[2], "<control>Mouse wheel</control> modifies intercal vertical value.");
}

// Clicks select the interval under them when the graph is selectable; with Toggle a click on the selected
// interval deselects it. The selection is written into the owner's variable and posted.
TEST_F(IntervalGeometry, ClicksSelectIntervals) {
    Build({0.25, 0.75}, {0.2, 0.2, 0.2});
    int32_t selected = 0;
    graph.selectedIndex = &selected;
    std::vector<int32_t> posted;
    struct Listener : NEventTarget {
        std::vector<int32_t>* seen;
        void On(NOnNotifyParams* p) { seen->push_back(p->code); }
    } listener;
    listener.seen = &posted;
    NEventBase::ConnectMember(&graph.selectionChangedEvent, &listener, &Listener::On);
    struct Case {
        uint32_t flags;
        int32_t x;
        int32_t selected;  // after the click
        bool used;
    };
    const Case cases[] = {
        {0, 200, 0, false},                           // not selectable: the click is not the graph's
        {NGraphIntervals::Selectable, 200, 1, true},  // the middle interval
        {NGraphIntervals::Selectable, 200, 1, true},  // again: stays selected
        {NGraphIntervals::Selectable | NGraphIntervals::Toggle, 200, -1, true},  // toggles off
        {NGraphIntervals::Selectable | NGraphIntervals::Toggle, 290, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        graph.SetFlags(NGraphIntervals::Selectable | NGraphIntervals::Toggle, false);
        graph.SetFlags(c.flags);
        graph.selectionChanged = false;
        posted.clear();
        EXPECT_EQ(Send(NSystemEvent::LeftDown, c.x, 190) != 0, c.used);
        EXPECT_EQ(Send(NSystemEvent::LeftUp, c.x, 190) != 0, c.used);
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(graph.selectionChanged, c.used);
        EXPECT_EQ(posted, c.used ? std::vector<int32_t>{c.selected} : std::vector<int32_t>{});
    }
    // Outside the plot nothing is selected.
    EXPECT_EQ(Send(NSystemEvent::LeftDown, 50, 150), 0);
}

// Drags move a border, an interval's value or a whole interval (by its centre handle); with Ctrl every pixel
// is a fine step, and a border stops at either end. The owner hears of each moved border and value at once.
TEST_F(IntervalGeometry, DragsMoveBordersValuesAndIntervals) {
    struct Case {
        const char* name;
        NVector2DT<int32_t> press;
        NVector2DT<int32_t> to;
        bool ctrl;
        double border0, border1, value1;
    };
    // Borders at 0.25 and 0.75 (pixels 150, 250), interval 1's value 0.25 (pixel y 175), handles at y 150.
    const Case cases[] = {
        {"border", {150, 120}, {170, 130}, false, 0.35, 0.75, 0.25},
        {"border, fine", {150, 120}, {160, 120}, true, 0.252, 0.75, 0.25},
        {"border pushes its neighbour", {150, 120}, {290, 120}, false, 0.95, 0.95001, 0.25},
        {"border against the end, fine", {250, 120}, {1700, 120}, true, 0.25, 1.0, 0.25},
        {"value", {220, 175}, {240, 155}, false, 0.25, 0.75, 0.45},
        {"value, fine", {220, 175}, {220, 165}, true, 0.25, 0.75, 0.26},
        {"interval across", {200, 150}, {220, 150}, false, 0.35, 0.85, 0.25},
        {"interval widened", {200, 150}, {200, 140}, false, 0.2, 0.8, 0.25},
        {"interval, fine across", {200, 150}, {210, 150}, true, 0.252, 0.752, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        values.clear();
        graph.borders.Clear();
        graph.intervals.Clear();
        Build({0.25, 0.75}, {0.5, 0.25, 0.5});
        std::vector<int32_t> moved;
        struct Listener : NEventTarget {
            std::vector<int32_t>* seen;
            void On(NOnNotifyParams* p) { seen->push_back(p->code); }
        } borders, values1;
        borders.seen = &moved;
        std::vector<int32_t> changed;
        values1.seen = &changed;
        NEventBase::ConnectMember(&graph.borderMoved, &borders, &Listener::On);
        NEventBase::ConnectMember(&graph.valueChanged, &values1, &Listener::On);
        const uint8_t keys = c.ctrl ? NSystemEvent::Ctrl : 0;
        EXPECT_EQ(Send(NSystemEvent::LeftDown, c.press.x, c.press.y, keys), 1);
        EXPECT_EQ(Send(NSystemEvent::MouseMove, c.to.x, c.to.y, keys), 1);
        EXPECT_EQ(Send(NSystemEvent::LeftUp, c.to.x, c.to.y, keys), 1);
        EXPECT_NEAR(Border(0), c.border0, 1e-9);
        EXPECT_NEAR(Border(1), c.border1, 1e-9);
        EXPECT_NEAR(graph.intervals[1]->value->GetNormalized(), c.value1, 1e-9);
        EXPECT_EQ(graph.draggedBorder, -1);
        EXPECT_EQ(graph.draggedValue, -1);
        EXPECT_EQ(graph.movedInterval, -1);
        EXPECT_EQ(changed.empty(), c.value1 == 0.25);
        EXPECT_EQ(moved.empty(), c.value1 != 0.25);
    }
    // A move without a press drags nothing.
    EXPECT_EQ(Send(NSystemEvent::MouseMove, 200, 150), 0);
}

// A Ctrl-drag of an interval, sent through the window system, puts the pointer back where the press was, so
// that every move counts from there; in tablet mode (a pen) the pointer stays where it is and the press point
// follows it.
TEST_F(IntervalGeometry, ACtrlDragOfAnIntervalPutsThePointerBackUnlessInTabletMode) {
    NWindowSystemOffscreen& system = session.System();
    editor->width = 400;
    editor->height = 300;
    editor->UpdateWindowPosition();
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    struct Case {
        bool tablet;
        int32_t pointerX;
        double border0;
    };
    // Borders at 0.25 and 0.75; the press on the interval's centre handle, moves 10 and 20 pixels across:
    // 0.0002 a pixel from the press point.
    for (const Case& c : {Case{false, 0, 0.256}, Case{true, 20, 0.254}}) {
        SCOPED_TRACE(c.tablet);
        values.clear();
        graph.borders.Clear();
        graph.intervals.Clear();
        Build({0.25, 0.75}, {0.5, 0.25, 0.5});
        SetTabletModeFlag(c.tablet);
        const uint8_t held = NSystemEvent::Ctrl | NSystemEvent::LeftButton;
        const int32_t x = editor->windowX + static_cast<int32_t>((graph.BorderPixel(0) + graph.BorderPixel(1)) / 2.0);
        const int32_t y = editor->windowY + static_cast<int32_t>(graph.transform.y.ToPixel(graph.centreHandleHeight));
        Mouse(system, window.get(), NSystemEvent::LeftDown, x, y, held);
        Mouse(system, window.get(), NSystemEvent::MouseMove, x + 10, y, held);
        ASSERT_TRUE(Drain(system));
        Mouse(system, window.get(), NSystemEvent::MouseMove, x + 20, y, held);
        ASSERT_TRUE(Drain(system));
        NVector2DT<int> pointer;
        system.GetWindowCursorPos(window.get(), pointer);
        Mouse(system, window.get(), NSystemEvent::LeftUp, x + 20, y, NSystemEvent::Ctrl);
        ASSERT_TRUE(Drain(system));
        SetTabletModeFlag(false);
        EXPECT_EQ(pointer.x, x + c.pointerX);
        EXPECT_EQ(pointer.y, y);
        EXPECT_NEAR(Border(0), c.border0, 1e-9);
        EXPECT_NEAR(Border(1), c.border0 + 0.5, 1e-9);
    }
}

// The wheel steps the value of the interval under the pointer by 0.01 a notch; smaller deltas count as one.
TEST_F(IntervalGeometry, WheelStepsTheValueUnderThePointer) {
    struct Case {
        int32_t delta;
        double value;
    };
    for (const Case& c : {Case{60, 0.51}, Case{120, 0.51}, Case{240, 0.52}, Case{-30, 0.49}, Case{-360, 0.47}}) {
        values.clear();
        graph.borders.Clear();
        graph.intervals.Clear();
        Build({0.5}, {0.5, std::nan("")});
        EXPECT_EQ(Send(NSystemEvent::Wheel, 150, 120, 0, c.delta), 1) << c.delta;
        EXPECT_NEAR(graph.intervals[0]->value->GetNormalized(), c.value, 1e-12) << c.delta;
        EXPECT_EQ(Send(NSystemEvent::Wheel, 250, 120, 0, c.delta), 0) << "no value to step";
    }
}

// A button click, a right click and a double click on a value are posted with where they happened; a press
// on a button starts no drag.
TEST_F(IntervalGeometry, ButtonsRightClicksAndDoubleClicksArePosted) {
    Build({0.5}, {0.5, 0.5});
    graph.intervals[1]->buttons.Add(
        std::make_unique<NGraphIntervals::Button>(NValueLink<bool>(), NSharedContent(), NSharedContent(), 2));
    graph.intervals[1]->buttons[0]->rect = NRect{210, 105, 220, 115};
    struct Listener : NEventTarget {
        std::vector<NVector2DT<int32_t>> items;
        std::vector<int32_t> codes;
        void OnItem(NOnItemParams<NVector2DT<int32_t>>* p) { items.push_back(p->item); }
        void OnCode(NOnNotifyParams* p) { codes.push_back(p->code); }
    } buttons, rights, doubles;
    NEventBase::ConnectMember(&graph.buttonClicked, &buttons, &Listener::OnItem);
    NEventBase::ConnectMember(&graph.rightClicked, &rights, &Listener::OnItem);
    NEventBase::ConnectMember(&graph.valueDoubleClicked, &doubles, &Listener::OnCode);

    EXPECT_EQ(Send(NSystemEvent::LeftDown, 215, 110), 1);
    EXPECT_EQ(graph.draggedValue, -1);
    EXPECT_EQ(Send(NSystemEvent::LeftUp, 215, 110), 1);
    ASSERT_EQ(buttons.items.size(), 1u);
    EXPECT_EQ(buttons.items[0].x, 1);
    EXPECT_EQ(buttons.items[0].y, 0);

    EXPECT_EQ(Send(NSystemEvent::RightDown, 130, 160), 1);
    EXPECT_EQ(Send(NSystemEvent::RightUp, 130, 160), 1);
    ASSERT_EQ(rights.items.size(), 1u);
    EXPECT_EQ(rights.items[0].x, 130);
    EXPECT_EQ(rights.items[0].y, 160);

    EXPECT_EQ(Send(NSystemEvent::LeftDoubleClick, 260, 150), 1);
    EXPECT_EQ(Send(NSystemEvent::LeftDoubleClick, 260, 170), 0);  // off the value line
    EXPECT_EQ(doubles.codes, std::vector<int32_t>{1});
}

// An interval's buttons form a row (or, with the vertical bit, a column) inside it, 3 pixels from its edges
// and from each other, placed by the first button's bits at the start, at the end or in the middle; a button
// without room is neither drawn nor hit.
TEST_F(IntervalGeometry, TheFirstButtonsPlacementPlacesTheRow) {
    NWindowSystemOffscreen& system = session.System();
    Build({0.5}, {0.5, 0.5});
    editor->width = 400;
    editor->height = 300;
    editor->UpdateWindowPosition();
    NBitmap face(NVector2DT<int>{10, 10}, false);
    const NSharedContent picture = NContentData::CreateSharedWithBitmap(&face, 0);
    bool off = false;
    for (int32_t k = 0; k < 2; ++k)
        graph.intervals[0]->buttons.Add(
            std::make_unique<NGraphIntervals::Button>(NValueLink<bool>(&off), picture, picture, uint8_t(k)));
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    // The first button's corner for each placement, from the inner area (the interval's pixel columns as
    // painted and the plot's rows, less 3 pixels), and the step to the second button.
    using Button = NGraphIntervals::Button;
    struct Case {
        const char* name;
        uint8_t placement;
        int32_t (*left)(const NRect& inner);
        int32_t (*top)(const NRect& inner);
        int32_t dx, dy;
    };
    constexpr int32_t run = 2 * 10 + 3;
    const auto start = [](const NRect& inner) { return inner.left; };
    const auto top = [](const NRect& inner) { return inner.top; };
    const Case cases[] = {
        {"row at the start", Button::TowardsStart, start, top, 13, 0},
        {"row at the end", Button::TowardsEnd, [](const NRect& inner) { return inner.right - run + 1; }, top, 13, 0},
        {"row in the middle", 0,
         [](const NRect& inner) { return inner.left + (inner.right - inner.left + 1 - run) / 2; }, top, 13, 0},
        {"column at the top", Button::Vertical | Button::TowardsStart, start, top, 0, 13},
        {"column at the bottom", Button::Vertical | Button::TowardsEnd, start,
         [](const NRect& inner) { return inner.bottom - run + 1; }, 0, 13},
        {"column in the middle", Button::Vertical, start,
         [](const NRect& inner) { return inner.top + (inner.bottom - inner.top + 1 - run) / 2; }, 0, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph.intervals[0]->buttons[0]->placement = c.placement;
        editor->Invalidate();
        ASSERT_TRUE(Drain(system));
        const int32_t x0 = static_cast<int32_t>(std::floor(graph.IntervalLeft(0)));
        const int32_t x1 = static_cast<int32_t>(std::floor(graph.BorderPixel(0)));
        ASSERT_GT(x1 - x0, 2 * run);
        const NRect inner{x0 + 3, editor->plotRect.top + 3, x1 - 3, editor->plotRect.bottom - 3};
        ASSERT_GT(inner.bottom - inner.top, 2 * run);
        const NRect first = graph.intervals[0]->buttons[0]->rect;
        const NRect second = graph.intervals[0]->buttons[1]->rect;
        EXPECT_EQ(first.left, c.left(inner));
        EXPECT_EQ(first.top, c.top(inner));
        EXPECT_EQ(first.right - first.left + 1, 10);
        EXPECT_EQ(first.bottom - first.top + 1, 10);
        EXPECT_EQ(second.left, first.left + c.dx);
        EXPECT_EQ(second.top, first.top + c.dy);
    }
    // A column longer than the plot is high shows the buttons that fit and no button past its end, whose
    // click lands in the axis below the plot.
    graph.intervals[0]->buttons[0]->placement = Button::Vertical | Button::TowardsStart;
    while (graph.intervals[0]->buttons.Count() < 30)
        graph.intervals[0]->buttons.Add(std::make_unique<Button>(NValueLink<bool>(&off), picture, picture, uint8_t(0)));
    editor->Invalidate();
    ASSERT_TRUE(Drain(system));
    const int32_t bottom = editor->plotRect.bottom - 3;
    ASSERT_GT(editor->plotRect.top + 3 + 30 * 13, bottom);
    for (int32_t k = 0; k < 30; ++k) {
        const NRect r = graph.intervals[0]->buttons[k]->rect;
        const bool fits = editor->plotRect.top + 3 + k * 13 + 9 <= bottom;
        EXPECT_EQ(r.IsEmpty(), !fits) << k;
        if (!r.IsEmpty()) {
            EXPECT_LE(r.bottom, bottom) << k;
        }
    }
    // Too narrow an interval shows no button.
    graph.borders[0]->SetNormalized(0.01);
    editor->Invalidate();
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(graph.intervals[0]->buttons[0]->rect.IsEmpty());
}

// The selected interval lies under a veil of the graph's colour; the dragged border's text is the hint.
TEST_F(IntervalGeometry, PaintsTheSelectionAndTheDraggedBordersText) {
    Build({0.5}, {0.5, 0.5});
    int32_t selected = 1;
    graph.selectedIndex = &selected;
    graph.ownColor = NColor::FromRGBA(0, 0, 200, 255);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(session.System()));
    editor->plotRect = NRect{100, 100, 300, 200};
    graph.UpdateTransform(*editor);
    NBitmap picture(NVector2DT<int>{400, 300}, false);
    NDrawerToNBitmap drawer(picture);
    drawer.FillRectangle(NRect{0, 0, 399, 299}, NColor::FromRGBA(255, 255, 255, 255), NColorOp::Copy);
    graph.Draw(*editor, drawer);
    const NColor plain = picture.PixelAt(150, 180);
    const NColor veiled = picture.PixelAt(250, 180);
    EXPECT_EQ(plain.red, 255);
    EXPECT_LT(veiled.red, 255);
    EXPECT_GT(veiled.blue, veiled.red);
    // Outside the plot nothing is painted.
    EXPECT_EQ(picture.PixelAt(250, 220).red, 255);

    EXPECT_EQ(Send(NSystemEvent::LeftDown, 200, 120), 1);
    editor->pointText = NString();
    graph.Draw(*editor, drawer);
    EXPECT_EQ(editor->pointText, graph.borders[0]->GetDisplayText());
    Send(NSystemEvent::LeftUp, 200, 120);
}

}  // namespace
