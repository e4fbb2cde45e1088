#pragma once
// The value control an editor mode asks for: 0 a slider (NTracker), 1 a knob (NKnob), 2 a value button
// (NValueButton); any other mode a slider. The control belongs to parent and owns value.

#include <cstdint>

#include "controls/values/NControlValue.h"

NControlValue* CreateValueEditorControl(NControl* parent, const NString& id, NValue* value, int32_t mode);
// The same with the value in a holder: a borrowed value stays the caller's, an owned one is deleted when the
// control cannot be made.
NControlValue* CreateValueEditorControl(NControl* parent, const NString& id, NOwnerPointer<NValue> value, int32_t mode);
