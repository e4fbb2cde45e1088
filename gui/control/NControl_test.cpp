#include "gui/control/NControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/windows/NCaptionButton.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/layout/NLayout.h"

using NControlTestSupport::Place;

namespace {

std::string Ids(const NList<NControl*>& list) {
    std::string out;
    for (NControl* c : list) {
        if (!out.empty()) out += ',';
        for (int32_t i = 0; i < c->id.Length(); ++i) out += static_cast<char>(c->id[i]);
    }
    return out;
}

std::string Text(const NString& s) {
    std::string out;
    for (int32_t i = 0; i < s.Length(); ++i) out += static_cast<char>(s[i]);
    return out;
}

// A window with a lock, as windows are once initialised.
struct LockedWindow : NWindow {
    explicit LockedWindow(const char* name) : NWindow(nullptr, name) { windowLock.Set(new NERWLock, true); }
};

// Writes its name into a log when it is deleted.
struct Logged : NControl {
    Logged(NControl* parent, const char* name, std::vector<std::string>* log) : NControl(parent, name), log(log) {}
    ~Logged() override { log->push_back(Text(id)); }
    std::vector<std::string>* log;
};

struct LoggedLayout : NLayout {
    explicit LoggedLayout(std::vector<std::string>* log) : log(log) {}
    ~LoggedLayout() override { log->push_back("layout"); }
    void ReleaseControl(NControl* control) override { log->push_back("layout releases " + Text(control->id)); }
    std::vector<std::string>* log;
};

struct LoggedButton : NCaptionButton {
    explicit LoggedButton(std::vector<std::string>* log) : log(log) {}
    ~LoggedButton() override { log->push_back("button"); }
    std::vector<std::string>* log;
};

}  // namespace

// ---- Control tree ----------------------------------------------------------------------------------

TEST(NControlTree, ControlsWithoutAnIdAreNumberedByTheCounter) {
    NControl first(nullptr, NString());
    NControl second(nullptr, NString());
    NControl named(nullptr, "named");
    const int64_t n = first.id.ToInteger(10);
    EXPECT_EQ(Text(first.id), std::to_string(n)) << "plain decimal text";
    EXPECT_EQ(second.id.ToInteger(10), n + 1);
    EXPECT_EQ(Text(named.id), "named");
    NControl third(nullptr, NString());
    EXPECT_EQ(third.id.ToInteger(10), n + 2) << "a named control does not count";

    named.ResetDefaults();
    EXPECT_EQ(Text(named.id), "IDNotDefined");
    EXPECT_EQ(named.topWindow, nullptr);
}

// The GUI-wide default decides whether a control made or reset later closes its modal window when
// the window loses the activation; controls made before keep what they had.
TEST(NControlTree, TheCloseWhenDeactivatedDefaultReachesControlsMadeOrResetAfterIt) {
    ASSERT_FALSE(NControl::CloseWhenDeactivatedDefault.load()) << "off in the library";
    NControl before(nullptr, "before");
    EXPECT_FALSE(before.GetFlag(NControlFlag::ClosesOnFocusLoss));
    NControl::CloseWhenDeactivatedDefault.store(true);
    NControl after(nullptr, "after");
    EXPECT_TRUE(after.GetFlag(NControlFlag::ClosesOnFocusLoss));
    EXPECT_FALSE(before.GetFlag(NControlFlag::ClosesOnFocusLoss));
    before.ResetDefaults();
    EXPECT_TRUE(before.GetFlag(NControlFlag::ClosesOnFocusLoss));
    NControl::CloseWhenDeactivatedDefault.store(false);
    after.ResetDefaults();
    EXPECT_FALSE(after.GetFlag(NControlFlag::ClosesOnFocusLoss));
}

TEST(NControlTree, ChildrenJoinTheirParentAndShareItsTopWindow) {
    NControl window(nullptr, "window");
    auto* a = new NControl(&window, "a");
    auto* a1 = new NControl(a, "a1");
    auto* b = new NControl(&window, "b");
    EXPECT_EQ(Ids(window.children), "a,b");
    EXPECT_EQ(window.topWindow, &window);
    EXPECT_EQ(a1->topWindow, &window);
    EXPECT_EQ(b->parent, &window);
    EXPECT_TRUE(a1->GetFlag(NControlFlag::Visible));
    EXPECT_TRUE(a1->GetFlag(NControlFlag::EnablesChildren));
    EXPECT_FALSE(a1->GetFlag(NControlFlag::NotOwned));
    EXPECT_EQ(a1->maximalWidth, 2147483647);
    EXPECT_EQ(a1->layoutRatioX, 100);
    EXPECT_EQ(a1->captionFlags, 15);
    EXPECT_EQ(a1->frameBorderWidth, 6);
}

