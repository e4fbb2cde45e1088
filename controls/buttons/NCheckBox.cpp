#include "controls/buttons/NCheckBox.h"

#include <algorithm>

#include "gui/control/NKeyCodes.h"
#include "core/NException.h"
#include "gui/layout/NLayout.h"
#include "gui/style/NStyle.h"
#include "gui/windows/NWindowSystem.h"
#include "streams/xml/NXMLItem.h"
#include "values/NAlignment.h"

namespace {

int8_t ClampState(int32_t value) noexcept { return static_cast<int8_t>(std::clamp(value, 0, 2)); }

// The width of the check mark in front of the content.
int32_t CheckMarkWidth(const NControl& control) {
    NStyle* style = control.GetStyle();
    return style != nullptr ? style->GetMetric(NStyleMetric::CheckBoxIconSize) : 0;
}

}  // namespace

// ---- Construction ------------------------------------------------------------------------------------------

NCheckBox::NCheckBox(NControl* parent, const NString& id, const NSharedContent& face, const NValueLink<int8_t>& link)
    : NControlContent(parent, id, face) {
    if (link.RefersToSelf()) {
        state = NValueLink<int8_t>(link.assigned ? link.value : int8_t(0));
    } else {
        state.pointer = link.pointer;
    }
    *state.pointer = ClampState(*state.pointer);
    state.assigned = true;
    defaultState = *state.pointer;
    controlType = NControlType::CheckBox;
    SetFlag(NControlFlag::ShowsHoverLook);
    layoutRatioY = 0;
    ApplyStyleDefaultSize();
}

NCheckBox::~NCheckBox() {
    // A group that outlives the box must never reach it again.
    if (group != nullptr) group->Remove(this);
}

NCheckBoxWithInfo::NCheckBoxWithInfo(NControl* parent, const NString& id, const NString& title, const NString& info,
                                     const NValueLink<int8_t>& link)
    : NCheckBox(parent, id, NSharedContent(), link) {
    NSharedContent face = NSharedContent::Create();
    face.Edit().SetSTMLFromText(NString("<b>") + title + NString("</b><p>") + info);
    SetSharedContent(face);
    SetContentAlignment(NAlignment::Left);
}

// ---- State ------------------------------------------------------------------------------------------------

void NCheckBox::SetCheck(const NValueLink<int8_t>& link) {
    auto hold = LockExclusive();
    bool changed = false;
    if (access.IsBound() && link.RefersToSelf() && link.assigned) {
        state.assigned = true;
        if (ReadState() == link.value) return;
        access.Write(link.value);
        changed = true;
    } else {
        // A link to a variable, or an empty one, also ends a binding through access.
        changed = access.IsBound();
        access = NValueAccess<int8_t>();
        changed = state.Apply(link) || changed;
    }
    if (!changed) return;
    Invalidate();
    if (group == nullptr) return;
    // Any change that reaches a group member makes it the one that is on.
    for (NCheckBox* member : group->members) {
        const int8_t next = member == this ? 1 : 0;
        if (member->ReadState() == next) continue;
        member->WriteState(next);
        member->Invalidate();
    }
    group->checked = this;
}

void NCheckBox::SetCheckAccess(const NValueAccess<int8_t>& next) {
    {
        auto hold = LockExclusive();
        access = next.IsBound() ? next : NValueAccess<int8_t>();
        if (!access.IsBound()) state.pointer = &state.value;
        state.assigned = true;
        defaultState = ClampState(ReadState());
    }
    Invalidate();
}

int8_t NCheckBox::ReadState() const noexcept { return access.IsBound() ? access.Read() : *state.pointer; }

void NCheckBox::WriteState(int8_t value) noexcept {
    if (access.IsBound())
        access.Write(value);
    else
        *state.pointer = value;
    state.assigned = true;
}

void NCheckBox::Toggle() {
    auto hold = LockExclusive();
    const int8_t current = ReadState();
    const int8_t next = (checkFlags & ThreeState) != 0 ? int8_t((ClampState(current) + 1) % 3) : int8_t(current == 0);
    SetCheck(NValueLink<int8_t>(next));
    PostChanged();
}

