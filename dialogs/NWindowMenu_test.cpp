// The menu-like pop-up window: its window settings and its end when another window becomes active.

#include "dialogs/NWindowMenu.h"

#include <gtest/gtest.h>

#include <memory>

#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"

namespace {

using namespace NGuiTestSupport;

class WindowMenus : public ::testing::Test {
protected:
    WindowMenus() : session(new NTestStyle), system(session.System()) {}

    Session session;
    NWindowSystemOffscreen& system;
};

TEST_F(WindowMenus, IsACaptionlessMenuWindowThatClosesWhenDeactivated) {
    auto other = MakeWindow(u"other", 300, 300, 100, 100);
    other->Show(nullptr);
    ASSERT_TRUE(Drain(system));

    NWindowMenu menu(u"popup");
    EXPECT_EQ(menu.topWindow, &menu);
    EXPECT_EQ(menu.controlType, NControlType::Menu);
    EXPECT_EQ(menu.captionType, NCaptionType::None);
    EXPECT_EQ(menu.captionFlags, 1);
    EXPECT_EQ(menu.caption, NString());
    EXPECT_FALSE(menu.GetFlag(NControlFlag::MoveToScreenCentre));
    EXPECT_FALSE(menu.GetFlag(NControlFlag::SaveStateAutomatically));
    EXPECT_TRUE(menu.GetFlag(NControlFlag::PopupWindow));
    EXPECT_TRUE(menu.GetFlag(NControlFlag::ClosesOnFocusLoss));
    EXPECT_TRUE(menu.GetFlag(NControlFlag::HasNativeWindow));
    EXPECT_EQ(menu.ownerWindow, nullptr);

    // Shown modally, it ends with 2 as soon as another window takes the activation.
    menu.SetSize(80, 60);
    Script<NWindowSystemOffscreen> script(system, {[&] { system.InjectFocus(other.get()); }});
    EXPECT_EQ(menu.ShowModal(nullptr), 2);
    EXPECT_EQ(script.Done(), 1u);
    EXPECT_FALSE(menu.GetFlag(NControlFlag::WindowShown));
}

}  // namespace
