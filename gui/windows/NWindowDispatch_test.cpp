// The dispatch rules every window system shares, run on each window system of the platform: input arrives
// the way the system delivers its own (queued messages through its window procedure).
#include "gui/windows/NWindowDispatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/control/NControl.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindows.h"

namespace {

using namespace NGuiTestSupport;
using ProbeWindow = Recorder<NWindow>;

class Dispatch : public ::testing::TestWithParam<WindowSystemMaker> {
protected:
    Dispatch()
        : driver(GetParam().make()),
          style(new NControlTestSupport::RectStyle),
          session(style, *driver),
          system(driver->System()) {}

    // A shown window with the focus, its first messages handled.
    std::unique_ptr<ProbeWindow> ShownWindow(const NString& id, int32_t x = 100, int32_t y = 100, int32_t w = 200,
                                             int32_t h = 150) {
        auto window = MakeWindow<ProbeWindow>(id, x, y, w, h);
        window->Show(nullptr);
        Drain(*driver);
        window->events.clear();
        window->positions.clear();
        return window;
    }

    std::unique_ptr<Driver> driver;
    NControlTestSupport::RectStyle* style;  // owned by the root
    Session session;
    NWindowSystem& system;
};

INSTANTIATE_TEST_SUITE_P(On, Dispatch, ::testing::ValuesIn(WindowSystems()),
                         [](const ::testing::TestParamInfo<WindowSystemMaker>& info) { return info.param.name; });

TEST_P(Dispatch, ClicksJustAfterAWindowWasHiddenAreSwallowedButMovesGoThrough) {
    auto other = ShownWindow(u"other", 500, 100);
    auto window = ShownWindow(u"w");
    // On their way when the other window hides.
    Mouse(*driver, window.get(), NSystemEvent::MouseMove, 60, 60);
    Click(*driver, window.get(), 60, 60);
    system.HideNativeWindow(other.get());
    Drain(*driver);
    EXPECT_EQ(window->Count(NSystemEvent::MouseMove), 1);
    EXPECT_EQ(window->Count(NSystemEvent::LeftDown), 0);
    EXPECT_EQ(window->Count(NSystemEvent::LeftUp), 0);
    driver->Pass(100);
    Click(*driver, window.get(), 60, 60);
    Drain(*driver);
    EXPECT_EQ(window->Count(NSystemEvent::LeftDown), 1);
    EXPECT_EQ(session.Root().hideTime, 0);
}

TEST_P(Dispatch, ADoubleClickNobodyTakesArrivesAsAPressWhereTheCursorIs) {
    auto window = ShownWindow(u"w");
    window->answer = 0;
    Mouse(*driver, window.get(), NSystemEvent::LeftDoubleClick, 30, 40);
    Drain(*driver);
    ASSERT_EQ(window->events.size(), 3u) << ::testing::PrintToString(window->events);
    EXPECT_EQ(window->events[0], NSystemEvent::MouseEnter);
    EXPECT_EQ(window->events[1], NSystemEvent::LeftDoubleClick);
    EXPECT_EQ(window->events[2], NSystemEvent::LeftDown);
    EXPECT_EQ(window->positions[2], (NVector2DT<int>{30, 40}));
}

TEST_P(Dispatch, SizingKeepsTheFrameWithinTheWindowsLimits) {
    auto window = ShownWindow(u"w");
    window->minimalWidth = 50;
    window->minimalHeight = 40;
    window->maximalWidth = 300;
    struct Case {
        const char* name;
        bool horizontal;
        bool vertical;
        NRect sizing;  // exclusive right and bottom
        NRect expected;
    } cases[] = {
        {"within the limits", true, true, NRect{0, 0, 120, 90}, NRect{0, 0, 120, 90}},
        {"too narrow", true, true, NRect{10, 10, 20, 90}, NRect{10, 10, 61, 90}},
        {"too wide", true, true, NRect{10, 10, 900, 90}, NRect{10, 10, 311, 90}},
        {"unbounded height", true, true, NRect{0, 0, 120, 5000}, NRect{0, 0, 120, 5000}},
        {"not resizable across", false, true, NRect{0, 0, 200, 90}, NRect{0, 0, 51, 90}},
        {"not resizable down", true, false, NRect{0, 0, 120, 900}, NRect{0, 0, 120, 41}},
    };
    for (const Case& c : cases) {
        window->SetFlag(NControlFlag::ResizableHorizontally, c.horizontal);
        window->SetFlag(NControlFlag::ResizableVertically, c.vertical);
        EXPECT_EQ(driver->Sizing(window.get(), c.sizing), c.expected) << c.name;
    }
}

TEST_P(Dispatch, RestoreAfterMaximizeGivesBackTheEarlierRectangle) {
    auto window = ShownWindow(u"w", 300, 200, 120, 80);
    NRect rect;
    system.Restore(window.get());  // never maximized: nothing happens
    system.GetRect(rect, window.get());
    EXPECT_EQ(rect, (NRect{300, 200, 419, 279}));
    system.Maximize(window.get());
    Drain(*driver);
    const NRect work = NControl::GetMonitorWorkArea(window.get());
    system.GetRect(rect, window.get());
    EXPECT_EQ(rect, work);
    EXPECT_EQ(window->width, work.right - work.left + 1);
    system.Restore(window.get());
    Drain(*driver);
    system.GetRect(rect, window.get());
    EXPECT_EQ(rect, (NRect{300, 200, 419, 279}));
    EXPECT_EQ(window->width, 120);
}

TEST_P(Dispatch, AWindowWithoutTheFocusTakesOnlyActivatingEvents) {
    auto window = ShownWindow(u"w");
    auto other = ShownWindow(u"other", 500, 100);
    Drain(*driver);
    ASSERT_EQ(driver->FocusWindow(), other.get());
    Mouse(*driver, window.get(), NSystemEvent::MouseMove, 60, 60);
    Drain(*driver);
    EXPECT_EQ(window->Count(NSystemEvent::MouseMove), 0);
    Mouse(*driver, window.get(), NSystemEvent::LeftDown, 60, 60, NSystemEvent::LeftButton);
    Drain(*driver);
    EXPECT_EQ(window->Count(NSystemEvent::LeftDown), 1);
    EXPECT_EQ(driver->FocusWindow(), window.get());
}

TEST_P(Dispatch, APressOnAMaximizedWindowsEdgeStartsNoDragAndOneOnItsCaptionStartsAMove) {
    style->captionHeight = 20;
    auto window = ShownWindow(u"w", 100, 100, 200, 150);
    system.Maximize(window.get());
    Mouse(*driver, window.get(), NSystemEvent::LeftDown, 1, 1, NSystemEvent::LeftButton);
    Drain(*driver);
    EXPECT_EQ(window->resizeDrag, 0);
    EXPECT_FALSE(window->GetFlag(NControlFlag::BeingMoved));
    Mouse(*driver, window.get(), NSystemEvent::LeftUp, 1, 1);
    system.Restore(window.get());
    Drain(*driver);

    // The same corner of the restored window starts a resize (released on the window's own corner, so that
    // its edges stay where they are); the caption a move.
    Mouse(*driver, window.get(), NSystemEvent::LeftDown, 0, 0, NSystemEvent::LeftButton);
    Drain(*driver);
    EXPECT_EQ(window->resizeDrag, NControl::ZoneLeft | NControl::ZoneTop);
    Mouse(*driver, window.get(), NSystemEvent::LeftUp, 0, 0);
    Drain(*driver);
    Mouse(*driver, window.get(), NSystemEvent::LeftDown, 50, 10, NSystemEvent::LeftButton);
    Drain(*driver);
    EXPECT_TRUE(window->GetFlag(NControlFlag::BeingMoved));
    EXPECT_EQ(driver->CaptureWindow(), window.get());
    Mouse(*driver, window.get(), NSystemEvent::MouseMove, 80, 30, NSystemEvent::LeftButton);
    Drain(*driver);
    NRect rect;
    system.GetRect(rect, window.get());
    EXPECT_EQ(rect.left, 130);
    EXPECT_EQ(rect.top, 120);
    Mouse(*driver, window.get(), NSystemEvent::LeftUp, 50, 10);
    Drain(*driver);
    EXPECT_FALSE(window->GetFlag(NControlFlag::BeingMoved));
    EXPECT_EQ(driver->CaptureWindow(), nullptr);
}

}  // namespace
