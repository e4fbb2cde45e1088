#pragma once
// Painting and cursor choice of the envelope graph. Painting works on a
// private copy of the points taken under the graph's lock, so the lock is not
// held while drawing; the positions drawn are those the hit tests grab.
//
// Threads: GUI thread, under the editor's window lock.

#include <cstdint>

#include "core/text/NString.h"
#include "shapes/NEnvelopeGraphModel.h"
#include "graphics/NColor.h"
#include "graphics/NRect.h"

class NDrawer;
class NEnvelope;

// Graph flag bits read here besides the model's.
constexpr uint32_t EnvelopeGraphEditable = 1;  // points, handles and hints are drawn; input is taken
constexpr uint32_t EnvelopeGraphFilled = 32;   // the area between the base value and the curve is filled

// Modifier bits of the window system's flag byte.
constexpr uint8_t EnvelopeGraphCtrl = 16;
constexpr uint8_t EnvelopeGraphAlt = 32;
constexpr uint8_t EnvelopeGraphShift = 64;

// The graph's colours, derived from its item colour with integer arithmetic.
struct NEnvelopeGraphColors {
    NColor line;        // alpha ((A + 1) x 200) >> 8
    NColor fill;        // alpha ((A + 1) x 100) >> 8
    NColor darkFill;    // the fill with its largest channel lowered by 128 (to 0), the others in proportion
    NColor handleFill;  // the line colour with its HSV value inverted

    static NEnvelopeGraphColors FromItemColor(NColor item) noexcept;
};

// The editor's rectangles (inclusive): the plot inside the axes, the frame
// (the plot grown by one pixel) and the area where point handles may show.
struct NEnvelopeGraphArea {
    NRect plot;
    NRect frame;
    NRect handle;
};

// The editor's texts of the values in drag hints.
class NEnvelopeGraphTexts {
public:
    virtual NString XText(double x) = 0;
    virtual NString YText(double y) = 0;
    virtual NString PointText(const NEnvelopePoint& point) = 0;

protected:
    ~NEnvelopeGraphTexts() = default;
};

// Paints the curve (and the fill under it), and on an editable graph outside
// drawing mode the smoothing controllers, the points, the curvature handles
// and the selection rectangle of a drag. Returns the hint text of a drag in
// progress (empty for none), which the editor shows in the line colour.
// A lock that cannot be taken throws "Could not acquire mutex." before
// anything is drawn.
NString DrawEnvelopeGraph(NEnvelopeGraphModel& graph, NDrawer& drawer, const NEnvelopeGraphArea& area, NColor itemColor,
                          NEnvelopeGraphTexts& texts);

// The cursor (an NStdCursor number) over an editor pixel, or -1 to leave the
// choice to the editor (Alt held: its zoom cursors).
int32_t ChooseEnvelopeGraphCursor(NEnvelopeGraphModel& graph, int32_t x, int32_t y, uint8_t modifiers);

// Draws the envelope as a curve over the drawer's area in the drawer's colour 1 with op: one sample per
// column from x = 1 to width - 2, sample j at min x + j (max x - min x) / (width - 2), the envelope's
// maximum at y = 0 and its minimum at y = height - 2. A drawer 2 pixels wide or high, or an envelope with no
// height, draws nothing. A point type the envelope cannot compute throws "Invalid control point type.".
void DrawEnvelopeCurve(const NEnvelope& envelope, NDrawer& drawer, NColorOp op);
