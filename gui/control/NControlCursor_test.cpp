// Mouse cursors: the kind each control shows over each part of a window, driven by pointer moves through the
// off-screen window system, and the pointer queries and moves of the control base.

#include <gtest/gtest.h>

#include <string>

#include "core/NTabletMode.h"
#include "gui/control/NControl.h"
#include "gui/control/NCursor.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"

namespace {

// A control that shows a cursor of its own (not one of the style's) over its whole face.
class OwnCursorControl : public NControl {
public:
    using NControl::NControl;
    int32_t GetCursorAt(int32_t, int32_t, NCursor** custom = nullptr) override {
        if (custom != nullptr) *custom = &own;
        return static_cast<int32_t>(NStdCursor::Pen);
    }
    NCursor own;
};

// A control that answers the text cursor, as an edit does.
class TextCursorControl : public NControl {
public:
    using NControl::NControl;
    int32_t GetCursorAt(int32_t, int32_t, NCursor** = nullptr) override {
        return static_cast<int32_t>(NStdCursor::IBeam);
    }
};

// How the window is set up before the pointer moves.
enum class CursorWindowState { Active, Embedded, Inactive, Maximized, Collapsed, NotResizable, ApplicationCursor };

// A 400 x 300 window (frame border 6) holding, in its client area: a link control, a plain one, a passive one
// inside the link control, a passive one inside a control with the text cursor, a passive panel straight in
// the window, a control with a cursor of its own, and a control touching the window's right edge.
class CursorWindow {
public:
    explicit CursorWindow(NGuiTestSupport::Session& session) : session_(session) {
        window = NGuiTestSupport::MakeWindow("cursors", 100, 100, 400, 300);
        link = NGuiTestSupport::AddChild(window.get(), "link", 20, 40, 60, 40);
        link->SetFlag(NControlFlag::FirePressEvent);
        passiveInLink = NGuiTestSupport::AddChild(link, "passiveInLink", 30, 10, 20, 20);
        passiveInLink->SetFlag(NControlFlag::Passive);
        plain = NGuiTestSupport::AddChild(window.get(), "plain", 100, 40, 60, 40);
        text = NGuiTestSupport::AddChild<TextCursorControl>(window.get(), "text", 180, 40, 60, 40);
        passiveInText = NGuiTestSupport::AddChild(text, "passiveInText", 30, 10, 20, 20);
        passiveInText->SetFlag(NControlFlag::Passive);
        panel = NGuiTestSupport::AddChild(window.get(), "panel", 260, 40, 60, 40);
        panel->SetFlag(NControlFlag::Passive);
        own = NGuiTestSupport::AddChild<OwnCursorControl>(window.get(), "own", 20, 120, 60, 40);
        edge = NGuiTestSupport::AddChild(window.get(), "edge", 0, 180, 600, 20);  // cut at the window's right
    }

    void Show(CursorWindowState state) {
        NWindowSystemOffscreen& system = session_.System();
        if (state == CursorWindowState::Embedded) window->EmbedInParentWindow(reinterpret_cast<void*>(0x1234));
        if (state == CursorWindowState::NotResizable) {
            window->SetFlag(NControlFlag::ResizableHorizontally, false);
            window->SetFlag(NControlFlag::ResizableVertically, false);
        }
        window->Show(nullptr);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        ASSERT_TRUE(window->GetFlag(NControlFlag::Active));
        if (state == CursorWindowState::Inactive) system.InjectFocus(nullptr);
        if (state == CursorWindowState::Maximized) {
            // Maximized in place: the work area is the window's own rectangle, so every point stays put.
            system.SetMonitors({{NRect{0, 0, 1919, 1079}, NRect{100, 100, 499, 399}}});
            window->MaximizeWindow();
        }
        if (state == CursorWindowState::Collapsed) window->SetFlag(NControlFlag::Collapsed);
        if (state == CursorWindowState::ApplicationCursor) SetApplicationCursor(static_cast<int32_t>(NStdCursor::Wait));
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
    }

