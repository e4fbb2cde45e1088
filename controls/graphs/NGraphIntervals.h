#pragma once
// NGraphIntervals: a graph that splits the X axis into adjacent intervals at movable borders and gives
// every interval a vertical value. Borders and interval values are NValues (not owned) whose normalised
// positions (0..1) are the graph's coordinates. The graph draws the intervals with their values, buttons and
// the selected interval, and edits them with the mouse: a click selects an interval (when the graph is
// selectable), borders, values and whole intervals (by their centre handle) are dragged, Ctrl gives fine
// steps, the wheel steps a value. The hit tests, the border ordering, the cursor query and the interval
// buttons are what the drawing and the editing share.
//
// The owner hears of the edits through the graph's events: borderMoved and valueChanged are called at once
// (a drag step), the others are posted to the GUI queue.

#include <cstdint>
#include <memory>

#include "controls/graphs/NGraph.h"
#include "core/containers/NList.h"
#include "core/threads/NEvent.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"
#include "gui/content/NContentData.h"
#include "values/NValueLink.h"

class NValue;

class NGraphIntervals : public NGraphWithRanges<NGraphWithRangesBase<0, 1, 0, 1>> {
public:
    // Option flags: a click selects an interval; a click on the selected interval deselects it.
    static constexpr uint32_t Selectable = KindState16;
    static constexpr uint32_t Toggle = KindState32;

    // A small button an interval carries: a Boolean it switches, its two pictures and a kind the owner reads.
    class Button {
    public:
        // The variable follows the template's binding (its own storage holds the template's value when that
        // was assigned); each picture becomes a private copy with its own borders 0 and centred placement.
        Button(const NValueLink<bool>& variable, const NSharedContent& first, const NSharedContent& second,
               uint8_t kind);

        // Placement bits: towards the end of the interval, towards its start, neither: centred; Vertical: the
        // buttons form a column (placed from the top, the bottom or the middle, at the interval's left)
        // instead of a row. The first button's bits place the row or column. The band buttons of the
        // multiband layer carry no placement in their own description, so their owner chooses it (a row
        // towards the start, where they have always been).
        static constexpr uint8_t TowardsEnd = 1;
        static constexpr uint8_t TowardsStart = 2;
        static constexpr uint8_t Vertical = 4;

        NValueLink<bool> variable;
        NSharedContent pictures[2];
        uint8_t kind;
        uint8_t placement = 0;
        NRect rect;  // set by the drawing; empty until then
    };

    // One interval: its value (or none; not owned), its own colour (alpha 0: the graph's) and its buttons.
    struct Interval {
        NValue* value = nullptr;
        NColor color{0, 0, 0, 0};
        NList<std::unique_ptr<Button>> buttons;
    };

    static constexpr double BorderGap = 1e-5;
    // Fine steps with Ctrl held, per pixel: of a value, and of a border.
    static constexpr double FineValueStep = 0.001;
    static constexpr double FineBorderStep = 0.0002;
    // A wheel notch moves a value by this much.
    static constexpr double WheelStep = 0.01;
    static constexpr int32_t ButtonGap = 3;

    NGraphIntervals() = default;
    // Cancels what the graph posted and nobody ran yet.
    ~NGraphIntervals() override;

    // Clipped to the plot: every interval, the selected one under a veil of its colour, the lines between
    // them, and the editor's hint (the dragged or pointed-at border's or value's text).
    void Draw(NGraphEditor& editor, NDrawer& drawer) override;
    // One interval between two pixel columns: its value's area from the base line (stronger when selected),
    // the centre handle of an inner interval, its buttons in a row or column placed by the first button's placement;
    // each button's rectangle is kept for the hit tests.
    virtual void DrawInterval(NGraphEditor& editor, NDrawer& drawer, NColor colour, int32_t index, double left,
                              double right, bool selected);
    // Left press: a border, a button (used, no drag), a centre handle (the interval) or a value starts a drag,
    // else only a selectable graph uses it. Moves drag (Ctrl: fine steps); the release ends a drag, or
    // clicks the button or selects the interval under it. Right release: rightClicked; a double click on a
    // value: valueDoubleClicked; the wheel over an interval's value steps it.
    int32_t OnEvent(NGraphEditor& editor, NSystemEvent& event) override;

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
    // The interval's pixel columns: the previous border (the plot's value 0 for the first) and its own (value 1
    // for the last).
    double IntervalLeft(int32_t index) const;
    double IntervalRight(int32_t index) const;
    // The selected interval, -1 for none (also without a selection variable).
    int32_t SelectedIndex() const noexcept { return selectedIndex != nullptr ? *selectedIndex : -1; }

    NList<NValue*> borders;                      // increasing X; not owned
    NList<std::unique_ptr<Interval>> intervals;  // one more than borders
    // The value (normalised) of the base line the interval values are drawn from; the centre handles sit on
    // it.
    double centreHandleHeight = 0.5;
    // The selected interval, shared with the owner (not owned); null: the graph selects nothing.
    int32_t* selectedIndex = nullptr;
    // Set whenever a click changed the selection; the owner clears it.
    bool selectionChanged = false;
    int32_t draggedBorder = -1;
    int32_t draggedValue = -1;
    // The interval dragged by its centre handle, -1 for none.
    int32_t movedInterval = -1;

    // code: the border moved (every drag step, at once).
    NEvent<NOnNotifyParams> borderMoved;
    // code: the interval whose value changed (every drag or wheel step, at once).
    NEvent<NOnNotifyParams> valueChanged;
    // code: the interval whose value line was double-clicked (posted).
    NEvent<NOnNotifyParams> valueDoubleClicked;
    // code: the selected interval after a click (posted).
    NEvent<NOnNotifyParams> selectionChangedEvent;
    // item: the release point of the right button, editor coordinates (posted).
    NEvent<NOnItemParams<NVector2DT<int32_t>>> rightClicked;
    // item: the interval (x) and the index of its button (y) clicked (posted).
    NEvent<NOnItemParams<NVector2DT<int32_t>>> buttonClicked;

private:
    // The button under the point, as (interval, button), or (-1, -1).
    NVector2DT<int32_t> FindButtonAt(NVector2DT<int32_t> point) const;
    // Moves a border to a normalised position, keeps the order and tells the owner.
    void MoveBorder(NGraphEditor& editor, int32_t border, double position);
    void SetIntervalValue(int32_t interval, double normalized);
    // Posts the event to the GUI queue (called at once without one).
    template <class Params>
    void PostEvent(NEvent<Params>& event, Params& params);

    NVector2DT<int32_t> press_{0, 0};
    // While an interval is dragged: the pixels from the pointer to its left and right border.
    double leftDistance_ = 0.0;
    double rightDistance_ = 0.0;
};
