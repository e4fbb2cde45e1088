// The progress bar's fraction and percentage, the part of the window a new value repaints, and the bar read
// from a control definition.

#include "controls/values/NProgressBar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "controls/values/NValueControlCreators.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

constexpr double ProgressNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double ProgressInf = std::numeric_limits<double>::infinity();

class ProgressBarWindow : public ::testing::Test {
protected:
    ProgressBarWindow() : session(new NTestStyle), system(session.System()) {
        window = NGuiTestSupport::MakeWindow(u"window", 0, 0, 1200, 200);
    }
    ~ProgressBarWindow() override { window.reset(); }

    // A shown bar of 0..1 at start, 1001 x 20 pixels, with nothing left to paint.
    NProgressBar* ShownBar(double start) {
        auto* bar = new NProgressBar(window.get(), u"bar", 0.0, 1.0);  // owned by the window
        bar->x = 10;
        bar->y = 10;
        bar->width = 1001;
        bar->height = 20;
        bar->SetFlag(NControlFlag::AbsolutePosition);
        bar->UpdateWindowPosition();
        bar->value = start;
        window->Show(nullptr);
        EXPECT_TRUE(NGuiTestSupport::Drain(system));
        EXPECT_TRUE(Pending().IsEmpty());
        return bar;
    }
    NRect Pending() { return system.GetUpdateRect(window.get()); }
    // What the whole bar's invalidation leaves pending; the pending area is painted away afterwards.
    NRect WholeOf(NProgressBar* bar) {
        bar->Invalidate();
        const NRect whole = Pending();
        EXPECT_TRUE(NGuiTestSupport::Drain(system));
        return whole;
    }

    NGuiTestSupport::Session session;
    NWindowSystemOffscreen& system;
    std::unique_ptr<NWindow> window;
};

TEST_F(ProgressBarWindow, FractionIsUnclampedAndOneForAnEmptyRange) {
    struct Case {
        double minimum, maximum, x, fraction;
    };
    const Case cases[] = {
        {0.0, 100.0, 25.0, 0.25},
        {0.0, 0.0, 0.0, 1.0},
        {0.0, 0.0, -7.0, 1.0},
        {5.0, 5.0, ProgressNaN, 1.0},
        {0.0, 100.0, 150.0, 1.5},
        {0.0, 100.0, -50.0, -0.5},
        {100.0, 0.0, 25.0, 0.75},
        {-1.5, 200.0, -1.5, 0.0},
        {0.0, 10.0, ProgressInf, ProgressInf},
        {0.0, 10.0, -ProgressInf, -ProgressInf},
    };
    for (const Case& c : cases) {
        NProgressBar bar(window.get(), u"bar", c.minimum, c.maximum);
        EXPECT_EQ(bar.GetNormalizedOf(c.x), c.fraction) << c.minimum << ".." << c.maximum << " at " << c.x;
    }
    NProgressBar bar(window.get(), u"bar", 0.0, 10.0);
    EXPECT_TRUE(std::isnan(bar.GetNormalizedOf(ProgressNaN)));
    // The style draws the current value's fraction; a new bar stands at its minimum.
    EXPECT_EQ(bar.GetFraction(), 0.0);
    bar.value = 4.0;
    EXPECT_DOUBLE_EQ(bar.GetFraction(), 0.4);
}

TEST_F(ProgressBarWindow, PercentRoundsHalfUp) {
    const double cases[][2] = {{0.504, 50.0}, {0.505, 51.0},  {0.5049, 50.0},
                               {-0.004, 0.0}, {-0.006, -1.0}, {1.0, 100.0},
                               {1.5, 150.0},  {0.0, 0.0},     {ProgressInf, ProgressInf}};
    for (const auto& c : cases) EXPECT_EQ(NProgressBar::PercentOf(c[0]), c[1]) << c[0];
    EXPECT_TRUE(std::isnan(NProgressBar::PercentOf(ProgressNaN)));
}

