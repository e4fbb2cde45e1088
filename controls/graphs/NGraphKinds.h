#pragma once
// Ready-made graph kinds: a draggable vertical marker line on a logarithmic frequency axis, an editable bar
// graph over an array of floats and labelled frequency areas in rows. The line and the bars change their bound data on the GUI thread under the editor's
// window lock and announce every edit by posting their change event with the graph as its object.

#include <cstdint>

#include "controls/graphs/NGraph.h"
#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "core/threads/NEvent.h"
#include "core/threads/NLock.h"
#include "graphics/NColor.h"
#include "values/units/NValueUnits.h"

// Posts a graph's change event on the global queue with the graph as its object.
void PostGraphChange(NEvent<NOnNotifyParams>& event, NObject* graph);

// A vertical line at a frequency, bound to a double holding log10 of the frequency in hertz (20 Hz to
// 20 kHz across the axis). Flag 16: being dragged; flag 32: drawn highlighted (three lines wide).
class NLineGraphVerticalLogFrequency : public NGraphWithRanges<NGraphWithRangesBase<0, 1, 0, 1>> {
public:
    static constexpr double LowestLog = 1.3010299956639813;  // log10 20
    static constexpr double HighestLog = 4.301029995663981;  // log10 20000

    // Nothing without a bound value: an anti-aliased line through the plot's height at the value, its alpha
    // about half the item colour's; flag 16 shows the value as the editor's point text.
    void Draw(NGraphEditor& editor, NDrawer& drawer) override;
    // A left press less than 4 pixels beside the line grabs it; moves then set the value under the pointer
    // (kept inside the axis), repaint and post the change; the left release lets go.
    int32_t OnEvent(NGraphEditor& editor, NSystemEvent& event) override;
    // "arrowlr" while dragging or less than 4 pixels beside the line, else -1.
    int32_t GetCursorAt(NGraphEditor& editor, int32_t x, int32_t y) override;

    // (value - log10 20) / 3, clamped to 0..1.
    virtual double PositionOf(double value);
    // position x 3 + log10 20, clamped to log10 20 .. log10 20000.
    virtual double ValueOf(double position);

    double* value = nullptr;  // not owned
    NEvent<NOnNotifyParams> changed;

private:
    bool NearLine(int32_t x);
    void PostChange();
};

// NBarGraphGeometry is what every bar graph shares: the bar widths on the editor's plot, the painting of the
// bars and the bar a pointer event edits.
struct NBarGraphGeometry {
    // What a pointer event asks of a bar graph.
    struct PointerEdit {
        enum Action : int32_t { None = 0, SetValue = 1, Reset = 2 };
        Action action = None;  // None: the graph does not take the event
        int32_t index = -1;    // the bar under the pointer; -1 outside the bars (the event is still taken)
        double value = 0.0;    // SetValue: the value at the pointer, within minimum..maximum
    };

    double c = 0.0;  // pixels across the whole X range
    double l = 0.0;  // pixels up the whole Y range
    bool wideEnough = false;

    // The geometry of count bars on the editor's plot and visible window.
    static NBarGraphGeometry Of(const NGraphEditor& editor, int32_t count);
    // Draws count bars from baseValue to each value, mapped minimum..maximum onto the Y range and clipped to
    // the plot: even bars at about 40 % of the graph's item colour alpha, odd ones at about 31 %, framed at
    // full alpha while the graph is Active. Nothing while the bars would be narrower than two pixels.
    static void DrawBars(NGraph& graph, NGraphEditor& editor, NDrawer& drawer, const float* values, int32_t count,
                         double minimum, double maximum, double baseValue);
    // A left press, or a move with the left button held: SetValue at the pointer; a right press, or a move
    // with only the right button held: Reset. None for other events, without bars, and while the bars would
    // be narrower than two pixels.
    static PointerEdit EditAt(NGraphEditor& editor, const NSystemEvent& event, int32_t count, double minimum,
                              double maximum);
};

// Bars over count floats (at most Capacity), from a base value up or down to each value within
// minimum..maximum. Left press or drag sets the bar under the pointer to the pointer's value, right press or
// drag resets it to the base value. Nothing is drawn and no input is taken while the bars would be
// narrower than two pixels.
template <class T, int Capacity>
class NBarGraphArrayWithCountBase {
public:
    T* values = nullptr;  // not owned
    // Not owned; read clamped to 0..Capacity: a larger count would draw from, and store edits into, floats
    // past the end of the array.
    int32_t* count = nullptr;

    int32_t BarCount() const noexcept {
        if (values == nullptr || count == nullptr) return 0;
        return *count < 0 ? 0 : (*count > Capacity ? Capacity : *count);
    }
};

template <class ArrayBase>
class NBarGraph;

template <>
class NBarGraph<NBarGraphArrayWithCountBase<float, 64>> : public NBarGraphArrayWithCountBase<float, 64>, public NGraph {
public:
    // Even bars at about 40 % of the item colour's alpha, odd ones at about 31 %; framed at full alpha while
    // the graph is Active. Clipped to the plot.
    void Draw(NGraphEditor& editor, NDrawer& drawer) override;
    int32_t OnEvent(NGraphEditor& editor, NSystemEvent& event) override;

    double minimum = 0.0;
    double maximum = 1.0;
    double baseValue = 0.0;
    NEvent<NOnNotifyParams> changed;
};

using NBarGraphFloat64 = NBarGraph<NBarGraphArrayWithCountBase<float, 64>>;

// Labelled frequency areas stacked in rows over a logarithmic frequency axis. The list is guarded by the
// graph's own lock: the owner holds it around changes, every paint holds it.
template <class FrequencyValue>
class NAreasGraphT : public NGraph {
public:
    struct Item {
        uint8_t flags = 0;  // shown when bit 0 or bit 1 is set
        NString name;
        FrequencyValue start;
        FrequencyValue end;
        NColor color;
        int32_t row = 0;
        int32_t rowSpan = 1;
        int32_t drawnRow = 0;  // computed by every paint
    };

    ~NAreasGraphT() override { areas.DeleteAll(); }

    // Each shown item as a rectangle from its start to its end frequency over its rows (stacked up from the
    // plot bottom, or down from the top with fromTop; reversed with invertRows; spread over the plot's
    // height with maximizeRows), filled at the graph's alpha, framed and labelled in a contrasting colour.
    void Draw(NGraphEditor& editor, NDrawer& drawer) override;

    NList<Item*> areas;  // owned
    NLock lock;
    int32_t rowHeight = 16;  // unscaled pixels
    bool fromTop = false;
    bool invertRows = false;
    bool maximizeRows = false;
    double alpha = 1.0;
};

extern template class NAreasGraphT<NValueFrequencyLog>;
