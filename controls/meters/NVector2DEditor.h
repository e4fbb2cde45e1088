#pragma once
// NVector2DEditor: picks a direction in the plane: a circle with a line from its centre to the rim; a left
// press or drag points the line at the mouse. The value is a pair of doubles kept at unit length (or zero),
// the control's own or an outside pair it is bound to.
//
// Threads: GUI thread; setters, the mouse action and state saving hold the window lock.

#include <cstdint>

#include "graphics/NVector2DT.h"
#include "gui/control/NControl.h"
#include "values/NValueLink.h"

class NVector2DEditor : public NControl {
public:
    using Vector = NVector2DT<double>;

    // The link as the controls take it: an outside pair becomes the edited one; an assigned own value is
    // copied into the own pair. Tab stop, control type "control", layout ratios 0, placement 0, y down.
    NVector2DEditor(NControl* parent, const NString& id, const NValueLink<Vector>& link = NValueLink<Vector>());

    // An assigned own value is stored (unless both components equal the current ones within 1e-50) and
    // normalised; an outside pair becomes the edited one and is normalised in place; an empty link binds
    // back to the own pair. Redraws on a change; fires no notification.
    void SetValue(const NValueLink<Vector>& link);
    // The mouse action at x, y (window coordinates): the direction from the client centre to the point,
    // normalised, becomes the value; the change handlers run at once.
    void SetFromPoint(int32_t x, int32_t y);
    // The edited pair (shared lock).
    Vector GetValue() const;

    // The control keys, then "value" ("x,y", or "x;y") as an assigned own value.
    void LoadFromXML(NXMLItem* element) override;
    // 64 x 64 scaled by the style.
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    // A dot and a translucent circle in the shape colour, and the line to the value's point on the rim.
    void Paint(NDrawer& drawer) override;
    void GetHelpInfo(NXMLItem& info) override;
    bool HasBuiltInHelp() override { return true; }
    // Left presses, and moves while the left button is held on the control, set the value.
    int32_t OnEvent(NSystemEvent* event) override;
    // The control state, then "x" and "y" with 12 significant digits.
    bool SaveState(NXMLItem* element) override;
    // "y" and "x" (the current components when absent); text that is no finite number reads as 0.
    void LoadState(NXMLItem* element) override;

    Vector own;
    Vector* target = &own;
    bool assigned = false;
    bool yUp = false;  // positive y points up on the screen

private:
    NVector2DT<int> Centre() const;
};

// Registers "vector2deditor" with the control definition loader.
void RegisterVector2DEditorCreators();
