#pragma once
// NControlContent: the base of the controls that show a content (static texts, buttons, check boxes,
// knobs, trackers, rotators, switchers, value buttons, gradient panels). Here: their background painting.

#include "gui/NControl.h"

class NControlContent : public NControl {
public:
    NControlContent(NControl* parent, const NString& id) : NControl(parent, id) {}

    // While the control paints a part of itself inverted (the invert-background flag), the whole control
    // is filled with the inverted shape colour at the state's alpha; otherwise as NControl: a top-level
    // window's shape bitmap, else the style's background.
    void PaintBackground(NDrawer& drawer) override;
};
