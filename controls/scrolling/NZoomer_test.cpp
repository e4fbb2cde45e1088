// Zoomers in a shown off-screen window: the window's rules, its mapping onto the bar's fixed scale, the
// buttons and the bar driving it, the definition keys, the saved state and the help item.

#include "controls/scrolling/NZoomer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "controls/buttons/NButton.h"
#include "controls/scrolling/NScrollBar.h"
#include "controls/scrolling/NScrollingCreators.h"
#include "controls/scrolling/NScrollingTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/control/NXmlLoader.h"

namespace {

using namespace NGuiTestSupport;

constexpr uint8_t zoomerTestAllButtons = NZoomer::ZoomInButton | NZoomer::ZoomOutButton | NZoomer::ZoomDefaultButton;

class Zoomers : public ::testing::Test {
protected:
    Zoomers() : session(new NTestStyle), system(session.System()) { window = MakeWindow(u"window", 0, 0, 320, 300); }
    ~Zoomers() override { window.reset(); }

    // A zoomer at 10, 10 of the window, 260 x 20 (horizontal) or 20 x 260.
    NZoomer* Add(int32_t orientation, double minimum, double maximum, uint8_t buttons, double minimumPageSize) {
        auto* zoomer = new NZoomer(window.get(), NString("zoomer"), orientation, minimum, maximum, buttons,
                                   minimumPageSize);  // owned by the window
        Place(zoomer, orientation == NScrollBar::Horizontal);
        return zoomer;
    }
    void Place(NZoomer* zoomer, bool horizontal) {
        zoomer->x = zoomer->y = 10;
        zoomer->width = horizontal ? 260 : 20;
        zoomer->height = horizontal ? 20 : 260;
        zoomer->UpdateWindowPosition();
        counter.Listen(zoomer);
    }
    void Show() {
        if (!window->GetFlag(NControlFlag::WindowShown)) window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }
    // Posted change events, once the queue has delivered them.
    int32_t TakeChanges() {
        EXPECT_TRUE(Drain(system));
        return counter.Take();
    }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NScrollingTestSupport::ChangeCounter counter;
};

TEST_F(Zoomers, StartsFullyZoomedOutWithTheButtonsThatCanAct) {
    NZoomer* zoomer = Add(NScrollBar::Horizontal, 0, 1, zoomerTestAllButtons, 1e-8);
    EXPECT_EQ(zoomer->GetPageSize(), 1);
    EXPECT_EQ(zoomer->GetPosition(), 0);
    NScrollBar* bar = zoomer->scrollBar;
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetId(), NString("ScrollBar"));
    EXPECT_EQ(bar->GetMaximum(), NZoomer::Scale);
    EXPECT_EQ(bar->GetPageSize(), NZoomer::Scale);
    EXPECT_TRUE(bar->GetFlag(NControlFlag::Enabled)) << "a page as long as the scale leaves one unit of travel";
    EXPECT_TRUE(zoomer->zoomInButton->GetFlag(NControlFlag::Enabled));
    EXPECT_FALSE(zoomer->zoomOutButton->GetFlag(NControlFlag::Enabled));
    EXPECT_FALSE(zoomer->zoomDefaultButton->GetFlag(NControlFlag::Enabled));
    EXPECT_EQ(zoomer->zoomInButton->GetId(), NString("ZoomIn"));
    EXPECT_EQ(zoomer->zoomInButton->controlType, NControlType::NoBackground);
    EXPECT_FALSE(zoomer->zoomInButton->GetFlag(NControlFlag::TabStop));
    EXPECT_FALSE(zoomer->GetFlag(NControlFlag::TabStop));
    EXPECT_EQ(zoomer->controlType, NControlType::Empty);

    // Laid out from the outer edge inwards: "ZoomDefault" outermost, "ZoomIn" beside the bar.
    Show();
    NControl* const order[] = {bar, zoomer->zoomInButton, zoomer->zoomOutButton, zoomer->zoomDefaultButton};
    for (int32_t i = 0; i < 3; ++i) EXPECT_LT(order[i]->windowX + order[i]->width - 1, order[i + 1]->windowX) << i;
}