TEST_F(ProgressBarWindow, RepaintsOnlyTheStripWhileThePercentageStays) {
    NProgressBar* bar = ShownBar(0.501);
    const NRect whole = WholeOf(bar);
    ASSERT_FALSE(whole.IsEmpty());
    ASSERT_EQ(whole.right - whole.left, 1000);

    // 50 % both times: columns 501 to 504 only.
    bar->SetValue(0.504);
    EXPECT_EQ(bar->GetValue(), 0.504);
    const NRect strip = Pending();
    EXPECT_EQ(strip.left, whole.left + 501);
    EXPECT_EQ(strip.right, whole.left + 504);
    EXPECT_EQ(strip.top, whole.top);
    EXPECT_EQ(strip.bottom, whole.bottom);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));

    // The same value again: nothing.
    bar->SetValue(0.504);
    EXPECT_TRUE(Pending().IsEmpty());

    // 50 % to 51 %: the text changes, the whole bar is repainted.
    bar->SetValue(0.506);
    EXPECT_EQ(Pending(), whole);
}

// A new range repaints the whole bar; the same range passes the value on as SetValue does.
TEST_F(ProgressBarWindow, RangeAndValueInOneStep) {
    NProgressBar* bar = ShownBar(0.501);
    const NRect whole = WholeOf(bar);
    bar->SetRange(0.0, 1.0, 0.504);
    EXPECT_EQ(bar->GetValue(), 0.504);
    EXPECT_EQ(Pending().right - Pending().left, 3);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));

    bar->SetRange(0.0, 2000.0, 1000.0);
    EXPECT_EQ(bar->GetMinimum(), 0.0);
    EXPECT_EQ(bar->GetMaximum(), 2000.0);
    EXPECT_EQ(bar->GetNormalized(), 0.5);
    EXPECT_EQ(Pending(), whole);
    ASSERT_TRUE(NGuiTestSupport::Drain(system));

    // A step adds to the value (a negative one takes off) and repaints as SetValue does.
    bar->Advance(-500.0);
    EXPECT_EQ(bar->GetValue(), 500.0);
    EXPECT_EQ(Pending(), whole);
}

TEST_F(ProgressBarWindow, FarValuesRepaintInsideTheBar) {
    struct Case {
        double from, to;
        bool whole;
    };
    // Off the range within one percentage the strip stops at the bar's ends; NaN and a change between
    // finite and infinite change the text.
    const Case cases[] = {{1.201, 1.204, false},    {-0.301, -0.304, false},  {0.5, ProgressNaN, true},
                          {ProgressNaN, 0.5, true}, {0.5, ProgressInf, true}, {ProgressInf, -ProgressInf, true}};
    NProgressBar* bar = ShownBar(0.0);
    const NRect whole = WholeOf(bar);
    for (const Case& c : cases) {
        bar->value = c.from;
        bar->SetValue(c.to);
        const NRect pending = Pending();
        ASSERT_TRUE(NGuiTestSupport::Drain(system));
        if (c.whole) {
            EXPECT_EQ(pending, whole) << c.from << " to " << c.to;
        } else {
            EXPECT_EQ(pending.right - pending.left, 0) << c.from << " to " << c.to;
            EXPECT_TRUE(pending.left == whole.left || pending.left == whole.right) << c.from << " to " << c.to;
        }
    }
    // The same infinity again is no change.
    bar->value = ProgressInf;
    bar->SetValue(ProgressInf);
    EXPECT_TRUE(Pending().IsEmpty());
}

// A style drawer into a bitmap that records the texts it writes.
class ProgressBarTextRecorder : public NDrawerUsingStyle<NDrawerToNBitmap> {
public:
    ProgressBarTextRecorder(NBitmap* bitmap, NStyle* style, NControl* control)
        : NDrawerUsingStyle<NDrawerToNBitmap>(bitmap, style, control, NVisualState::Enabled, 0, false) {}
    void AlignedTextOut(NFont& font, NRect rect, const NString& text, uint8_t flags, const NColor& colour,
                        NColorOp op) override {
        texts.push_back(NXMLTestSupport::Utf8(text));
        NDrawerUsingStyle<NDrawerToNBitmap>::AlignedTextOut(font, rect, text, flags, colour, op);
    }
    std::vector<std::string> texts;
};

