#include "gui/offscreen/NWindowSystemOffscreen.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/files/NFile.h"
#include "graphics/NBitmap.h"
#include "graphics/NDrawer.h"
#include "gui/NControlTestSupport.h"
#include "gui/NGuiTestSupport.h"
#include "gui/NWindowDispatch.h"
#include "streams/NStdFileStream.h"

namespace {

using namespace NGuiTestSupport;

// A control or window that records the events it is handed, answers them with answer, paints itself in
// one colour and counts its redraws.
template <class Base>
class Probe : public Base {
public:
    Probe(NControl* parent, const NString& id) : Base(parent, id) {}
    int32_t OnEvent(NSystemEvent* event) override {
        events.push_back(event->type);
        positions.push_back(NVector2DT<int>{event->x, event->y});
        return answer;
    }
    void Paint(NDrawer& drawer) override {
        drawer.FillRectangle(NRect{0, 0, this->ShownWidth() - 1, this->ShownHeight() - 1}, colour, NColorOp::Copy);
    }
    void Redraw() override {
        ++redraws;
        Base::Redraw();
    }
    int32_t Count(uint32_t type) const { return int32_t(std::count(events.begin(), events.end(), type)); }

    std::vector<uint32_t> events;
    std::vector<NVector2DT<int>> positions;
    int32_t answer = 1;
    NColor colour = NColor::FromRGBA(10, 20, 30);
    int32_t redraws = 0;
};
using ProbeWindow = Probe<NWindow>;
using ProbeControl = Probe<NControl>;

class Offscreen : public ::testing::Test {
protected:
    Offscreen() : style(new NControlTestSupport::RectStyle), session(style), system(session.System()) {}

    // A shown window with the focus.
    std::unique_ptr<ProbeWindow> ShownWindow(const NString& id, int32_t x = 100, int32_t y = 100, int32_t w = 200,
                                             int32_t h = 150) {
        auto window = MakeWindow<ProbeWindow>(id, x, y, w, h);
        window->Show(nullptr);
        Drain(system);
        window->events.clear();
        return window;
    }