    // The window point of a point of a control.
    static NVector2DT<int> At(NControl* control, int32_t x, int32_t y) {
        return NVector2DT<int>{control->windowX + x, control->windowY + y};
    }

    std::unique_ptr<NWindow> window;
    NControl* link = nullptr;
    NControl* passiveInLink = nullptr;
    NControl* plain = nullptr;
    NControl* text = nullptr;
    NControl* passiveInText = nullptr;
    NControl* panel = nullptr;
    OwnCursorControl* own = nullptr;
    NControl* edge = nullptr;

private:
    NGuiTestSupport::Session& session_;
};

}  // namespace

TEST(NControlCursor, EachZoneAndKindOfControlShowsItsCursor) {
    using S = CursorWindowState;
    using C = NStdCursor;
    enum Where { Window, Link, PassiveInLink, Plain, Text, PassiveInText, Panel, Own, Edge };
    struct Case {
        const char* name;
        S state;
        Where where;
        int32_t x, y;  // in the window (Window) or in the control
        C expected;
        bool ownCursor;
    };
    const Case cases[] = {
        // Frame zones of a resizable window: 6 pixels wide, 24 within 24 pixels of a corner.
        {"left edge", S::Active, Window, 2, 150, C::ArrowLR, false},
        {"right edge", S::Active, Window, 397, 150, C::ArrowLR, false},
        {"top edge, away from the corner", S::Active, Window, 30, 2, C::ArrowUD, false},
        {"bottom edge", S::Active, Window, 200, 297, C::ArrowUD, false},
        {"top-left corner", S::Active, Window, 2, 10, C::Size, false},
        {"near the bottom-right corner", S::Active, Window, 380, 290, C::Size, false},
        {"inside the left edge's width", S::Active, Window, 7, 150, C::Arrow, false},
        {"the middle", S::Active, Window, 200, 250, C::Arrow, false},
        // Kinds of control.
        {"a link", S::Active, Link, 5, 5, C::Link, false},
        {"a passive control in a link", S::Active, PassiveInLink, 5, 5, C::Link, false},
        {"a plain control", S::Active, Plain, 5, 5, C::Arrow, false},
        {"a control with the text cursor", S::Active, Text, 5, 5, C::IBeam, false},
        {"a passive control in it", S::Active, PassiveInText, 5, 5, C::IBeam, false},
        {"a passive panel in the window", S::Active, Panel, 5, 5, C::Arrow, false},
        {"a cursor of the control's own", S::Active, Own, 5, 5, C::Pen, true},
        {"a control over the right edge's zone", S::Active, Edge, 395, 5, C::Arrow, false},
        // The window's state.
        {"embedded: no left edge", S::Embedded, Window, 2, 150, C::Arrow, false},
        {"embedded: no top edge", S::Embedded, Window, 30, 2, C::Arrow, false},
        {"embedded: the right edge stays", S::Embedded, Window, 397, 150, C::ArrowLR, false},
        {"embedded: the bottom-right corner stays", S::Embedded, Window, 380, 290, C::Size, false},
        {"inactive: the arrow over a link", S::Inactive, Link, 5, 5, C::Arrow, false},
        {"inactive: the arrow over an edge", S::Inactive, Window, 2, 150, C::Arrow, false},
        {"maximized: no zones", S::Maximized, Window, 2, 150, C::Arrow, false},
        {"collapsed: no zones", S::Collapsed, Window, 397, 150, C::Arrow, false},
        {"not resizable: no zones", S::NotResizable, Window, 200, 297, C::Arrow, false},
        {"the application cursor over a link", S::ApplicationCursor, Link, 5, 5, C::Wait, false},
        {"the application cursor over an edge", S::ApplicationCursor, Window, 2, 150, C::Wait, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NGuiTestSupport::Session session(new NTestStyle);
        NWindowSystemOffscreen& system = session.System();
        CursorWindow w(session);
        w.Show(c.state);
        if (HasFatalFailure()) return;
        NControl* controls[] = {w.window.get(),  w.link,  w.passiveInLink, w.plain, w.text,
                                w.passiveInText, w.panel, w.own,           w.edge};
        const NVector2DT<int> point =
            c.where == Window ? NVector2DT<int>{c.x, c.y} : CursorWindow::At(controls[c.where], c.x, c.y);
        NGuiTestSupport::Mouse(system, w.window.get(), NSystemEvent::MouseMove, point.x, point.y);
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        EXPECT_EQ(system.GetCurrentCursorKind(), static_cast<int32_t>(c.expected));
        NCursor* expectedCursor = c.ownCursor ? &w.own->own : w.window->GetStyle()->GetCursor(c.expected);
        EXPECT_EQ(system.GetCurrentCursor(), expectedCursor);
        SetApplicationCursor(-1);
    }
}

TEST(NControlCursor, TheApplicationCursorShowsAtOnceAndGoesAgain) {
    NGuiTestSupport::Session session(new NTestStyle);
    NWindowSystemOffscreen& system = session.System();
    CursorWindow w(session);
    w.Show(CursorWindowState::Active);
    const NVector2DT<int> point = CursorWindow::At(w.text, 5, 5);
    NGuiTestSupport::Mouse(system, w.window.get(), NSystemEvent::MouseMove, point.x, point.y);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));
    ASSERT_EQ(system.GetCurrentCursorKind(), static_cast<int32_t>(NStdCursor::IBeam));
    // No pointer move: setting and removing it shows the new cursor under the resting pointer.
    SetApplicationCursor(static_cast<int32_t>(NStdCursor::Wait));
    EXPECT_EQ(session.Root().applicationCursor, static_cast<int32_t>(NStdCursor::Wait));
    EXPECT_EQ(system.GetCurrentCursorKind(), static_cast<int32_t>(NStdCursor::Wait));
    SetApplicationCursor(-1);
    EXPECT_EQ(system.GetCurrentCursorKind(), static_cast<int32_t>(NStdCursor::IBeam));
    // A control whose kind changed shows it at the next refresh.
    w.text->SetFlag(NControlFlag::Visible, false);
    session.Root().RefreshCursor();
    EXPECT_EQ(system.GetCurrentCursorKind(), static_cast<int32_t>(NStdCursor::Arrow));
}

