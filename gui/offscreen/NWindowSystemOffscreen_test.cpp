#include "gui/offscreen/NWindowSystemOffscreen.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "graphics/bitmaps/NBitmap.h"
#include "graphics/drawing/NDrawer.h"
#include "core/text/NStringTestSupport.h"
#include "gui/control/NControlTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindowDispatch.h"
#include "gui/offscreen/NOffscreenHostWindow.h"
#include "streams/NStdFileStream.h"

namespace {

using namespace NGuiTestSupport;

using ProbeWindow = Recorder<NWindow>;
using ProbeControl = Recorder<NControl>;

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

// One timer fired by itself ticks once, however often it is fired before the tick is handled; the others and
// the clock stay as they were.
TEST_F(Offscreen, AFiredTimerTicksAloneOnce) {
    auto window = ShownWindow(u"w");
    auto* fired = AddChild<ProbeControl>(window.get(), u"fired", 0, 0, 10, 10);
    auto* other = AddChild<ProbeControl>(window.get(), u"other", 10, 0, 10, 10);
    auto* without = AddChild<ProbeControl>(window.get(), u"without", 20, 0, 10, 10);
    system.SetControlTimer(fired, 10);
    system.SetControlTimer(other, 10);
    const int64_t now = system.Now();
    system.FireTimer(fired);
    system.FireTimer(fired);
    system.FireTimer(without);
    Drain(system);
    EXPECT_EQ(fired->redraws, 1);
    EXPECT_EQ(other->redraws, 0);
    EXPECT_EQ(without->redraws, 0);
    EXPECT_EQ(system.Now(), now);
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

// A worker's control setters invalidate at once, under the window lock only; the GUI thread meanwhile takes
// and paints the update region (a race here shows under the thread sanitizer).
TEST_F(Offscreen, ImmediateInvalidationsFromAWorkerMeetTheGuiThreadsPaints) {
    auto window = ShownWindow(u"w");
    auto* child = AddChild<ProbeControl>(window.get(), u"child", 20, 30, 40, 10);
    window->InvalidateLayoutTree();
    Drain(system);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int32_t i = 0; i < 200; ++i) child->Invalidate();
        done.store(true);
    });
    while (!done.load()) system.ProcessPendingMessages();
    worker.join();
    Drain(system);
    EXPECT_TRUE(system.GetUpdateRect(window.get()).IsEmpty());
    EXPECT_EQ(Pixel(system, window.get(), 25, 35), child->colour);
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

    const NString path = TemporaryPicturePath("qd-NWindowSystemOffscreen_painted.png");
    WritePng(system, window.get(), path);
    NBitmap written;
    NStdFileStream file(path, NStdFileStream::OpenRead);
    written.LoadPNG(file);
    ASSERT_EQ(written.Size(), (NVector2DT<int>{64, 48}));
    EXPECT_EQ(written.PixelAt(13, 13), inner->colour);
}

