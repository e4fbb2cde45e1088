// Making a control a top-level window: its marks, types, style, geometry, native window and registrations,
// on the off-screen window system.

#include <gtest/gtest.h>

#include <memory>

#include "gui/control/NControl.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;

// A style that stretches widths by half and halves heights.
class WindowSetupScaledStyle : public NTestStyle {
public:
    int32_t ScaleX(int32_t value) override { return value * 3 / 2; }
    int32_t ScaleY(int32_t value) override { return value / 2; }
};

// A control made a window the way dialogs make themselves: constructed without parent, then set up.
std::unique_ptr<NControl> WindowSetupMake(NControl* parent, int32_t width, int32_t height,
                                          NControlType type = NControlType::Control,
                                          NCaptionType caption = NCaptionType::None) {
    auto window = std::make_unique<NControl>(nullptr, NString("setup"));
    window->controlType = type;
    window->captionType = caption;
    window->SetFlag(NControlFlag::TabStop);
    window->SetFlag(NControlFlag::ShownModally);
    window->SetFlag(NControlFlag::Movable, false);
    window->SetFlag(NControlFlag::ResizableHorizontally, false);
    window->SetFlag(NControlFlag::ResizableVertically, false);
    NWindow::InitializeWindow(window.get(), parent, NString("Title"), true, 7, -3, width, height, 0);
    return window;
}

class WindowSetup : public ::testing::Test {
protected:
    WindowSetup() : session(new NTestStyle) {}
    Session session;
};

TEST_F(WindowSetup, ControlAndCaptionTypes) {
    struct Case {
        int32_t type;
        int32_t expectedType;
    };
    // "empty", "nobackground" and "control" become "window"; every other type stays, a negative one too.
    const Case types[] = {{0, 2}, {1, 2}, {4, 2}, {2, 2}, {3, 3}, {5, 5}, {6, 6}, {-1, -1}};
    for (const Case& c : types) {
        SCOPED_TRACE(c.type);
        auto window = WindowSetupMake(nullptr, 10, 10, static_cast<NControlType>(c.type));
        EXPECT_EQ(static_cast<int32_t>(window->controlType), c.expectedType);
    }
    const Case captions[] = {{0, 3}, {1, 1}, {2, 2}, {3, 3}};
    for (const Case& c : captions) {
        SCOPED_TRACE(c.type);
        auto window = WindowSetupMake(nullptr, 10, 10, NControlType::Control, static_cast<NCaptionType>(c.type));
        EXPECT_EQ(static_cast<int32_t>(window->captionType), c.expectedType);
    }
}

TEST_F(WindowSetup, MarksLockCaptionAndRegistrations) {
    auto window = WindowSetupMake(nullptr, 40, 30);
    EXPECT_NE(window->GetWindowLock(), nullptr);
    EXPECT_EQ(window->topWindow, window.get());
    EXPECT_TRUE(window->GetFlag(NControlFlag::Movable));
    EXPECT_TRUE(window->GetFlag(NControlFlag::ResizableHorizontally));
    EXPECT_TRUE(window->GetFlag(NControlFlag::ResizableVertically));
    EXPECT_FALSE(window->GetFlag(NControlFlag::TabStop));
    EXPECT_FALSE(window->GetFlag(NControlFlag::ShownModally));
    // The base constructor's window defaults stay.
    EXPECT_TRUE(window->GetFlag(NControlFlag::CloseOnEscape));
    EXPECT_TRUE(window->GetFlag(NControlFlag::MoveToScreenCentre));
    EXPECT_EQ(window->GetCaption(), NString("Title"));
    EXPECT_TRUE(window->GetFlag(NControlFlag::HasNativeWindow));
    ASSERT_EQ(session.Root().topLevelWindows.Count(), 1);
    EXPECT_EQ(session.Root().topLevelWindows[0], window.get());
    // Window events nobody used reach the window itself before any default control made later.
    ASSERT_EQ(window->defaultControls.Count(), 1);
    EXPECT_EQ(window->defaultControls[0], window.get());
    window.reset();
    EXPECT_TRUE(session.Root().topLevelWindows.IsEmpty());
}

TEST_F(WindowSetup, AWindowWhoseNativeWindowFailedIsListedAllTheSame) {
    // Every slot of the window's system data taken: the window system cannot keep its native record.
    auto window = std::make_unique<NControl>(nullptr, NString("full"));
    NObject held;
    for (int32_t key = 1; key <= 16; ++key) ASSERT_TRUE(window->systemData.Attach(key, &held, false));
    NWindow::InitializeWindow(window.get(), nullptr, NString("Title"), true, 0, 0, 20, 20, 0);
    EXPECT_FALSE(window->GetFlag(NControlFlag::HasNativeWindow));
    ASSERT_EQ(session.Root().topLevelWindows.Count(), 1);
    EXPECT_EQ(session.Root().topLevelWindows[0], window.get());
    window.reset();
    EXPECT_TRUE(session.Root().topLevelWindows.IsEmpty());
}

TEST_F(WindowSetup, SizeIsScaledByTheStyleAndAtLeastOnePixel) {
    struct Case {
        int32_t width, height;
        int32_t expectedWidth, expectedHeight;
    };
    const Case cases[] = {{10, 10, 15, 5}, {0, 0, 1, 1}, {1, 1, 1, 1}, {-8, 3, 1, 1}, {200, 101, 300, 50}};
    WindowSetupScaledStyle scaled;
    auto owner = MakeWindow(u"owner", 0, 0, 100, 100);
    owner->SetStyle(&scaled);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        auto window = WindowSetupMake(owner.get(), c.width, c.height);
        EXPECT_EQ(window->width, c.expectedWidth);
        EXPECT_EQ(window->height, c.expectedHeight);
        // The position is not scaled.
        EXPECT_EQ(window->x, 7);
        EXPECT_EQ(window->y, -3);
    }
    owner->SetStyle(nullptr);
}

TEST_F(WindowSetup, StyleAndOwnerComeFromTheParentsWindow) {
    auto plain = MakeWindow(u"plain", 0, 0, 100, 100);
    NControl* inner = AddChild(plain.get(), u"inner", 5, 5, 20, 20);
    {
        // Without parent: no style of its own, no owner.
        auto window = WindowSetupMake(nullptr, 10, 10);
        EXPECT_EQ(window->style, nullptr);
        EXPECT_EQ(window->ownerWindow, nullptr);
        EXPECT_EQ(window->GetStyle(), session.Root().DefaultStyle());
    }
    {
        // A parent painting with the default style passes no style on; the owner is the parent's window.
        auto window = WindowSetupMake(inner, 10, 10);
        EXPECT_EQ(window->style, nullptr);
        EXPECT_EQ(window->ownerWindow, plain.get());
        ASSERT_EQ(plain->ownedWindows.Count(), 1);
        EXPECT_EQ(plain->ownedWindows[0], window.get());
    }
    EXPECT_TRUE(plain->ownedWindows.IsEmpty());
    NTestStyle own;
    plain->SetStyle(&own);
    {
        auto window = WindowSetupMake(inner, 10, 10);
        EXPECT_EQ(window->style, &own);
        EXPECT_EQ(window->ownerWindow, plain.get());
    }
    plain->SetStyle(nullptr);
}

}  // namespace
