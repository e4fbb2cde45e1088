#include "gui/layout/NLayoutSwitch.h"

#include <algorithm>

#include "core/NException.h"
#include "core/text/format/NFormatter.h"
#include "gui/control/NControl.h"

// ---- Overlay -------------------------------------------------------------------------------------------

NRect NLayoutSwitch::Arrange(NControl*, const NRect& rect) {
    const int64_t s = GetSpacing();
    NControl* shown = nullptr;
    for (NControl* c : controls_) {
        if (c->GetFlag(NControlFlag::Visible)) {
            shown = c;
            break;
        }
    }
    if (shown == nullptr) return rect;
    NRect result = rect;
    NRect cell = rect;
    const bool fixedX = RatioX(shown) == 0;
    const bool fixedY = RatioY(shown) == 0;
    if (fixedX) {
        const int64_t w0 = shown->ShownWidth();
        result.left = Bound(std::min<int64_t>(rect.right, int64_t(rect.left) + w0 + s - 1));
        cell.right = Bound(std::min<int64_t>(rect.right, int64_t(rect.left) + w0 - 1));
    }
    if (fixedY) {
        const int64_t h0 = shown->ShownHeight();
        result.top = Bound(std::min<int64_t>(rect.bottom, int64_t(rect.top) + h0 + s - 1));
        cell.bottom = Bound(std::min<int64_t>(rect.bottom, int64_t(rect.top) + h0 - 1));
    }
    if (!fixedX && !fixedY) result = Empty();
    shown->PlaceInCell(cell);
    return result;
}

void NLayoutSwitch::ComputeSize(NControl*, NLayoutSizes& sizes, const SizeComputer& computer) {
    int32_t h = 0;
    for (NControl* c : controls_) h = std::max(h, computer.GetHeight(c));
    int32_t w = 0;
    for (NControl* c : controls_)
        w = std::max(w, c->GetFlag(NControlFlag::Plastic) ? c->GetPlasticExtent(1, h) : computer.GetWidth(c));
    sizes.neededWidth = std::max(sizes.neededWidth, w);
    sizes.neededHeight = std::max(sizes.neededHeight, h);
    sizes.ClearTrailing();
}

int32_t NLayoutSwitch::GetGrowDirections() {
    int32_t directions = 0;
    for (NControl* c : controls_) directions |= c->GetGrowDirections();
    return directions;
}

void NLayoutSwitch::SwitchTo(NControl* control, bool relayout) {
    if (controls_.IsEmpty()) return;
    NControl* parent = control != nullptr ? control->parent : controls_[0]->parent;
    {
        // The shown flag comes back however the loop ends, and before the relayout, which would do
        // nothing for a window it takes as hidden.
        const RestoreWindowShownFlag quiet(parent != nullptr ? parent->topWindow : nullptr);
        for (int32_t i = 0; i < controls_.Count(); ++i) controls_[i]->SetVisible(controls_[i] == control);
    }
    if (relayout && parent != nullptr) parent->Refresh();
}

// ---- Occupy-border -------------------------------------------------------------------------------------

void NLayoutOccupyBorder::LoadFromXML(NXMLItem* element) {
    NLayout::LoadFromXML(element);
    NLayoutReadInteger(element, "x1", left);
    NLayoutReadInteger(element, "y1", top);
    NLayoutReadInteger(element, "x2", right);
    bottom = top;
    NLayoutReadInteger(element, "y1", bottom);
}

void NLayoutOccupyBorder::AddControl(NControl*) {
    NThrowFailure(1, NFormatter(TranslateText("Service \"{0}\" is not implemented."))
                         .AddString(TranslateText("add control to occupy-space layout"))
                         .GetResult());
}

NRect NLayoutOccupyBorder::Arrange(NControl*, const NRect& rect) {
    NRect r;
    r.left = Bound(int64_t(rect.left) + left);
    r.top = Bound(int64_t(rect.top) + top);
    r.right = Bound(std::max<int64_t>(r.left, int64_t(rect.right) - right));
    r.bottom = Bound(std::max<int64_t>(r.top, int64_t(rect.bottom) - bottom));
    return r;
}

void NLayoutOccupyBorder::ComputeSize(NControl*, NLayoutSizes& sizes, const SizeComputer&) {
    const int64_t a = GetSpacing();
    const int64_t vertical = int64_t(top) + a + bottom;
    const int64_t horizontal = int64_t(left) + right;
    sizes.consumedHeight = Bound(sizes.consumedHeight + vertical);
    sizes.neededHeight = Bound(std::max<int64_t>(0, sizes.neededHeight - vertical));
    sizes.neededWidth = Bound(std::max<int64_t>(sizes.neededWidth, horizontal));
    sizes.consumedWidth = Bound(sizes.consumedWidth + horizontal + a);
    sizes.neededWidth = Bound(std::max<int64_t>(0, sizes.neededWidth - (horizontal + a)));
    sizes.neededHeight = Bound(std::max<int64_t>(sizes.neededHeight, int64_t(top) + bottom));
    sizes.ClearTrailing();
}
