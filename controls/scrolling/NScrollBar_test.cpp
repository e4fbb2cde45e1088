// Scroll bars driven through the off-screen window system with the textured style's scroll bar handling:
// the range rules, keys, wheel, arrows, page clicks and thumb drags as the system delivers them, the
// thumb's geometry, painting, the definition keys and the saved state.

#include "controls/scrolling/NScrollBar.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "controls/scrolling/NScrollingCreators.h"
#include "controls/scrolling/NScrollingTestSupport.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/control/NXmlLoader.h"
#include "styles/textured/NTexturedStyleTestSupport.h"

namespace {

using namespace NGuiTestSupport;
using NTexturedStyleTestSupport::FlatElement;
using NTexturedStyleTestSupport::PaintStyle;

constexpr int32_t scrollTestArrow = 10;
constexpr int32_t scrollTestMinimalThumb = 6;

// Track red, thumb green; arrows of 10 pixels and a thumb of at least 6 on both orientations.
void ScrollTestTables(NTexturedStyle::Tables& t) {
    for (NTexturedStyle::ScrollBarElements* set : {&t.hScrollBar, &t.vScrollBar}) {
        set->image = FlatElement(PaintStyle::Red);
        set->locator = FlatElement(PaintStyle::Green);
        set->arrowSize = scrollTestArrow;
        set->minimalLocatorLength = scrollTestMinimalThumb;
    }
}

// A window of 320 x 300 with bars added by the tests.
class ScrollBars : public ::testing::Test {
protected:
    ScrollBars() : session(new PaintStyle(ScrollTestTables)), system(session.System()) {
        window = MakeWindow(u"window", 0, 0, 320, 300);
    }
    ~ScrollBars() override { window.reset(); }

    // A bar at 20, 20 of the window's client area, length pixels long and 16 across.
    NScrollBar* Add(int32_t orientation, int32_t minimum, int32_t maximum, int32_t position, int32_t pageSize,
                    int32_t step, int32_t length = 200) {
        auto* bar = new NScrollBar(window.get(), NString("bar"), orientation, minimum, maximum, position, pageSize,
                                   step);  // owned by the window
        bar->x = bar->y = 20;
        bar->width = orientation == NScrollBar::Horizontal ? length : 16;
        bar->height = orientation == NScrollBar::Horizontal ? 16 : length;
        bar->UpdateWindowPosition();
        counter.Listen(bar);
        return bar;
    }
    void Show() {
        if (!window->GetFlag(NControlFlag::WindowShown)) window->Show(nullptr);
        ASSERT_TRUE(Drain(system));
    }
    // A mouse event at offset along the bar, in its middle across.
    void MouseAt(NScrollBar* bar, uint32_t type, int32_t along, uint8_t modifiers = 0, int32_t wheel = 0) {
        const bool vertical = bar->IsVertical();
        Mouse(system, window.get(), type, bar->windowX + (vertical ? 8 : along), bar->windowY + (vertical ? along : 8),
              modifiers, wheel);
        ASSERT_TRUE(Drain(system));
    }
    void KeyDown(uint32_t key) {
        NSystemEvent event;
        event.type = NSystemEvent::KeyDown;
        event.key = key;
        Inject(system, window.get(), event);
        ASSERT_TRUE(Drain(system));
    }
    // Posted change events since the last call.
    int32_t TakeChanges() { return counter.Take(); }

    Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
    NScrollingTestSupport::ChangeCounter counter;
};

// ---- Range and position rules ------------------------------------------------------------------------------

TEST_F(ScrollBars, SetRangeClipsPageAndPositionAndEnablesOnlyALongerRange) {
    constexpr int32_t low = std::numeric_limits<int32_t>::min();
    constexpr int32_t high = std::numeric_limits<int32_t>::max();
    struct Case {
        int32_t minimum, maximum, position, pageSize;
        int32_t expectedPage, expectedPosition;
        bool enabled;
    };
    const Case cases[] = {
        {0, 99, 5, 100, 100, 0, false},       // page as long as the range: nothing to scroll
        {0, 100, 0, 100, 100, 0, true},       // one unit longer: enabled with positions 0 and 1
        {10, 5, 7, 3, 0, 10, false},          // maximum below minimum
        {0, 99, 95, 10, 10, 90, true},        // past the end: the last whole page
        {-50, 50, -80, 10, 10, -50, true},    // before the start
        {0, 99, 5, -4, 0, 5, true},           // a negative page counts as none
        {low, high, 0, high, high, 0, true},  // the whole int32 range does not overflow
        {low, high, high, 1, 1, high, true},
    };
    NScrollBar* bar = Add(NScrollBar::Horizontal, 0, 100, 0, 10, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.position << " page "
                                        << c.pageSize);
        bar->SetRange(c.minimum, c.maximum, c.position, c.pageSize, false);
        EXPECT_EQ(bar->GetPageSize(), c.expectedPage);
        EXPECT_EQ(bar->GetPosition(), c.expectedPosition);
        EXPECT_EQ(bar->GetFlag(NControlFlag::Enabled), c.enabled);
    }
    bar->SetRange(0, 100, 0, 100, false);
    bar->SetPosition(5, false);
    EXPECT_EQ(bar->GetPosition(), 1);
}

