// Colour boxes, gradient panels and static texts painted and built through the test style.

#include "controls/content/NPanelGradient.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/content/NColorBox.h"
#include "controls/content/NStatic.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "gui/windows/NGuiTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"
#include "streams/xml/NXMLTestSupport.h"

namespace {

using namespace NGuiTestSupport;

constexpr NColor White = NColor::FromRGBA(255, 255, 255);

std::string GradientText(const NRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}
std::string GradientText(const NColor& c) {
    return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha);
}

// A style drawer into a bitmap that records the shape calls it draws.
class ShapeRecorder : public NDrawerUsingStyle<NDrawerToNBitmap> {
public:
    ShapeRecorder(NBitmap* bitmap, NStyle* style, NControl* control, uint8_t state)
        : NDrawerUsingStyle<NDrawerToNBitmap>(bitmap, style, control, state, 0, false) {}
    void FillRectangle(NRect rect, const NColor& colour, NColorOp op) override {
        if (!inGradient) calls.push_back("fill " + GradientText(rect) + " " + GradientText(colour));
        NDrawerUsingStyle<NDrawerToNBitmap>::FillRectangle(rect, colour, op);
    }
    void FillRoundRectangle(NRect rect, int32_t radius, const NColor& colour, NColorOp op) override {
        calls.push_back("round" + std::to_string(radius) + " " + GradientText(rect) + " " + GradientText(colour));
        NDrawerUsingStyle<NDrawerToNBitmap>::FillRoundRectangle(rect, radius, colour, op);
    }
    void MoveTo(NVector2DT<int> p) override {
        from = p;
        NDrawerUsingStyle<NDrawerToNBitmap>::MoveTo(p);
    }
    void LineTo(NVector2DT<int> p, const NColor& colour, NColorOp op) override {
        calls.push_back("line " + std::to_string(from.x) + "," + std::to_string(from.y) + "-" + std::to_string(p.x) +
                        "," + std::to_string(p.y) + " " + GradientText(colour));
        NDrawerUsingStyle<NDrawerToNBitmap>::LineTo(p, colour, op);
    }
    void FillRectangleGradient(NRect rect, const NColor& first, const NColor& second, int32_t direction,
                               NColorOp op) override {
        calls.push_back("gradient" + std::to_string(direction) + " " + GradientText(rect) + " " + GradientText(first) +
                        " " + GradientText(second));
        inGradient = true;  // the fill's own rows are not recorded
        NDrawerUsingStyle<NDrawerToNBitmap>::FillRectangleGradient(rect, first, second, direction, op);
        inGradient = false;
    }
    std::vector<std::string> calls;
    NVector2DT<int> from{0, 0};
    bool inGradient = false;
};

class ContentControls : public ::testing::Test {
protected:
    ContentControls() : style(new NTestStyle), session(style) { window = MakeWindow(u"window", 40, 40, 200, 120); }

    // The control painted alone onto a white bitmap of its size, with the shape calls recorded.
    std::vector<std::string> PaintAlone(NControl* control, uint8_t state = NVisualState::Enabled) {
        control->UpdateClientRects();
        bitmap.Resize(NVector2DT<int>{control->width, control->height}, false);
        for (int32_t y = 0; y < control->height; ++y)
            for (int32_t x = 0; x < control->width; ++x) bitmap.PixelAt(x, y) = White;
        ShapeRecorder drawer(&bitmap, style, control, state);
        control->Paint(drawer);
        return drawer.calls;
    }
    int32_t Covered() {
        int32_t count = 0;
        for (int32_t y = 0; y < bitmap.Height(); ++y)
            for (int32_t x = 0; x < bitmap.Width(); ++x) count += !(bitmap.PixelAt(x, y) == White);
        return count;
    }

    NTestStyle* style;
    Session session;
    std::unique_ptr<NWindow> window;
    NBitmap bitmap;
};

TEST_F(ContentControls, ColorBoxPaint) {
    auto* box = new NColorBox(window.get(), u"box");
    EXPECT_FALSE(box->GetFlag(NControlFlag::TabStop));
    EXPECT_TRUE(box->GetFlag(NControlFlag::Passive));
    EXPECT_EQ(box->controlType, NControlType::NoBackground);
    EXPECT_EQ(box->width, 60);  // the test style's default size
    EXPECT_EQ(box->height, 20);
    int32_t w = 0, h = 0;
    box->GetMinimalContentSize(w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);

    box->width = box->height = 10;
    const std::string shape = GradientText(NTestStyle::FlatColor(NControlType::NoBackground, NVisualState::Enabled));
    EXPECT_EQ(PaintAlone(box), std::vector<std::string>{"fill 0,0,9,9 " + shape});
    EXPECT_EQ(Covered(), 100);

    // Style colour alpha: scales the style colour; 0 takes the own colour.
    box->colorIndex = static_cast<int32_t>(NStdColor::Red);
    box->colorAlpha = 128;
    EXPECT_EQ(PaintAlone(box), std::vector<std::string>{"fill 0,0,9,9 255,0,0,128"});
    box->colorAlpha = 0;
    box->ownColor = NColor::FromRGBA(1, 2, 3, 255);
    EXPECT_EQ(PaintAlone(box), std::vector<std::string>{"fill 0,0,9,9 1,2,3,255"});

    // Disabled: the style's disabled alpha (128) applies.
    EXPECT_EQ(PaintAlone(box, 0), std::vector<std::string>{"fill 0,0,9,9 1,2,3,128"});

    // An inset of 3 leaves 4 x 4 of a 10 x 10 box; a radius rounds the corners.
    box->inset = 3;
    EXPECT_EQ(PaintAlone(box), std::vector<std::string>{"fill 3,3,6,6 1,2,3,255"});
    EXPECT_EQ(Covered(), 16);
    box->inset = 0;
    box->cornerRadius = 4;
    EXPECT_EQ(PaintAlone(box), std::vector<std::string>{"round4 0,0,9,9 1,2,3,255"});
    EXPECT_EQ(bitmap.PixelAt(0, 0), White);
    EXPECT_NE(bitmap.PixelAt(5, 5), White);
}

