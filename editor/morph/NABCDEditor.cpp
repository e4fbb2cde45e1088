#include "editor/morph/NABCDEditor.h"

#include <algorithm>

#include "core/NException.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/layout/NLayoutSide.h"

namespace {

// A colour with its alpha scaled by share/256 (share for an opaque colour).
NColor ABCDEditorFaded(NColor colour, uint32_t share) {
    colour.alpha = static_cast<uint8_t>(((colour.alpha + 1u) * share) / 256u);
    return colour;
}

// Corner points (x, y in 0..1) of the slots A to D.
constexpr double abcdEditorCornerX[NABCDMorph::Corners] = {0.0, 1.0, 0.0, 1.0};
constexpr double abcdEditorCornerY[NABCDMorph::Corners] = {0.0, 0.0, 1.0, 1.0};

}  // namespace

NABCDEditor::NABCDEditor(NControl* owner, NAudioEffectPluginToAudioPluginAdapter& plugin,
                         const NXMLItem* const (&corners)[NABCDMorph::Corners], int32_t currentSlot)
    : NWindow(nullptr, NString("ABCDEditor")), morph_(plugin, corners) {
    NWindow::InitializeWindow(this, owner, TranslateText(NString("ABCD morphing")), true, 0, 0, 320, 360, 0);
    if (currentSlot >= 0 && currentSlot < NABCDMorph::Corners) {
        x = abcdEditorCornerX[currentSlot];
        y = abcdEditorCornerY[currentSlot];
    }
    buttons = NControl::AddOkCancelButtons(this, true);
    square = new Square(this, *this);  // owned by the window
    NStyle* style = GetStyle();
    minimalClientWidth = style != nullptr ? style->ScaleX(300) : 300;
    minimalClientHeight = style != nullptr ? style->ScaleY(300) : 300;
    (new NLayoutClient(this, 1))->AddControl(square);  // owned by the window
}

// ---- Square ---------------------------------------------------------------------------------------------

NABCDEditor::Square::Square(NControl* parent, NABCDEditor& editor)
    : NControl(parent, NString("square")), editor_(editor) {
    controlType = NControlType::NoBackground;
    SetFlag(NControlFlag::TabStop, false);
}

int32_t NABCDEditor::Square::PointX() const noexcept {
    return clientRect.left + 8 + static_cast<int32_t>(DragWidth() * editor_.x);
}

int32_t NABCDEditor::Square::PointY() const noexcept {
    return clientRect.top + 8 + static_cast<int32_t>(DragHeight() * editor_.y);
}

bool NABCDEditor::Square::InPointBox(int32_t px, int32_t py) const noexcept {
    const int32_t cx = PointX(), cy = PointY();
    return px >= cx - 8 && px <= cx + 8 && py >= cy - 8 && py <= cy + 8;
}

void NABCDEditor::Square::MovePointTo(int32_t px, int32_t py) {
    // A square too small to drag in keeps the point where it is: dividing by its empty drag width would
    // blend a position that is not a number into every parameter.
    const int32_t w = DragWidth(), h = DragHeight();
    if (w > 0) editor_.x = std::clamp(static_cast<double>(px - (clientRect.left + 8)) / w, 0.0, 1.0);
    if (h > 0) editor_.y = std::clamp(static_cast<double>(py - (clientRect.top + 8)) / h, 0.0, 1.0);
    Invalidate();
    editor_.ApplyMorph();
}

void NABCDEditor::Square::Paint(NDrawer& drawer) {
    const int32_t x0 = clientRect.left, y0 = clientRect.top, x1 = clientRect.right, y1 = clientRect.bottom;
    if (x1 < x0 || y1 < y0) return;
    const NColor c7 = drawer.GetColor(7);
    const NColor faint = ABCDEditorFaded(c7, 80);
    const int32_t cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    drawer.MoveTo({x0, y0});
    drawer.LineTo({x1, y1}, faint, NColorOp::Alphablend);
    drawer.MoveTo({x0, y1});
    drawer.LineTo({x1, y0}, faint, NColorOp::Alphablend);
    drawer.MoveTo({cx, y0});
    drawer.LineTo({cx, y1}, faint, NColorOp::Alphablend);
    drawer.MoveTo({x0, cy});
    drawer.LineTo({x1, cy}, faint, NColorOp::Alphablend);
    drawer.FillCircle({cx, cy}, 3, c7, NColorOp::Alphablend);

    const NRect boxes[NABCDMorph::Corners] = {
        {x0, y0, x0 + 16, y0 + 16}, {x1 - 16, y0, x1, y0 + 16}, {x0, y1 - 16, x0 + 16, y1}, {x1 - 16, y1 - 16, x1, y1}};
    const NColor black{0, 0, 0, 255};
    for (int32_t c = 0; c < NABCDMorph::Corners; ++c) {
        drawer.FillRectangle(boxes[c], c7, NColorOp::Alphablend);
        const char16_t letter[2] = {static_cast<char16_t>(u'A' + c), 0};
        drawer.AlignedTextOut(drawer.GetFont(-1), boxes[c], NString(letter), 9, black, NColorOp::Alphablend);
    }

    const NColor c1 = drawer.GetColor(1);
    const int32_t px = PointX(), py = PointY();
    drawer.FillCircle({px, py}, 8, ABCDEditorFaded(c1, 60), NColorOp::Alphablend);
    drawer.Circle({px, py}, 8, c1, NColorOp::Alphablend);
    drawer.FillCircle({px, py}, 2, c1, NColorOp::Alphablend);
}

int32_t NABCDEditor::Square::OnEvent(NSystemEvent* event) {
    const int32_t mx = event->x - windowX, my = event->y - windowY;
    switch (event->type) {
    case NSystemEvent::LeftDown: {
        if (mx < clientRect.left || mx > clientRect.right || my < clientRect.top || my > clientRect.bottom) break;
        if (!InPointBox(mx, my)) MovePointTo(mx, my);
        editor_.dragging = true;
        editor_.grabX = mx - PointX();
        editor_.grabY = my - PointY();
        return 1;
    }
    case NSystemEvent::LeftUp: editor_.dragging = false; return 1;
    case NSystemEvent::MouseMove:
        if (!editor_.dragging) break;
        MovePointTo(mx - editor_.grabX, my - editor_.grabY);
        return 1;
    default: break;
    }
    return NControl::OnEvent(event);
}

int32_t NABCDEditor::Square::GetCursorAt(int32_t px, int32_t py, NCursor** custom) {
    if (editor_.dragging) return static_cast<int32_t>(NStdCursor::Hollow);
    // The point comes in window coordinates.
    if (InPointBox(px - windowX, py - windowY)) return static_cast<int32_t>(NStdCursor::Move);
    return NControl::GetCursorAt(px, py, custom);
}

int32_t NABCDEditor::OnEvent(NSystemEvent* event) {
    // The drag goes on over the rest of the window, and a release anywhere on it ends it.
    if (event->type == NSystemEvent::LeftUp && dragging) {
        dragging = false;
        return 1;
    }
    if (event->type == NSystemEvent::MouseMove && dragging && square != nullptr) return square->OnEvent(event);
    return NWindow::OnEvent(event);
}
