// Scrollers and viewers in shown off-screen windows: the bars' ranges and the content's size and offset per
// shown bar, scrolling by the bars and the wheel, the content clipped to the view, the minimal size, the
// definition keys, and the viewer's text, margin and fitting to the work area.

#include "controls/views/NScroller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/content/NStatic.h"
#include "controls/edit/NEdit.h"
#include "controls/scrolling/NScrollBar.h"
#include "controls/scrolling/NScrollingTestSupport.h"
#include "gui/content/NControlContent.h"
#include "gui/control/NKeyCodes.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "streams/xml/NXMLItem.h"

namespace {

using namespace NGuiTestSupport;

// The test style with scroll bars 16 pixels thick. Its spacings: 4 by default, 2 for scrollers.
class ScrollerTestStyle : public NTestStyle {
public:
    void GetDefaultSize(NControl* control, int32_t& width, int32_t& height) override {
        NTestStyle::GetDefaultSize(control, width, height);
        if (control->controlType == NControlType::HScrollBar) height = 16;
        if (control->controlType == NControlType::VScrollBar) width = 16;
    }
};

constexpr int32_t scrollerTestBar = 16;
constexpr int32_t scrollerTestGap = 2;

class Scrollers : public ::testing::Test {
protected:
    Scrollers() : session(new ScrollerTestStyle), system(session.System()) {}
    ~Scrollers() override { window.reset(); }

    // A window (no caption, border 2) whose client area is width x height and holds control.
    void MakeHolder(int32_t width, int32_t height) {
        window = MakeWindow(u"window", 0, 0, width + 4, height + 4);
        window->captionType = NCaptionType::None;
    }
    // A scroller filling a window whose bars leave a view of 200 x 150 when both show; its content needs
    // contentWidth x contentHeight.
    NScroller* Make(int32_t bars, int32_t contentWidth, int32_t contentHeight) {
        MakeHolder(200 + scrollerTestBar + scrollerTestGap, 150 + scrollerTestBar + scrollerTestGap);
        auto* scroller = new NScroller(window.get(), NString("scroller"), bars);  // owned by the window
        window->SetClientControl(scroller);
        SetContent(scroller, contentWidth, contentHeight);
        return scroller;
    }
    // The content's need, held by a painting control that fills the container.
    void SetContent(NScroller* scroller, int32_t contentWidth, int32_t contentHeight) {
        if (painter == nullptr) {
            painter = new Recorder<NControl>(scroller->container, NString("painter"));  // owned by the container
            painter->colour = NColor::FromRGBA(250, 10, 10);
            auto hold = scroller->container->LockExclusive();
            scroller->container->SetClientControl(painter);
        }
        scroller->container->minimalClientWidth = contentWidth;
        scroller->container->minimalClientHeight = contentHeight;
    }
    void Show(NScroller* scroller) {
        window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
        scroller->Actualise();
        ASSERT_TRUE(Drain(system));
    }

    // The wheel turns where the cursor is: the cursor goes to x, y of the window first.
    void WheelAt(int32_t x, int32_t y, int32_t delta) {
        Mouse(system, window.get(), NSystemEvent::MouseMove, x, y);
        Mouse(system, window.get(), NSystemEvent::Wheel, x, y, 0, delta);
        ASSERT_TRUE(Drain(system));
    }

