#include "gui/style/NRenderer_NBitmap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/files/NFile.h"
#include "graphics/bitmaps/NBitmap.h"
#include "gui/content/NControlContent.h"
#include "gui/style/NDrawerUsingStyle.h"
#include "gui/style/NRendererTestSupport.h"
#include "gui/style/NTestStyle.h"
#include "gui/windows/NWindows.h"
#include "streams/NStdFileStream.h"

namespace {

using NRendererTestSupport::BackBufferWindowSystem;
using NRendererTestSupport::PaintTree;
using NRendererTestSupport::Place;

constexpr NColor Black{0, 0, 0, 255};

std::string RectText(const NRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string RectText(const NColor& c) {
    return "rgba(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
           std::to_string(c.alpha) + ")";
}

template <class T, class... Extra>
T* Make(NControl* parent, const char* id, int32_t x, int32_t y, int32_t width, int32_t height, Extra... extra) {
    T* control = new T(parent, NString(id), extra...);
    control->x = x;
    control->y = y;
    control->width = width;
    control->height = height;
    return control;
}

// A control that fills part of itself with one colour and paints no background.
class PartPainter : public NControl {
public:
    PartPainter(NControl* parent, const NString& id) : NControl(parent, id) {}
    void PaintBackground(NDrawer&) override {}
    void Paint(NDrawer& drawer) override {
        ++paints;
        drawer.FillRectangle(area, colour, NColorOp::Copy);
    }
    NRect area;
    NColor colour = NColor::FromRGBA(255, 0, 0);
    int32_t paints = 0;
};

// A GUI root with the test style as its default style and a window system that keeps back buffers.
class RendererTest : public testing::Test {
protected:
    RendererTest()
        : windowSystem(new BackBufferWindowSystem()),
          style(new NTestStyle()),
          root(std::make_unique<NWindows>(nullptr, style, windowSystem)) {
        NWindows::SetRoot(root.get());
        renderer = static_cast<NRenderer_NBitmap*>(style->GetRenderer());
    }
    ~RendererTest() override {
        window.reset();
        NWindows::SetRoot(nullptr);
    }

    NControl* MakeWindow(int32_t width, int32_t height) {
        window.reset(Make<NWindow>(nullptr, "window", 0, 0, width, height));
        return window.get();
    }
    NColor BackBufferAt(int32_t x, int32_t y) { return windowSystem->BackBuffer(window.get()).PixelAt(x, y); }

    BackBufferWindowSystem* windowSystem;  // owned by the root
    NTestStyle* style;                     // owned by the root
    std::unique_ptr<NWindows> root;
    NRenderer_NBitmap* renderer = nullptr;
    std::unique_ptr<NControl> window;
};

TEST_F(RendererTest, InvalidateRectMergesIntoTheRepaintArea) {
    struct Case {
        const char* name;
        NRect dirty;
        NRect rect;
        bool result;
        NRect after;
        uint8_t pending;
    };
    const NRect none{0, 0, -1, -1};
    const NRect area{2, 3, 5, 6};
    const Case cases[] = {
        {"first rectangle", none, area, true, area, 1},
        {"inside", area, NRect{3, 4, 5, 6}, false, area, 0},
        {"equal", area, area, false, area, 0},
        {"overlapping: union", area, NRect{0, 5, 3, 9}, true, NRect{0, 3, 5, 9}, 1},
        {"disjoint: union", area, NRect{10, 0, 11, 1}, true, NRect{2, 0, 11, 6}, 1},
        {"empty on a repaint area", area, none, true, area, 1},
        {"empty on nothing", none, none, true, none, 1},
        {"reversed on nothing", none, NRect{5, 5, 4, 4}, true, NRect{5, 5, 4, 4}, 1},
        {"after a reversed one", NRect{5, 5, 4, 4}, NRect{1, 1, 2, 2}, true, NRect{1, 1, 2, 2}, 1},
    };
    NControl* top = MakeWindow(100, 80);
    NControl* child = Make<NControl>(top, "child", 10, 10, 40, 30);
    Place(*top);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        child->repaintRect = c.dirty;
        child->repaintPending = 0;
        top->repaintRect = none;
        top->repaintPending = 0;
        EXPECT_EQ(renderer->InvalidateRect(child, c.rect), c.result);
        EXPECT_EQ(RectText(child->repaintRect), RectText(c.after));
        EXPECT_EQ(child->repaintPending, c.pending);
        // A control with a background of its own keeps its rectangles to itself.
        EXPECT_TRUE(top->repaintRect.IsEmpty());
        EXPECT_EQ(top->repaintPending, 0);
    }
}

TEST_F(RendererTest, RectanglesOfEmptyControlsGoToTheNearestAncestorWithABackground) {
    // window > panel (border 1) > container ("empty") > spacer ("empty")
    NControl* top = MakeWindow(200, 150);
    NControl* panel = Make<NPanel>(top, "panel", 10, 20, 100, 60);
    NControl* container = Make<NContainer>(panel, "container", 5, 6, 50, 30);
    NControl* spacer = Make<NSpacer>(container, "spacer", 2, 3, 20, 10);
    Place(*top);
    // The spacer's origin inside the panel: the panel's client origin (1, 1), the container's (5, 6)
    // and its own (2, 3).
    ASSERT_EQ(spacer->windowX - panel->windowX, 8);
    ASSERT_EQ(spacer->windowY - panel->windowY, 10);

    struct Case {
        const char* name;
        NRect rect;
        NRect panelAfter;
    };
    const Case cases[] = {
        {"moved into the panel", NRect{1, 1, 4, 4}, NRect{9, 11, 12, 14}},
        {"clipped to the panel", NRect{-20, -20, 500, 500}, NRect{0, 0, 99, 59}},
        {"outside the panel", NRect{300, 300, 310, 310}, NRect{0, 0, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (NControl* control : {top, panel, container, spacer}) {
            control->repaintRect = NRect{};
            control->repaintPending = 0;
        }
        EXPECT_TRUE(renderer->InvalidateRect(spacer, c.rect));
        EXPECT_EQ(RectText(spacer->repaintRect), RectText(c.rect));
        EXPECT_EQ(RectText(panel->repaintRect), RectText(c.panelAfter));
        EXPECT_EQ(panel->repaintPending, 1);
        EXPECT_EQ(container->repaintPending, 0);
        EXPECT_EQ(top->repaintPending, 0);
    }

    // A second rectangle merges with the first in the panel.
    panel->repaintRect = NRect{};
    EXPECT_TRUE(renderer->InvalidateRect(spacer, NRect{0, 0, 1, 1}));
    EXPECT_TRUE(renderer->InvalidateRect(container, NRect{40, 20, 41, 21}));
    EXPECT_EQ(RectText(panel->repaintRect), RectText(NRect{8, 10, 47, 28}));

    // "empty" controls have no bitmap of their own and are painted only as part of the panel.
    renderer->PaintControl(container, NRect{0, 0, 49, 29});
    EXPECT_EQ(NRenderer_NBitmap::CachedBitmap(*container), nullptr);
    PaintTree(*renderer, *top);
    EXPECT_EQ(NRenderer_NBitmap::CachedBitmap(*spacer), nullptr);
    EXPECT_NE(NRenderer_NBitmap::CachedBitmap(*panel), nullptr);
}

TEST_F(RendererTest, NewBitmapIsOpaqueBlackAndPartialPaintsShowTheAncestor) {
    NControl* top = MakeWindow(60, 40);
    NControl* panel = Make<NPanel>(top, "panel", 4, 4, 40, 30);
    auto* part = Make<PartPainter>(panel, "part", 10, 5, 20, 10);
    part->area = NRect{0, 0, 9, 9};  // the left half
    Place(*top);

    // Nothing behind it painted yet: the half it leaves is the new bitmap's opaque black.
    renderer->PaintControl(part, NRect{0, 0, 19, 9});
    const NBitmap* bitmap = NRenderer_NBitmap::CachedBitmap(*part);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_EQ(bitmap->Width(), 20);
    ASSERT_EQ(bitmap->Height(), 10);
    EXPECT_EQ(RectText(bitmap->PixelAt(3, 3)), RectText(part->colour));
    EXPECT_EQ(RectText(bitmap->PixelAt(15, 3)), RectText(Black));
    EXPECT_EQ(RectText(bitmap->PixelAt(19, 9)), RectText(Black));
    // Clip back to the whole bitmap after painting.
    EXPECT_EQ(RectText(bitmap->ClipRect()), RectText(NRect{0, 0, 19, 9}));
    // Copied to the back buffer at the control's place in the window: the window's border 2, the panel
    // at 4, its border 1 and the part's own offset.
    EXPECT_EQ(RectText(BackBufferAt(2 + 4 + 1 + 10 + 3, 2 + 4 + 1 + 5 + 3)), RectText(part->colour));
    EXPECT_EQ(RectText(BackBufferAt(2 + 4 + 1 + 10 + 15, 2 + 4 + 1 + 5 + 3)), RectText(Black));

    // Once the panel has painted, the part's other half shows the panel's pixels.
    renderer->PaintControl(panel, NRect{0, 0, 39, 29});
    renderer->PaintControl(part, NRect{0, 0, 19, 9});
    const NColor panelColour = NTestStyle::FlatColor(NControlType::Panel, NVisualState::Enabled);
    EXPECT_EQ(RectText(bitmap->PixelAt(3, 3)), RectText(part->colour));
    EXPECT_EQ(RectText(bitmap->PixelAt(15, 3)), RectText(panelColour));
    EXPECT_EQ(RectText(BackBufferAt(32, 15)), RectText(panelColour));

    // Painting a part of the control touches only that part.
    part->colour = NColor::FromRGBA(0, 0, 255);
    renderer->PaintControl(part, NRect{0, 0, 4, 9});
    EXPECT_EQ(RectText(bitmap->PixelAt(2, 2)), RectText(part->colour));
    EXPECT_EQ(RectText(bitmap->PixelAt(7, 2)), RectText(NColor::FromRGBA(255, 0, 0)));

    // A collapsed control paints its background only.
    const int32_t paints = part->paints;
    part->SetFlag(NControlFlag::Collapsed);
    renderer->PaintControl(part, NRect{0, 0, 19, 9});
    EXPECT_EQ(part->paints, paints);
}

TEST_F(RendererTest, TopLevelPaintAreaIsClearedUnlessTheControlIsAWindow) {
    struct Case {
        NControlType type;
        bool cleared;
    };
    for (const Case& c : {Case{NControlType::NoBackground, true}, Case{NControlType::Window, false}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        auto* top = Make<PartPainter>(nullptr, "top", 0, 0, 10, 10);
        window.reset(top);
        top->controlType = c.type;
        top->area = NRect{0, 0, 9, 9};
        renderer->PaintControl(top, NRect{0, 0, 9, 9});
        top->area = NRect{};  // paints nothing now
        renderer->PaintControl(top, NRect{0, 0, 9, 9});
        EXPECT_EQ(RectText(NRenderer_NBitmap::CachedBitmap(*top)->PixelAt(5, 5)),
                  RectText(c.cleared ? Black : top->colour));
    }
}

TEST_F(RendererTest, ReleaseControl) {
    NControl* top = MakeWindow(40, 30);
    NControl* child = Make<NControl>(top, "child", 0, 0, 10, 10);
    Place(*top);
    const int32_t otherKey = NSystemDataKey('W', '3', 'W', 'D');
    NBitmap other;
    ASSERT_TRUE(child->systemData.Attach(otherKey, &other, false));

    // Never painted: nothing to release, and the other entry stays.
    renderer->ReleaseControl(child);
    EXPECT_EQ(child->systemData.UsedCount(), 1);
    EXPECT_EQ(child->systemData.Get(otherKey), &other);

    renderer->PaintControl(child, NRect{0, 0, 9, 9});
    EXPECT_NE(NRenderer_NBitmap::CachedBitmap(*child), nullptr);
    EXPECT_EQ(child->systemData.UsedCount(), 2);
    renderer->ReleaseControl(child);
    renderer->ReleaseControlState(child);
    EXPECT_EQ(NRenderer_NBitmap::CachedBitmap(*child), nullptr);
    EXPECT_EQ(child->systemData.UsedCount(), 1);
    EXPECT_EQ(child->systemData.Get(otherKey), &other);
    child->systemData.Release(otherKey);
}

TEST_F(RendererTest, AControlWithAFullTableIsNotPainted) {
    NControl* top = MakeWindow(40, 30);
    NControl* child = Make<NControl>(top, "child", 0, 0, 10, 10);
    Place(*top);
    NBitmap held;
    for (int32_t i = 0; i < 16; ++i) ASSERT_TRUE(child->systemData.Attach(1000 + i, &held, false));
    renderer->PaintControl(top, NRect{0, 0, 39, 29});
    renderer->PaintControl(child, NRect{0, 0, 9, 9});
    EXPECT_EQ(NRenderer_NBitmap::CachedBitmap(*child), nullptr);
    EXPECT_EQ(RectText(BackBufferAt(5, 5)),
              RectText(NTestStyle::FlatColor(NControlType::Window, NVisualState::Enabled)));
    child->systemData.Clear();
}

TEST_F(RendererTest, DrawerAnswersThroughTheWindowStyle) {
    NControl* top = MakeWindow(40, 30);
    NControl* child = Make<NControl>(top, "child", 0, 0, 10, 10);
    child->font = static_cast<int32_t>(NStdFont::Small);
    Place(*top);

    // The window has no style: the root's default style answers.
    NDrawer* drawer = renderer->CreateDrawer(child);
    auto* bound = static_cast<NDrawerUsingStyle<NDrawerToNBitmap>*>(drawer);
    EXPECT_EQ(bound->style, style);
    EXPECT_EQ(bound->control, child);
    EXPECT_EQ(drawer->GetFlags(), NVisualState::Enabled);
    EXPECT_EQ(&drawer->GetFont(-1), style->GetFont(NStdFont::Small, child, 0));
    EXPECT_EQ(&drawer->GetFont(2), style->GetFont(NStdFont::Italic, child, 0));
    EXPECT_EQ(&drawer->GetStyleBitmap(7), style->GetStdIcon(NStdIcon::MoveDown, child, 0));
    EXPECT_EQ(&drawer->GetStyleExtraBitmap(3), style->GetStdBitmap(NStdBitmap::Question, child, 0));
    EXPECT_TRUE(drawer->GetStyleBitmap(60).IsEmpty());
    EXPECT_EQ(drawer->GetStateAlpha(), 255u);
    EXPECT_EQ(drawer->GetRawColor(1).Word(), 2u);  // "scrollerlayoutspace"
    EXPECT_EQ(drawer->GetMetric(1), 2);
    EXPECT_EQ(RectText(drawer->GetColor(1)),
              RectText(NTestStyle::FlatColor(NControlType::Control, NVisualState::Enabled)));
    EXPECT_EQ(drawer->textShadowStrength, 255);
    drawer->SetFlags(NVisualState::Enabled | NVisualState::Clicked);
    EXPECT_EQ(RectText(drawer->GetColor(1)),
              RectText(NTestStyle::FlatColor(NControlType::Control, NVisualState::Enabled | NVisualState::Clicked)));
    renderer->DestroyDrawer(drawer);

    // A disabled control without text shadow, in a window with a style of its own.
    NTestStyle own;
    top->style = &own;
    child->SetFlag(NControlFlag::Enabled, false);
    child->SetFlag(NControlFlag::TextShadow, false);
    drawer = renderer->CreateDrawer(child);
    EXPECT_EQ(static_cast<NDrawerUsingStyle<NDrawerToNBitmap>*>(drawer)->style, &own);
    EXPECT_EQ(drawer->GetFlags(), 0);
    EXPECT_EQ(drawer->GetStateAlpha(), 128u);  // "alphadisabled"
    EXPECT_EQ(drawer->textShadowStrength, 0);
    renderer->DestroyDrawer(drawer);
    top->style = nullptr;

    // Without a control, font -1 is font 0.
    NDrawerUsingStyle<NDrawerToNBitmap> loose(nullptr, style, nullptr, 0, 0, false);
    EXPECT_EQ(&loose.GetFont(-1), style->GetFont(NStdFont::Normal, nullptr, 0));
    EXPECT_GT(loose.GetFont(-1).LineHeight(), 0);
}

TEST_F(RendererTest, ContentControlPaintsAnInvertedBackground) {
    NControl* top = MakeWindow(40, 30);
    auto* content = Make<NControlContent>(top, "content", 5, 5, 10, 10);
    content->controlType = NControlType::Button;
    Place(*top);
    PaintTree(*renderer, *top);
    const NColor button = NTestStyle::FlatColor(NControlType::Button, NVisualState::Enabled);
    EXPECT_EQ(RectText(BackBufferAt(9, 9)), RectText(button));

    // Enabled: the state alpha is opaque, so the fill is the exact inverse of the shape colour.
    content->SetFlag(NControlFlag::InvertBackground);
    renderer->PaintControl(content, NRect{0, 0, 9, 9});
    const NColor inverted{uint8_t(255 - button.blue), uint8_t(255 - button.green), uint8_t(255 - button.red), 255};
    EXPECT_EQ(RectText(BackBufferAt(9, 9)), RectText(inverted));
}

// A window of nested panels painted whole, checked at named points and kept as a PNG artefact.
TEST_F(RendererTest, NestedPanelsPaintedOffScreen) {
    NControl* top = MakeWindow(160, 120);
    NControl* outer = Make<NPanel>(top, "outer", 10, 10, 120, 90);
    NControl* inner = Make<NPanel>(outer, "inner", 10, 10, 60, 40);
    NControl* button = Make<NControl>(inner, "button", 5, 5, 30, 12);
    NControl* focused = Make<NControl>(outer, "focused", 80, 10, 30, 12);
    NControl* hovered = Make<NControl>(outer, "hovered", 80, 30, 30, 12);
    NControl* disabled = Make<NControl>(outer, "disabled", 80, 50, 30, 12);
    NControl* group = Make<NContainer>(outer, "group", 10, 60, 60, 20);
    NControl* label = Make<NControl>(group, "label", 2, 2, 40, 10);
    button->controlType = NControlType::Button;
    focused->controlType = NControlType::Edit;
    hovered->controlType = NControlType::Button;
    disabled->controlType = NControlType::Button;
    label->controlType = NControlType::Static;
    top->focusedControl = focused;
    hovered->SetFlag(NControlFlag::ShowsHoverLook);
    hovered->SetFlag(NControlFlag::MouseOver);
    disabled->SetFlag(NControlFlag::Enabled, false);
    Place(*top);
    PaintTree(*renderer, *top);

    const uint8_t on = NVisualState::Enabled;
    struct Point {
        const char* name;
        int32_t x;
        int32_t y;
        NColor expected;
    };
    // The window's border is 2 pixels and a panel's 1: the outer panel starts at 12, the inner one at 23,
    // its button at 29; the outer panel's children at 93 across.
    const Point points[] = {
        {"window border", 1, 60, NTestStyle::DarkColor},
        {"window", 5, 5, NTestStyle::FlatColor(NControlType::Window, on)},
        {"outer panel's border", 12, 50, NTestStyle::DarkColor},
        {"inner panel's border", 50, 23, NTestStyle::DarkColor},
        {"window right of the outer panel", 150, 60, NTestStyle::FlatColor(NControlType::Window, on)},
        {"outer panel", 15, 15, NTestStyle::FlatColor(NControlType::Panel, on)},
        {"inner panel", 25, 25, NTestStyle::FlatColor(NControlType::Panel, on)},
        {"button in the inner panel", 30, 30, NTestStyle::FlatColor(NControlType::Button, on)},
        {"button's last pixel", 58, 40, NTestStyle::FlatColor(NControlType::Button, on)},
        {"inner panel below the button", 30, 45, NTestStyle::FlatColor(NControlType::Panel, on)},
        {"focused edit", 95, 25, NTestStyle::FlatColor(NControlType::Edit, on | NVisualState::Focused)},
        {"hovered button", 95, 45, NTestStyle::FlatColor(NControlType::Button, on | NVisualState::Highlighted)},
        {"disabled button", 95, 65, NTestStyle::FlatColor(NControlType::Button, 0)},
        {"empty group shows the outer panel", 70, 88, NTestStyle::FlatColor(NControlType::Panel, on)},
        {"label in the empty group", 30, 80, NTestStyle::FlatColor(NControlType::Static, on)},
    };
    for (const Point& p : points) EXPECT_EQ(RectText(BackBufferAt(p.x, p.y)), RectText(p.expected)) << p.name;

    NFile::CreatePath(NString("artefacts"));
    NStdFileStream out(NString("artefacts/NRenderer_nested_panels.png"),
                       NStdFileStream::OpenWrite | NStdFileStream::OpenCreate);
    windowSystem->BackBuffer(top).SavePNG(out);
}

}  // namespace