TEST_F(ContentControls, GradientPanelLinesAndFill) {
    auto* panel = new NPanelGradient(window.get(), u"panel");
    EXPECT_FALSE(panel->GetFlag(NControlFlag::TabStop));
    EXPECT_EQ(panel->controlType, NControlType::NoBackground);
    EXPECT_EQ(panel->layoutRatioX, 100);
    EXPECT_EQ(panel->layoutRatioY, 100);
    panel->width = 40;
    panel->height = 20;

    // No lines: the gradient fills the whole area, light (white) to dark (64).
    EXPECT_EQ(PaintAlone(panel), std::vector<std::string>{"gradient2 0,0,39,19 255,255,255,255 64,64,64,255"});

    // The left line moves the gradient one column right.
    panel->edgeColorIndex[NPanelGradient::EdgeLeft] = static_cast<int32_t>(NStdColor::Red);
    EXPECT_EQ(PaintAlone(panel), (std::vector<std::string>{"line 0,0-0,19 255,0,0,255",
                                                           "gradient2 1,0,39,19 255,255,255,255 64,64,64,255"}));

    // All four, in the order left, top, right, bottom, each narrowing the area; factors scale the colours.
    panel->edgeColorIndex[NPanelGradient::EdgeTop] = static_cast<int32_t>(NStdColor::Green);
    panel->edgeColorIndex[NPanelGradient::EdgeRight] = static_cast<int32_t>(NStdColor::Blue);
    panel->edgeColorIndex[NPanelGradient::EdgeBottom] = static_cast<int32_t>(NStdColor::Dark);
    panel->edgeFactor[NPanelGradient::EdgeBottom] = 2.0f;
    panel->bottomFillFactor = 0.5f;
    panel->ownTopColor = NColor::FromRGBA(10, 20, 30, 0);  // alpha 0: ignored
    EXPECT_EQ(PaintAlone(panel), (std::vector<std::string>{
                                     "line 0,0-0,19 255,0,0,255",
                                     "line 1,0-39,0 0,255,0,255",
                                     "line 39,1-39,19 0,0,255,255",
                                     "line 1,19-38,19 128,128,128,255",
                                     "gradient2 1,1,38,18 255,255,255,255 32,32,32,255",
                                 }));
    // An own colour with alpha is used, made opaque.
    panel->ownTopColor = NColor::FromRGBA(10, 20, 30, 7);
    EXPECT_EQ(PaintAlone(panel).back(), "gradient2 1,1,38,18 10,20,30,255 32,32,32,255");
}

TEST_F(ContentControls, ColourFactorsSaturate) {
    struct Case {
        uint8_t channel;
        float factor;
        uint8_t expected;
    } cases[] = {{200, 2.0f, 255}, {100, 1.5f, 150}, {255, 1.0f, 255}, {3, 0.5f, 1}, {128, 0.0f, 0}, {90, -1.0f, 0}};
    for (const Case& c : cases) {
        const NColor scaled = NPanelGradient::ScaleColor(NColor{c.channel, c.channel, c.channel, 77}, c.factor);
        EXPECT_EQ(scaled.blue, c.expected) << int(c.channel) << " x " << c.factor;
        EXPECT_EQ(scaled.red, c.expected);
        EXPECT_EQ(scaled.alpha, 77);
    }
}

TEST_F(ContentControls, GradientPanelCursorAndBlackVariant) {
    auto* panel = new NPanelGradient(window.get(), u"panel");
    EXPECT_EQ(panel->GetCursorAt(1, 1), static_cast<int32_t>(NStdCursor::Arrow));  // passive: the window's
    panel->SetFlag(NControlFlag::Passive, false);
    EXPECT_EQ(panel->GetCursorAt(1, 1), static_cast<int32_t>(NStdCursor::Link));

    auto* black = new NPanelGradientBlack(window.get(), u"black", NContentData::CreateSharedFromString(u"Busy", 24));
    black->width = 30;
    black->height = 10;
    const std::vector<std::string> calls = PaintAlone(black);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "gradient2 0,0,29,9 64,64,64,255 0,0,0,255");
    const NSharedContent shown = black->GetContent();
    EXPECT_EQ(shown->colorIndex, -1);
    EXPECT_EQ(GradientText(shown->explicitColor), "255,255,255,255");
    EXPECT_EQ(shown->borderX, 8);
    EXPECT_EQ(shown->borderY, 8);
    EXPECT_NE(shown->flags & NContentData::ExplicitBorders, 0);
    EXPECT_EQ(shown->text, NString(u"Busy"));
}

