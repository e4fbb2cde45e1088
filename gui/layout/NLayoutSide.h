#pragma once
// Side, client and corner layouts. A side layout takes a strip at one side of its rectangle and stacks its
// controls along it; a client layout lays its controls out in one row or column over the whole rectangle
// and leaves nothing; a corner layout frames the rectangle with four strips and four corner cells and
// hands the inside on.

#include <cstdint>

#include "gui/layout/NLayout.h"

// The row and column operations the side and client layouts share. s is the layout's spacing.
class NLayoutSideBase : public NLayout {
public:
    // What a measure of a row or column found among the visible controls.
    struct Measure {
        int32_t count = 0;
        int64_t ratioSum = 0;
        int64_t fixedLength = 0;  // sizes without a share, each with s and its layout space after it
        int64_t plasticRatioLength = 0;
        int64_t plasticFixedLength = 0;
    };

    NLayoutSideBase(NControl* owner, int32_t direction);

    // Reads "space" into the control's layout space.
    void LoadControlAttributes(NControl* control, NXMLItem* element) override;

    // Heights along a column of the given width; plastic controls get their height for that width.
    Measure MeasureColumn(int32_t stripWidth, const SizeComputer& computer);
    // Widths along a row of the given height.
    Measure MeasureRow(int32_t stripHeight, const SizeComputer& computer);
    // Shares the free length among the controls with a ratio and places every visible control.
    void PlaceColumn(const NRect& strip, int64_t fixedLength, int64_t ratioSum);
    void PlaceRow(const NRect& strip, int64_t fixedLength, int64_t ratioSum);
    // The length at which every visible control with a ratio gets at least its own size.
    int32_t ColumnExtent(int64_t length, int64_t ratioSum, const SizeComputer& computer);
    int32_t RowExtent(int64_t length, int64_t ratioSum, const SizeComputer& computer);

    int32_t direction;

private:
    Measure MeasureLine(bool vertical, int32_t across, const SizeComputer& computer);
    void PlaceLine(bool vertical, const NRect& strip, int64_t fixedLength, int64_t ratioSum);
    int32_t LineExtent(bool vertical, int64_t length, int64_t ratioSum, const SizeComputer& computer);
};

// A strip at the left (0), top (1), right (2) or bottom (3); another direction throws "Invalid
// side-layout direction." from the passes.
class NLayoutSide : public NLayoutSideBase {
public:
    NLayoutSide(NControl* owner, int32_t direction) : NLayoutSideBase(owner, direction) {}

    NRect Arrange(NControl* owner, const NRect& rect) override;
    void ComputeSize(NControl* owner, NLayoutSizes& sizes, const SizeComputer& computer) override;
    // A single visible plastic control first gets its minimal size from the owner's minimal client size.
    void ComputeMinimalSize(NControl* owner, NLayoutSizes& sizes) override;
    int32_t GetGrowDirections() override;

private:
    NControl* SinglePlasticControl() const;
};

class NLayoutLeft : public NLayoutSide {
public:
    explicit NLayoutLeft(NControl* owner) : NLayoutSide(owner, 0) {}
};
class NLayoutTop : public NLayoutSide {
public:
    explicit NLayoutTop(NControl* owner) : NLayoutSide(owner, 1) {}
};
class NLayoutRight : public NLayoutSide {
public:
    explicit NLayoutRight(NControl* owner) : NLayoutSide(owner, 2) {}
};
class NLayoutBottom : public NLayoutSide {
public:
    explicit NLayoutBottom(NControl* owner) : NLayoutSide(owner, 3) {}
};

// A row (direction 0) or column (1) over the whole rectangle; returns the empty rectangle.
class NLayoutClient : public NLayoutSideBase {
public:
    NLayoutClient(NControl* owner, int32_t direction) : NLayoutSideBase(owner, direction) {}

    NRect Arrange(NControl* owner, const NRect& rect) override;
    void ComputeSize(NControl* owner, NLayoutSizes& sizes, const SizeComputer& computer) override;
    int32_t GetGrowDirections() override;
};

class NLayoutHorizontal : public NLayoutClient {
public:
    explicit NLayoutHorizontal(NControl* owner) : NLayoutClient(owner, 0) {}
};
class NLayoutVertical : public NLayoutClient {
public:
    explicit NLayoutVertical(NControl* owner) : NLayoutClient(owner, 1) {}
};

// Four strips (left and right columns, top and bottom rows) and four corner cells around the rectangle.
// Controls join through their "target" (a corner cell or a strip); AddControl does nothing, and code that
// builds a corner layout adds controls to the strips directly.
class NLayoutCorner : public NLayout {
public:
    enum Corner { TopLeft, TopRight, BottomLeft, BottomRight };

    explicit NLayoutCorner(NControl* owner);

    // "target": "corner0" to "corner3" or "left", "top", "right", "bottom"; another value throws "Invalid
    // target for corner layout.", a missing one the required-attribute error.
    void LoadControlAttributes(NControl* control, NXMLItem* element) override;
    // A control leaving the layout also leaves its corner cell.
    void RemoveControl(NControl* control) override;
    void AddControl(NControl* control) override;
    NRect Arrange(NControl* owner, const NRect& rect) override;
    void ComputeSize(NControl* owner, NLayoutSizes& sizes, const SizeComputer& computer) override;
    int32_t GetGrowDirections() override;

    // Puts a control in a corner cell; a control already there leaves the layout.
    void SetCorner(Corner corner, NControl* control);
    NControl* GetCorner(Corner corner) const noexcept { return corners_[corner]; }

    NLayoutVertical left{nullptr};
    NLayoutVertical right{nullptr};
    NLayoutHorizontal top{nullptr};
    NLayoutHorizontal bottom{nullptr};

private:
    struct Frame {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        int32_t horizontalNeed = 0, verticalNeed = 0;
    };
    // The spacing between the sides, the corners and the area inside, as arranging uses it.
    int64_t CornerSpacing() const;
    Frame MeasureFrame(NControl* owner);

    NControl* corners_[4] = {};
};