TEST_F(ScrollBars, ConstructorKeepsAnOversizedPageUntilTheNextRange) {
    NScrollBar* bar = Add(NScrollBar::Vertical, 0, 9, 0, 50, 1);
    EXPECT_EQ(bar->GetPageSize(), 50);
    EXPECT_EQ(bar->controlType, NControlType::VScrollBar);
    EXPECT_FALSE(bar->GetFlag(NControlFlag::TabStop));
    bar->SetRange(0, 9, 0, 50, false);
    EXPECT_EQ(bar->GetPageSize(), 10);
    // The constructor clamps the position it is given.
    NScrollBar* late = Add(NScrollBar::Horizontal, 0, 99, 500, 10, 1);
    EXPECT_EQ(late->GetPosition(), 90);
    EXPECT_EQ(late->controlType, NControlType::HScrollBar);
    EXPECT_EQ(late->layoutRatioX, 100);
    EXPECT_EQ(late->layoutRatioY, 0);
}

TEST_F(ScrollBars, NotificationsAreQueuedOnlyForChangesOrWhenARangeAsksForOne) {
    NScrollBar* bar = Add(NScrollBar::Horizontal, 0, 99, 0, 10, 1);
    Show();
    bar->SetPosition(30, true);
    EXPECT_EQ(counter.changes, 0) << "posted, not called";
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(TakeChanges(), 1);
    bar->SetPosition(30, true);  // the same position
    bar->SetPosition(40, false);
    bar->MoveToStart(true);
    bar->MoveToStart(true);  // already there
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(TakeChanges(), 1);
    bar->SetRange(0, 99, 0, 10, true);  // nothing changes, yet a range asked to notify does
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(TakeChanges(), 1);

    bar->SetFlag(NControlFlag::TabStop, true);  // a bar is no tab stop of its own: this one takes the focus
    bar->SetFocus();
    ASSERT_TRUE(bar->HasFocus());
    bar->ResetAndDisable(true);
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(TakeChanges(), 1);
    EXPECT_EQ(bar->GetMaximum(), 100);
    EXPECT_EQ(bar->GetPageSize(), 100);
    EXPECT_FALSE(bar->GetFlag(NControlFlag::Enabled));
    EXPECT_FALSE(bar->HasFocus()) << "a disabled bar passes the focus on";
}

// ---- Keys and wheel ----------------------------------------------------------------------------------------

