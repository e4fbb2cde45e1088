// The envelope graph's context menu on the off-screen window system: a right click on an envelope editor opens
// it, what it offers for the chosen points, its controls changing the points and announcing the change, its
// closing buttons, the step sequencer, and the type pictures. Modal loops are driven by scripts.

#include "shapes/gui/envelopes/NEnvelopeGraphMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "controls/buttons/NButton.h"
#include "controls/buttons/NCheckBox.h"
#include "controls/graphs/NGraphEditor.h"
#include "controls/tabs/NSelector.h"
#include "core/threads/NLock.h"
#include "shapes/gui/envelopes/NEnvelopeEditor.h"
#include "shapes/gui/NStepSequencerEditor.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"

using namespace NGuiTestSupport;

namespace {

struct EnvelopeGraphMenuChanges : NEventTarget {
    void On(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

NControl* EnvelopeGraphMenuFind(NControl* root, const char* id) {
    for (NControl* child : root->children) {
        if (child->id == NString(id)) return child;
        if (NControl* found = EnvelopeGraphMenuFind(child, id)) return found;
    }
    return nullptr;
}

// The last top-level window opened, as T (null when it is not one).
template <class T>
T* EnvelopeGraphMenuTopWindow(Session& session) {
    const NList<NControl*>& windows = session.Root().topLevelWindows;
    return windows.IsEmpty() ? nullptr : dynamic_cast<T*>(windows[windows.Count() - 1]);
}

// A graph lock that can never be taken.
struct EnvelopeGraphMenuRefusingLock final : NSynchronizer {
    int32_t Lock(int32_t) override { return NotAcquired; }
    void Unlock() override {}
};

// Runs what was posted, and what that posted.
void EnvelopeGraphMenuRunQueue() {
    for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
}

// An envelope editor control over ten points (x = 0, 0.1, ... 0.9 at y = 0.5) on ranges 0..1.
class EnvelopeGraphMenuTest : public ::testing::Test {
protected:
    EnvelopeGraphMenuTest() : session(new NTestStyle), system(session.System()) {
        for (int32_t i = 0; i < 10; ++i) envelope.points.Add(NEnvelopePoint(i / 10.0, 0.5));
        window = MakeWindow(u"window", 0, 0, 500, 400);
        control = new NEnvelopeEditorControl(window.get(), NString("Envelope"), &envelope);
        window->SetClientControl(control);
        NEventBase::ConnectMember(&control->graph.changeEvent, &changes, &EnvelopeGraphMenuChanges::On);
        window->Show(nullptr);
        EXPECT_TRUE(Drain(system));
    }
    ~EnvelopeGraphMenuTest() override {
        window.reset();
        EnvelopeGraphMenuRunQueue();
    }
    NEnvelopeGraph& Graph() { return control->graph; }
    NGraphEditor& Editor() { return *control->graphEditor; }
    NList<NEnvelopePoint*> Points(std::vector<int32_t> indices) {
        NList<NEnvelopePoint*> points;
        for (int32_t i : indices) points.Add(&envelope.points[i]);
        return points;
    }
    // The "Clear" button of one of the menu's two panels.
    static NButton* PanelButton(NEnvelopeGraphMenu& menu, const char* panel) {
        NControl* owner = EnvelopeGraphMenuFind(&menu, panel);
        return owner == nullptr ? nullptr : dynamic_cast<NButton*>(EnvelopeGraphMenuFind(owner, "Clear"));
    }
    // Editor pixels of an envelope position.
    int32_t Px(double x) { return EnvelopePixelRound(Graph().mapping.XToPixel(x)); }
    int32_t Py(double y) { return EnvelopePixelRound(Graph().mapping.YToPixel(y)); }

    Session session;
    NWindowSystemOffscreen& system;
    NEnvelope envelope;
    std::unique_ptr<NWindow> window;
    NEnvelopeEditorControl* control = nullptr;
    EnvelopeGraphMenuChanges changes;
};

TEST_F(EnvelopeGraphMenuTest, ARightClickOnTheEditorOpensTheMenuForTheChosenPoints) {
    struct Case {
        const char* what;
        double x, y;              // where the right button is released
        std::vector<int> chosen;  // selected beforehand
        const char* caption;
        bool insert;
    };
    const Case cases[] = {
        {"empty space, nothing selected", 0.55, 0.9, {}, "Properties of all points", true},
        {"empty space, three selected", 0.55, 0.9, {1, 4, 7}, "Properties of 3 points", true},
        {"on a point", 0.3, 0.5, {}, "Point properties", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t i = 0; i < envelope.points.Count(); ++i) envelope.points[i].Flags &= ~NEnvelopePoint::Selected;
        for (int i : c.chosen) envelope.points[i].Flags |= NEnvelopePoint::Selected;
        bool shown = false;
        Script script(system, {[&] {
                          auto* menu = EnvelopeGraphMenuTopWindow<NEnvelopeGraphMenu>(session);
                          ASSERT_NE(menu, nullptr);
                          shown = true;
                          EXPECT_EQ(menu->GetId(), NString("EnvelopeMenu"));
                          EXPECT_EQ(menu->GetCaption(), NString(c.caption));
                          EXPECT_EQ(EnvelopeGraphMenuFind(menu, "Insert") != nullptr, c.insert);
                          for (const char* id : {"DrawingMode", "Locked", "StepSequencer", "Randomize", "Clear",
                                                 "Curvature", "Smoothing", "okbutton"})
                              EXPECT_NE(EnvelopeGraphMenuFind(menu, id), nullptr) << id;
                          NWindow::Close(menu, 2);
                      }});
        Mouse(system, window.get(), NSystemEvent::RightDown, control->graphEditor->windowX + Px(c.x),
              control->graphEditor->windowY + Py(c.y), NSystemEvent::RightButton);
        Mouse(system, window.get(), NSystemEvent::RightUp, control->graphEditor->windowX + Px(c.x),
              control->graphEditor->windowY + Py(c.y));
        ASSERT_TRUE(Drain(system));
        EXPECT_TRUE(shown);
        system.AdvanceClock(1000);  // the next press is no double click
    }
    EXPECT_EQ(envelope.points.Count(), 10);
}

TEST_F(EnvelopeGraphMenuTest, OffersWhatThePointsAndTheEditorAllow) {
    struct Case {
        const char* what;
        std::vector<int32_t> points;
        bool offerInsert;
        int32_t maximumPoints;
        bool gridX, gridY;
        bool insert, insertEnabled, distribute, rowFour, snapX, snapY;
    };
    const Case cases[] = {
        {"three points, both grids", {1, 2, 3}, true, 100, true, true, true, true, true, true, true, true},
        {"two points, insert at the maximum", {1, 2}, true, 10, true, false, true, false, false, true, true, false},
        {"one point, no insert, no grid", {5}, false, 100, false, false, false, false, false, true, false, false},
        {"no points", {}, true, 100, false, true, true, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Graph().maximumPointCount = c.maximumPoints;
        if (!c.gridX) Editor().gridX.values.Clear();
        if (!c.gridY) Editor().gridY.values.Clear();
        if (c.gridX && Editor().gridX.values.IsEmpty()) Editor().gridX.values.Add(0.5);
        if (c.gridY && Editor().gridY.values.IsEmpty()) Editor().gridY.values.Add(0.5);
        const NList<NEnvelopePoint*> points = Points(c.points);
        NEnvelopeGraphMenu menu(Editor(), Graph(), 10, 10, points, c.offerInsert);
        NControl* insert = EnvelopeGraphMenuFind(&menu, "Insert");
        ASSERT_EQ(insert != nullptr, c.insert);
        if (insert != nullptr) {
            EXPECT_EQ(insert->GetFlag(NControlFlag::Enabled), c.insertEnabled);
        }
        EXPECT_EQ(EnvelopeGraphMenuFind(&menu, "Distribute") != nullptr, c.distribute);
        EXPECT_EQ(EnvelopeGraphMenuFind(&menu, "Randomize") != nullptr, c.rowFour);
        EXPECT_EQ(menu.typeSelector != nullptr, c.rowFour);
        EXPECT_EQ(menu.snapXBox != nullptr, c.snapX);
        EXPECT_EQ(menu.snapYBox != nullptr, c.snapY);
        EXPECT_EQ(menu.okButton, EnvelopeGraphMenuFind(&menu, "okbutton"));
        if (menu.typeSelector != nullptr) {
            EXPECT_EQ(menu.typeSelector->GetCount(), 12);
        }
    }
    // A one-point envelope is "all points", never "Point properties".
    NEnvelope single;
    single.points.Add(NEnvelopePoint(0.5, 0.5));
    control->SetExternalItemList(&single);
    NList<NEnvelopePoint*> only;
    only.Add(&single.points[0]);
    NEnvelopeGraphMenu menu(Editor(), Graph(), 10, 10, only, false);
    EXPECT_EQ(menu.GetCaption(), NString("Properties of all points"));
    control->SetExternalItemList(&envelope);
}

TEST_F(EnvelopeGraphMenuTest, ControlsChangeTheMenusPointsAndAnnounceIt) {
    envelope.points[2].c = 0.4;
    envelope.points[3].SmoothX1 = 0.3;
    envelope.points[2].Flags &= ~NEnvelopePoint::LockSides;
    const NEnvelopePoint outside = envelope.points[4];
    const NList<NEnvelopePoint*> points = Points({2, 3});
    NEnvelopeGraphMenu menu(Editor(), Graph(), 10, 10, points, true);
    EXPECT_FALSE(menu.lockedBox->GetState());
    EXPECT_FALSE(menu.lockSidesBox->GetState());  // from the first menu point
    EnvelopeGraphMenuRunQueue();
    changes.count = 0;

    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<bool(const NEnvelopePoint&)> holds;
    };
    const Case cases[] = {
        {"Locked", [&] { menu.lockedBox->Toggle(); },
         [](const NEnvelopePoint& p) { return (p.Flags & NEnvelopePoint::Locked) != 0; }},
        {"Lock sides", [&] { menu.lockSidesBox->Toggle(); },
         [](const NEnvelopePoint& p) { return (p.Flags & NEnvelopePoint::LockSides) != 0; }},
        {"Proportional off", [&] { menu.proportionalBox->Toggle(); },
         [](const NEnvelopePoint& p) { return (p.Flags & NEnvelopePoint::Proportional) == 0; }},
        {"Faster smoothing", [&] { menu.fasterSmoothingBox->Toggle(); },
         [](const NEnvelopePoint& p) { return p.SmoothingType == 1; }},
        {"Sines", [&] { menu.typeSelector->SetValue(NValueLink<int32_t>(11), true); },
         [](const NEnvelopePoint& p) { return p.Type == EnvelopeSines; }},
        {"Clear curvature", [&] { PanelButton(menu, "Curvature")->Click(0, 0); },
         [](const NEnvelopePoint& p) { return p.c == 0.0 && p.cx == 0.0; }},
        {"Clear smoothing", [&] { PanelButton(menu, "Smoothing")->Click(0, 0); },
         [](const NEnvelopePoint& p) { return p.SmoothX1 == 0.0 && p.SmoothX2 == 0.0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        changes.count = 0;
        c.act();
        EnvelopeGraphMenuRunQueue();
        EXPECT_TRUE(c.holds(envelope.points[2]));
        EXPECT_TRUE(c.holds(envelope.points[3]));
        EXPECT_EQ(changes.count, 1);
    }
    // A point outside the menu kept everything.
    EXPECT_EQ(envelope.points[4].Flags, outside.Flags);
    EXPECT_EQ(envelope.points[4].Type, outside.Type);
    EXPECT_EQ(envelope.points[4].SmoothingType, outside.SmoothingType);
    // A locked menu point no longer follows a drag; a point outside the menu still does.
    NEnvelopeGraphEditorView view(Editor());
    for (const int32_t index : {2, 6}) {
        const int32_t x = Px(envelope.points[index].x), y = Py(envelope.points[index].y);
        EXPECT_TRUE(Graph().PressLeft(view, x, y, true, NEnvelopeGraphKeys{}));
        Graph().MoveMouse(view, x, y - 30, NEnvelopeGraphKeys{});
        Graph().ReleaseLeft(view, NEnvelopeGraphKeys{});
    }
    EXPECT_EQ(envelope.points[2].y, 0.5);
    EXPECT_GT(envelope.points[6].y, 0.5);

    // A graph lock that cannot be taken: the handler gives up without a change.
    EnvelopeGraphMenuRefusingLock refusing;
    Graph().lock = &refusing;
    EnvelopeGraphMenuRunQueue();  // what the press posted
    changes.count = 0;
    menu.lockedBox->Toggle();
    EnvelopeGraphMenuRunQueue();
    EXPECT_NE(envelope.points[2].Flags & NEnvelopePoint::Locked, 0u);
    EXPECT_EQ(changes.count, 0);
    Graph().lock = nullptr;

    // The envelope's switches: no change events.
    changes.count = 0;
    menu.drawingModeBox->Toggle();
    EnvelopeGraphMenuRunQueue();
    EXPECT_TRUE(envelope.DrawingMode);
    EXPECT_EQ(changes.count, 0);

    // The window's own change notification announces a change of the graph.
    static_cast<NControl&>(menu).NotifyChanged();
    EnvelopeGraphMenuRunQueue();
    EXPECT_EQ(changes.count, 1);
}

TEST_F(EnvelopeGraphMenuTest, DistributeSpacesTheMenusPointsAndRandomizeMovesOnlyY) {
    envelope.points.Clear();
    for (double x : {0.0, 0.1, 0.7, 1.0}) envelope.points.Add(NEnvelopePoint(x, 0.5));
    const NList<NEnvelopePoint*> points = Points({0, 1, 2, 3});
    NEnvelopeGraphMenu menu(Editor(), Graph(), 10, 10, points, true);
    static_cast<NButton*>(EnvelopeGraphMenuFind(&menu, "Distribute"))->Click(0, 0);
    EnvelopeGraphMenuRunQueue();
    EXPECT_EQ(envelope.points[0].x, 0.0);
    EXPECT_DOUBLE_EQ(envelope.points[1].x, 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(envelope.points[2].x, 2.0 / 3.0);
    EXPECT_EQ(envelope.points[3].x, 1.0);

    std::vector<double> xs;
    for (int32_t i = 0; i < envelope.points.Count(); ++i) xs.push_back(envelope.points[i].x);
    for (int32_t round = 0; round < 20; ++round) {
        static_cast<NButton*>(EnvelopeGraphMenuFind(&menu, "Randomize"))->Click(0, 0);
        EnvelopeGraphMenuRunQueue();
    }
    bool moved = false;
    for (int32_t i = 0; i < envelope.points.Count(); ++i) {
        EXPECT_EQ(envelope.points[i].x, xs[size_t(i)]);
        EXPECT_GE(envelope.points[i].y, 0.0);
        EXPECT_LE(envelope.points[i].y, 1.0);
        moved |= envelope.points[i].y != 0.5;
    }
    EXPECT_TRUE(moved);
}

TEST_F(EnvelopeGraphMenuTest, ClosingButtonsInsertAndClearPoints) {
    envelope.points[0].Flags |= NEnvelopePoint::FixedX;
    envelope.points[1].Flags |= NEnvelopePoint::FixedY;
    envelope.points[2].Flags |= NEnvelopePoint::Locked;
    struct Case {
        const char* button;
        int32_t result;
        int32_t pointsAfter;
    };
    const Case cases[] = {{"Insert", NEnvelopeGraphMenu::InsertPointResult, 11},
                          {"Clear", NEnvelopeGraphMenu::ClearPointsResult, 2},
                          {"okbutton", 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        NList<NEnvelopePoint*> points;
        Graph().CollectMenuPoints(points);
        NEnvelopeGraphMenu menu(Editor(), Graph(), Px(0.55), Py(0.8), points, true);
        Script script(system, {[&] { static_cast<NButton*>(EnvelopeGraphMenuFind(&menu, c.button))->Click(0, 0); }});
        changes.count = 0;
        EXPECT_EQ(menu.ExecuteMenu(), c.result);
        EnvelopeGraphMenuRunQueue();
        EXPECT_EQ(envelope.points.Count(), c.pointsAfter);
        EXPECT_EQ(changes.count, c.result == 1 ? 0 : 1);
    }
    // Inserted at the click, kept as the fixed ones were; the locked point went.
    EXPECT_EQ(envelope.points[0].Flags & NEnvelopePoint::FixedX, NEnvelopePoint::FixedX);
    EXPECT_EQ(envelope.points[1].Flags & NEnvelopePoint::FixedY, NEnvelopePoint::FixedY);
}

// A graph lock that notes, for every hold in which the envelope's point count changed (an edit, not a
// paint), whether the calling thread held the window's lock exclusively when it took the graph's.
struct EnvelopeGraphMenuOrderLock final : NSynchronizer {
    int32_t Lock(int32_t) override {
        holds.push_back({envelope->points.Count(), window->OwnWriteHolds() > 0});
        return Acquired;
    }
    void Unlock() override {
        const Hold hold = holds.back();
        holds.pop_back();
        if (envelope->points.Count() != hold.count) windowLockFirst.push_back(hold.windowLocked);
    }
    struct Hold {
        int32_t count;
        bool windowLocked;
    };
    NERWLock* window = nullptr;
    const NEnvelope* envelope = nullptr;
    std::vector<Hold> holds;
    std::vector<bool> windowLockFirst;
};

// With snapping on, inserting takes the window's lock (the grid) while the graph's lock is held: every road
// that inserts takes the window's lock first, so that the two are never taken the other way round.
TEST_F(EnvelopeGraphMenuTest, InsertingWithSnappingTakesTheWindowLockBeforeTheGraphs) {
    envelope.SnapToGridX = true;
    envelope.SnapToGridY = true;
    EnvelopeGraphMenuOrderLock order;
    order.window = Editor().GetWindowLock();
    order.envelope = &envelope;
    ASSERT_NE(order.window, nullptr);
    Graph().lock = &order;
    struct Road {
        const char* what;
        std::function<void()> insert;
    };
    const Road roads[] = {
        {"a middle-button press",
         [&] {
             const int32_t x = Editor().windowX + Px(0.55), y = Editor().windowY + Py(0.8);
             Mouse(system, window.get(), NSystemEvent::MiddleDown, x, y, NSystemEvent::MiddleButton);
             Mouse(system, window.get(), NSystemEvent::MiddleUp, x, y);
             ASSERT_TRUE(Drain(system));
         }},
        {"the menu's Insert point",
         [&] {
             NList<NEnvelopePoint*> points;
             Graph().CollectMenuPoints(points);
             NEnvelopeGraphMenu menu(Editor(), Graph(), Px(0.55), Py(0.8), points, true);
             Script script(system,
                           {[&] { static_cast<NButton*>(EnvelopeGraphMenuFind(&menu, "Insert"))->Click(0, 0); }});
             EXPECT_EQ(menu.ExecuteMenu(), NEnvelopeGraphMenu::InsertPointResult);
         }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        order.windowLockFirst.clear();
        const int32_t before = envelope.points.Count();
        road.insert();
        EnvelopeGraphMenuRunQueue();
        EXPECT_GT(envelope.points.Count(), before);
        ASSERT_FALSE(order.windowLockFirst.empty());
        for (size_t i = 0; i < order.windowLockFirst.size(); ++i) EXPECT_TRUE(order.windowLockFirst[i]) << i;
    }
    Graph().lock = nullptr;
}

TEST_F(EnvelopeGraphMenuTest, TheStepSequencerReplacesThePointsByStairsAndClosesTheMenu) {
    NList<NEnvelopePoint*> points;
    Graph().CollectMenuPoints(points);
    NEnvelopeGraphMenu menu(Editor(), Graph(), 10, 10, points, true);
    bool sequencerShown = false;
    Script script(system, {[&] { static_cast<NButton*>(EnvelopeGraphMenuFind(&menu, "StepSequencer"))->Click(0, 0); },
                           [&] {
                               auto* sequencer = EnvelopeGraphMenuTopWindow<NStepSequencerEditor>(session);
                               ASSERT_NE(sequencer, nullptr);
                               sequencerShown = true;
                               EXPECT_EQ(sequencer->GetId(), NString("EnvelopeStepSequencerEditor"));
                               EXPECT_EQ(sequencer->GetCaption(), NString("Step sequencer"));
                               sequencer->buttons.ok->Click(0, 0);
                           }});
    EXPECT_EQ(menu.ExecuteMenu(), 1);
    EXPECT_TRUE(sequencerShown);
    EnvelopeGraphMenuRunQueue();
    EXPECT_EQ(Graph().stepCount, 8);
    ASSERT_EQ(envelope.points.Count(), 8);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_DOUBLE_EQ(envelope.points[i].x, i / 8.0);
        EXPECT_EQ(envelope.points[i].y, 0.0);  // the graph's base value
        EXPECT_EQ(envelope.points[i].Type, EnvelopeStairs);
    }
    EXPECT_GE(changes.count, 1);
}

// The modal envelope editor window offers the same menu on its graph; "Clear points" empties the caller's
// envelope but for its fixed points.
TEST_F(EnvelopeGraphMenuTest, TheEnvelopeEditorWindowsGraphHasTheMenu) {
    NEnvelope edited;
    edited.AddRampPoints(0.0, 1.0);  // X-fixed ends
    edited.points.Insert(1, NEnvelopePoint(0.5, 0.2));
    NEnvelopeEditor shapeWindow(NString("shape"), NString("Shape"), edited);
    shapeWindow.SetFlag(NControlFlag::MoveToScreenCentre, false);
    shapeWindow.SetSize(500, 400);
    shapeWindow.Show(nullptr);
    ASSERT_TRUE(Drain(system));
    NGraphEditor& graphEditor = *shapeWindow.graphEditor;
    const int32_t x = graphEditor.windowX + EnvelopePixelRound(shapeWindow.graph.mapping.XToPixel(0.25));
    const int32_t y = graphEditor.windowY + EnvelopePixelRound(shapeWindow.graph.mapping.YToPixel(0.95));
    bool shown = false;
    system.AdvanceClock(1000);
    Script script(system, {[&] {
                      WakeOnExit wake{system};
                      auto* menu = EnvelopeGraphMenuTopWindow<NEnvelopeGraphMenu>(session);
                      ASSERT_NE(menu, nullptr);
                      shown = true;
                      EXPECT_EQ(menu->graph, &shapeWindow.graph);
                      static_cast<NButton*>(EnvelopeGraphMenuFind(menu, "Clear"))->Click(0, 0);
                  }});
    Mouse(system, &shapeWindow, NSystemEvent::RightDown, x, y, NSystemEvent::RightButton);
    Mouse(system, &shapeWindow, NSystemEvent::RightUp, x, y);
    ASSERT_TRUE(Drain(system));
    EXPECT_TRUE(shown);
    EXPECT_EQ(edited.points.Count(), 2);
    NWindow::Close(&shapeWindow, 1);
    ASSERT_TRUE(Drain(system));
}

TEST_F(EnvelopeGraphMenuTest, EachTypeHasARecognisablePicture) {
    const NList<NEnvelopePoint*> points = Points({1});
    NEnvelopeGraphMenu menu(Editor(), Graph(), 10, 10, points, true);
    EXPECT_EQ(menu.TypePicture(-1), nullptr);
    EXPECT_EQ(menu.TypePicture(EnvelopePointTypeCount), nullptr);
    for (int32_t type = 0; type < EnvelopePointTypeCount; ++type) {
        SCOPED_TRACE(type);
        const NBitmap* picture = menu.TypePicture(type);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->Size().x, 48);
        ASSERT_EQ(picture->Size().y, 48);
        // The curve starts at the lower left and ends at the upper right; the corners stay clear.
        EXPECT_GT(picture->PixelAt(3, 45).alpha, 0);
        // Pulses fall back to the base after each pulse.
        EXPECT_GT(picture->PixelAt(45, type == EnvelopePulses ? 45 : 3).alpha, 0);
        EXPECT_EQ(picture->PixelAt(0, 0).alpha, 0);
        EXPECT_EQ(picture->PixelAt(47, 47).alpha, 0);
        // The icon's floating-point pen is left at the line's end.
        EXPECT_EQ(picture->floatingPen.x, 45.0);
        EXPECT_EQ(picture->floatingPen.y, type == EnvelopePulses ? 45.0 : 3.0);
    }
}

}  // namespace
