#include "gui/NControl.h"

#include <gtest/gtest.h>

#include "gui/NControlTestSupport.h"

TEST(NControl, BuildsATree) {
    NControl window(nullptr, "window");
    auto* panel = new NPanel(&window, "panel");
    new NControl(panel, "knob");
    EXPECT_EQ(window.children.Count(), 1);
    EXPECT_EQ(panel->children[0]->GetIdPath(-1), u"window_panel_knob");
}

TEST(NControl, TopLevelWindowUsesTheRootsStyle) {
    NControlTestSupport::Root root;
    NWindow window(nullptr, "w");
    EXPECT_EQ(window.GetStyle(), root.style);
    EXPECT_EQ(NControl::GetWindowSystem(), root.windowSystem);
}