int8_t NCheckBox::GetState() {
    auto hold = LockShared();
    return ClampState(ReadState());
}

void NCheckBox::SetThreeState(bool on) {
    {
        auto hold = LockExclusive();
        const uint8_t next = on ? uint8_t(checkFlags | ThreeState) : uint8_t(checkFlags & ~ThreeState);
        if (next == checkFlags) return;
        checkFlags = next;
    }
    Refresh();
}

int32_t NCheckBox::GetCheckState() { return GetState(); }

bool NCheckBox::IsRadioButton() {
    auto hold = LockShared();
    return group != nullptr;
}

NBitmap* NCheckBox::GetStateImage(int32_t which, uint8_t& alpha) {
    auto hold = LockShared();
    int32_t slot = 0;
    switch (which) {
    case 1: slot = 0; break;
    case 0: slot = 1; break;
    case 2: slot = 2; break;
    default: throw NException(NString("NCheckBox"), NString("Invalid checkbox state to get image to."));
    }
    alpha = imageAlphas[slot];
    return images[slot];
}

// ---- Layout and input ------------------------------------------------------------------------------------

void NCheckBox::GetMinimalContentSize(int32_t& width, int32_t& height) {
    NControlContent::GetMinimalContentSize(width, height);
    width += CheckMarkWidth(*this);
}

void NCheckBox::AdjustClientRects(NRect& frame, NRect& client) {
    NControlContent::AdjustClientRects(frame, client);
    const int32_t mark = CheckMarkWidth(*this);
    frame.left += mark;
    client.left += mark;
}

int32_t NCheckBox::OnEvent(NSystemEvent* event) {
    switch (event->type) {
    case NSystemEvent::LeftDown: {
        auto hold = LockExclusive();
        if (HitTest(event->x, event->y)) Toggle();
        return 1;
    }
    case NSystemEvent::KeyDown:
        if (event->key != NKeyCode::Enter) break;
        Toggle();
        return 1;
    case NSystemEvent::KeyUp:
        if (event->key != NKeyCode::Enter) break;
        return 1;
    default: break;
    }
    return NControlContent::OnEvent(event);
}

// ---- Definition and state -----------------------------------------------------------------------------

void NCheckBox::LoadFromXML(NXMLItem* element) {
    NControlContent::LoadFromXML(element);
    int32_t value = 0;
    if (NLayoutReadInteger(element, "threestate", value)) SetThreeState(value != 0);
    if (NLayoutReadInteger(element, "default", value)) defaultState = value != 0 ? 1 : 0;
    if (NLayoutReadInteger(element, "check", value)) SetCheck(NValueLink<int8_t>(int8_t(value != 0 ? 1 : 0)));
}

bool NCheckBox::SaveState(NXMLItem* element) {
    auto hold = LockShared();
    NControlContent::SaveState(element);
    element->SetIntegerAttribute(NString("check"), GetState());
    return true;
}

void NCheckBox::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NControlContent::LoadState(element);
    int32_t value = defaultState;
    NLayoutReadInteger(element, "check", value);
    // A state file edited by hand may hold any number; the box keeps to its three states.
    WriteState(ClampState(value));
}

// ---- Groups -----------------------------------------------------------------------------------------------

NCheckBoxGroup::~NCheckBoxGroup() { Clear(); }

void NCheckBoxGroup::Add(NCheckBox* box) {
    auto hold = box->LockExclusive();
    members.AddPointer(box);
    box->group = this;
    if (checked != nullptr) {
        box->WriteState(0);
    } else if (box->ReadState() != 0) {
        checked = box;
    }
}

void NCheckBoxGroup::Clear() {
    // Each member leaves the group too: a box still pointing at a cleared or destroyed group would write through
    // freed memory on its next change.
    for (NCheckBox* box : members) box->group = nullptr;
    members.Clear();
}

void NCheckBoxGroup::Remove(NCheckBox* box) {
    for (int32_t i = 0; i < members.Count(); ++i) {
        if (members[i] != box) continue;
        members.RemoveAt(i);
        break;
    }
    box->group = nullptr;
    if (checked == box) checked = nullptr;
}