// A window embedded in a host's window record paints into the host's pixels whenever the host runs the
// system's messages through the record; out of it again, or gone, it leaves the record alone. Any other
// parent, readable or not, is only recorded.
TEST_F(Offscreen, AHostWindowRecordShowsTheEmbeddedWindow) {
    NOffscreenHostWindow host;
    std::vector<uint32_t> pixels(80 * 60, 0x12345678u);
    host.width = 80;
    host.height = 60;
    host.pixels = pixels.data();
    auto window = MakeWindow<ProbeWindow>(u"embedded", 0, 0, 64, 48);
    window->colour = NColor::FromRGBA(200, 0, 0);
    auto* panel = AddChild<ProbeControl>(window.get(), u"panel", 8, 8, 40, 30);
    panel->colour = NColor::FromRGBA(0, 200, 0);
    window->EmbedInParentWindow(&host);
    EXPECT_EQ(system.GetNativeParent(window.get()), &host);
    ASSERT_EQ(host.system, &system);
    ASSERT_NE(host.processMessages, nullptr);
    window->Show(nullptr);
    for (int32_t round = 0; round < 100 && host.processMessages(host.system) > 0; ++round) {
    }
    EXPECT_GE(host.paints, 1);
    auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y * 80 + x)]; };
    EXPECT_EQ(at(2, 2), window->colour.Word());
    EXPECT_EQ(at(20, 20), panel->colour.Word());
    EXPECT_EQ(at(63, 47), window->colour.Word());
    EXPECT_EQ(at(64, 10), 0x12345678u) << "beside the window the host's own pixels stay";
    EXPECT_EQ(at(10, 48), 0x12345678u);

    window->EmbedInParentWindow(nullptr);
    EXPECT_EQ(host.system, nullptr);
    EXPECT_EQ(host.processMessages, nullptr);
    const int32_t paints = host.paints;
    window->Invalidate();
    Drain(system);
    EXPECT_EQ(host.paints, paints);

    // Embedded again and destroyed, the window lets go of the record too.
    window->EmbedInParentWindow(&host);
    EXPECT_NE(host.processMessages, nullptr);
    window.reset();
    EXPECT_EQ(host.processMessages, nullptr);

    // Handles of another kind: an address nothing is mapped at, and readable memory without the mark.
    char other[sizeof(NOffscreenHostWindow)] = {};
    for (void* parent : {reinterpret_cast<void*>(uintptr_t{0x1000}), static_cast<void*>(other)}) {
        auto plain = MakeWindow<ProbeWindow>(u"plain", 0, 0, 20, 20);
        plain->EmbedInParentWindow(parent);
        EXPECT_EQ(system.GetNativeParent(plain.get()), parent);
        plain->Show(nullptr);
        Drain(system);
    }
    for (char c : other) EXPECT_EQ(c, 0);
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

TEST(OffscreenRenderer, AStyleWithARendererPaintsTheTreeThroughIt) {
    Session session(new NTestStyle);
    NWindowSystemOffscreen& system = session.System();
    auto window = MakeWindow(u"styled", 50, 50, 120, 90);
    auto* outer = AddChild<NPanel>(window.get(), u"outer", 10, 10, 80, 60);
    auto* inner = AddChild<NPanel>(outer, u"inner", 10, 10, 30, 20);
    AddChild<NContainer>(outer, u"empty", 50, 10, 20, 20);  // no background of its own
    window->Show(nullptr);
    Drain(system);
    struct Point {
        const char* name;
        int32_t x;
        int32_t y;
        NControl* control;
    } points[] = {
        {"window", 100, 80, window.get()},
        {"outer panel", 15, 60, outer},
        // Children sit in their parent's client area: the window's border and caption, the panel's border.
        {"inner panel", 30, 50, inner},
        {"through the empty container", 70, 50, outer},
    };
    for (const Point& p : points)
        EXPECT_EQ(Pixel(system, window.get(), p.x, p.y),
                  NTestStyle::FlatColor(p.control->controlType, p.control->GetVisualState()))
            << p.name;
    WritePng(system, window.get(), TemporaryPicturePath("qd-NWindowSystemOffscreen_styled.png"));
}

// The clock stands still here: clicks given after a window hid are not taken for that window's, only those
// queued before it hid.
TEST_F(Offscreen, OnlyClicksQueuedBeforeAWindowHidAreSwallowed) {
    auto other = ShownWindow(u"other", 500, 100);
    auto window = ShownWindow(u"w");
    Click(system, window.get(), 60, 60);
    system.HideNativeWindow(other.get());
    Click(system, window.get(), 60, 60);
    Drain(system);
    EXPECT_EQ(window->Count(NSystemEvent::LeftDown), 1);
    EXPECT_EQ(window->Count(NSystemEvent::LeftUp), 1);
    EXPECT_EQ(session.Root().hideTime, 0);
}

// What the windows of a test heard, in the order they heard it: window id, event type, flag.
std::vector<std::tuple<std::string, uint32_t, uint8_t>> heardInOrder;