TEST_F(ScrollBars, KeysStepPageAndJump) {
    struct Case {
        uint32_t key;
        int32_t from;
        int32_t expected;
    };
    // Range 0..199, page 20, step 3: positions 0 to 180.
    const Case cases[] = {
        {33, 50, 30}, {34, 50, 70}, {35, 50, 180}, {36, 50, 0},    {37, 50, 47},   {38, 50, 47},
        {39, 50, 53}, {40, 50, 53}, {33, 10, 0},   {34, 170, 180}, {40, 180, 180},
    };
    NScrollBar* bar = Add(NScrollBar::Vertical, 0, 199, 0, 20, 3);
    Show();
    bar->SetFlag(NControlFlag::TabStop, true);  // a bar is no tab stop of its own: this one takes the focus
    bar->SetFocus();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.from);
        bar->SetPosition(c.from, false);
        KeyDown(c.key);
        EXPECT_EQ(bar->GetPosition(), c.expected);
        EXPECT_EQ(TakeChanges(), c.expected != c.from ? 1 : 0);
    }
    // Their releases are used without action; other keys are left to the base handling.
    NSystemEvent event;
    event.type = NSystemEvent::KeyUp;
    event.key = 36;
    EXPECT_NE(bar->OnEvent(&event), 0);
    event.key = 65;
    EXPECT_EQ(bar->OnEvent(&event), 0);
    event.type = NSystemEvent::KeyDown;
    EXPECT_EQ(bar->OnEvent(&event), 0);
    EXPECT_EQ(bar->GetPosition(), 180);
}

TEST_F(ScrollBars, WheelMovesByStepsRoundedHalfUp) {
    struct Case {
        int32_t delta;
        int32_t step;
        int32_t forward;  // units a horizontal bar moves; a vertical one moves the other way
    };
    const Case cases[] = {
        {60, 1, 1}, {120, 1, 1}, {240, 1, 2}, {180, 3, 5}, {0, 3, 0}, {-60, 4, -4}, {-180, 3, -4}, {-240, 2, -4},
    };
    NScrollBar* across = Add(NScrollBar::Horizontal, 0, 999, 100, 10, 1);
    NScrollBar* down = Add(NScrollBar::Vertical, 0, 999, 100, 10, 1);
    down->x = 250;
    down->UpdateWindowPosition();
    Show();
    for (NScrollBar* bar : {across, down}) {
        // The wheel turns for the control under the cursor.
        MouseAt(bar, NSystemEvent::MouseMove, 50);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (bar == down ? "vertical" : "horizontal") << " delta " << c.delta);
            bar->SetPosition(100, false);
            bar->step = c.step;
            MouseAt(bar, NSystemEvent::Wheel, 50, 0, c.delta);
            const int32_t moved = bar == across ? c.forward : -c.forward;
            EXPECT_EQ(bar->GetPosition(), 100 + moved);
            EXPECT_EQ(TakeChanges(), moved != 0 ? 1 : 0);
        }
    }
}

// ---- Mouse -------------------------------------------------------------------------------------------------

// Horizontal and vertical bars of 200 pixels over 0..99 with page 10: the track is 180 pixels, the thumb
// at position p spans 10 + 1.8p to 28 + 1.8p.
TEST_F(ScrollBars, ArrowsAndTrackClicksMoveOncePerClick) {
    struct Case {
        int32_t from;
        int32_t along;
        int32_t expected;
    };
    const Case cases[] = {
        {50, 0, 49},   {50, 9, 49},   {0, 5, 0},                    // first arrow
        {50, 191, 51}, {50, 199, 51}, {90, 195, 90},                // second arrow (past 200 - 10)
        {0, 100, 10},  {50, 50, 40},  {50, 150, 60}, {85, 20, 75},  // the track pages towards the pointer
        {50, 105, 50},                                              // a click on the thumb moves nothing
    };
    NScrollBar* across = Add(NScrollBar::Horizontal, 0, 99, 0, 10, 1);
    NScrollBar* down = Add(NScrollBar::Vertical, 0, 99, 0, 10, 1);
    down->x = 250;
    down->UpdateWindowPosition();
    Show();
    for (NScrollBar* bar : {across, down}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (bar == down ? "vertical" : "horizontal") << " from " << c.from << " at " << c.along);
            bar->SetPosition(c.from, false);
            ASSERT_TRUE(Drain(system));  // painted: the thumb is where the position puts it
            MouseAt(bar, NSystemEvent::LeftDown, c.along, NSystemEvent::LeftButton);
            MouseAt(bar, NSystemEvent::LeftUp, c.along);
            EXPECT_EQ(bar->GetPosition(), c.expected);
            EXPECT_EQ(TakeChanges(), c.expected != c.from ? 1 : 0);
            EXPECT_FALSE(bar->IsDraggingLocator());
            EXPECT_FALSE(bar->HoldsCapture());
        }
    }
}