    Recorder<NControl>* painter = nullptr;
    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
};

struct ScrollerBarState {
    int32_t minimum, maximum, page, position;
    bool enabled;
};

std::string ScrollerRectText(const NRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + ".." + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

void ScrollerExpectBar(const NScrollBar* bar, const ScrollerBarState& s) {
    EXPECT_EQ(bar->GetMinimum(), s.minimum);
    EXPECT_EQ(bar->GetMaximum(), s.maximum);
    EXPECT_EQ(bar->GetPageSize(), s.page);
    EXPECT_EQ(bar->GetPosition(), s.position);
    EXPECT_EQ(bar->GetFlag(NControlFlag::Enabled), s.enabled);
}

// ---- Layout ------------------------------------------------------------------------------------------------

TEST_F(Scrollers, WideContentGetsARangeAndShortContentADisabledBar) {
    NScroller* scroller = Make(NScroller::HorizontalBar | NScroller::VerticalBar, 300, 100);
    Show(scroller);
    ASSERT_EQ(scroller->clientRect.Width(), 200);
    ASSERT_EQ(scroller->clientRect.Height(), 150);
    ScrollerExpectBar(scroller->horizontalBar, {0, 300, 200, 0, true});
    ScrollerExpectBar(scroller->verticalBar, {0, 100, 100, 0, false});
    EXPECT_EQ(scroller->container->width, 300);
    EXPECT_EQ(scroller->container->height, 150);
    EXPECT_EQ(scroller->container->windowX, scroller->windowX);
    EXPECT_EQ(scroller->container->windowY, scroller->windowY);
    // The bars sit along the bottom and the right, the corner between them left free.
    EXPECT_EQ(scroller->horizontalBar->windowY - scroller->windowY, 150 + scrollerTestGap);
    EXPECT_EQ(scroller->verticalBar->windowX - scroller->windowX, 200 + scrollerTestGap);
    EXPECT_EQ(scroller->horizontalBar->width, 200 + scrollerTestGap);
}

TEST_F(Scrollers, EachShownBarLetsTheContentExceedTheView) {
    struct Case {
        int32_t bars;
        int32_t viewWidth, viewHeight;
        int32_t contentWidth, contentHeight;
        bool horizontalEnabled, verticalEnabled;
    };
    // Content of 300 x 400 in a scroller of 218 x 168: without a bar in a direction the scroller grows to
    // the content there, with one the content goes past the view.
    const Case cases[] = {
        {3, 200, 150, 300, 400, true, true},
        {1, 218, 400, 300, 400, true, false},
        {2, 300, 168, 300, 400, false, true},
        {0, 300, 400, 300, 400, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bars);
        painter = nullptr;
        NScroller* scroller = Make(c.bars, 300, 400);
        Show(scroller);
        EXPECT_EQ(scroller->clientRect.Width(), c.viewWidth);
        EXPECT_EQ(scroller->clientRect.Height(), c.viewHeight);
        EXPECT_EQ(scroller->container->width, c.contentWidth);
        EXPECT_EQ(scroller->container->height, c.contentHeight);
        EXPECT_EQ(scroller->container->layoutOffsetX, 0);
        EXPECT_EQ(scroller->container->layoutOffsetY, 0);
        if (c.bars & NScroller::HorizontalBar) {
            EXPECT_EQ(scroller->horizontalBar->GetFlag(NControlFlag::Enabled), c.horizontalEnabled);
        }
        if (c.bars & NScroller::VerticalBar) {
            EXPECT_EQ(scroller->verticalBar->GetFlag(NControlFlag::Enabled), c.verticalEnabled);
        }
        // A shown bar lets the scroller be smaller than its content in its direction; a hidden one does not.
        scroller->UpdateMinimalSize();
        EXPECT_EQ(scroller->minimalWidth >= 300, (c.bars & NScroller::HorizontalBar) == 0) << scroller->minimalWidth;
        EXPECT_EQ(scroller->minimalHeight >= 400, (c.bars & NScroller::VerticalBar) == 0) << scroller->minimalHeight;
        window.reset();
    }
}

// ---- Scrolling ---------------------------------------------------------------------------------------------

TEST_F(Scrollers, BarsAndTheWheelShiftTheContent) {
    NScroller* scroller = Make(NScroller::HorizontalBar | NScroller::VerticalBar, 300, 400);
    Show(scroller);
    EXPECT_EQ(scroller->horizontalBar->GetStep(), 16);
    EXPECT_EQ(scroller->verticalBar->GetStep(), 16);
    scroller->horizontalBar->SetPosition(60, true);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(scroller->container->layoutOffsetX, -60);
    EXPECT_EQ(scroller->container->windowX, scroller->windowX - 60);
    EXPECT_EQ(painter->windowX, scroller->windowX - 60);
    // The last position shows the content's end (one unit past it: the range runs to the content's width).
    scroller->horizontalBar->SetPosition(100000, true);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(scroller->container->layoutOffsetX, -(300 - 200 + 1));
    // A wheel notch towards the user scrolls 16 pixels down; the content passes the wheel on.
    painter->answer = 0;
    WheelAt(2 + 50, 2 + 50, -120);
    EXPECT_EQ(scroller->verticalBar->GetPosition(), 16);
    EXPECT_EQ(scroller->container->layoutOffsetY, -16);
    WheelAt(2 + 120, 2 + 20, -240);
    EXPECT_EQ(scroller->container->layoutOffsetY, -48);
    // Content that shrinks below the view resets its bar: no offset, as wide as the view.
    SetContent(scroller, 120, 400);
    scroller->Actualise();
    ASSERT_TRUE(Drain(system));
    ScrollerExpectBar(scroller->horizontalBar, {0, 100, 100, 0, false});
    EXPECT_EQ(scroller->container->layoutOffsetX, 0);
    EXPECT_EQ(scroller->container->width, 200);
    EXPECT_EQ(scroller->container->layoutOffsetY, -48) << "the other direction keeps its place";
}

TEST_F(Scrollers, WheelScrollsVerticallyAlsoWithOnlyTheHorizontalBar) {
    NScroller* scroller = Make(NScroller::HorizontalBar, 300, 100);
    Show(scroller);
    painter->answer = 0;
    WheelAt(2 + 50, 2 + 50, -120);
    EXPECT_EQ(scroller->verticalBar->GetPosition(), 16) << "the hidden bar keeps its own range, 0..100";
    EXPECT_EQ(scroller->horizontalBar->GetPosition(), 0);
    EXPECT_EQ(scroller->container->layoutOffsetY, 0) << "a hidden bar does not move the content";
}

// ---- Painting ----------------------------------------------------------------------------------------------

TEST_F(Scrollers, ContentShowsAndIsHitOnlyInsideTheView) {
    NScroller* scroller = Make(NScroller::HorizontalBar | NScroller::VerticalBar, 300, 400);
    Show(scroller);
    scroller->horizontalBar->SetPosition(30, true);
    ASSERT_TRUE(Drain(system));
    struct Point {
        int32_t x, y;  // in the scroller
        bool shown;
    };
    const Point points[] = {
        {0, 0, true},     {199, 149, true}, {100, 100, true},   // the view
        {200, 10, false}, {201, 10, false},                     // the gap
        {208, 10, false}, {10, 160, false}, {210, 160, false},  // the bars and the corner
    };
    for (const Point& p : points) {
        const NColor at = Pixel(system, window.get(), 2 + p.x, 2 + p.y);
        EXPECT_EQ(at == painter->colour, p.shown) << p.x << "," << p.y;
    }
    // The container's visible part is the view: the style's hit tests and invalidations stop there too.
    const NRect view{scroller->windowX, scroller->windowY, scroller->windowX + 199, scroller->windowY + 149};
    EXPECT_EQ(ScrollerRectText(scroller->container->clipRect), ScrollerRectText(view));
    EXPECT_EQ(ScrollerRectText(painter->clipRect), ScrollerRectText(view));
}

// ---- Definition --------------------------------------------------------------------------------------------

TEST_F(Scrollers, DefinitionShowsAndHidesTheBars) {
    struct Case {
        int32_t bars;
        const char* xml;
        bool horizontal, vertical;
    };
    const Case cases[] = {
        {3, R"(<scroller hscrollbar="0"/>)", false, true},
        {3, R"(<scroller/>)", true, true},
        {0, R"(<scroller vscrollbar="1"/>)", false, true},
        {1, R"(<scroller hscrollbar="x" vscrollbar="-2"/>)", false, true},
        {2, R"(<scroller hscrollbar="7" vscrollbar="0"/>)", true, false},
    };
    MakeHolder(300, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto* scroller = new NScroller(window.get(), NString("scroller"), c.bars);  // owned by the window
        auto element = NScrollingTestSupport::Parse(c.xml);
        scroller->LoadFromXML(element.get());
        EXPECT_EQ(scroller->horizontalBar->GetFlag(NControlFlag::Visible), c.horizontal);
        EXPECT_EQ(scroller->verticalBar->GetFlag(NControlFlag::Visible), c.vertical);
        delete scroller;
    }
}

TEST_F(Scrollers, ConstructionNamesTheChildren) {
    MakeHolder(300, 200);
    auto* scroller = new NScroller(window.get(), NString("scroller"), NScroller::VerticalBar,
                                   NControlType::Panel);  // owned by the window
    ASSERT_EQ(scroller->children.Count(), 3);
    EXPECT_EQ(scroller->children[0]->id, NString("hscrollbar"));
    EXPECT_EQ(scroller->children[1]->id, NString("vscrollbar"));
    EXPECT_EQ(scroller->children[2]->id, NString("container"));
    EXPECT_EQ(scroller->container->controlType, NControlType::Empty);
    EXPECT_EQ(scroller->controlType, NControlType::Panel);
    EXPECT_FALSE(scroller->horizontalBar->GetFlag(NControlFlag::Visible));
    EXPECT_TRUE(scroller->verticalBar->GetFlag(NControlFlag::Visible));
    EXPECT_TRUE(scroller->verticalBar->IsVertical());
    EXPECT_FALSE(scroller->horizontalBar->IsVertical());
    // The container may go before the scroller does.
    delete scroller->container;
    EXPECT_EQ(scroller->container, nullptr);
    Show(scroller);
}

TEST_F(Scrollers, TabMovesPastTheScrollerToTheNextControl) {
    MakeHolder(300, 200);
    auto* before = AddChild<NEdit>(window.get(), u"before", 10, 10, 100, 20);
    auto* scroller = AddChild<NScroller>(window.get(), u"scroller", 10, 40, 200, 100);
    auto* after = AddChild<NEdit>(window.get(), u"after", 10, 150, 100, 20);
    for (NControl* c :
         {static_cast<NControl*>(before), static_cast<NControl*>(scroller), static_cast<NControl*>(after)})
        c->SetFlag(NControlFlag::AbsolutePosition);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    Click(system, window.get(), before->windowX + 5, before->windowY + 5);
    ASSERT_TRUE(Drain(system));
    ASSERT_TRUE(before->IsFocused());
    Key(system, window.get(), NKeyCode::Tab);
    ASSERT_TRUE(Drain(system));
    EXPECT_FALSE(scroller->IsFocused());
    EXPECT_TRUE(after->IsFocused());
}

// ---- Viewer ------------------------------------------------------------------------------------------------

TEST_F(Scrollers, ViewerShowsItsTextInsideAMargin) {
    MakeHolder(300, 200);
    NSharedContent text = NContentData::CreateSharedFromString(NString("Some text to read."), 0);
    auto* viewer = new NViewer(window.get(), NString("viewer"), text);  // owned by the window
    window->SetClientControl(viewer);
    EXPECT_EQ(viewer->controlType, NControlType::Panel);
    EXPECT_FALSE(viewer->horizontalBar->GetFlag(NControlFlag::Visible));
    EXPECT_TRUE(viewer->verticalBar->GetFlag(NControlFlag::Visible));
    ASSERT_NE(viewer->text, nullptr);
    EXPECT_EQ(viewer->text->id, NString("static"));
    EXPECT_EQ(viewer->text->parent, viewer->container);
    EXPECT_EQ(viewer->container->clientControl, viewer->text);
    EXPECT_EQ(viewer->text->GetContent().Get(), text.Get()) << "the content is shared";
    EXPECT_EQ(viewer->text->controlType, NControlType::Static);
    EXPECT_TRUE(viewer->text->GetFlag(NControlFlag::Plastic));
    EXPECT_EQ(viewer->text->layoutRatioX, 100);
    EXPECT_EQ(viewer->text->layoutRatioY, 100);
    EXPECT_EQ(viewer->text->minimalClientWidth, 200);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    // Inside the panel's border of 1 and the margin of 10.
    EXPECT_EQ(viewer->container->windowX - viewer->windowX, 11);
    EXPECT_EQ(viewer->container->windowY - viewer->windowY, 11);
    EXPECT_EQ(viewer->text->windowX, viewer->container->windowX);
}

TEST_F(Scrollers, ViewerFitsItsTextToHalfTheWorkArea) {
    // Half the work area: 200 x 150.
    system.SetMonitors({NWindowSystemOffscreen::Monitor{NRect{0, 0, 399, 299}, NRect{0, 0, 399, 299}}});
    MakeHolder(300, 200);
    std::string longText;
    for (int32_t i = 0; i < 300; ++i) longText += "words ";
    struct Case {
        const char* what;
        std::string text;
    };
    std::string shortLines;
    for (int32_t i = 0; i < 50; ++i) shortLines += "A line.\n";
    const std::vector<Case> cases = {
        {"taller than half the area at half its width", longText},
        {"short", "Hi"},
        {"a paragraph", std::string(longText, 0, 120)},
        {"many short lines: as tall at any width", shortLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NSharedContent content = NContentData::CreateSharedFromString(NString(c.text.c_str()), 0);
        auto* viewer = new NViewer(window.get(), NString("viewer"), content, true);  // owned by the window
        const int32_t w = viewer->minimalClientWidth;
        const int32_t h = viewer->minimalClientHeight;
        EXPECT_EQ(viewer->text->minimalClientWidth, w);
        EXPECT_EQ(viewer->text->minimalClientHeight, h);
        if (c.text == longText) {
            EXPECT_EQ(w, 200);
            EXPECT_EQ(h, 150);
        } else if (c.text == shortLines) {
            // Never more than half the area: the rest scrolls.
            EXPECT_GE(w, 200 / 4);
            EXPECT_LE(w, 200);
            EXPECT_EQ(h, 150);
        } else {
            EXPECT_GE(w, 200 / 4);
            EXPECT_GT(h, 0);
            NMeasuringScope scope(*viewer);
            ASSERT_NE(scope.Drawer(), nullptr);
            EXPECT_EQ(h, content->ComputeHeight(*scope.Drawer(), w)) << "the text's height at the width chosen";
            if (c.text == "Hi") {
                EXPECT_EQ(w, 200 / 4);
            } else {
                // Between a quarter and the whole of half the area's width: the block's proportions.
                EXPECT_GT(w, 200 / 4);
                EXPECT_LT(w, 200);
            }
        }
        delete viewer;
    }
    // Without fit nothing is measured.
    auto* plain = new NViewer(window.get(), NString("viewer"),
                              NContentData::CreateSharedFromString(NString(longText.c_str()), 0));
    EXPECT_EQ(plain->minimalClientWidth, 0);
    EXPECT_EQ(plain->minimalClientHeight, 0);
}

}  // namespace
