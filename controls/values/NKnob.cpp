#include "controls/values/NKnob.h"

#include <algorithm>

#include "core/NException.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "streams/xml/NXMLItem.h"

namespace {

// The help of rotator and knob: the single-value tracker's hints, the text entry's only while enabled.
void FillKnobFamilyHelp(NControlValue& control, NXMLItem& info, bool textEntry) {
    control.FillValueHelp(info, "Knob", "Knob is an alternative to trackers, which simulates physical knobs.",
                          NControlValue::SingleValueHelpItems, textEntry ? 6 : 5);
}

// The cursor of the dials: a hand where a click types the value, the hidden pointer while dragging, else
// the up-down arrow.
int32_t DialCursor(uint8_t flags, bool typing) {
    if ((flags & NControlValue::TextEntryEnabled) != 0 && typing) return int32_t(NStdCursor::Link);
    if ((flags & NControlValue::Dragging) != 0) return int32_t(NStdCursor::Hollow);
    return int32_t(NStdCursor::ArrowUD);
}

}  // namespace

// ---- Rotator -------------------------------------------------------------------------------------------

NRotator::NRotator(NControl* parent, const NString& id, NValue* boundValue, bool ownsValue)
    : NRotator(parent, id, NOwnerPointer<NValue>(boundValue, ownsValue)) {}

NRotator::NRotator(NControl* parent, const NString& id, NOwnerPointer<NValue> boundValue)
    : NControlValue(parent, id, std::move(boundValue)) {
    controlType = NControlType::Rotator;
    valueFlags &= uint8_t(~Dragging);
    layoutRatioX = 0;
    layoutRatioY = 0;
    ApplyStyleDefaultSize();
}

bool NRotator::HasBuiltInHelp() { return true; }

void NRotator::GetHelpInfo(NXMLItem& info) {
    auto hold = LockShared();
    FillKnobFamilyHelp(*this, info, (valueFlags & TextEntryEnabled) != 0);
}

int32_t NRotator::OnEvent(NSystemEvent* event) {
    return RouteValueEvent(event, [this](NSystemEvent* e) { return OnDialEvent(e, savedPosition, false); });
}

int32_t NRotator::GetCursorAt(int32_t, int32_t, NCursor**) { return DialCursor(GetValueFlags(), ShiftHeldNow()); }

// ---- Knob ----------------------------------------------------------------------------------------------

NKnob::NKnob(NControl* parent, const NString& id, NValue* boundValue, bool ownsValue)
    : NKnob(parent, id, NOwnerPointer<NValue>(boundValue, ownsValue)) {}

NKnob::NKnob(NControl* parent, const NString& id, NOwnerPointer<NValue> boundValue)
    : NControlValue(parent, id, std::move(boundValue)), label(NSharedContent::Create()) {
    controlType = NControlType::Knob;
    valueFlags &= uint8_t(~Dragging);
    layoutRatioX = 100;
    layoutRatioY = 0;
    ApplyStyleDefaultSize();
}

int32_t NKnob::GetGrowDirections() { return 1; }

bool NKnob::HasBuiltInHelp() { return true; }

void NKnob::GetHelpInfo(NXMLItem& info) {
    auto hold = LockShared();
    FillKnobFamilyHelp(*this, info, (valueFlags & TextEntryEnabled) != 0);
}

void NKnob::SetLabel(const NSharedContent& newLabel) {
    {
        auto hold = LockExclusive();
        NSynchronizerHolder held(&contentLock);
        label = newLabel ? newLabel : NSharedContent::Create();
        OnContentChanged(label);
        label.Edit().textFlags = FaceTextFlags;
    }
    Invalidate();
}

NSharedContent NKnob::GetLabel() {
    auto hold = LockShared();
    NSynchronizerHolder held(&contentLock);
    return label;
}

NSharedContent NKnob::ShownLabel() const {
    NSharedContent shown = label;
    // A label in the control's font is set in bold when the knob uses the normal font.
    if (font == int32_t(NStdFont::Normal) && shown->font < 0) shown.Edit().font = int32_t(NStdFont::Bold);
    return shown;
}

bool NKnob::IsOnValueText(int32_t x, int32_t y) {
    auto hold = LockShared();
    return x > ShownHeight() && x >= clientRect.left && x <= clientRect.right && y >= clientRect.top &&
           y <= clientRect.bottom;
}

void NKnob::GetMinimalContentSize(int32_t& width, int32_t& height) {
    Actualise();
    NControlValue::GetMinimalContentSize(width, height);
    auto hold = LockShared();
    NSynchronizerHolder held(&contentLock);
    NMeasuringScope scope(*this);
    if (scope.Drawer() == nullptr) return;
    int32_t labelWidth = 0;
    int32_t labelHeight = 0;
    ShownLabel()->ComputeSize(*scope.Drawer(), labelWidth, labelHeight);
    // The dial takes no room here: the style's knob frame keeps the client rectangle beside it and adds
    // its own width around this size.
    width = std::max(width, labelWidth);
    height = std::max(height, labelHeight);
}

void NKnob::Paint(NDrawer& drawer) {
    auto hold = LockShared();
    NRect rect = clientRect;
    if (NStyle* style = GetStyle()) style->OffsetPressedContent(this, rect, 0);
    NSynchronizerHolder held(&contentLock);
    const int32_t middle = (rect.top + rect.bottom) / 2;
    ShownLabel()->Draw(drawer, NRect{rect.left, rect.top, rect.right, middle});
    content->Draw(drawer, NRect{rect.left, middle, rect.right, rect.bottom});
}

int32_t NKnob::OnEvent(NSystemEvent* event) {
    return RouteValueEvent(event, [this](NSystemEvent* e) {
        return OnDialEvent(e, savedPosition, IsOnValueText(e->x - windowX, e->y - windowY));
    });
}

int32_t NKnob::GetCursorAt(int32_t x, int32_t y, NCursor**) {
    return DialCursor(GetValueFlags(), ShiftHeldNow() || IsOnValueText(x, y));
}
