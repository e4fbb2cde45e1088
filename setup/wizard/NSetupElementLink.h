#pragma once
// The link from a wizard page's control to what it stands for, kept under key 0 of the control's data
// table: a definition element (configuration boxes, directory edits, the information pages' action and
// update boxes) or another control (a browse button's edit). The definition and the controls outlive the
// links; the link objects go with their controls.

#include "core/NObject.h"
#include "gui/control/NControl.h"

class NXMLItem;

struct NSetupElementLink : NObject {
    explicit NSetupElementLink(NXMLItem* linked) : element(linked) {}
    NXMLItem* element;  // not owned
};

// Keeps element under key 0 of control (replacing what was there).
inline void AttachSetupElement(NControl& control, NXMLItem* element) {
    control.systemData.Attach(0, new NSetupElementLink(element), true);
}
// The element kept under key 0; null when the control keeps none.
inline NXMLItem* GetSetupElement(NControl& control) {
    auto* link = dynamic_cast<NSetupElementLink*>(static_cast<NObject*>(control.systemData.Get(0)));
    return link != nullptr ? link->element : nullptr;
}
