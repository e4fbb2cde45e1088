#include "controls/values/NValueEditorControl.h"

#include "controls/content/NStatic.h"
#include "controls/values/NKnob.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"
#include "gui/layout/NLayoutGrid.h"

namespace {

// The knob's own label, in the parent's last layout; in a grid it covers two cells.
void ValueEditorControlPlaceKnob(NControl* parent, NKnob* knob, const NSharedContent& label) {
    knob->SetLabel(label);
    auto hold = parent->LockExclusive();
    NLayout* layout = NLayoutGrid::CurrentLayoutOrNewGrid(parent);
    layout->AddControl(knob);
    if (auto* grid = dynamic_cast<NLayoutGrid*>(layout)) grid->SetControlSpan(knob, 2, true);
}

}  // namespace

NControlValue* CreateValueControlForMode(NControl* parent, const NString& id, NOwnerPointer<NValue> value,
                                         int32_t mode) {
    switch (mode) {
    case 0: return new NTracker(parent, id, std::move(value));
    case 1: return new NKnob(parent, id, std::move(value));
    case 2: return new NValueButton(parent, id, std::move(value));
    default: return nullptr;  // the holder deletes an owned value
    }
}

NControlValue* CreateValueEditorControl(NControl* parent, int32_t mode, const NSharedContent& label, const NString& id,
                                        NOwnerPointer<NValue> value) {
    NControlValue* control = CreateValueControlForMode(parent, id, std::move(value), mode);
    if (control == nullptr) return nullptr;
    if (auto* knob = dynamic_cast<NKnob*>(control))
        ValueEditorControlPlaceKnob(parent, knob, label);
    else
        NControl::AddLabel(parent, label, control);
    return control;
}

NControlValue* CreateValueEditorControl(NControl* parent, int32_t mode, const NSharedContent& label, const NString& id,
                                        NValue* value, bool ownsValue) {
    return CreateValueEditorControl(parent, mode, label, id, NOwnerPointer<NValue>(value, ownsValue));
}

NControlValue* CreateTrackerOrValueButton(NControl* parent, int32_t mode, const NSharedContent& label,
                                          const NString& id, NOwnerPointer<NValue> value) {
    if (mode < 0 || mode > 2) return nullptr;
    return CreateValueEditorControl(parent, mode == 2 ? 2 : 0, label, id, std::move(value));
}

NControlValue* CreateTrackerOrValueButton(NControl* parent, int32_t mode, const NSharedContent& label,
                                          const NString& id, NValue* value, bool ownsValue) {
    return CreateTrackerOrValueButton(parent, mode, label, id, NOwnerPointer<NValue>(value, ownsValue));
}
