// The window frame driven through the off-screen window system: resize drags by the frame zones, live and
// with an outline, and the system resizing a collapsed window.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "gui/control/NControl.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NGuiTestSupport.h"

namespace {

using namespace NGuiTestSupport;

// A window that counts how often it is painted and laid out, and how often it was painted when it had
// handled the last left release.
class CountingWindow : public NWindow {
public:
    CountingWindow(NControl* parent, const NString& id) : NWindow(parent, id) {}
    void Paint(NDrawer& drawer) override {
        ++paints;
        NWindow::Paint(drawer);
    }
    void UpdateLayout() override {
        ++layouts;
        NWindow::UpdateLayout();
    }
    int32_t PreprocessWindowEvent(NControl* child, NSystemEvent* event) override {
        const int32_t result = NWindow::PreprocessWindowEvent(child, event);
        if (event->type == NSystemEvent::LeftUp) paintsAtRelease = paints;
        return result;
    }
    int32_t paints = 0;
    int32_t layouts = 0;
    int32_t paintsAtRelease = 0;
};

NRect NativeRect(NWindowSystemOffscreen& system, NControl* window) {
    NRect rect;
    system.GetRect(rect, window);
    return rect;
}

// A mouse event at a point of the screen, handed to the window where it is now.
void MouseAt(NWindowSystemOffscreen& system, NControl* window, uint32_t type, NVector2DT<int> screen, uint8_t buttons) {
    const NRect rect = NativeRect(system, window);
    Mouse(system, window, type, screen.x - rect.left, screen.y - rect.top, buttons);
}

}  // namespace

// A 300 x 200 window at (100, 100) with a minimum of 200 x 100 is pressed on its frame, dragged and released
// somewhere else (screen coordinates): it takes the rectangle of the release point and is painted again.
TEST(NWindowFrame, AResizeDragEndsWithTheRectangleOfTheReleasePoint) {
    constexpr int32_t unbounded = NControl::Unbounded;
    struct Case {
        const char* name;
        NVector2DT<int> press, move, release;
        int32_t maxWidth;
        bool live;
        bool horizontalDuringDrag;  // the window stays resizable horizontally once the drag began
        NRect after;                // the native rectangle after the release
    };
    const Case cases[] = {
        {"right edge: the pointer gives the width",
         {397, 200},
         {450, 200},
         {420, 200},
         unbounded,
         true,
         true,
         {100, 100, 419, 299}},
        {"right edge, released where it last moved",
         {397, 200},
         {450, 200},
         {450, 200},
         unbounded,
         true,
         true,
         {100, 100, 449, 299}},
        {"left edge to x = 150: the minimum, the left edge 100 further",
         {102, 200},
         {300, 200},
         {250, 200},
         unbounded,
         true,
         true,
         {200, 100, 399, 299}},
        {"left edge to x = -50", {102, 200}, {80, 200}, {50, 200}, unbounded, true, true, {50, 100, 399, 299}},
        {"right edge past the maximum", {397, 200}, {550, 200}, {600, 200}, 400, true, true, {100, 100, 499, 299}},
        {"left edge past the maximum: the left edge stays at the pointer",
         {102, 200},
         {-100, 200},
         {-100, 200},
         400,
         true,
         true,
         {-100, 100, 299, 299}},
        {"no longer resizable horizontally: the minimum width",
         {397, 200},
         {450, 200},
         {500, 200},
         unbounded,
         true,
         false,
         {100, 100, 299, 299}},
        {"bottom edge", {250, 297}, {250, 350}, {250, 330}, unbounded, true, true, {100, 100, 399, 329}},
        {"top edge to y = -50", {250, 102}, {250, 80}, {250, 50}, unbounded, true, true, {100, 50, 399, 299}},
        {"bottom right corner", {397, 297}, {450, 350}, {420, 330}, unbounded, true, true, {100, 100, 419, 329}},
        {"right edge with an outline",
         {397, 200},
         {450, 200},
         {420, 200},
         unbounded,
         false,
         true,
         {100, 100, 419, 299}},
        {"left edge with an outline", {102, 200}, {80, 200}, {50, 200}, unbounded, false, true, {50, 100, 399, 299}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session(new NTestStyle);
        NWindowSystemOffscreen& system = session.System();
        if (!c.live) system.SetCapabilities(NWindowSystem::ReportsMouseLeave);
        auto window = MakeWindow<CountingWindow>("window", 100, 100, 300, 200);
        window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
        window->minimalWidth = 200;
        window->minimalHeight = 100;
        window->maximalWidth = c.maxWidth;
        const NRect before = NativeRect(system, window.get());
        ASSERT_EQ(before, (NRect{100, 100, 399, 299}));

        MouseAt(system, window.get(), NSystemEvent::LeftDown, c.press, NSystemEvent::LeftButton);
        ASSERT_TRUE(Drain(system));
        ASSERT_NE(window->resizeDrag, 0) << "no resize began";
        EXPECT_EQ(system.GetCaptureWindow(), window.get());
        window->SetFlag(NControlFlag::ResizableHorizontally, c.horizontalDuringDrag);
        MouseAt(system, window.get(), NSystemEvent::MouseMove, c.move, NSystemEvent::LeftButton);
        ASSERT_TRUE(Drain(system));
        if (!c.live) {
            EXPECT_EQ(NativeRect(system, window.get()), before) << "only the outline follows the pointer";
        }
        const int32_t paints = window->paints;
        MouseAt(system, window.get(), NSystemEvent::LeftUp, c.release, 0);
        ASSERT_TRUE(Drain(system));
        EXPECT_EQ(NativeRect(system, window.get()), c.after);
        EXPECT_EQ(window->width, c.after.right - c.after.left + 1);
        EXPECT_EQ(window->height, c.after.bottom - c.after.top + 1);
        EXPECT_GT(window->paintsAtRelease, paints) << "painted again before the release is done with";
        EXPECT_EQ(window->resizeDrag, 0);
        EXPECT_FALSE(window->GetFlag(NControlFlag::MouseTrackingOff));
        EXPECT_EQ(system.GetCaptureWindow(), nullptr);
        window.reset();
    }
}

// The system sizing a shown collapsed window leaves the size it expands to, and the window is laid out again.
TEST(NWindowFrame, ACollapsedWindowResizedByTheSystemIsLaidOutAgain) {
    Session session(new NTestStyle);
    NWindowSystemOffscreen& system = session.System();
    auto window = MakeWindow<CountingWindow>("window", 100, 100, 300, 200);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    window->SetCollapsed(true);
    ASSERT_TRUE(Drain(system));
    const int32_t layouts = window->layouts;
    const NRect collapsed = NativeRect(system, window.get());
    system.InjectSizing(window.get(), NRect{collapsed.left, collapsed.top, collapsed.right + 41, collapsed.bottom + 1});
    ASSERT_TRUE(Drain(system));
    EXPECT_GT(window->layouts, layouts);
    EXPECT_EQ(window->width, 300);
    EXPECT_EQ(window->height, 200);
    EXPECT_TRUE(window->GetFlag(NControlFlag::Collapsed));
    window.reset();
}
