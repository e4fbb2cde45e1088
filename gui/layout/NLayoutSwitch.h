#pragma once
// Two small layouts. The overlay keeps its controls on top of one another in one place and shows one at a
// time; the occupy-border layout places nothing and only reserves margins for the layouts after it.

#include <cstdint>

#include "gui/layout/NLayout.h"

class NLayoutSwitch : public NLayout {
public:
    explicit NLayoutSwitch(NControl* owner) : NLayout(owner) {}

    // Places the first visible control; the others keep their last positions.
    NRect Arrange(NControl* owner, const NRect& rect) override;
    // The largest control, hidden ones included.
    void ComputeSize(NControl* owner, NLayoutSizes& sizes, const SizeComputer& computer) override;
    int32_t GetGrowDirections() override;

    // Shows control (null: none) and hides the others, laying the window out once at the end when relayout
    // is set rather than at every change.
    void SwitchTo(NControl* control, bool relayout);
};

class NLayoutOccupyBorder : public NLayout {
public:
    NLayoutOccupyBorder(NControl* owner, int32_t left, int32_t top, int32_t right, int32_t bottom)
        : NLayout(owner), left(left), top(top), right(right), bottom(bottom) {}

    // The base attributes, then "x1" (left), "y1" (top) and "x2" (right). No attribute names the bottom
    // margin: it is read from "y1" again and so equals the top one.
    void LoadFromXML(NXMLItem* element) override;
    // Throws: this layout holds no controls.
    void AddControl(NControl* control) override;
    NRect Arrange(NControl* owner, const NRect& rect) override;
    void ComputeSize(NControl* owner, NLayoutSizes& sizes, const SizeComputer& computer) override;

    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
