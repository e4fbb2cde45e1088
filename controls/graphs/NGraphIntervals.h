#pragma once
// NGraphIntervals: a graph that splits the X axis into adjacent intervals at movable borders and gives
// every interval a vertical value. Borders and interval values are NValues (not owned) whose normalised
// positions (0..1) are the graph's coordinates. This file holds the geometry the drawing and the mouse
// editing share: the hit tests, the border ordering, the cursor query and the interval buttons.

#include <cstdint>
#include <memory>

#include "controls/graphs/NGraph.h"
#include "core/containers/NList.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"
#include "gui/NContentData.h"
#include "values/NValueLink.h"

class NValue;

class NGraphIntervals : public NGraphWithRanges<NGraphWithRangesBase<0, 1, 0, 1>> {
public:
    // A small button an interval carries: a Boolean it switches, its two pictures and a kind the owner reads.
    class Button {
    public:
        // The variable follows the template's binding (its own storage holds the template's value when that
        // was assigned); each picture becomes a private copy with its own borders 0 and centred placement.
        Button(const NValueLink<bool>& variable, const NSharedContent& first, const NSharedContent& second,
               uint8_t kind);

        NValueLink<bool> variable;
        NSharedContent pictures[2];
        uint8_t kind;
        NRect rect;  // set by the drawing; empty until then
    };

    // One interval: its value (or none; not owned) and its buttons.
    struct Interval {
        NValue* value = nullptr;
        NList<std::unique_ptr<Button>> buttons;
    };

    static constexpr double BorderGap = 1e-5;

    // The first border (in order) whose truncated pixel lies at or right of x - 4, when it also lies at or left
    // of x + 4; else -1.
    int32_t FindBorderAt(NGraphEditor& editor, NVector2DT<int32_t> point) const;
    // -1 without intervals, 0 without borders, else the first border whose pixel lies right of the point (the
    // number of borders past the last one).
    int32_t FindIntervalAt(NGraphEditor& editor, NVector2DT<int32_t> point) const;
    // Whether the point lies less than 4 pixels above or below the interval's value line.
    bool IsOnIntervalValue(NGraphEditor& editor, int32_t interval, NVector2DT<int32_t> point) const;
    // Whether the point lies within 4 pixels (exclusive) of an inner interval's centre handle.
    bool IsOnIntervalCentre(NGraphEditor& editor, int32_t interval, NVector2DT<int32_t> point) const;
    // After border index moved: pushes its neighbours so that the borders increase by at least BorderGap,
    // first backwards, then forwards; a border that would leave 0..1 stops its pass (the backward pass then
    // restarts the forward pass at border 1, moving the moved border itself).
    void KeepBordersOrdered(int32_t index);

    // Drag states first ("arrowud", "arrowlr", "hollow"), then borders ("arrowlr"), buttons and centre
    // handles ("link"), values ("arrowud"), and "arrow" with flag 16; else -1.
    int32_t GetCursorAt(NGraphEditor& editor, int32_t x, int32_t y) override;
    // Three paragraphs on the interval gestures.
    void AddHelpInfo(NXMLItem& help) override;

    double BorderPosition(int32_t index) const;
    double BorderPixel(int32_t index) const { return transform.x.ToPixel(BorderPosition(index)); }

    NList<NValue*> borders;                      // increasing X; not owned
    NList<std::unique_ptr<Interval>> intervals;  // one more than borders
    double centreHandleHeight = 0.5;
    int32_t draggedBorder = -1;
    int32_t draggedValue = -1;
    int32_t movedInterval = -1;
};