TEST(NControlTree, TheUserValueLivesUnderKeyZeroOfTheDataTable) {
    NControl control(nullptr, "c");
    EXPECT_EQ(control.GetUserValue(), -1);
    EXPECT_EQ(control.GetUserValue(7), 7);
    // Another record in the table is no user value, and a second value replaces the first.
    control.systemData.Attach(NSystemDataKey('T', 'E', 'S', 'T'), &control, false);
    EXPECT_EQ(control.GetUserValue(), -1);
    for (int32_t value : {0, 2, -1, 2147483647}) {
        control.SetUserValue(value);
        EXPECT_EQ(control.GetUserValue(5), value);
        EXPECT_NE(control.systemData.Get(0), nullptr);
    }
    EXPECT_EQ(control.systemData.UsedCount(), 2);
}

// Caption buttons are appended in order, inserted where asked, and all deleted at once.
TEST(NControlTree, CaptionButtonsAreAddedInsertedAndDeleted) {
    NControl control(nullptr, "c");
    for (const char* id : {"a", "b", "c"}) control.AddCaptionButton(new NCaptionButton(NString(id), NSharedContent()));
    control.InsertCaptionButton(1, new NCaptionButton(NString("x"), NSharedContent()));
    std::string order;
    for (NCaptionButton* button : control.captionButtons) order += Text(button->id);
    EXPECT_EQ(order, "axbc");
    control.DeleteCaptionButtons();
    EXPECT_EQ(control.captionButtons.Count(), 0);
    control.AddCaptionButton(new NCaptionButton(NString("d"), NSharedContent()));
    EXPECT_EQ(control.captionButtons.Count(), 1);
}

TEST(NControlTree, IdPathJoinsTheIdsOutermostFirst) {
    struct Case {
        const char* window;
        const char* panel;
        const char* knob;
        int32_t maxChars;
        const char* expected;
    };
    const Case cases[] = {
        {"window", "panel", "knob", 3, "win_pan_kno"},
        {"window", "panel", "knob", -1, "window_panel_knob"},
        {"window", "panel", "knob", 5, "windo_panel_knob"},
        {"window", "panel", "knob", 0, ""},  // every id cut to nothing
        {"window", "", "knob", -1, "window_knob"},
        {"", "", "knob", 2, "kn"},
        {"", "", "", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + "/" + c.panel + "/" + c.knob + " " + std::to_string(c.maxChars));
        NControl window(nullptr, "w");
        auto* panel = new NControl(&window, "p");
        auto* knob = new NControl(panel, "k");
        // Empty ids can only be given after construction: the constructor names such controls.
        window.id = c.window;
        panel->id = c.panel;
        knob->id = c.knob;
        EXPECT_EQ(Text(knob->GetIdPath(c.maxChars)), c.expected);
    }
}