TEST_F(ScrollBars, HeldButtonRepeatsOncePerMoveAndAMoveOverTheThumbPagesOn) {
    NScrollBar* bar = Add(NScrollBar::Horizontal, 0, 99, 50, 10, 1);
    Show();
    MouseAt(bar, NSystemEvent::LeftDown, 3, NSystemEvent::LeftButton);
    for (int32_t i = 0; i < 3; ++i) MouseAt(bar, NSystemEvent::MouseMove, 4 + i, NSystemEvent::LeftButton);
    MouseAt(bar, NSystemEvent::LeftUp, 6);
    EXPECT_EQ(bar->GetPosition(), 46);
    EXPECT_EQ(TakeChanges(), 4);
    MouseAt(bar, NSystemEvent::MouseMove, 4);  // the button is up: nothing
    EXPECT_EQ(bar->GetPosition(), 46);

    // Pressed on the track at 0: paged to 10, the thumb now spans 28..46; a held move onto it pages on.
    bar->SetPosition(0, false);
    ASSERT_TRUE(Drain(system));
    MouseAt(bar, NSystemEvent::LeftDown, 100, NSystemEvent::LeftButton);
    EXPECT_EQ(bar->GetPosition(), 10);
    EXPECT_EQ(bar->GetLocatorFirst(), 28);
    MouseAt(bar, NSystemEvent::MouseMove, 30, NSystemEvent::LeftButton);
    EXPECT_EQ(bar->GetPosition(), 20);
    EXPECT_FALSE(bar->IsDraggingLocator());
    MouseAt(bar, NSystemEvent::LeftUp, 30);
    EXPECT_EQ(TakeChanges(), 2);
}

TEST_F(ScrollBars, ThumbDragFollowsThePointerAndClampsAtBothEnds) {
    struct Move {
        int32_t along;  // may lie off the bar: the offset is clamped to it
        int32_t expected;
    };
    // Grabbed 5 pixels into the thumb at the start: position = minimum + trunc(100 (c - 15) / 180).
    const Move moves[] = {
        {105, 50}, {60, 25}, {-40, 0}, {14, 0}, {400, 90}, {195, 90}, {5, 0}, {159, 80}, {160, 80},
    };
    NScrollBar* bar = Add(NScrollBar::Horizontal, 0, 99, 50, 10, 1);
    Show();
    for (int32_t minimum : {0, 20, -300}) {
        SCOPED_TRACE(testing::Message() << "minimum " << minimum);
        bar->SetRange(minimum, minimum + 99, minimum, 10, false);
        ASSERT_TRUE(Drain(system));
        ASSERT_EQ(bar->GetLocatorFirst(), 10);
        MouseAt(bar, NSystemEvent::LeftDown, 15, NSystemEvent::LeftButton);
        EXPECT_TRUE(bar->IsDraggingLocator());
        EXPECT_EQ(bar->grabOffset, 5);
        EXPECT_TRUE(bar->HoldsCapture());
        for (const Move& m : moves) {
            SCOPED_TRACE(m.along);
            MouseAt(bar, NSystemEvent::MouseMove, m.along, NSystemEvent::LeftButton);
            EXPECT_EQ(bar->GetPosition(), minimum + m.expected);
            // The cursor is the move cursor wherever the pointer is while dragging.
            EXPECT_EQ(bar->GetCursorAt(2, 8), int32_t(NStdCursor::Move));
        }
        MouseAt(bar, NSystemEvent::LeftUp, 400);
        EXPECT_FALSE(bar->IsDraggingLocator());
        EXPECT_EQ(bar->grabOffset, -1);
        EXPECT_FALSE(bar->HoldsCapture());
        EXPECT_EQ(bar->GetCursorAt(2, 8), int32_t(NStdCursor::Link));
        TakeChanges();
    }
}

