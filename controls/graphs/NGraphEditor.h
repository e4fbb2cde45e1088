#pragma once
// NGraphEditor: the control on which the envelope, ADSR, step-sequencer, signal-shape, equalizer, band and
// LFO editors show their curves. It keeps a list of graphs (controls/graphs/NGraph.h, never owned), lays out
// one plot rectangle with room for axis labels around it, shows a window onto the data ranges that the user
// zooms and scrolls, paints axes, labels and grid behind the graphs and passes mouse and keyboard input to
// them.
//
// The visible window is kept as fractions (0..1) of the data ranges. A point (x, y) of the control maps to
// fx = X start + (X end - X start) x (x - plot left) / (plot right - plot left) and
// fy = Y start + (Y end - Y start) x (plot bottom - y) / (plot bottom - plot top); the data value of a
// fraction is minimum + (maximum - minimum) x fraction.
//
// Zooming and scrolling follow two zoom windows, one per axis, each a position and a page over 0..1 (the Y
// window counts from the top: Y start = 1 - page - position, Y end = 1 - position).

#include <cstdint>

#include "controls/graphs/NGraph.h"
#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "graphics/NRect.h"
#include "graphics/NVector2DT.h"
#include "gui/control/NControl.h"

class NAxisRenderer;
struct NAxisLayout;
class NZoomer;
class NFont;

// The grid lines of one axis as fractions of the data range (0..1), refilled by every paint; graphs snap to
// them. prepared is cleared by the refill and set once the list holds 0 and 1 and is sorted for snapping.
struct NGraphGridList {
    NList<double> values;
    bool prepared = false;
};

class NGraphEditor : public NControl {
public:
    // Option bits.
    static constexpr uint32_t ZoomX = 1;
    static constexpr uint32_t ZoomY = 2;
    static constexpr uint32_t BottomAxis = 4;
    static constexpr uint32_t LeftAxis = 8;
    static constexpr uint32_t AxisLines = 16;
    static constexpr uint32_t ShowCursorValue = 32;
    static constexpr uint32_t RightAxis = 64;
    static constexpr uint32_t ZoomingRectangle = 128;  // Alt + left drag in progress
    static constexpr uint32_t Scrolling = 256;         // Alt + Ctrl + left drag in progress

    using ValueTextFunction = NString (*)(NGraphEditor& editor, double value);
    using PointTextFunction = NString (*)(NGraphEditor& editor, NVector2DT<double> point);

    // Options ZoomX, ZoomY, BottomAxis, LeftAxis and AxisLines; ranges and window 0..1; percent texts;
    // control type "control"; the editor's own invalidator.
    NGraphEditor(NControl* parent, const NString& id);
    // Empties the graph list under the window lock; the owners delete the graphs.
    ~NGraphEditor() override;

    // Under the window lock: appends the graph; the first graph added with takeRanges gives the editor its
    // data ranges; an Overlay graph gets its painter; then the graph's transform and a repaint.
    void AddGraph(NGraph* graph, bool takeRanges);

    bool HasOption(uint32_t mask) const noexcept { return (options & mask) == mask; }
    bool HasAnyOption(uint32_t mask) const noexcept { return (options & mask) != 0; }
    void SetOption(uint32_t mask, bool on) noexcept { options = on ? options | mask : options & ~mask; }

    // ---- Texts --------------------------------------------------------------------------------------------
    // Also known as NGraphEditor::GetXText and NGraphEditor::GetYText.
    NString GetXValueText(double value);
    NString GetYValueText(double value);
    NString GetRightValueText(double value);
    NString GetPointText(NVector2DT<double> point);
    // The percent text of the value (1.0 = 100 %).
    // Also known as GraphTextPercent.
    static NString DefaultValueText(NGraphEditor& editor, double value);
    // The X text, a line feed, the Y text.
    static NString DefaultPointText(NGraphEditor& editor, NVector2DT<double> point);
    // The value-text function of the X or Y axis; null brings back the percent text.
    void SetXTextFunction(ValueTextFunction function) noexcept;
    void SetYTextFunction(ValueTextFunction function) noexcept;

    // ---- Repainting from any thread ----------------------------------------------------------------------
    // Marks the editor for repainting through its invalidator: the GUI thread repaints it once however often
    // it was marked meanwhile.
    void InvalidateAll();
    // The same for the control that draws the graph: the overlay painter of an overlay graph that has one,
    // else the editor (also for null). The graph must stay in the editor meanwhile.
    void InvalidateForGraph(const NGraph* graph);

    // ---- Geometry -----------------------------------------------------------------------------------------
    // Left 41 with LeftAxis else 5, top 5, right 41 with RightAxis else 5, bottom 17 with BottomAxis else 5
    // (shared lock).
    void GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
    // Fractions of a point of the control (the window's start fraction on an axis without extent).
    double FractionX(double x) const noexcept;
    double FractionY(double y) const noexcept;
    // The data value of a fraction.
    double ValueX(double fraction) const noexcept { return minimumX + (maximumX - minimumX) * fraction; }
    double ValueY(double fraction) const noexcept { return minimumY + (maximumY - minimumY) * fraction; }

    // ---- Zoom and scroll ----------------------------------------------------------------------------------
    // Under the exclusive lock: the visible Y window from the Y zoomer (the X zoomer has written X already), a
    // refresh, every graph's transform.
    void ApplyScrollPosition();
    // Either zoomer's change event.
    void OnZoomerChanged(NOnNotifyParams* params);
    // Zooms the zoomable axes in (out) around a point of the control, then ApplyScrollPosition.
    void ZoomInAt(int32_t x, int32_t y);
    void ZoomOutAt(int32_t x, int32_t y);
    // Under the exclusive lock both zoomers zoom fully out, so the whole data ranges show; then
    // ApplyScrollPosition. Nothing without a window system or without a graph.
    void ResetVisibleRange();

