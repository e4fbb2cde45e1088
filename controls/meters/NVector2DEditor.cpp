#include "controls/meters/NVector2DEditor.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/NException.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/control/NXmlLoader.h"
#include "streams/xml/NXMLItem.h"
#include "values/units/NValueTexts.h"

namespace {

// Unit length unless zero. Components that are no finite number read as 0, so that a hand-edited state or
// definition can never put NaN into the painting.
void Vector2DEditorNormalise(NVector2DEditor::Vector& v) noexcept {
    if (!std::isfinite(v.x)) v.x = 0.0;
    if (!std::isfinite(v.y)) v.y = 0.0;
    const double square = v.x * v.x + v.y * v.y;
    if (square == 0.0) return;
    if (std::isfinite(square)) {
        const double scale = 1.0 / std::sqrt(square);
        v.x *= scale;
        v.y *= scale;
    } else {
        // Components past 1e154 overflow the square; their length does not.
        const double length = std::hypot(v.x, v.y);
        v.x /= length;
        v.y /= length;
    }
}

bool Vector2DEditorSame(const NVector2DEditor::Vector& a, const NVector2DEditor::Vector& b) noexcept {
    return std::fabs(a.x - b.x) < 1e-50 && std::fabs(a.y - b.y) < 1e-50;
}

}  // namespace

NVector2DEditor::NVector2DEditor(NControl* parentControl, const NString& controlId, const NValueLink<Vector>& link)
    : NControl(parentControl, controlId) {
    assigned = link.assigned;
    if (link.RefersToSelf()) {
        if (link.assigned) own = link.value;
        target = &own;
    } else {
        target = link.pointer;
    }
    SetFlag(NControlFlag::TabStop);
    {
        auto hold = LockExclusive();
        controlType = NControlType::Control;
        Invalidate();
    }
    layoutRatioX = 0;
    layoutRatioY = 0;
    placement = 0;
    yUp = false;
}

void NVector2DEditor::SetValue(const NValueLink<Vector>& link) {
    auto hold = LockExclusive();
    if (link.RefersToSelf()) {
        if (link.assigned) {
            assigned = true;
            if (Vector2DEditorSame(*target, link.value)) return;
            *target = link.value;
        } else {
            if (target == &own) return;
            target = &own;
        }
    } else {
        assigned = true;
        if (target == link.pointer) return;
        target = link.pointer;
    }
    Vector2DEditorNormalise(*target);
    Invalidate();
}

NVector2DEditor::Vector NVector2DEditor::GetValue() const {
    auto hold = LockShared();
    return *target;
}

NVector2DT<int> NVector2DEditor::Centre() const {
    return {(clientRect.left + clientRect.right) / 2, (clientRect.top + clientRect.bottom) / 2};
}

void NVector2DEditor::SetFromPoint(int32_t px, int32_t py) {
    {
        auto hold = LockExclusive();
        const NVector2DT<int> c = Centre();
        Vector v{double(px - windowX - c.x), double(yUp ? c.y + windowY - py : py - windowY - c.y)};
        Vector2DEditorNormalise(v);
        *target = v;
        assigned = true;
        Invalidate();
    }
    NotifyChanged();
}

int32_t NVector2DEditor::OnEvent(NSystemEvent* event) {
    if (event->type != NSystemEvent::LeftDown && event->type != NSystemEvent::MouseMove)
        return NControl::OnEvent(event);
    bool held = false;
    {
        auto hold = LockExclusive();
        Invalidate();
        held = GetFlag(NControlFlag::LeftButtonHeld);
    }
    if (held) SetFromPoint(event->x, event->y);
    return 1;
}

void NVector2DEditor::LoadFromXML(NXMLItem* element) {
    NControl::LoadFromXML(element);
    if (element == nullptr || !element->HasAttribute(NString("value"))) return;
    Vector v;
    ParseVector2D(element->GetAttribute(), v.x, v.y);
    SetValue(NValueLink<Vector>(v));
}

void NVector2DEditor::GetMinimalContentSize(int32_t& w, int32_t& h) {
    NStyle* style = GetStyle();
    w = style != nullptr ? style->ScaleX(64) : 64;
    h = style != nullptr ? style->ScaleY(64) : 64;
}

void NVector2DEditor::Paint(NDrawer& drawer) {
    auto hold = LockShared();
    repaintPending = 0;
    const NColor line = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
    NColor faint = line;
    faint.alpha = static_cast<uint8_t>((line.alpha + 1) * 120 / 256);
    const NVector2DT<int> c = Centre();
    const int32_t radius = std::min(clientRect.right - clientRect.left + 1, clientRect.bottom - clientRect.top + 1) / 2;
    drawer.FillCircle(c, 3, faint, NColorOp::Alphablend);
    drawer.Circle(c, radius, faint, NColorOp::Alphablend);
    const Vector v = *target;
    drawer.MoveTo(c);
    // The whole end coordinate is truncated toward zero, the centre included.
    drawer.LineTo(
        {static_cast<int32_t>(c.x + radius * v.x), static_cast<int32_t>(yUp ? c.y - radius * v.y : c.y + radius * v.y)},
        line, NColorOp::Alphablend);
}

void NVector2DEditor::GetHelpInfo(NXMLItem& info) {
    NControl::GetHelpInfo(info);
    info.SetAttribute(NString("controlname"), TranslateText(NString("Vector editor")));
    info.SetAttribute(NString("control"),
                      TranslateText(NString("Vector editor is a simple control used to specify a 2D vector.")));
    info.AddSubItem(NString("controlitem"))->text =
        TranslateText(NString("<control>Click/drag using left mouse button</control> to set the vector direction."));
}

bool NVector2DEditor::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    NControl::SaveState(element);
    element->SetAttribute(NString("x"), NString::FormatDouble(target->x, 12));
    element->SetAttribute(NString("y"), NString::FormatDouble(target->y, 12));
    return true;
}

void NVector2DEditor::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NControl::LoadState(element);
    if (element == nullptr) return;
    Vector v;
    v.y = element->GetAttributeOrDefault(NString("y"), NString::FormatDouble(target->y, 6)).ToDouble();
    v.x = element->GetAttributeOrDefault(NString("x"), NString::FormatDouble(target->x, 6)).ToDouble();
    SetValue(NValueLink<Vector>(v));
}

void RegisterVector2DEditorCreators() {
    using Loader = NControl::NXmlLoader;
    Loader::Initialize();
    Loader::Register(std::make_unique<Loader::Control<NVector2DEditor>>(NString("vector2deditor")));
}