TEST_F(ScrollBars, DragOnABarWithoutTrackStaysAtTheMinimum) {
    // 20 pixels with arrows of 10: no track; the thumb is squeezed onto pixel 10.
    NScrollBar* bar = Add(NScrollBar::Horizontal, 5, 104, 40, 10, 1, 20);
    Show();
    EXPECT_EQ(bar->GetLocatorFirst(), 10);
    EXPECT_EQ(bar->GetLocatorLast(), 10);
    MouseAt(bar, NSystemEvent::LeftDown, 10, NSystemEvent::LeftButton);
    ASSERT_TRUE(bar->IsDraggingLocator());
    MouseAt(bar, NSystemEvent::MouseMove, 15, NSystemEvent::LeftButton);
    EXPECT_EQ(bar->GetPosition(), 5);
    MouseAt(bar, NSystemEvent::LeftUp, 15);
}

// ---- Thumb geometry and painting -------------------------------------------------------------------------

TEST_F(ScrollBars, ThumbKeepsItsMinimumLengthInsideTheTrack) {
    struct Case {
        int32_t minimum, maximum, position, pageSize;
        int32_t start, end;
    };
    // 120 pixels with arrows of 10: a track of 100; a minimum thumb of 20.
    const Case cases[] = {
        {0, 999, 0, 10, 10, 29},     // natural 0..1, widened, pushed back in at the start
        {0, 999, 500, 10, 51, 70},   // widened around 50..51
        {0, 999, 990, 10, 91, 110},  // pushed back in at the end
        {0, 99, 25, 50, 35, 85},     // long enough as it is
        {0, 99, 0, 100, 10, 110},    // the whole track
        {10, 5, 10, 0, 10, 110},     // no range: the whole track
    };
    NScrollBar* bar = Add(NScrollBar::Horizontal, 0, 99, 0, 10, 1, 120);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minimum << ".." << c.maximum << " at " << c.position);
        bar->SetRange(c.minimum, c.maximum, c.position, c.pageSize, false);
        bar->ComputeThumb(10, 20);
        EXPECT_EQ(bar->thumbStart, c.start);
        EXPECT_EQ(bar->thumbEnd, c.end);
    }
}

TEST_F(ScrollBars, StylePaintsTrackAndThumbAlongEitherOrientation) {
    NScrollBar* across = Add(NScrollBar::Horizontal, 0, 99, 0, 10, 1);
    NScrollBar* down = Add(NScrollBar::Vertical, 0, 99, 0, 10, 1);
    down->x = 250;
    down->UpdateWindowPosition();
    Show();
    auto at = [&](NScrollBar* bar, int32_t along) {
        const bool vertical = bar->IsVertical();
        return NTexturedStyleTestSupport::Text(
            Pixel(system, window.get(), bar->windowX + (vertical ? 8 : along), bar->windowY + (vertical ? along : 8)));
    };
    const std::string red = NTexturedStyleTestSupport::Text(PaintStyle::Red);
    const std::string green = NTexturedStyleTestSupport::Text(PaintStyle::Green);
    struct Point {
        int32_t position;
        int32_t along;
        const std::string& colour;
    };
    const Point points[] = {
        {0, 9, red},    {0, 10, green},   {0, 28, green},   {0, 29, red},    // thumb 10..28
        {90, 171, red}, {90, 172, green}, {90, 190, green}, {90, 191, red},  // thumb 172..190
    };
    for (const Point& p : points) {
        for (NScrollBar* bar : {across, down}) {
            SCOPED_TRACE(testing::Message()
                         << (bar == down ? "vertical" : "horizontal") << " at " << p.position << ", pixel " << p.along);
            bar->SetPosition(p.position, false);
            ASSERT_TRUE(Drain(system));
            EXPECT_EQ(at(bar, p.along), p.colour);
        }
    }
}

// ---- Definition and saved state ------------------------------------------------------------------------