template <class Base>
class Hearing : public Base {
public:
    Hearing(NControl* parent, const NString& id) : Base(parent, id) {}
    int32_t OnEvent(NSystemEvent* event) override {
        if (event->type == NSystemEvent::Activation || event->type == NSystemEvent::LeftDown ||
            event->type == NSystemEvent::LeftUp)
            heardInOrder.emplace_back(NStringTestSupport::Utf8(this->GetId()), event->type, event->flag);
        return Base::OnEvent(event);
    }
};

// A press on a window without the focus activates it before the press arrives, as on the desktop: the window
// that had the focus hears that it lost it, the pressed window that it has it, and only then the press, whose
// capture lasts until the release reaches the pressed control.
TEST_F(Offscreen, APressOnAnInactiveWindowMovesTheFocusBeforeThePress) {
    auto pressed = MakeWindow<Hearing<NWindow>>(u"pressed", 100, 100, 200, 150);
    auto* control = AddChild<Hearing<ProbeControl>>(pressed.get(), u"control", 10, 10, 60, 24);
    pressed->Show(nullptr);
    auto focused = MakeWindow<Hearing<NWindow>>(u"focused", 500, 100, 200, 150);
    focused->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    ASSERT_EQ(system.GetFocusWindow(), focused.get());
    heardInOrder.clear();
    const int32_t x = control->windowX + 5, y = control->windowY + 5;
    Mouse(system, pressed.get(), NSystemEvent::LeftDown, x, y, NSystemEvent::LeftButton);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(system.GetCaptureWindow(), pressed.get()) << "the press keeps the capture it took";
    Mouse(system, pressed.get(), NSystemEvent::LeftUp, x, y);
    ASSERT_TRUE(Drain(system));
    const std::vector<std::tuple<std::string, uint32_t, uint8_t>> expected{
        {"focused", NSystemEvent::Activation, 0},
        {"pressed", NSystemEvent::Activation, 1},
        {"control", NSystemEvent::LeftDown, 0},
        {"control", NSystemEvent::LeftUp, 0},
    };
    EXPECT_EQ(heardInOrder, expected);
    heardInOrder.clear();
}

// A press shows the pressed look of a button in every window a test opens in turn, however the window
// before it went.
TEST(OffscreenPress, EveryWindowOpenedInTurnShowsItsPressedButton) {
    enum End { Closed, Deleted, ClosedWhilePressed };
    const struct {
        const char* name;
        End end;
    } cases[] = {{"closed", Closed}, {"deleted", Deleted}, {"closed while pressed", ClosedWhilePressed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Session session(new NTestStyle);
        NWindowSystemOffscreen& system = session.System();
        std::unique_ptr<NWindow> earlier;
        for (int32_t round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            auto window = MakeWindow(u"window", 100, 100, 200, 100);
            auto* button = AddChild(window.get(), u"button", 10, 10, 60, 24);
            button->controlType = NControlType::Button;
            button->SetFlag(NControlFlag::ShowsHoverLook);
            button->SetFlag(NControlFlag::ShowsPressedLook);
            window->Show(nullptr);
            ASSERT_TRUE(Drain(system));
            const int32_t x = button->windowX + 5;
            const int32_t y = button->windowY + 5;
            Mouse(system, window.get(), NSystemEvent::LeftDown, x, y, NSystemEvent::LeftButton);
            ASSERT_TRUE(Drain(system));
            EXPECT_TRUE(button->GetFlag(NControlFlag::LeftButtonHeld));
            EXPECT_EQ(system.GetCaptureWindow(), window.get());
            const uint8_t state = button->GetVisualState();
            EXPECT_TRUE(state & NVisualState::Clicked);
            EXPECT_EQ(Pixel(system, window.get(), x, y), NTestStyle::FlatColor(NControlType::Button, state));
            if (c.end != ClosedWhilePressed || round == 1) {
                Mouse(system, window.get(), NSystemEvent::LeftUp, x, y);
                ASSERT_TRUE(Drain(system));
            }
            if (c.end == Deleted) continue;
            NWindow::Close(window.get(), 1);
            ASSERT_TRUE(Drain(system));
            earlier = std::move(window);
        }
    }
}

}  // namespace
