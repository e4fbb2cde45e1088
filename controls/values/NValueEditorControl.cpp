#include "controls/values/NValueEditorControl.h"

#include "controls/values/NKnob.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"

NControlValue* CreateValueEditorControl(NControl* parent, const NString& id, NValue* value, int32_t mode) {
    return CreateValueEditorControl(parent, id, NOwnerPointer<NValue>(value, true), mode);
}

NControlValue* CreateValueEditorControl(NControl* parent, const NString& id, NOwnerPointer<NValue> value,
                                        int32_t mode) {
    if (mode == 1) return new NKnob(parent, id, std::move(value));
    if (mode == 2) return new NValueButton(parent, id, std::move(value));
    return new NTracker(parent, id, std::move(value));
}
