// The overlay pass of painting through the shared paint path, on the off-screen window system.

#include <gtest/gtest.h>

#include <vector>

#include "core/text/NStringTestSupport.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NRenderer_NBitmap.h"
#include "gui/style/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;

constexpr NColor PaintingWhite = NColor::FromRGBA(255, 255, 255);

// Records the controls whose painted callbacks ran, in order; the window's callback draws a white square
// into the back buffer, over everything the tree painted.
class PaintedRecorder : public NEventTarget {
public:
    std::vector<NObject*> senders;
    NControl* window = nullptr;
    void OnPainted(NOnNotifyParams* params) {
        senders.push_back(params->sender);
        if (params->sender != window) return;
        NDrawer* drawer = nullptr;
        NControl::GetWindowSystem()->GetBackBufferDrawer(window, drawer);
        drawer->FillRectangle(NRect{60, 60, 63, 63}, PaintingWhite, NColorOp::Copy);
    }
    void Listen(NControl* control) {
        control->paintedCallbacks.Add(
            NEventBase::MemberRecord<NHandlerNoAdditionals>(this, &PaintedRecorder::OnPainted));
    }
};

NColor FlatColorOf(NControl* control) { return NTestStyle::FlatColor(control->controlType, control->GetVisualState()); }

class OverlayPass : public ::testing::Test {
protected:
    OverlayPass() : session(new NTestStyle), system(session.System()) {
        window = MakeWindow(u"window", 50, 50, 120, 90);
        // The caption panel is created first and placed in window coordinates; the button after it (inside
        // the window's client area, below its border and caption) overlaps its lower part.
        caption = AddChild<NPanel>(window.get(), u"caption", 0, 0, 120, 40);
        caption->SetFlag(NControlFlag::Overlay);
        button = AddChild(window.get(), u"button", 10, 10, 40, 30);
        button->controlType = NControlType::Button;
        hidden = AddChild(window.get(), u"hidden", 80, 40, 20, 20);
        hidden->SetFlag(NControlFlag::Visible, false);
        recorder.window = window.get();
        for (NControl* control : {static_cast<NControl*>(window.get()), caption, button, hidden})
            recorder.Listen(control);
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NControl* caption;
    NControl* button;
    NControl* hidden;
    PaintedRecorder recorder;
};

TEST_F(OverlayPass, OverlayControlsStayOnTopAndCallbacksRunAfterTheirSubtree) {
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    const std::vector<NObject*> order = {caption, button, window.get()};  // sub-controls first, hidden skipped
    EXPECT_EQ(recorder.senders, order);

    struct Point {
        const char* name;
        int32_t x;
        int32_t y;
        NColor expected;
    };
    const Point whole[] = {
        {"caption over the button", 20, 35, FlatColorOf(caption)},
        {"button below the caption", 20, 50, FlatColorOf(button)},
        {"window", 100, 70, FlatColorOf(window.get())},
        {"the window's callback, drawn last", 61, 61, PaintingWhite},
    };
    for (const Point& p : whole) EXPECT_EQ(Pixel(system, window.get(), p.x, p.y), p.expected) << p.name;
    WritePng(system, window.get(), TemporaryPicturePath("qd-NControl_overlay_pass.png"));

    // Repainting the button alone paints it over the caption again; the overlay pass puts the caption back.
    recorder.senders.clear();
    button->Invalidate();
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(recorder.senders, order);
    EXPECT_EQ(Pixel(system, window.get(), 20, 35), FlatColorOf(caption));
    EXPECT_EQ(Pixel(system, window.get(), 20, 50), FlatColorOf(button));
}

TEST_F(OverlayPass, AWindowThatPaintsOverlaysOverWholeControlsLeavesThePaintingToTheOverlayPass) {
    window->SetFlag(NControlFlag::PaintsOverlaysWhole);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(recorder.senders, (std::vector<NObject*>{caption, button, window.get()}));
    // The tree pass did not run: no control has painted into a bitmap of its own.
    for (NControl* control : {static_cast<NControl*>(window.get()), caption, button})
        EXPECT_EQ(NRenderer_NBitmap::CachedBitmap(*control), nullptr) << NStringTestSupport::Utf8(control->id);
    EXPECT_EQ(Pixel(system, window.get(), 61, 61), PaintingWhite);
}

}  // namespace