    NControlTestSupport::RectStyle* style;  // owned by the root
    Session session;
    NWindowSystemOffscreen& system;
};

TEST_F(Offscreen, WorkAreasFollowTheMonitorNearestThePoint) {
    system.SetMonitors(
        {{NRect{0, 0, 1279, 1023}, NRect{0, 0, 1279, 983}}, {NRect{1280, 0, 3199, 1079}, NRect{1280, 30, 3199, 1079}}});
    struct Case {
        const char* name;
        bool withPoint;
        NVector2DT<int> point;
        NRect expected;
    } cases[] = {
        {"no point: the primary monitor", false, {}, NRect{0, 0, 1279, 983}},
        {"on the second monitor", true, {2000, 500}, NRect{1280, 30, 3199, 1079}},
        {"below both, nearer the second", true, {3000, 1500}, NRect{1280, 30, 3199, 1079}},
        {"left of both", true, {-50, 10}, NRect{0, 0, 1279, 983}},
    };
    for (const Case& c : cases) {
        NRect area;
        system.GetWorkArea(area, c.withPoint ? &c.point : nullptr);
        EXPECT_EQ(area, c.expected) << c.name;
    }
}

TEST_F(Offscreen, TimersFireOnTheTestClockOneMessageAtATime) {
    auto window = ShownWindow(u"w");
    auto* ticking = AddChild<ProbeControl>(window.get(), u"ticking", 0, 0, 10, 10);
    system.SetControlTimer(ticking, 10);
    system.AdvanceClock(9);
    Drain(system);
    EXPECT_EQ(ticking->redraws, 0);
    system.AdvanceClock(26);  // due at 10, 20 and 30: one tick queued, as on the desktop
    Drain(system);
    EXPECT_EQ(ticking->redraws, 1);
    system.SetControlTimer(ticking, 25);  // restarts with the new period from now (35)
    system.AdvanceClock(24);
    Drain(system);
    EXPECT_EQ(ticking->redraws, 1);
    system.AdvanceClock(1);
    Drain(system);
    EXPECT_EQ(ticking->redraws, 2);
    for (int32_t stop : {0, -5}) {
        system.SetControlTimer(ticking, 10);
        system.SetControlTimer(ticking, stop);
        EXPECT_EQ(system.GetTimerInterval(ticking), 0);
        system.AdvanceClock(100);
        Drain(system);
        EXPECT_EQ(ticking->redraws, 2) << stop;
    }
}

TEST_F(Offscreen, ClicksJustAfterAWindowWasHiddenAreSwallowedButMovesGoThrough) {
    auto other = ShownWindow(u"other", 500, 100);
    auto window = ShownWindow(u"w");
    system.HideNativeWindow(other.get());
    Mouse(system, window.get(), NSystemEvent::MouseMove, 60, 60);
    Click(system, window.get(), 60, 60);
    Drain(system);
    EXPECT_EQ(window->Count(NSystemEvent::MouseMove), 1);
    EXPECT_EQ(window->Count(NSystemEvent::LeftDown), 0);
    EXPECT_EQ(window->Count(NSystemEvent::LeftUp), 0);
    system.AdvanceClock(100);
    Click(system, window.get(), 60, 60);
    Drain(system);
    EXPECT_EQ(window->Count(NSystemEvent::LeftDown), 1);
    EXPECT_EQ(session.Root().hideTime, 0);
}

TEST_F(Offscreen, ADoubleClickNobodyTakesArrivesAsAPressWhereTheCursorIs) {
    auto window = ShownWindow(u"w");
    window->answer = 0;
    Mouse(system, window.get(), NSystemEvent::LeftDoubleClick, 30, 40);
    Drain(system);
    ASSERT_EQ(window->events.size(), 3u);
    EXPECT_EQ(window->events[0], NSystemEvent::MouseEnter);
    EXPECT_EQ(window->events[1], NSystemEvent::LeftDoubleClick);
    EXPECT_EQ(window->events[2], NSystemEvent::LeftDown);
    EXPECT_EQ(window->positions[2], (NVector2DT<int>{30, 40}));
}

TEST_F(Offscreen, ProcessPendingMessagesHandlesAtMost1024AndStopsAfterElevenQuietMessages) {
    auto window = ShownWindow(u"w");
    for (int32_t i = 0; i < 2000; ++i) Mouse(system, window.get(), NSystemEvent::MouseMove, i % 100, 5);
    EXPECT_EQ(system.ProcessPendingMessages(), 1024);
    EXPECT_EQ(system.QueuedMessageCount(), 2000 - 1024);
    Drain(system);
    for (int32_t i = 0; i < 20; ++i) system.Wake();
    EXPECT_EQ(system.ProcessPendingMessages(), 11);
    EXPECT_EQ(system.QueuedMessageCount(), 9);
}

TEST_F(Offscreen, AnInvalidationFromAnotherThreadReachesTheWindowOnlyThroughTheGuiThread) {
    auto window = ShownWindow(u"w");
    auto* child = AddChild<ProbeControl>(window.get(), u"child", 20, 30, 40, 10);
    window->InvalidateLayoutTree();
    Drain(system);
    ASSERT_TRUE(system.GetUpdateRect(window.get()).IsEmpty());
    std::thread worker([&] { system.Invalidate(child, nullptr, false); });
    worker.join();
    EXPECT_TRUE(system.GetUpdateRect(window.get()).IsEmpty());
    EXPECT_EQ(system.ProcessPendingMessages(), 2);  // the request, then the paint it caused
    EXPECT_EQ(Pixel(system, window.get(), 25, 35), child->colour);

    // A control deleted before its request is handled is left alone.
    auto* doomed = AddChild<ProbeControl>(window.get(), u"doomed", 0, 0, 5, 5);
    system.Invalidate(doomed, nullptr, false);
    delete doomed;
    Drain(system);
    EXPECT_TRUE(system.GetUpdateRect(window.get()).IsEmpty());
}

TEST_F(Offscreen, SizingKeepsTheFrameWithinTheWindowsLimits) {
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
        EXPECT_EQ(system.InjectSizing(window.get(), c.sizing), c.expected) << c.name;
    }
}

TEST_F(Offscreen, RestoreAfterMaximizeGivesBackTheEarlierRectangle) {
    auto window = ShownWindow(u"w", 300, 200, 120, 80);
    NRect rect;
    system.Restore(window.get());  // never maximized: nothing happens
    system.GetRect(rect, window.get());
    EXPECT_EQ(rect, (NRect{300, 200, 419, 279}));
    system.Maximize(window.get());
    system.GetRect(rect, window.get());
    EXPECT_EQ(rect, (NRect{0, 0, 1919, 1039}));
    EXPECT_EQ(window->width, 1920);
    system.Restore(window.get());
    system.GetRect(rect, window.get());
    EXPECT_EQ(rect, (NRect{300, 200, 419, 279}));
    EXPECT_EQ(window->width, 120);
}

TEST_F(Offscreen, PaintingFillsTheBackBufferFromTheControlTree) {
    auto window = MakeWindow<ProbeWindow>(u"painted", 100, 100, 64, 48);
    window->colour = NColor::FromRGBA(200, 0, 0);
    auto* panel = AddChild<ProbeControl>(window.get(), u"panel", 8, 8, 40, 30);
    panel->colour = NColor::FromRGBA(0, 200, 0);
    auto* inner = AddChild<ProbeControl>(panel, u"inner", 4, 4, 10, 10);
    inner->colour = NColor::FromRGBA(0, 0, 200);
    auto* hidden = AddChild<ProbeControl>(panel, u"hidden", 20, 4, 10, 10);
    hidden->SetFlag(NControlFlag::Visible, false);
    window->Show(nullptr);
    Drain(system);
    EXPECT_EQ(Pixel(system, window.get(), 2, 2), window->colour);
    EXPECT_EQ(Pixel(system, window.get(), 9, 30), panel->colour);
    EXPECT_EQ(Pixel(system, window.get(), 13, 13), inner->colour);
    EXPECT_EQ(Pixel(system, window.get(), 30, 15), panel->colour);  // under the hidden control
    EXPECT_EQ(Pixel(system, window.get(), 60, 44), window->colour);

    const NString path = NFile::MakeAbsolutePath(u"NWindowSystemOffscreen_painted.png");
    WritePng(system, window.get(), path);
    NBitmap written;
    NStdFileStream file(path, NStdFileStream::OpenRead);
    written.LoadPNG(file);
    ASSERT_EQ(written.Size(), (NVector2DT<int>{64, 48}));
    EXPECT_EQ(written.PixelAt(13, 13), inner->colour);
}