TEST_F(ProgressBarWindow, PaintWritesThePercentage) {
    struct Case {
        double value;
        const char* shown;  // "": no text
    };
    const Case cases[] = {{0.0, "0%"},    {0.424, "42%"},    {0.425, "43%"},   {1.7, "170%"},
                          {-0.2, "-20%"}, {ProgressNaN, ""}, {ProgressInf, ""}};
    NProgressBar bar(window.get(), u"bar", 0.0, 1.0);
    bar.width = 100;
    bar.height = 20;
    bar.UpdateClientRects();
    NBitmap bitmap;
    bitmap.Resize(NVector2DT<int>{bar.width, bar.height}, false);
    for (const Case& c : cases) {
        bar.value = c.value;
        ProgressBarTextRecorder drawer(&bitmap, window->GetStyle(), &bar);
        bar.Paint(drawer);
        const std::string joined = drawer.texts.empty() ? std::string() : drawer.texts[0];
        EXPECT_EQ(joined, c.shown) << c.value;
        EXPECT_LE(drawer.texts.size(), 1u);
    }
}

TEST_F(ProgressBarWindow, DefinitionGivesRangeAndValue) {
    RegisterValueControlCreators();
    NXMLItem element;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(element, R"(<w><vertical>
        <progressbar id="a" mmin="-1.5" mmax="2e2" value="abc"/>
        <ProgressBar id="b" value="  42.5 percent"/>
        <progressbar id="c" mmin="7" mmax="7" value="1,5"/>
        </vertical></w>)"));
    NControl::NXmlLoader::LoadChildren(window.get(), &element, 0);
    ASSERT_EQ(window->children.Count(), 3);
    struct Case {
        const char16_t* id;
        double minimum, maximum, value;
    };
    const Case cases[] = {{u"a", -1.5, 200.0, 0.0}, {u"b", 0.0, 100.0, 42.5}, {u"c", 7.0, 7.0, 1.0}};
    for (int32_t i = 0; i < 3; ++i) {
        auto* bar = dynamic_cast<NProgressBar*>(window->children[i]);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->id, NString(cases[i].id));
        EXPECT_EQ(bar->GetMinimum(), cases[i].minimum) << i;
        EXPECT_EQ(bar->GetMaximum(), cases[i].maximum) << i;
        EXPECT_EQ(bar->GetValue(), cases[i].value) << i;
        EXPECT_EQ(bar->controlType, NControlType::ProgressBar);
        EXPECT_EQ(bar->layoutRatioX, 100);
        EXPECT_EQ(bar->layoutRatioY, 0);
        EXPECT_FALSE(bar->GetFlag(NControlFlag::TabStop));
    }
}

TEST_F(ProgressBarWindow, HelpDescribesTheBar) {
    NProgressBar bar(window.get(), u"bar");
    for (const char16_t* own : {u"", u"Copying files"}) {
        bar.help = NString(own);
        NXMLItem info;
        bar.GetHelpInfo(info);
        EXPECT_EQ(info.GetAttributeOrDefault(NString("info"), NString(u"(none)")),
                  NString(*own != 0 ? own : u"(none)"));
        EXPECT_EQ(info.GetAttributeOrDefault(NString("controlname"), NString()), NString(u"Progress-bar"));
        EXPECT_EQ(NXMLTestSupport::Utf8(info.GetAttributeOrDefault(NString("control"), NString())),
                  "Progressbar shows state during a time consuming operation. The operation shall finish when the "
                  "percentage reaches 100%.");
        EXPECT_EQ(info.SubItemCount(), 0);
    }
}

}  // namespace