struct GradientPanelChanges : NEventTarget {
    void On(NOnNotifyParams*) { ++count; }
    int32_t count = 0;
};

// A panel that is not passive shows the link cursor: a click on it reports a change.
TEST_F(ContentControls, GradientPanelClickPostsItsChange) {
    NWindowSystemOffscreen& system = session.System();
    auto* panel = new NPanelGradient(window.get(), u"panel");
    panel->SetFlag(NControlFlag::Passive, false);
    panel->x = 10;
    panel->y = 10;
    panel->width = 60;
    panel->height = 30;
    panel->UpdateWindowPosition();
    GradientPanelChanges changes;
    NEventBase::ConnectMember(&panel->changed, &changes, &GradientPanelChanges::On);
    window->Show(nullptr);
    ASSERT_TRUE(Drain(system));
    Click(system, window.get(), panel->windowX + 20, panel->windowY + 10);
    ASSERT_TRUE(Drain(system));
    for (int32_t i = 0; i < 4; ++i) ExecuteQueuedEvents(GetGlobalEventProcessor());
    EXPECT_EQ(changes.count, 1);
    window.reset();
    ExecuteQueuedEvents(GetGlobalEventProcessor());
}

TEST_F(ContentControls, RedHeaderPanelReadsItsDefinitionAsThePanelDoes) {
    auto* red = new NPanelGradientRed(window.get(), u"red");
    NXMLItem element;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(element, R"(<panel text="Stopped" borderx="3" layoutratiox="7"/>)"));
    red->LoadFromXML(&element);
    EXPECT_EQ(red->controlType, NControlType::NoBackground);
    EXPECT_EQ(red->layoutRatioX, 7);
    EXPECT_EQ(red->layoutRatioY, 100);
    const NSharedContent shown = red->GetContent();
    EXPECT_EQ(shown->text, NString(u"Stopped"));
    EXPECT_EQ(shown->borderX, 3);
    EXPECT_EQ(GradientText(shown->explicitColor), "255,255,255,255");  // kept from the constructor
    red->width = 30;
    red->height = 10;
    const std::vector<std::string> calls = PaintAlone(red);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "gradient2 0,0,29,9 160,32,32,255 64,0,0,255");
}

TEST_F(ContentControls, StaticsFromDefinitions) {
    RegisterContentControlCreators();
    NXMLItem element;
    ASSERT_TRUE(NXMLTestSupport::LoadBytes(
        element,
        R"(<w><vertical><static id="s" text="Label"/><MultiLineStatic id="m" text="Long text"/></vertical></w>)"));
    NControl::NXmlLoader::LoadChildren(window.get(), &element, 0);
    ASSERT_EQ(window->children.Count(), 2);
    auto* single = dynamic_cast<NStatic*>(window->children[0]);
    auto* multi = dynamic_cast<NStaticMultiLine*>(window->children[1]);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(single->controlType, NControlType::Static);
    EXPECT_FALSE(single->GetFlag(NControlFlag::Plastic));
    EXPECT_TRUE(multi->GetFlag(NControlFlag::Plastic));
    EXPECT_EQ(single->GetContent()->text, NString(u"Label"));
    EXPECT_EQ(multi->GetContent()->text, NString(u"Long text"));
    // A definition's static keeps its natural width; a multi-line static stretches both ways.
    EXPECT_EQ(single->layoutRatioX, 0);
    EXPECT_EQ(single->layoutRatioY, 100);
    EXPECT_EQ(multi->layoutRatioX, 100);
    EXPECT_EQ(multi->layoutRatioY, 100);
}

TEST_F(ContentControls, StaticsTakeNoInputAndWrapWhenMultiLine) {
    NStatic stretched(window.get(), u"stretched", NSharedContent(), true);
    NStatic narrow(window.get(), u"narrow", NSharedContent(), false);
    for (NStatic* label : {&stretched, &narrow}) {
        EXPECT_FALSE(label->GetFlag(NControlFlag::TabStop));
        EXPECT_TRUE(label->GetFlag(NControlFlag::Passive));
        EXPECT_EQ(label->layoutRatioY, 100);
    }
    EXPECT_EQ(stretched.layoutRatioX, 100);
    EXPECT_EQ(narrow.layoutRatioX, 0);
    NStaticMultiLine wrapped(window.get(), u"wrapped", NString("One two three"), uint8_t(24));
    EXPECT_EQ(wrapped.GetContent()->textFlags, 8);  // the single-line flag is dropped
    EXPECT_EQ(wrapped.GetContent()->text, NString(u"One two three"));
    EXPECT_EQ(wrapped.layoutRatioX, 100);
    EXPECT_EQ(wrapped.layoutRatioY, 100);
}

}  // namespace