// The buttons and modifier keys held now come from the window system, and are none without one.
TEST(NControlCursor, TheMouseAndModifierStateIsTheWindowSystems) {
    uint8_t state = 0xFF;
    NControl::GetMouseAndModifierState(state);
    EXPECT_EQ(state, 0);
    NGuiTestSupport::Session session(new NTestStyle);
    for (const uint8_t held : {uint8_t(0), uint8_t(NSystemEvent::Ctrl | NSystemEvent::LeftButton),
                               uint8_t(NSystemEvent::Shift | NSystemEvent::Alt | NSystemEvent::RightButton)}) {
        session.System().SetInputState(held);
        state = 0xFF;
        NControl::GetMouseAndModifierState(state);
        EXPECT_EQ(state, held);
    }
}

TEST(NControlCursor, PointerPositionsAndMovesInControlCoordinates) {
    NGuiTestSupport::Session session(new NTestStyle);
    NWindowSystemOffscreen& system = session.System();
    CursorWindow w(session);
    w.Show(CursorWindowState::Active);
    NControl* control = w.plain;
    system.SetWindowCursorPos(w.window.get(), {control->windowX + 7, control->windowY + 9});
    int32_t x = 0;
    int32_t y = 0;
    control->GetCursorPosInControl(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    control->GetCursorPosOnScreen(x, y);
    EXPECT_EQ(x, 100 + control->windowX + 7);
    EXPECT_EQ(y, 100 + control->windowY + 9);
    control->GetScreenPosition(x, y);
    EXPECT_EQ(x, 100 + control->windowX);
    EXPECT_EQ(y, 100 + control->windowY);

    EXPECT_TRUE(control->SetCursorPosition(3, 4));
    control->GetCursorPosInControl(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    SetTabletModeFlag(true);
    EXPECT_FALSE(control->SetCursorPosition(30, 40)) << "tablet mode leaves the pointer alone";
    SetTabletModeFlag(false);
    control->GetCursorPosInControl(x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
}