    // ---- Grid snapping ------------------------------------------------------------------------------------
    // The nearest X (Y) grid line of the last paint to a fraction of the range, 0 and 1 included; the
    // fraction itself when the last paint drew no grid list; a tie goes to the upper line.
    double SnapToGridX(double fraction);
    double SnapToGridY(double fraction);

    // ---- Point text ---------------------------------------------------------------------------------------
    // A text box next to the mouse pointer, kept off the plot's top and bottom edges; a colour of alpha 0
    // becomes the style colour "shape" inverted, and the caller's colour is updated to it.
    // Also known as NGraphEditor::DrawPointerLabel.
    void DrawPointText(NDrawer& drawer, const NString& text, NColor& colour);
    // The box: a frame in the box colour, its inside at about 40 % of the box alpha, the text (top-left,
    // wrapped) in the text colour (alpha 0: the style colour "shape" inverted).
    static void DrawTextBox(NDrawer& drawer, const NString& text, NColor textColour, NColor boxColour, NFont& font,
                            NRect box);
    // A graph's pixel position from a zoomed or loaded value, truncated toward zero (NaN gives 0) and limited
    // to 2^29 pixels either way: far off any screen, so that the rectangles, sums and widths the graphs build
    // from it stay inside 32 bits however far the editor is zoomed in.
    static int32_t TruncatedPixel(double pixel) noexcept;
    // The same, rounded half up.
    static int32_t RoundedPixel(double pixel) noexcept;

    // ---- NControl -----------------------------------------------------------------------------------------
    void GetMinimalContentSize(int32_t& width, int32_t& height) override;
    void GetContentSize(int32_t& width, int32_t& height) override;
    void UpdateLayout() override;
    void Paint(NDrawer& drawer) override;
    // Refreshes the editor. Also known as the editor's Actualise.
    void Repaint() override;
    void GetHelpInfo(NXMLItem& info) override;
    int32_t OnEvent(NSystemEvent* event) override;
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;
    // The base state, then sub-item "graph<i>" for every graph i that writes one.
    bool SaveState(NXMLItem* element) override;
    void LoadState(NXMLItem* element) override;

    // ---- Fields -------------------------------------------------------------------------------------------
    NList<NGraph*> graphs;  // not owned
    uint32_t options = ZoomX | ZoomY | BottomAxis | LeftAxis | AxisLines;
    NRect plotRect;   // inside the margins
    NRect frameRect;  // the plot grown by one pixel
    // Also known as the handle rectangle (where an envelope graph's point handles may show).
    NRect overlayRect;  // two pixels left of and below the plot, up to the top and right edges
    int32_t labelSpacingX = 60;
    int32_t labelSpacingY = 30;
    int32_t gridSubdivisionsX = 4;
    int32_t gridSubdivisionsY = 4;
    double minimumX = 0.0;
    double maximumX = 1.0;
    double minimumY = 0.0;
    double maximumY = 1.0;
    double rightMinimum = 0.0;
    double rightMaximum = 1.0;
    double visibleXStart = 0.0;
    double visibleXEnd = 1.0;
    double visibleYStart = 0.0;
    double visibleYEnd = 1.0;
    ValueTextFunction xValueText = &DefaultValueText;
    ValueTextFunction yValueText = &DefaultValueText;
    ValueTextFunction rightValueText = &DefaultValueText;
    PointTextFunction pointTextFunction = &DefaultPointText;
    // Owned as children, made by the constructor: "ZoomerX" below the plot writes its window into the visible X
    // start and end; "ZoomerY" right of it counts from the top and is read by ApplyScrollPosition.
    NZoomer* zoomerX = nullptr;
    NZoomer* zoomerY = nullptr;
    // Scales of the axes (not owned; null: generic value labels). A renderer draws its axis while the
    // visible window on that axis is longer than 0.1; the bottom and left ones also give the grid lines
    // and the grid lists.
    NAxisRenderer* bottomAxisRenderer = nullptr;  // not owned
    NAxisRenderer* leftAxisRenderer = nullptr;    // not owned
    NAxisRenderer* rightAxisRenderer = nullptr;   // not owned
    NGraphGridList gridX;
    NGraphGridList gridY;
    NVector2DT<double> dragStart;
    NVector2DT<double> dragEnd;
    NOwnerPointer<NControlInvalidator> invalidator;
    NString pointText;  // set by a graph while it draws; shown after all graphs
    NColor pointTextColor{0, 0, 0, 0};

private:
    void PaintAxes(NDrawer& drawer, const NRect& inner);
    // The grid of a rendered axis (vertical lines for the X axis), its fractions into that axis' grid list.
    void PaintRenderedGrid(NDrawer& drawer, const NAxisLayout& layout, bool vertical, NColor major, NColor minor);
    int32_t ForwardToGraphs(NSystemEvent& event);
    bool PointInPlot(int32_t x, int32_t y) const noexcept;
    static double SnapToGrid(NGraphGridList& grid, double fraction);
};

// Value texts for graph editors whose axes are not ratios: the value as "{+0.2} dB" (a plus sign for
// positive values, two decimals), and 10 to the power of the value as a frequency (FormatFrequencyLogText).
NString GraphTextDecibel(NGraphEditor& editor, double value);
NString GraphTextFrequencyLog(NGraphEditor& editor, double value);