TEST_F(Zoomers, ZoomOperationsKeepTheWindowInsideTheRange) {
    NZoomer* zoomer = Add(NScrollBar::Horizontal, 0, 1, zoomerTestAllButtons, 0.1);
    struct Step {
        const char* what;
        void (*apply)(NZoomer&);
        double position, pageSize;
        bool zoomIn, zoomOut;
    };
    const Step steps[] = {
        {"in", [](NZoomer& z) { z.ZoomIn(false); }, 0.25, 0.5, true, true},
        {"in", [](NZoomer& z) { z.ZoomIn(false); }, 0.375, 0.25, true, true},
        {"out", [](NZoomer& z) { z.ZoomOut(false); }, 0.25, 0.5, true, true},
        {"in at 0.9", [](NZoomer& z) { z.ZoomInAt(0.9, false); }, 0.575, 0.25, true, true},
        {"in at 0.9 again", [](NZoomer& z) { z.ZoomInAt(0.9, false); }, 0.7375, 0.125, true, true},
        {"in to the minimum", [](NZoomer& z) { z.ZoomIn(false); }, 0.76875, 0.1, false, true},
        {"out at 0", [](NZoomer& z) { z.ZoomOutAt(0, false); }, 0.8, 0.2, true, true},  // 1.5375 clamped
        {"zoom 2", [](NZoomer& z) { z.SetZoom(2, false); }, 0, 1, true, false},
        {"zoom 0.5", [](NZoomer& z) { z.SetZoom(0.5, false); }, 0.25, 0.5, true, true},
        {"position past the end", [](NZoomer& z) { z.SetPosition(3, false); }, 0.5, 0.5, true, true},
        {"page below the minimum", [](NZoomer& z) { z.SetPageSize(0.01, false); }, 0.5, 0.1, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.apply(*zoomer);
        EXPECT_NEAR(zoomer->GetPosition(), s.position, 1e-12);
        EXPECT_NEAR(zoomer->GetPageSize(), s.pageSize, 1e-12);
        EXPECT_EQ(zoomer->zoomInButton->GetFlag(NControlFlag::Enabled), s.zoomIn);
        EXPECT_EQ(zoomer->zoomOutButton->GetFlag(NControlFlag::Enabled), s.zoomOut);
        EXPECT_EQ(zoomer->zoomDefaultButton->GetFlag(NControlFlag::Enabled), s.zoomOut);
    }
    EXPECT_EQ(TakeChanges(), 0);
}

TEST_F(Zoomers, WindowMapsOntoTheBarScaleAndBack) {
    double start = -1;
    double end = -1;
    NZoomer* zoomer = Add(NScrollBar::Horizontal, 10, 20, 0, 0.5);
    zoomer->positionOutput = &start;
    zoomer->endOutput = &end;
    zoomer->SetRange(10, 20, 12.5, 5, false);
    NScrollBar* bar = zoomer->scrollBar;
    EXPECT_EQ(bar->GetPosition(), 268435455);  // a quarter of the scale, truncated
    EXPECT_EQ(bar->GetPageSize(), 536870912);  // half of it, rounded half up
    EXPECT_EQ(bar->GetStep(), 80530636);       // 15 % of the page
    EXPECT_EQ(start, 12.5);
    EXPECT_EQ(end, 17.5);
    EXPECT_EQ(zoomer->zoomInButton, nullptr);

    // The bar moved by its user: the zoomer follows through its queued change event, once.
    Show();
    bar->SetPosition(0, true);
    bar->SetPosition(268435455, true);
    EXPECT_EQ(TakeChanges(), 2);
    EXPECT_NEAR(zoomer->GetPosition(), 12.5, 1e-8);
    EXPECT_NEAR(start, 12.5, 1e-8);
    EXPECT_NEAR(end, 17.5, 1e-8);

    // A step moves the window by 15 % of its extent.
    zoomer->StepForward(true);
    EXPECT_EQ(TakeChanges(), 1);
    EXPECT_NEAR(zoomer->GetPosition(), 13.25, 1e-7);
    zoomer->StepBackward(false);
    EXPECT_EQ(TakeChanges(), 0);
    EXPECT_NEAR(zoomer->GetPosition(), 13.25, 1e-7) << "without notify the zoomer does not follow";

    // An empty range: the minimum page at the minimum.
    zoomer->SetRange(5, 5, 9, 3, false);
    EXPECT_EQ(zoomer->GetPosition(), 5);
    EXPECT_EQ(zoomer->GetPageSize(), 0.5);
    EXPECT_EQ(bar->GetPageSize(), 536870912);
    // Only a window larger than the range disables the bar.
    zoomer->minimumPageSize = 2;
    zoomer->SetRange(0, 1, 0, 1, false);
    EXPECT_EQ(zoomer->GetPageSize(), 2);
    EXPECT_EQ(zoomer->GetPosition(), 0);
    EXPECT_FALSE(bar->GetFlag(NControlFlag::Enabled));
    // A range of values that are not numbers leaves a bar in its scale.
    zoomer->SetRange(std::nan(""), 1, 0, 1, false);
    EXPECT_GE(bar->GetPosition(), 0);
    EXPECT_LE(bar->GetPageSize(), NZoomer::Scale + 1);
}

TEST_F(Zoomers, SettersOfTheSameValueNotifyNobody) {
    NZoomer* zoomer = Add(NScrollBar::Vertical, 0, 1, zoomerTestAllButtons, 0.1);
    Show();
    zoomer->SetPageSize(0.5, true);
    zoomer->SetPosition(0.25, true);
    EXPECT_EQ(TakeChanges(), 2);
    zoomer->SetPageSize(0.5, true);
    zoomer->SetPosition(0.25, true);
    EXPECT_EQ(TakeChanges(), 0);
    zoomer->SetRange(0, 1, 0.25, 0.5, true);
    EXPECT_EQ(TakeChanges(), 1);
}

TEST_F(Zoomers, ButtonClicksZoomAndNotify) {
    NZoomer* zoomer = Add(NScrollBar::Vertical, 0, 8, zoomerTestAllButtons, 0.1);
    Show();
    auto click = [&](NButton* button) {
        Click(system, window.get(), button->windowX + button->width / 2, button->windowY + button->height / 2);
    };
    // A vertical zoomer's buttons lie below its bar.
    EXPECT_LT(zoomer->scrollBar->windowY + zoomer->scrollBar->height - 1, zoomer->zoomInButton->windowY);
    click(zoomer->zoomInButton);
    EXPECT_EQ(TakeChanges(), 1);
    EXPECT_DOUBLE_EQ(zoomer->GetPageSize(), 4);
    EXPECT_DOUBLE_EQ(zoomer->GetPosition(), 2);
    click(zoomer->zoomInButton);
    click(zoomer->zoomOutButton);
    EXPECT_EQ(TakeChanges(), 2);
    EXPECT_DOUBLE_EQ(zoomer->GetPageSize(), 4);
    click(zoomer->zoomDefaultButton);
    EXPECT_EQ(TakeChanges(), 1);
    EXPECT_DOUBLE_EQ(zoomer->GetPageSize(), 8);
    EXPECT_DOUBLE_EQ(zoomer->GetPosition(), 0);
    EXPECT_FALSE(zoomer->zoomDefaultButton->GetFlag(NControlFlag::Enabled));
}

TEST_F(Zoomers, DefinitionBuildsTheBarAndAllButtons) {
    RegisterScrollingCreators();
    struct Case {
        const char* xml;
        NControlType barType;
        double minimum, maximum, position, pageSize, minimumPageSize;
    };
    const Case cases[] = {
        {"<zoomer/>", NControlType::VScrollBar, 0, 1, 0, 1, 0.1},
        {"<Zoomer vertical=\"0\" mmin=\"10\" mmax=\"20\" minpagesize=\"1\" pagesize=\"5\" position=\"12.5\"/>",
         NControlType::HScrollBar, 10, 20, 12.5, 5, 1},
        {"<zoomer mmin=\"-1e3\" pagesize=\"0.05\" position=\"nan\"/>", NControlType::VScrollBar, -1000, 1, 0, 0.1, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto definition = NScrollingTestSupport::Parse(std::string("<window>") + c.xml + "</window>");
        NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
        ASSERT_EQ(window->children.Count(), 1);
        auto* zoomer = dynamic_cast<NZoomer*>(window->children[0]);
        ASSERT_NE(zoomer, nullptr);
        ASSERT_NE(zoomer->scrollBar, nullptr);
        EXPECT_EQ(zoomer->scrollBar->controlType, c.barType);
        EXPECT_NE(zoomer->zoomInButton, nullptr);
        EXPECT_NE(zoomer->zoomOutButton, nullptr);
        EXPECT_NE(zoomer->zoomDefaultButton, nullptr);
        EXPECT_EQ(zoomer->children.Count(), 4);
        EXPECT_EQ(zoomer->minimum, c.minimum);
        EXPECT_EQ(zoomer->maximum, c.maximum);
        EXPECT_EQ(zoomer->position, c.position);
        EXPECT_EQ(zoomer->pageSize, c.pageSize);
        EXPECT_EQ(zoomer->minimumPageSize, c.minimumPageSize);
        // Read again, the definition keeps the children it made.
        zoomer->LoadFromXML(definition->SubItem(0));
        EXPECT_EQ(zoomer->children.Count(), 4);
        delete zoomer;
    }
}

TEST_F(Zoomers, SavedStateRoundTripsAndRestoresThroughTheWindowRules) {
    NZoomer* zoomer = Add(NScrollBar::Horizontal, 0, 1, zoomerTestAllButtons, 0.1);
    zoomer->SetRange(-2.5, 1e13, 0.1234567890123456, 1234.5, false);
    NXMLItem state;
    EXPECT_TRUE(zoomer->SaveState(&state));
    const char* const names[] = {"mmin", "mmax", "pos", "pagesize"};
    const char* const texts[] = {"-2.5", "1e+13", "0.123456789012", "1234.5"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(state.GetAttributeOrDefault(NString(names[i]), NString()), NString(texts[i])) << names[i];
    EXPECT_FALSE(state.HasAttribute(NString("minpagesize")));

    NZoomer* other = Add(NScrollBar::Horizontal, 0, 1, 0, 0.1);
    other->LoadState(&state);
    EXPECT_EQ(other->GetMinimum(), -2.5);
    EXPECT_EQ(other->GetMaximum(), 1e13);
    EXPECT_EQ(other->GetPosition(), 0.123456789012);
    EXPECT_EQ(other->GetPageSize(), 1234.5);

    struct Case {
        const char* xml;
        double minimum, maximum, position, pageSize;
    };
    // Restored onto 0..1 with page 0.2 at 0.1234567 and a minimum page of 0.1.
    const Case cases[] = {
        {"<s/>", 0, 1, 0.1234567, 0.2},  // the current values exactly
        {"<s mmin=\"0\" mmax=\"1\" pagesize=\"0.5\" pos=\"0.9\"/>", 0, 1, 0.5, 0.5},
        {"<s pagesize=\"0.01\"/>", 0, 1, 0.1234567, 0.1},
        {"<s pos=\"abc\" pagesize=\"+0.25\"/>", 0, 1, 0, 0.25},
        {"<s mmax=\"inf\" pos=\"nan\"/>", 0, 1, 0.1234567, 0.2},  // not numbers: kept as they are
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        other->SetRange(0, 1, 0.1234567, 0.2, false);
        auto element = NScrollingTestSupport::Parse(c.xml);
        other->LoadState(element.get());
        EXPECT_DOUBLE_EQ(other->GetMinimum(), c.minimum);
        EXPECT_DOUBLE_EQ(other->GetMaximum(), c.maximum);
        EXPECT_DOUBLE_EQ(other->GetPosition(), c.position);
        EXPECT_DOUBLE_EQ(other->GetPageSize(), c.pageSize);
    }
    EXPECT_EQ(TakeChanges(), 0);
}

TEST_F(Zoomers, HelpNamesTheControlAndItsButtons) {
    NZoomer* zoomer = Add(NScrollBar::Horizontal, 0, 1, zoomerTestAllButtons, 0.1);
    NXMLItem plain;
    zoomer->GetHelpInfo(plain);
    EXPECT_FALSE(plain.HasAttribute(NString("info")));
    EXPECT_EQ(plain.GetAttributeOrDefault(NString("controlname"), NString()), NString("Zoomer"));
    EXPECT_EQ(plain.GetAttributeOrDefault(NString("control"), NString()),
              NString("Zoomer provides a simple way to zoom and move in an enlargeable view. "));
    const char* const hints[] = {
        "<control>Plus (+) button</control> zooms-in.",
        "<control>Minus (-) button</control> zooms-out.",
        "<control>Slash (/) button</control> zooms to default ratio, which typically means full zoom-out.",
    };
    ASSERT_EQ(plain.SubItemCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(plain.SubItem(i)->name, NString("controlitem"));
        EXPECT_EQ(plain.SubItem(i)->text, NString(hints[i]));
    }
    zoomer->SetHelp(NString("Time axis"));
    NXMLItem own;
    zoomer->GetHelpInfo(own);
    EXPECT_EQ(own.GetAttributeOrDefault(NString("info"), NString()), NString("Time axis"));
}

}  // namespace
