// The dialog header: the gradient band with the title across the top, the window's own caption off, and a
// border of 10 pixels around what follows.

#include "dialogs/NDialogHeader.h"

#include <gtest/gtest.h>

#include "controls/content/NPanelGradient.h"
#include "core/text/NStringTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/layout/NLayoutSide.h"
#include "gui/layout/NLayoutSwitch.h"

namespace {

using NStringTestSupport::Utf8;

TEST(DialogHeader, PutsTheTitleAboveABorderedClientArea) {
    NGuiTestSupport::Session session(new NTestStyle);
    auto window = NGuiTestSupport::MakeWindow(NString("dialog"), 0, 0, 300, 200);
    window->SetCaptionType(NCaptionType::Normal);
    NPanelGradientBlack* header = nullptr;
    NPanel* body = nullptr;
    {
        auto hold = window->LockExclusive();
        header = AddGradientHeader(window.get(), NContentData::CreateSharedFromString(NString("Title"), 24));
        body = new NPanel(window.get(), NString("body"));  // owned by the window
        window->SetClientControl(body);
    }
    ASSERT_EQ(window->children.Count(), 2);
    EXPECT_EQ(window->children[0], header);
    EXPECT_EQ(Utf8(header->GetId()), "gradient");
    EXPECT_EQ(Utf8(header->GetContent()->GetText()), "Title");
    EXPECT_EQ(header->font, int32_t(NStdFont::Large3));
    EXPECT_EQ(window->captionType, NCaptionType::None);
    ASSERT_EQ(window->layouts.Count(), 2);
    auto* border = dynamic_cast<NLayoutOccupyBorder*>(window->layouts[1]);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->left + border->top + border->right + border->bottom, 40);
    EXPECT_EQ(border->left, 10);
    EXPECT_EQ(border->bottom, 10);

    window->Show(nullptr);
    ASSERT_TRUE(NGuiTestSupport::Drain(session.System()));
    EXPECT_GT(header->width, 20);
    EXPECT_EQ(body->x, header->x + 10);
    EXPECT_GE(body->y, header->y + header->height + 10);  // the layouts' own spacing may add to it
    EXPECT_EQ(body->width, header->width - 20);
}

}  // namespace
