#include "controls/values/NValueEditorControl.h"

#include "controls/values/NKnob.h"
#include "controls/values/NTracker.h"
#include "controls/values/NValueButton.h"

NControlValue* CreateValueEditorControl(NControl* parent, const NString& id, NValue* value, int32_t mode) {
    if (mode == 1) return new NKnob(parent, id, value, true);
    if (mode == 2) return new NValueButton(parent, id, value, true);
    return new NTracker(parent, id, value, true);
}
