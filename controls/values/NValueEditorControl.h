#pragma once
// The value controls of an editor mode: 0 a horizontal slider (NTracker), 1 a knob (NKnob), 2 a value button
// (NValueButton). Editors and dialogs that show a column of labelled values make each one with
// CreateValueEditorControl, so that the same editor appears with sliders, knobs or value buttons.
//
// Values travel in holders: a borrowed value stays the caller's, an owned one belongs to the control, or is
// deleted when no control is made (another mode, or a constructor that throws). The raw pointer-and-flag
// forms wrap their arguments in a holder first.

#include <cstdint>

#include "controls/values/NControlValue.h"
#include "gui/content/NContentData.h"

// The labelled control of a mode, placed in the parent's current layout (its last one, or a new two-column
// grid of the parent when it has none), under the parent window's exclusive lock:
// - 0 and 2: NControl::AddLabel puts a static showing label (id: the control's id followed by "Label") and
//   then the control into the layout, so that in a grid the two share a row and the control stretches;
// - 1: the knob shows label itself and is added alone; in a grid it spans two columns and the insertion point
//   moves past the covered cell, so that in the usual two-column grid the knob takes a whole row.
// Any other mode makes nothing and gives null, the parent's layouts untouched.
NControlValue* CreateValueEditorControl(NControl* parent, int32_t mode, const NSharedContent& label, const NString& id,
                                        NOwnerPointer<NValue> value);
NControlValue* CreateValueEditorControl(NControl* parent, int32_t mode, const NSharedContent& label, const NString& id,
                                        NValue* value, bool ownsValue);

// As CreateValueEditorControl without knobs: modes 0 and 1 both make the labelled slider, mode 2 the labelled
// value button; a negative mode or one above 2 gives null.
NControlValue* CreateTrackerOrValueButton(NControl* parent, int32_t mode, const NSharedContent& label,
                                          const NString& id, NOwnerPointer<NValue> value);
NControlValue* CreateTrackerOrValueButton(NControl* parent, int32_t mode, const NSharedContent& label,
                                          const NString& id, NValue* value, bool ownsValue);

// The bare control of a mode, for callers that label and place their controls themselves: a child of
// parent, in no layout and without a label; null for a mode other than 0, 1 or 2.
NControlValue* CreateValueControlForMode(NControl* parent, const NString& id, NOwnerPointer<NValue> value,
                                         int32_t mode);