TEST(NControlTree, DeleteChildrenKeepsWhatItShould) {
    struct Case {
        const char* name;
        int32_t start;
        const char* focused;  // id of the focused control before, or ""
        const char* remaining;
        bool focusDeleted;
    };
    // Children a, b (not owned), c; a has a child a1.
    const Case cases[] = {
        {"from 1 keeps the first and the not-owned", 1, "", "a,b", false},
        {"from 0 deletes everything", 0, "", "", false},
        {"from 2 deletes only c", 2, "", "a,b", false},
        {"past the end deletes nothing", 5, "", "a,b,c", false},
        {"focus on a deleted child", 1, "c", "a,b", true},
        {"focus inside a deleted child", 0, "a1", "", true},
        {"focus on a kept child", 1, "a1", "a,b", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        LockedWindow window("window");
        auto* a = new Logged(&window, "a", &log);
        auto* a1 = new Logged(a, "a1", &log);
        auto* b = new Logged(&window, "b", &log);
        b->SetFlag(NControlFlag::NotOwned);
        auto* cc = new Logged(&window, "c", &log);
        window.RebuildTabOrder();
        window.SetClientControl(a);
        a->SetFlag(NControlFlag::PlacedByLayout, false);
        window.layouts.AddPointer(new LoggedLayout(&log));
        for (NControl* f : {static_cast<NControl*>(a1), static_cast<NControl*>(cc)})
            if (Text(f->id) == c.focused) window.focusedControl = f;
        window.layoutOffsetX = 4;

        EXPECT_EQ(window.DeleteChildren(c.start), c.focusDeleted);
        EXPECT_EQ(Ids(window.children), c.remaining);
        EXPECT_EQ(window.clientControl, nullptr);
        EXPECT_TRUE(a == nullptr || c.start == 0 || a->GetFlag(NControlFlag::PlacedByLayout))
            << "the client control is marked placed before it is forgotten";
        EXPECT_TRUE(window.layouts.IsEmpty());
        EXPECT_EQ(window.nextInTab, nullptr);
        EXPECT_EQ(window.previousInTab, nullptr);
        EXPECT_EQ(window.layoutOffsetX, 0);
        if (c.focusDeleted) {
            EXPECT_EQ(window.focusedControl, nullptr);
        }
        // The remaining ring never points at a deleted control (ASan would report the walk).
        for (NControl* child : window.children)
            for (NControl* n = child->nextInTab; n != nullptr && n != child; n = n->nextInTab) ASSERT_NE(n, nullptr);
    }
}

TEST(NControlTree, DestructionRunsInOrder) {
    NControlTestSupport::Root root;
    std::vector<std::string> log;
    auto* window = new LockedWindow("window");
    window->SetFlag(NControlFlag::HasNativeWindow);
    window->SetFlag(NControlFlag::WindowShown);
    root.Get()->topLevelWindows.AddPointer(window);

    LockedWindow owned("owned");
    owned.SetFlag(NControlFlag::WindowShown);
    owned.SetFlag(NControlFlag::HasNativeWindow);
    owned.SetOwnerWindow(window);
    ASSERT_EQ(window->ownedWindows.Count(), 1);
    ASSERT_EQ(owned.ownerWindow, window);

    LockedWindow modal("modal");
    modal.SetFlag(NControlFlag::ShownModally);
    modal.SetOwnerWindow(window);

    auto* layout = new LoggedLayout(&log);
    window->layouts.AddPointer(layout);
    auto* child = new Logged(window, "child", &log);
    child->owningLayout = layout;
    new Logged(child, "grandchild", &log);
    window->InsertCaptionButton(5, new LoggedButton(&log));
    window->InsertCaptionButton(-1, new LoggedButton(&log));
    EXPECT_EQ(window->captionButtons.Count(), 2);
    root.style->onRelease = [&](NControl* c) { log.push_back("style releases " + Text(c->id)); };
    window->SetFlag(NControlFlag::TimerRunning);

    delete window;

    EXPECT_EQ(owned.ownerWindow, nullptr);
    EXPECT_FALSE(owned.GetFlag(NControlFlag::WindowShown)) << "an owned window is cancelled: closed";
    EXPECT_EQ(modal.ownerWindow, nullptr);
    EXPECT_EQ(root.windowSystem->Count("EndModal"), 1) << "a modal owned window ends its loop with 2";
    EXPECT_EQ(root.windowSystem->Count("StopTimer"), 1);
    EXPECT_EQ(root.windowSystem->Count("HideNativeWindow"), 2) << "the owned window and the visible window";
    EXPECT_EQ(root.windowSystem->destroyed, std::vector<NControl*>{window});
    EXPECT_TRUE(root.Get()->topLevelWindows.IsEmpty());
    const std::vector<std::string> expected = {
        // The window's layouts first (the child forgets the deleted layout), then the style's state,
        // the caption buttons and the sub-controls (each logs as its destruction begins).
        "layout", "style releases window", "button",     "button",
        "child",  "style releases child",  "grandchild", "style releases grandchild",
    };
    EXPECT_EQ(log, expected);
}

TEST(NControlTree, AStyleOwnedChildIsDeletedOnceInEveryTreeShape) {
    // The style gives every control it prepares a caption panel, a child marked not owned, and deletes
    // the panel itself when it releases the control.
    enum class Removal { Destructor, DeleteAllChildren, DeleteFromOne, DetachStyleFirst };
    for (Removal removal :
         {Removal::Destructor, Removal::DeleteAllChildren, Removal::DeleteFromOne, Removal::DetachStyleFirst}) {
        for (int depth = 1; depth <= 3; ++depth) {
            SCOPED_TRACE(static_cast<int>(removal) * 10 + depth);
            NControlTestSupport::Root root;
            int panelsLive = 0;
            struct Panel : NPanel {
                Panel(NControl* parent, int* live) : NPanel(parent, "CaptionPanel", false), live(live) { ++*live; }
                ~Panel() override { --*live; }
                int* live;
            };
            std::vector<std::pair<NControl*, Panel*>> panels;
            root.style->onRelease = [&](NControl* c) {
                for (auto& entry : panels) {
                    if (entry.first == c && entry.second != nullptr) {
                        delete entry.second;
                        entry.second = nullptr;
                    }
                }
            };
            auto addPanel = [&](NControl* c) {
                auto* panel = new Panel(c, &panelsLive);
                panel->SetFlag(NControlFlag::NotOwned);
                panels.push_back({c, panel});
            };
            auto* window = new LockedWindow("window");
            addPanel(window);
            NControl* level = window;
            for (int d = 1; d < depth; ++d) {
                auto* plain = new NControl(level, "plain");
                (void)plain;
                level = new NControl(level, "level");
                addPanel(level);
            }
            switch (removal) {
            case Removal::Destructor: delete window; break;
            case Removal::DeleteAllChildren:
                window->DeleteChildren(0);
                EXPECT_TRUE(window->children.IsEmpty());
                delete window;
                break;
            case Removal::DeleteFromOne:
                // The window's panel stays (not owned) while the rest goes.
                window->DeleteChildren(1);
                EXPECT_EQ(window->children.Count(), 1);
                EXPECT_EQ(panelsLive, 1);
                delete window;
                break;
            case Removal::DetachStyleFirst:
                window->SetFlag(NControlFlag::StyleAttached);
                window->DetachStyleState();
                EXPECT_EQ(panelsLive, depth - 1);
                delete window;
                break;
            }
            EXPECT_EQ(panelsLive, 0);
        }
    }
}

// ---- Hit testing and focus -------------------------------------------------------------------------

TEST(NControlHitTest, TheFirstVisibleChildUnderThePointWins) {
    NControlTestSupport::Root root;
    LockedWindow window("window");
    Place(&window, 0, 0, 100, 100);
    auto* first = new NControl(&window, "first");
    auto* second = new NControl(&window, "second");
    auto* hidden = new NControl(&window, "hidden");
    auto* disabled = new NControl(&window, "disabled");
    Place(first, 10, 10, 30, 30);
    Place(second, 20, 20, 30, 30);  // overlaps first
    Place(hidden, 60, 60, 20, 20);
    hidden->SetFlag(NControlFlag::Visible, false);
    Place(disabled, 60, 60, 30, 30);  // under the hidden one
    disabled->SetEnabled(false);
    auto* inner = new NControl(second, "inner");
    Place(inner, 45, 45, 4, 4);

    struct Case {
        int32_t x, y;
        NControl* from;
        NControl* at;
    };
    const Case cases[] = {
        {25, 25, first, first},        // both overlap here: created first
        {45, 45, second, inner},       // only the second; the deepest is its child
        {65, 65, disabled, disabled},  // the hidden control is skipped, the disabled one found
        {95, 5, nullptr, &window},     // nothing: the window itself
        {39, 39, first, first},        // last pixel of first
        {40, 40, second, second},      // one past it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(window.ControlFromPoint(c.x, c.y), c.from);
        EXPECT_EQ(window.ControlAtPoint(c.x, c.y), c.at);
    }
    EXPECT_TRUE(first->HitTest(10, 10));
    EXPECT_FALSE(first->HitTest(9, 10)) << "window coordinates less the control's position";
}

TEST(NControlFocus, TheRingRunsDepthFirstAndFocusSkipsWhatCannotTakeIt) {
    LockedWindow window("window");
    Place(&window, 0, 0, 100, 100);
    auto* a = new NControl(&window, "A");
    auto* a1 = new NControl(a, "A1");
    auto* b = new NControl(&window, "B");
    for (NControl* c : {a, a1, b}) Place(c, 0, 0, 10, 10);
    window.RebuildTabOrder();

    std::string forward;
    NControl* c = &window;
    for (int i = 0; i < 5; ++i, c = c->nextInTab) forward += Text(c->id) + " ";
    EXPECT_EQ(forward, "window A A1 B window ");
    std::string backward;
    c = &window;
    for (int i = 0; i < 5; ++i, c = c->previousInTab) backward += Text(c->id) + " ";
    EXPECT_EQ(backward, "window B A1 A window ");

    // Every control is linked; moving the focus skips the ones that may not take it.
    a->SetFocus();
    EXPECT_TRUE(a->HasFocus());
    a1->SetFlag(NControlFlag::TabStop, false);
    a->FocusNext();
    EXPECT_EQ(window.focusedControl, b);
    b->FocusNext();
    EXPECT_EQ(window.focusedControl, &window);
    window.FocusNext();
    EXPECT_EQ(window.focusedControl, a);
    a->SetEnabled(false);  // a focused control that is disabled passes the focus on
    EXPECT_EQ(window.focusedControl, b);
    b->SetVisible(false);
    EXPECT_EQ(window.focusedControl, &window);

    // A deleted control leaves the ring.
    delete b;
    EXPECT_EQ(a1->nextInTab, &window);
    EXPECT_EQ(window.previousInTab, a1);
}

TEST(NControlFocus, EnabledInTreeFollowsTheParentsAndTheirChildrenFlags) {
    struct Case {
        const char* name;
        bool windowEnabled, panelEnabled, panelEnablesChildren, childEnabled, childPassesThrough;
        bool expected;
    };
    const Case cases[] = {
        {"everything enabled", true, true, true, true, false, true},
        {"the child disabled", true, true, true, false, false, false},
        {"the panel disabled", true, false, true, true, false, false},
        {"the window disabled", false, true, true, true, false, false},
        {"the panel's children disabled", true, true, false, true, false, false},
        {"passing through them", true, true, false, true, true, true},
        {"passing through, the panel disabled", true, false, false, true, true, false},
        {"passing through, the child disabled", true, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockedWindow window("window");
        Place(&window, 0, 0, 100, 100);
        auto* panel = new NControl(&window, "panel");
        auto* child = new NControl(panel, "child");
        Place(panel, 0, 0, 50, 50);
        Place(child, 0, 0, 10, 10);
        window.SetFlag(NControlFlag::Enabled, c.windowEnabled);
        panel->SetFlag(NControlFlag::Enabled, c.panelEnabled);
        panel->SetFlag(NControlFlag::EnablesChildren, c.panelEnablesChildren);
        child->SetFlag(NControlFlag::Enabled, c.childEnabled);
        child->SetFlag(NControlFlag::PassThrough, c.childPassesThrough);
        EXPECT_EQ(child->IsEnabledInTree(), c.expected);
        EXPECT_EQ(child->CanTakeFocus(), c.expected);
        EXPECT_EQ((child->GetVisualState() & NVisualState::Enabled) != 0, c.expected);
    }
}

TEST(NControlFrame, BorderZonesOfATopLevelWindow) {
    NControlTestSupport::Root root;
    LockedWindow window("window");
    Place(&window, 0, 0, 200, 100);
    auto* child = new NControl(&window, "child");
    Place(child, 180, 40, 20, 20);
    struct Case {
        int32_t x, y;
        uint8_t zones;
    };
    // Border 6; within 24 of two edges the zone is 24 wide.
    const Case cases[] = {
        {100, 50, 0}, {197, 30, 2}, {2, 50, 1},    {100, 97, 8}, {100, 3, 4},
        {194, 30, 0}, {10, 10, 5},  {180, 90, 10}, {197, 45, 0},  // a child lies there
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        EXPECT_EQ(window.GetFrameHitArea(c.x, c.y), c.zones);
    }
    window.SetFlag(NControlFlag::Embedded);
    EXPECT_EQ(window.GetFrameHitArea(10, 10), 0) << "no left or top zones inside a host's window";
    EXPECT_EQ(window.GetFrameHitArea(180, 90), 10);
    window.SetFlag(NControlFlag::Embedded, false);
    root.windowSystem->maximized = true;
    EXPECT_EQ(window.GetFrameHitArea(197, 30), 0);
    root.windowSystem->maximized = false;
    window.SetFlag(NControlFlag::ResizableHorizontally, false);
    EXPECT_EQ(window.GetFrameHitArea(197, 30), 0);
    EXPECT_EQ(window.GetFrameHitArea(100, 97), 8);
}

TEST(NControlFrame, APressStartsAResizeOrAMoveDrag) {
    NControlTestSupport::Root root;
    auto& ws = *root.windowSystem;
    LockedWindow window("window");
    Place(&window, 0, 0, 200, 150);
    root.style->captionHeight = 20;
    NSystemEvent press;
    press.type = NSystemEvent::LeftDown;

    // On the right edge: a resize that follows the mouse.
    press.x = 198;
    press.y = 75;
    EXPECT_TRUE(window.OnFrameMouseDown(&press));
    EXPECT_EQ(window.resizeDrag, NControl::ZoneRight);
    NSystemEvent move;
    move.type = NSystemEvent::MouseMove;
    move.x = 218;
    move.y = 75;
    EXPECT_EQ(window.PreprocessWindowEvent(nullptr, &move), 1);
    EXPECT_EQ(ws.rect, (NRect{100, 100, 317, 249})) << "as wide as the pointer is far from the left edge";
    NSystemEvent release;
    release.type = NSystemEvent::LeftUp;
    release.x = 218;
    release.y = 75;
    EXPECT_EQ(window.PreprocessWindowEvent(nullptr, &release), 1);
    EXPECT_EQ(ws.rect, (NRect{100, 100, 317, 249}));
    EXPECT_EQ(window.resizeDrag, 0);
    EXPECT_EQ(window.PreprocessWindowEvent(nullptr, &move), 0) << "no drag in progress";

    // In the caption: a move. Outside it, with moves only on style areas, nothing.
    press.x = 100;
    press.y = 10;
    EXPECT_TRUE(window.OnFrameMouseDown(&press));
    EXPECT_TRUE(window.GetFlag(NControlFlag::BeingMoved));
    EXPECT_TRUE(window.GetFlag(NControlFlag::MouseTrackingOff));
    move.x = 110;
    move.y = 15;
    window.PreprocessWindowEvent(nullptr, &move);
    EXPECT_EQ(ws.rect.left, 110);
    EXPECT_EQ(ws.rect.top, 105);
    window.PreprocessWindowEvent(nullptr, &release);
    EXPECT_FALSE(window.GetFlag(NControlFlag::BeingMoved));
    press.y = 80;
    EXPECT_FALSE(window.OnFrameMouseDown(&press));
    window.SetFlag(NControlFlag::MoveOnlyOnStyleAreas, false);
    EXPECT_TRUE(window.OnFrameMouseDown(&press)) << "movable anywhere";
    window.PreprocessWindowEvent(nullptr, &release);

    // A maximized window: no resize at its edge, and the move it asks for does not start.
    ws.maximized = true;
    press.x = 198;
    press.y = 75;
    window.OnFrameMouseDown(&press);
    EXPECT_FALSE(window.GetFlag(NControlFlag::BeingMoved));
    EXPECT_EQ(window.resizeDrag, 0);
}

TEST(NControlMouseOver, EnterAndLeaveFollowTheHoveredChild) {
    for (int32_t capabilities : {1, 0}) {
        SCOPED_TRACE(capabilities);
        NControlTestSupport::Root root;
        root.windowSystem->capabilities = capabilities;
        LockedWindow window("window");
        Place(&window, 0, 0, 100, 100);
        auto* a = new NControl(&window, "a");
        auto* b = new NControl(&window, "b");
        Place(a, 0, 0, 50, 100);
        Place(b, 50, 0, 50, 100);

        window.UpdateMouseOver(10, 10);
        EXPECT_EQ(window.hoveredChild, a);
        EXPECT_TRUE(window.GetFlag(NControlFlag::MouseOver));
        EXPECT_EQ(root.windowSystem->Count("Track"), 1);
        a->SetFlag(NControlFlag::MouseOver);
        window.UpdateMouseOver(60, 10);
        EXPECT_EQ(window.hoveredChild, b);
        EXPECT_FALSE(a->GetFlag(NControlFlag::MouseOver)) << "the previous hovered child left";

        // Outside the window: only the hit test tells, when the system does not report leaving itself.
        window.UpdateMouseOver(150, 10);
        EXPECT_EQ(window.hoveredChild, nullptr);
        EXPECT_EQ(window.GetFlag(NControlFlag::MouseOver), capabilities == 1);

        // Nothing changes while a drag turns tracking off.
        window.SetFlag(NControlFlag::MouseTrackingOff);
        window.UpdateMouseOver(10, 10);
        EXPECT_EQ(window.hoveredChild, nullptr);
    }
}

TEST(NControlTree, PositionInTheWindowFollowsThePlacementRules) {
    struct Case {
        const char* name;
        bool overlay, placed, absolute;
        int32_t windowX, windowY;
    };
    // Parent at 100, 50 in its window with its client area starting at 3, 20; the child at 10, 5 with a
    // layout offset of 7, 8.
    const Case cases[] = {
        {"free", false, false, false, 100 + 3 + 7 + 10, 50 + 20 + 8 + 5},
        {"placed by a layout", false, true, false, 100 + 7 + 10, 50 + 8 + 5},
        {"placed, absolute", false, true, true, 100 + 10, 50 + 5},
        {"overlay", true, true, false, 100 + 10, 50 + 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NControl window(nullptr, "window");
        auto* parent = new NControl(&window, "parent");
        parent->windowX = 100;
        parent->windowY = 50;
        parent->clientRect = NRect{3, 20, 50, 60};
        auto* child = new NControl(parent, "child");
        child->x = 10;
        child->y = 5;
        child->layoutOffsetX = 7;
        child->layoutOffsetY = 8;
        child->SetFlag(NControlFlag::Overlay, c.overlay);
        child->SetFlag(NControlFlag::PlacedByLayout, c.placed);
        child->SetFlag(NControlFlag::AbsolutePosition, c.absolute);
        child->UpdateWindowPosition();
        EXPECT_EQ(child->windowX, c.windowX);
        EXPECT_EQ(child->windowY, c.windowY);
    }
    NControl window(nullptr, "window");
    window.x = 40;
    window.UpdateWindowPosition();
    EXPECT_EQ(window.windowX, 0) << "a window is at 0, 0 in itself";
}

// A control's visible part: its rectangle within the area its parent gives children (the layouts' whole area
// for a control a layout placed, what the layouts left for a free one, nothing for an overlay), within the
// parent's visible part; window coordinates.
TEST(NControlTree, TheClipRectangleKeepsToTheParentsLayoutArea) {
    struct Case {
        const char* name;
        bool overlay, placed;
        int32_t x, y, width;
        NRect clip;
    };
    // The parent at 100, 50 is 80 x 71; its layouts' whole area is 0, 0 to 60, 70, what they left 3, 20 to
    // 50, 60. Every child is 10 high.
    const Case cases[] = {
        {"free, inside", false, false, 0, 0, 10, NRect{103, 70, 112, 79}},
        {"free, across the area's right edge", false, false, 40, 0, 20, NRect{143, 70, 150, 79}},
        {"free, above the area", false, false, 0, -20, 10, NRect{}},
        {"placed, across the whole area's edge", false, true, 55, 0, 20, NRect{155, 50, 160, 59}},
        {"overlay, only the parent's edge", true, false, 55, 0, 30, NRect{155, 50, 179, 59}},
    };
    NControlTestSupport::Root root;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LockedWindow window("window");
        auto* parent = new NControl(&window, "parent");
        Place(parent, 100, 50, 80, 71);
        parent->clientRect = NRect{3, 20, 50, 60};
        parent->laidOutClientRect = NRect{0, 0, 60, 70};
        parent->clipRect = NRect{100, 50, 179, 120};
        auto* child = new NControl(parent, "child");
        child->x = c.x;
        child->y = c.y;
        child->width = c.width;
        child->height = 10;
        child->SetFlag(NControlFlag::Overlay, c.overlay);
        child->SetFlag(NControlFlag::PlacedByLayout, c.placed);
        child->UpdateLayout();
        EXPECT_EQ(child->clipRect, c.clip);
    }
}

TEST(NControlTree, OperationsThatChangeNothingLeaveTheFlagsAlone) {
    NControlTestSupport::Root root;
    LockedWindow window("window");
    auto* child = new NControl(&window, "child");
    window.SetClientControl(child);
    child->SetFlag(NControlFlag::PlacedByLayout, false);
    window.SetClientControl(child);
    EXPECT_FALSE(child->GetFlag(NControlFlag::PlacedByLayout)) << "the same client control: no change";

    window.InvalidateLayoutTree();
    EXPECT_FALSE(window.GetFlag(NControlFlag::LayoutDirty)) << "a window that is not shown";
    window.SetFlag(NControlFlag::WindowShown);
    window.InvalidateLayoutTree();
    EXPECT_TRUE(window.GetFlag(NControlFlag::LayoutDirty));
    EXPECT_TRUE(window.GetFlag(NControlFlag::StyleAttached)) << "the style prepared it";
    window.SetFlag(NControlFlag::WindowShown, false);

    try {
        window.ComputePlasticSize(1, 10);
        ADD_FAILURE() << "the base does not compute plastic sizes";
    } catch (const NException& e) {
        EXPECT_EQ(Text(e.Message()), "Service \"compute plastic control size\" is not implemented.");
        EXPECT_EQ(e.Code(), NException::NotImplemented);
    }
}

TEST(NControlTree, HelpButtonStaysOnlyWithHelpSomewhere) {
    struct Case {
        const char* name;
        const char* ownHelp;
        const char* buttonHelp;
        const char* childHelp;
        bool childVisible;
        bool provider;
        bool keeps;
    };
    const Case cases[] = {
        {"no help anywhere", "", "", "", true, false, false},
        {"own help", "h", "", "", true, false, true},
        {"a shown caption button's help", "", "h", "", true, false, true},
        {"a visible child's help", "", "", "h", true, false, true},
        {"a hidden child's help does not count", "", "", "h", false, false, false},
        {"a help provider counts only its own", "", "h", "h", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NControl window(nullptr, "window");
        window.help = c.ownHelp;
        window.SetFlag(NControlFlag::HelpProvider, c.provider);
        auto* button = new NCaptionButton;
        button->flags = NCaptionButton::Shown;
        button->help = c.buttonHelp;
        window.InsertCaptionButton(0, button);
        auto* child = new NControl(&window, "child");
        child->help = c.childHelp;
        child->SetFlag(NControlFlag::Visible, c.childVisible);
        window.DropUnusedHelpButton();
        EXPECT_EQ((window.captionFlags & 8) != 0, c.keeps);
    }
}

TEST(NControlTree, CancelClosesOwnedWindowsFirst) {
    NControlTestSupport::Root root;
    std::vector<std::string> closed;
    struct Window : LockedWindow {
        Window(const char* name, std::vector<std::string>* log) : LockedWindow(name), log(log) {}
        void FireClosed() override { log->push_back(Text(id)); }
        std::vector<std::string>* log;
    };
    Window a("a", &closed), b("b", &closed), c("c", &closed);
    for (Window* w : {&a, &b, &c}) w->SetFlag(NControlFlag::WindowShown);
    b.SetOwnerWindow(&a);
    c.SetOwnerWindow(&b);
    b.SetFlag(NControlFlag::ShownModally);
    b.SetFlag(NControlFlag::CancelByClosing);

    NWindow::Cancel(&a);
    EXPECT_EQ(closed, (std::vector<std::string>{"c", "b", "a"}));
    EXPECT_EQ(b.modalResult, 2);
    EXPECT_EQ(root.windowSystem->Count("EndModal"), 0) << "cancel-by-closing closes directly";
}

TEST(NControlTree, ANewStyleReleasesWhatTheOldOneAttached) {
    NControlTestSupport::Root root;
    NControlTestSupport::RectStyle other;
    LockedWindow window("window");
    auto* child = new NControl(&window, "child");
    window.SetFlag(NControlFlag::StyleAttached);
    child->SetFlag(NControlFlag::StyleAttached);
    window.SetFlag(NControlFlag::MinimalSizeDetected);

    window.SetStyle(root.style);  // the style in use already: nothing happens
    EXPECT_TRUE(root.style->released.empty());
    window.SetStyle(&other);
    EXPECT_EQ(root.style->released, (std::vector<NControl*>{&window, child})) << "the old style lets go";
    EXPECT_FALSE(child->GetFlag(NControlFlag::StyleAttached));
    EXPECT_EQ(child->GetStyle(), &other) << "controls use their window's style";
    EXPECT_FALSE(window.GetFlag(NControlFlag::MinimalSizeDetected)) << "measured again with the new style";

    LockedWindow owned("owned");
    owned.SetOwnerWindow(child);
    EXPECT_EQ(owned.ownerWindow, &window) << "the owner is the top window";
    EXPECT_EQ(owned.GetStyle(), &other) << "an owned window adopts its owner's style";
    window.SetStyle(nullptr);
    EXPECT_EQ(window.GetStyle(), root.style) << "no style of its own: the root's default";
    owned.SetOwnerWindow(nullptr);
}

TEST(NControlTree, VisualStateBits) {
    LockedWindow window("window");
    auto* button = new NControl(&window, "button");
    EXPECT_EQ(button->GetVisualState(), NVisualState::Enabled);
    window.focusedControl = button;
    button->SetFlag(NControlFlag::MouseOver);
    button->SetFlag(NControlFlag::LeftButtonHeld);
    EXPECT_EQ(button->GetVisualState(), NVisualState::Enabled | NVisualState::Focused | NVisualState::Clicked)
        << "no hover look unless the control shows one";
    button->SetFlag(NControlFlag::ShowsHoverLook);
    button->SetFlag(NControlFlag::ShowsPressedLook, false);
    EXPECT_EQ(button->GetVisualState(), NVisualState::Enabled | NVisualState::Focused | NVisualState::Highlighted);
}
