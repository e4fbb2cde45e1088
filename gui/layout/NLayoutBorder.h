#pragma once
// NLayoutBorder: a margin. It places no control; it keeps a fixed number of pixels free along each side of
// the rectangle it is handed and passes the inside on to the layouts after it, so that a window's rows keep
// their distance from its frame.

#include <cstdint>

#include "gui/layout/NLayout.h"

class NLayoutBorder : public NLayout {
public:
    // Appended to owner's layouts (owned by them) with margin pixels on every side.
    NLayoutBorder(NControl* owner, int32_t margin);

    // The rectangle less the margins; a rectangle narrower (or lower) than both margins leaves the empty
    // rectangle.
    NRect Arrange(NControl* owner, const NRect& rect) override;
    // Both margins of each axis are consumed; what the later layouts need shrinks by as much.
    void ComputeSize(NControl* owner, NLayoutSizes& sizes, const SizeComputer& computer) override;

    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