TEST_F(Offscreen, MouseEnterAndLeaveWithAndWithoutLeaveReports) {
    for (bool reports : {true, false}) {
        system.SetCapabilities(reports ? 3 : 2);
        auto window = ShownWindow(u"w");
        auto* a = AddChild<ProbeControl>(window.get(), u"a", 10, 10, 30, 30);
        auto* b = AddChild<ProbeControl>(window.get(), u"b", 100, 10, 30, 30);
        Mouse(system, window.get(), NSystemEvent::MouseMove, 15, 15);
        Drain(system);
        EXPECT_TRUE(a->GetFlag(NControlFlag::MouseOver)) << reports;
        EXPECT_TRUE(window->GetFlag(NControlFlag::MouseOver)) << reports;

        // Out of the window: only a system that reports the mouse leaving lets the controls know.
        Mouse(system, window.get(), NSystemEvent::MouseMove, -20, 15);
        Drain(system);
        EXPECT_EQ(a->GetFlag(NControlFlag::MouseOver), !reports) << reports;
        EXPECT_EQ(window->GetFlag(NControlFlag::MouseOver), !reports) << reports;
        EXPECT_EQ(a->Count(NSystemEvent::MouseLeave), reports ? 1 : 0) << reports;

        // Back in, over b: without reports a leaves through the hit test of the move.
        Mouse(system, window.get(), NSystemEvent::MouseMove, 110, 15);
        Drain(system);
        EXPECT_FALSE(a->GetFlag(NControlFlag::MouseOver)) << reports;
        EXPECT_TRUE(b->GetFlag(NControlFlag::MouseOver)) << reports;
        EXPECT_EQ(a->Count(NSystemEvent::MouseLeave), 1) << reports;
    }
}

TEST_F(Offscreen, APressOnAMaximizedWindowsEdgeStartsNoDragAndOneOnItsCaptionStartsAMove) {
    style->captionHeight = 20;
    auto window = ShownWindow(u"w", 100, 100, 200, 150);
    system.Maximize(window.get());
    Mouse(system, window.get(), NSystemEvent::LeftDown, 1, 1, NSystemEvent::LeftButton);
    Drain(system);
    EXPECT_EQ(window->resizeDrag, 0);
    EXPECT_FALSE(window->GetFlag(NControlFlag::BeingMoved));
    Mouse(system, window.get(), NSystemEvent::LeftUp, 1, 1);
    system.Restore(window.get());
    Drain(system);

    // The same corner of the restored window starts a resize; the caption a move.
    Mouse(system, window.get(), NSystemEvent::LeftDown, 1, 1, NSystemEvent::LeftButton);
    Drain(system);
    EXPECT_EQ(window->resizeDrag, NControl::ZoneLeft | NControl::ZoneTop);
    Mouse(system, window.get(), NSystemEvent::LeftUp, 1, 1);
    Drain(system);
    Mouse(system, window.get(), NSystemEvent::LeftDown, 50, 10, NSystemEvent::LeftButton);
    Drain(system);
    EXPECT_TRUE(window->GetFlag(NControlFlag::BeingMoved));
    EXPECT_EQ(system.GetCaptureWindow(), window.get());
    Mouse(system, window.get(), NSystemEvent::MouseMove, 80, 30, NSystemEvent::LeftButton);
    Drain(system);
    NRect rect;
    system.GetRect(rect, window.get());
    EXPECT_EQ(rect.left, 130);
    EXPECT_EQ(rect.top, 120);
    Mouse(system, window.get(), NSystemEvent::LeftUp, 50, 10);
    Drain(system);
    EXPECT_FALSE(window->GetFlag(NControlFlag::BeingMoved));
    EXPECT_EQ(system.GetCaptureWindow(), nullptr);
}

TEST_F(Offscreen, AWindowWithoutTheFocusTakesOnlyActivatingEvents) {
    auto window = ShownWindow(u"w");
    auto other = ShownWindow(u"other", 500, 100);
    Drain(system);
    ASSERT_EQ(system.GetFocusWindow(), other.get());
    Mouse(system, window.get(), NSystemEvent::MouseMove, 60, 60);
    Drain(system);
    EXPECT_EQ(window->Count(NSystemEvent::MouseMove), 0);
    Mouse(system, window.get(), NSystemEvent::LeftDown, 60, 60, NSystemEvent::LeftButton);
    Drain(system);
    EXPECT_EQ(window->Count(NSystemEvent::LeftDown), 1);
    EXPECT_EQ(system.GetFocusWindow(), window.get());
}

}  // namespace