TEST_F(ScrollBars, DefinitionKeysAreStoredAsRead) {
    RegisterScrollingCreators();
    struct Case {
        const char* xml;
        NControlType type;
        int32_t minimum, maximum, pageSize, step, position;
    };
    const Case cases[] = {
        {"<scrollbar/>", NControlType::VScrollBar, 0, 100, 10, 1, 0},
        {"<ScrollBar vertical=\"0\"/>", NControlType::HScrollBar, 0, 100, 10, 1, 0},
        {"<scrollbar vertical=\"3\"/>", NControlType::VScrollBar, 0, 100, 10, 1, 0},
        {"<scrollbar vertical=\"no\"/>", NControlType::HScrollBar, 0, 100, 10, 1, 0},
        {"<scrollbar mmin=\"0\" mmax=\"100\" pagesize=\"10\" position=\"500\"/>", NControlType::VScrollBar, 0, 100, 10,
         1, 500},
        {"<scrollbar mmin=\"-7\" mmax=\"3x\" pagesize=\"+4\" increase=\"16\"/>", NControlType::VScrollBar, -7, 3, 0, 16,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        auto definition = NScrollingTestSupport::Parse(std::string("<window>") + c.xml + "</window>");
        NControl::NXmlLoader::LoadChildren(window.get(), definition.get(), 0);
        ASSERT_EQ(window->children.Count(), 1);
        auto* bar = dynamic_cast<NScrollBar*>(window->children[0]);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->controlType, c.type);
        EXPECT_EQ(bar->minimum, c.minimum);
        EXPECT_EQ(bar->maximum, c.maximum);
        EXPECT_EQ(bar->pageSize, c.pageSize);
        EXPECT_EQ(bar->step, c.step);
        EXPECT_EQ(bar->position, c.position);
        delete bar;
    }
}

TEST_F(ScrollBars, SavedStateRoundTripsAndRestoresThroughTheRangeRules) {
    NScrollBar* bar = Add(NScrollBar::Horizontal, -20, 80, 33, 7, 1);
    NXMLItem state;
    EXPECT_TRUE(bar->SaveState(&state));
    const char* const names[] = {"mmin", "mmax", "pos", "pagesize"};
    const char* const texts[] = {"-20", "80", "33", "7"};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(state.GetAttributeOrDefault(NString(names[i]), NString()), NString(texts[i]));
    NScrollBar* other = Add(NScrollBar::Horizontal, 0, 100, 0, 10, 1);
    other->LoadState(&state);
    EXPECT_EQ(other->GetMinimum(), -20);
    EXPECT_EQ(other->GetMaximum(), 80);
    EXPECT_EQ(other->GetPosition(), 33);
    EXPECT_EQ(other->GetPageSize(), 7);

    struct Case {
        const char* xml;
        int32_t minimum, maximum, position, pageSize;
        bool enabled;
    };
    // Restored onto a bar at 0..100, position 40, page 10.
    const Case cases[] = {
        {"<s mmin=\"0\" mmax=\"9\" pagesize=\"50\" pos=\"3\"/>", 0, 9, 0, 10, false},
        {"<s mmin=\"0\" mmax=\"9\" pagesize=\"5\" pos=\"3\"/>", 0, 9, 3, 5, true},
        {"<s/>", 0, 100, 40, 10, true},
        {"<s mmin=\"0\" mmax=\"100\" pagesize=\"10\" pos=\"500\"/>", 0, 100, 91, 10, true},
        {"<s pos=\"+30\" pagesize=\"abc\"/>", 0, 100, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        other->SetRange(0, 100, 40, 10, false);
        auto element = NScrollingTestSupport::Parse(c.xml);
        other->LoadState(element.get());
        EXPECT_EQ(other->GetMinimum(), c.minimum);
        EXPECT_EQ(other->GetMaximum(), c.maximum);
        EXPECT_EQ(other->GetPosition(), c.position);
        EXPECT_EQ(other->GetPageSize(), c.pageSize);
        EXPECT_EQ(other->GetFlag(NControlFlag::Enabled), c.enabled);
    }
    ASSERT_TRUE(Drain(system));
    EXPECT_EQ(TakeChanges(), 0) << "a restore notifies nobody";
}

}  // namespace
