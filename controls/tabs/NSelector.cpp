#include "controls/tabs/NSelector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/tabs/NSelectionKeys.h"
#include "core/NRounding.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/content/NControlContent.h"
#include "gui/control/NKeyCodes.h"
#include "gui/layout/NLayout.h"
#include "gui/windows/NWindowSystem.h"
#include "streams/xml/NXMLItem.h"
#include "values/NAlignment.h"
#include "values/NValue.h"

namespace {

int32_t SelectorToInt32(int64_t value) noexcept {
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The step a value stands on: its position times (steps - 1), rounded half up; 0 below two steps.
int32_t SelectorStepOf(const NValue& value) {
    const int32_t steps = value.GetStepCount();
    if (steps < 2) return 0;
    return RoundHalfUpToInt32(value.GetNormalized() * (steps - 1));
}

// The colour with its alpha scaled by factor / 256 the way the selector's translucent fills are.
NColor SelectorScaledAlpha(NColor colour, uint32_t factor) noexcept {
    colour.alpha = static_cast<uint8_t>(((colour.alpha + 1u) * factor) >> 8);
    return colour;
}

// The gradient's far colour: the brightest channel moved 40 towards the middle, the others in proportion. Each
// channel is multiplied by t before the division by m: t / m alone is 0 for every colour brighter than 127
// (t = m - 40 < m), which would make the highlight black.
NColor SelectorGradientColour(const NColor& c) noexcept {
    const int32_t m = std::max({c.blue, c.green, c.red});
    const int32_t t = m >= 128 ? m - 40 : m + 40;
    if (m == 0) return NColor{uint8_t(t), uint8_t(t), uint8_t(t), c.alpha};
    return NColor{uint8_t(c.blue * t / m), uint8_t(c.green * t / m), uint8_t(c.red * t / m), c.alpha};
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------------------

NSelector::NSelector(NControl* parentControl, const NString& selectorId, NValue* value, bool owns)
    : NSelector(parentControl, selectorId, NOwnerPointer<NValue>(value, owns)) {}

NSelector::NSelector(NControl* parentControl, const NString& selectorId, NOwnerPointer<NValue> value)
    : NControl(parentControl, selectorId) {
    controlType = NControlType::NoBackground;
    SetFlag(NControlFlag::ShowsHoverLook);
    // Bound before the ownership bit is set, so that binding never deletes anything; the holder keeps an
    // owned value until then, since building the items from it may throw.
    SetValueObject(value.Get());
    selectorFlags = value.Owns() ? OwnsValue : 0;
    value.Disown();
}

NSelector::~NSelector() {
    if ((selectorFlags & OwnsValue) != 0) delete valueObject;
    valueObject = nullptr;
}

// ---- Items and value -------------------------------------------------------------------------------------

void NSelector::SetValueObject(NValue* value) {
    {
        // The items and the value object are dropped under the window's lock, as every change of them is:
        // a rebinding after construction would otherwise free items that a paint pass is reading.
        auto hold = LockExclusive();
        items.Clear();
        // Binding the owned object again keeps it: deleting it would leave the selector holding a freed value.
        if (valueObject != nullptr && valueObject != value && (selectorFlags & OwnsValue) != 0) delete valueObject;
        valueObject = value;
    }
    if (value != nullptr) {
        const int32_t steps = value->GetStepCount();
        for (int32_t i = 0; i < steps; ++i) AddItem(NSharedContent::Adopt(value->GetStepContent(i)));
        auto hold = LockExclusive();  // the index in use may be an owner's variable that others read
        selected.assigned = true;
        const int32_t step = SelectorStepOf(*value);
        if (*selected.pointer != step) *selected.pointer = step;
        // A value whose position lies outside 0..1 must not leave the index outside the items.
        ClampSelected();
    }
    Refresh();
}

void NSelector::AddItem(const NSharedContent& caption) {
    auto hold = LockExclusive();
    NSharedContent item = caption ? caption : NSharedContent::Create();
    // Edit copies a content that anyone else holds: the caller's keeps its own alignment.
    item.Edit().alignment = NAlignment::Center;
    items.Add(std::move(item));
}

void NSelector::ClampSelected() noexcept {
    int32_t& index = *selected.pointer;
    index = items.Count() == 0 ? 0 : std::clamp(index, 0, items.Count() - 1);
    selected.assigned = true;
}

int32_t NSelector::ValidSelected() const noexcept {
    const int32_t index = *selected.pointer;
    return index >= 0 && index < items.Count() ? index : -1;
}

void NSelector::SetValue(const NValueLink<int32_t>& link, bool notify) {
    {
        auto hold = LockExclusive();
        if (!selected.Apply(link)) return;
        ClampSelected();
        if (valueObject != nullptr) valueObject->SetNormalizedStep(*selected.pointer);
        Invalidate();
    }
    if (notify) PostChanged();
}

void NSelector::Actualise() {
    auto hold = LockExclusive();
    Invalidate();
    if (valueObject == nullptr) return;
    const int32_t step = SelectorStepOf(*valueObject);
    selected.assigned = true;
    if (step == *selected.pointer) return;
    *selected.pointer = step;
    ClampSelected();
    valueObject->SetNormalizedStep(*selected.pointer);
    Invalidate();
}

int32_t NSelector::GetSelected() const {
    auto hold = LockShared();
    return *selected.pointer;
}

int32_t NSelector::GetCount() const {
    auto hold = LockShared();
    return items.Count();
}

NValue* NSelector::GetValueObject() const {
    auto hold = LockShared();
    return valueObject;
}

void NSelector::SetSelectorFlags(uint8_t bits, bool on) {
    auto hold = LockExclusive();
    const uint8_t next = static_cast<uint8_t>(on ? selectorFlags | bits : selectorFlags & ~bits);
    if (next == selectorFlags) return;
    selectorFlags = next;
    Invalidate();
}

// ---- Geometry ------------------------------------------------------------------------------------------------

NRect NSelector::GetItemRect(int32_t index) const {
    auto hold = LockShared();
    const int32_t n = items.Count();
    if (index < 0 || index >= n) return NRect{0, 0, -1, -1};
    const bool vertical = (selectorFlags & Vertical) != 0;
    int64_t length =
        vertical ? int64_t(clientRect.bottom) - clientRect.top + 1 : int64_t(clientRect.right) - clientRect.left + 1;
    int64_t p = vertical ? clientRect.top : clientRect.left;
    int64_t size = 0;
    for (int32_t i = 0; i <= index; ++i) {
        if (i > 0) p += size;
        size = length / (n - i);
        length -= size;
    }
    const int32_t first = SelectorToInt32(p);
    const int32_t last = SelectorToInt32(p + size - 1);
    return vertical ? NRect{clientRect.left, first, clientRect.right, last}
                    : NRect{first, clientRect.top, last, clientRect.bottom};
}

int32_t NSelector::GetItemAt(int32_t px, int32_t py) const {
    auto hold = LockShared();
    for (int32_t i = 0; i < items.Count(); ++i)
        if (GetItemRect(i).Contains(px, py)) return i;
    return -1;
}

void NSelector::GetMinimalContentSize(int32_t& w, int32_t& h) {
    auto hold = LockShared();
    int32_t widest = 0;
    int32_t tallest = 0;
    NMeasuringScope scope(*this);
    if (NDrawer* drawer = scope.Drawer())
        for (const NSharedContent& item : items) {
            int32_t iw = 0;
            int32_t ih = 0;
            item->ComputeSize(*drawer, iw, ih);
            widest = std::max(widest, iw);
            tallest = std::max(tallest, ih);
        }
    const int64_t n = items.Count();
    if ((selectorFlags & Vertical) != 0) {
        w = SelectorToInt32(int64_t(widest) + 2);
        h = SelectorToInt32((int64_t(tallest) + 2) * n);
    } else {
        w = SelectorToInt32((int64_t(widest) + 2) * n);
        h = SelectorToInt32(int64_t(tallest) + 2);
    }
}

void NSelector::UpdateLayout() {
    auto hold = LockExclusive();
    Actualise();
    NControl::UpdateLayout();
}

// ---- Painting --------------------------------------------------------------------------------------------------

void NSelector::Paint(NDrawer& drawer) {
    auto hold = LockShared();
    const NColor c = GetStateColor(NStdColor::Shape);
    if (topWindow->focusedControl == this || (selectorFlags & FaintBackground) != 0)
        drawer.FillRectangle(clientRect, SelectorScaledAlpha(c, 15), NColorOp::Alphablend);
    const int32_t chosen = ValidSelected();
    for (int32_t i = 0; i < items.Count(); ++i) {
        const NRect r = GetItemRect(i);
        const bool pressed = i == chosen && (selectorFlags & GradientHighlight) != 0;
        if (pressed) {
            const NColor far = SelectorGradientColour(c);
            const int32_t middle = static_cast<int32_t>((int64_t(r.top) + r.bottom) / 2);
            drawer.FillRectangleGradient(NRect{r.left, r.top, r.right, middle}, c, far, 2, NColorOp::Alphablend);
            drawer.FillRectangleGradient(NRect{r.left, middle + 1, r.right, r.bottom}, far, c, 2, NColorOp::Alphablend);
            SetFlag(NControlFlag::ShowsPressedLook);
        } else if (i == chosen) {
            drawer.FillRectangle(r, SelectorScaledAlpha(c, 90), NColorOp::Alphablend);
        } else if (i == hovered) {
            drawer.FillRectangle(r, SelectorScaledAlpha(c, 30), NColorOp::Alphablend);
        }
        items[i]->Draw(drawer, r);
        if (pressed) SetFlag(NControlFlag::ShowsPressedLook, false);
    }
}

// ---- Events -------------------------------------------------------------------------------------------------------

void NSelector::TrackHover(int32_t windowPointX, int32_t windowPointY) {
    auto hold = LockExclusive();
    const int32_t now = GetItemAt(windowPointX - windowX, windowPointY - windowY);
    if (now == hovered) return;
    hovered = now;
    Invalidate();
}

int32_t NSelector::OnEvent(NSystemEvent* event) {
    switch (event->type) {
    case NSystemEvent::LeftDown: {
        int32_t cell = -1;
        {
            auto hold = LockShared();
            const int32_t px = event->x - windowX;
            const int32_t py = event->y - windowY;
            if (clientRect.Contains(px, py)) cell = GetItemAt(px, py);
        }
        if (cell >= 0) SetValue(NValueLink<int32_t>(cell), true);
        TrackHover(event->x, event->y);
        return 1;
    }
    case NSystemEvent::MouseMove: TrackHover(event->x, event->y); return 1;
    case NSystemEvent::MouseLeave: {
        auto hold = LockExclusive();
        if (hovered >= 0) {
            hovered = -1;
            Invalidate();
        }
        return 1;
    }
    case NSystemEvent::KeyDown:
        if (event->key == NKeyCode::Left || event->key == NKeyCode::Right) {
            int32_t index = 0;
            int32_t count = 0;
            {
                auto hold = LockShared();
                index = *selected.pointer;
                count = items.Count();
            }
            const int32_t target = NSelectionKeyTarget(event->key, index, count);
            if (target != index) SetValue(NValueLink<int32_t>(target), true);
            return 1;
        }
        break;
    case NSystemEvent::KeyUp:
        if (event->key == NKeyCode::Left || event->key == NKeyCode::Right) return 1;
        break;
    default: break;
    }
    return NControl::OnEvent(event);
}

// ---- State --------------------------------------------------------------------------------------------------------

bool NSelector::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    NControl::SaveState(element);
    element->SetIntegerAttribute(NString("selected"), *selected.pointer);
    return true;
}

void NSelector::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NControl::LoadState(element);
    int32_t index = *selected.pointer;
    NLayoutReadInteger(element, "selected", index);
    index = std::max(std::min(index, items.Count() - 1), 0);
    selected.assigned = true;
    if (index == *selected.pointer) return;
    *selected.pointer = index;
    ClampSelected();
    if (valueObject != nullptr) valueObject->SetNormalizedStep(*selected.pointer);
    Invalidate();
}
