#include "controls/graphs/NGraphEditor.h"

#include <algorithm>
#include <cmath>

#include "gui/control/NKeyCodes.h"
#include "controls/graphs/NAxisRenderer.h"
#include "controls/scrolling/NZoomer.h"
#include "core/NException.h"
#include "core/NRounding.h"
#include "graphics/drawing/NDrawer.h"
#include "graphics/text/NFont.h"
#include "gui/control/NControlInvalidator.h"
#include "gui/windows/NWindowSystem.h"
#include "gui/layout/NLayoutSide.h"
#include "streams/xml/NXMLItem.h"
#include "values/NAlignment.h"
#include "values/units/NValueTexts.h"

namespace {

// Placement flags of the drawer's aligned text.
constexpr uint8_t graphAlignCentre = 1;
constexpr uint8_t graphAlignRight = 2;
constexpr uint8_t graphAlignBottom = 4;
constexpr uint8_t graphAlignMiddle = 8;
constexpr uint8_t graphSingleLine = 16;

uint8_t GraphScaledAlpha(uint8_t alpha, uint32_t factor, uint32_t shift) {
    return static_cast<uint8_t>(((alpha + 1u) * factor) >> shift);
}

NColor GraphInverted(NColor colour, uint8_t alpha) {
    return NColor{static_cast<uint8_t>(255 - colour.blue), static_cast<uint8_t>(255 - colour.green),
                  static_cast<uint8_t>(255 - colour.red), alpha};
}

// The default point-text colour: the style colour "shape" inverted, with its own alpha (an alpha of 0 would
// hide the text).
NColor GraphInvertedShape(NDrawer& drawer) {
    const NColor shape = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
    return GraphInverted(shape, shape.alpha);
}

// "graph" and the index in decimal: the sub-item of one graph's saved state.
NString GraphItemName(int32_t index) {
    NString number;
    return NString("graph") + NString::FromInteger(number, index, 10);
}

// One pixel wide (or high) line drawn as a filled rectangle.
void GraphFillLine(NDrawer& drawer, int32_t left, int32_t top, int32_t right, int32_t bottom, const NColor& colour) {
    drawer.FillRectangle(NRect{left, top, right, bottom}, colour, NColorOp::Alphablend);
}

}  // namespace

// ---- Construction ----------------------------------------------------------------------------------------------

NGraphEditor::NGraphEditor(NControl* parent, const NString& id) : NControl(parent, id) {
    controlType = NControlType::Control;
    invalidator = NOwnerPointer<NControlInvalidator>(new NControlInvalidator(this), true);
    auto hold = LockExclusive();
    auto* corner = new NLayoutCorner(this);  // owned by the editor
    const uint8_t buttons = NZoomer::ZoomInButton | NZoomer::ZoomOutButton | NZoomer::ZoomDefaultButton;
    zoomerX = new NZoomer(this, NString("ZoomerX"), 1, 0.0, 1.0, buttons, 1e-8);  // owned as a child
    zoomerY = new NZoomer(this, NString("ZoomerY"), 2, 0.0, 1.0, buttons, 1e-8);  // owned as a child
    corner->bottom.AddControl(zoomerX);
    corner->right.AddControl(zoomerY);
    NEventBase::ConnectMember(&zoomerX->changed, this, &NGraphEditor::OnZoomerChanged);
    NEventBase::ConnectMember(&zoomerY->changed, this, &NGraphEditor::OnZoomerChanged);
    zoomerX->positionOutput = &visibleXStart;
    zoomerX->endOutput = &visibleXEnd;
    zoomerX->Apply(false);
}

NGraphEditor::~NGraphEditor() {
    auto hold = LockExclusive();
    // The painters go with the editor's children; the graphs stay with their owners and must not point at them.
    for (NGraph* graph : graphs)
        if (graph->overlayPainter != nullptr) {
            graph->overlayPainter->graph = nullptr;
            graph->overlayPainter = nullptr;
        }
    graphs.Clear();
}

void NGraphEditor::AddGraph(NGraph* graph, bool takeRanges) {
    if (graph == nullptr) return;
    auto hold = LockExclusive();
    graphs.AddPointer(graph);
    if (takeRanges && graphs.Count() == 1) graph->GetRanges(minimumX, maximumX, minimumY, maximumY);
    // A graph that has a painter keeps it: a second painter would draw the graph twice over the plot, and the
    // first one would no longer be found by the repaints of the graph.
    if (graph->HasFlags(NGraph::Overlay) && graph->overlayPainter == nullptr) {
        auto* painter = new NGraph::NOverlayPainter(this, NString(), graph);  // a child: the editor deletes it
        graph->overlayPainter = painter;
        // Placed now, not only by the next layout: added to an editor already laid out, the graph would
        // otherwise not show, its painter lying at the editor's corner with no size.
        painter->x = overlayRect.left;
        painter->y = overlayRect.top;
        painter->SetSize(static_cast<int32_t>(overlayRect.Width()), static_cast<int32_t>(overlayRect.Height()));
    }
    graph->UpdateTransform(*this);
    Invalidate();
}

// ---- Texts -------------------------------------------------------------------------------------------------------

NString NGraphEditor::GetXValueText(double value) { return xValueText(*this, value); }
NString NGraphEditor::GetYValueText(double value) { return yValueText(*this, value); }
NString NGraphEditor::GetRightValueText(double value) { return rightValueText(*this, value); }
NString NGraphEditor::GetPointText(NVector2DT<double> point) { return pointTextFunction(*this, point); }

NString NGraphEditor::DefaultValueText(NGraphEditor&, double value) { return FormatPercentsText(value); }

NString GraphTextDecibel(NGraphEditor&, double value) { return FormatNumberText(NString("{+0.2} dB"), value); }

NString GraphTextFrequencyLog(NGraphEditor&, double value) { return FormatFrequencyLogText(value); }

NString NGraphEditor::DefaultPointText(NGraphEditor& editor, NVector2DT<double> point) {
    return editor.GetXValueText(point.x) + NString("\n") + editor.GetYValueText(point.y);
}

void NGraphEditor::SetXTextFunction(ValueTextFunction function) noexcept {
    xValueText = function != nullptr ? function : &DefaultValueText;
}

void NGraphEditor::SetYTextFunction(ValueTextFunction function) noexcept {
    yValueText = function != nullptr ? function : &DefaultValueText;
}

void NGraphEditor::InvalidateAll() {
    if (invalidator.Get() != nullptr) invalidator->InvalidateAll();
}

void NGraphEditor::InvalidateForGraph(const NGraph* graph) {
    if (graph != nullptr && graph->HasFlags(NGraph::Overlay) && graph->overlayPainter != nullptr &&
        graph->overlayPainter->invalidator.Get() != nullptr) {
        graph->overlayPainter->invalidator->InvalidateAll();
        return;
    }
    InvalidateAll();
}

// ---- Geometry ------------------------------------------------------------------------------------------------

void NGraphEditor::GetMargins(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
    auto hold = LockShared();
    left = (options & LeftAxis) != 0 ? 41 : 5;
    top = 5;
    right = (options & RightAxis) != 0 ? 41 : 5;
    bottom = (options & BottomAxis) != 0 ? 17 : 5;
}

double NGraphEditor::FractionX(double px) const noexcept {
    const double extent = plotRect.right - plotRect.left;
    if (extent == 0.0) return visibleXStart;
    return visibleXStart + (visibleXEnd - visibleXStart) * (px - plotRect.left) / extent;
}

double NGraphEditor::FractionY(double py) const noexcept {
    const double extent = plotRect.bottom - plotRect.top;
    if (extent == 0.0) return visibleYStart;
    return visibleYStart + (visibleYEnd - visibleYStart) * (plotRect.bottom - py) / extent;
}

bool NGraphEditor::PointInPlot(int32_t px, int32_t py) const noexcept { return plotRect.Contains(px, py); }

void NGraphEditor::GetMinimalContentSize(int32_t& w, int32_t& h) {
    int32_t left, top, right, bottom;
    GetMargins(left, top, right, bottom);
    w = labelSpacingX + left + right;
    h = top + bottom + 30;
}

void NGraphEditor::GetContentSize(int32_t& w, int32_t& h) {
    int32_t left, top, right, bottom;
    GetMargins(left, top, right, bottom);
    w = labelSpacingX + left + right + 96;
    h = top + bottom + 126;
}

void NGraphEditor::UpdateLayout() {
    auto hold = LockExclusive();
    NControl::UpdateLayout();
    int32_t left, top, right, bottom;
    GetMargins(left, top, right, bottom);
    const NRect& inner = clientRect;
    plotRect = NRect{inner.left + left, inner.top + top, inner.right - right, inner.bottom - bottom};
    frameRect = NRect{plotRect.left - 1, plotRect.top - 1, plotRect.right + 1, plotRect.bottom + 1};
    overlayRect = NRect{plotRect.left - 2, inner.top, inner.right, plotRect.bottom + 2};
    zoomerX->SetVisible((options & ZoomX) != 0);
    zoomerY->SetVisible((options & ZoomY) != 0);
    for (NGraph* graph : graphs) {
        graph->UpdateTransform(*this);
        if (graph->HasFlags(NGraph::Overlay) && graph->overlayPainter != nullptr) {
            NGraph::NOverlayPainter* painter = graph->overlayPainter;
            painter->x = overlayRect.left;
            painter->y = overlayRect.top;
            painter->SetSize(static_cast<int32_t>(overlayRect.Width()), static_cast<int32_t>(overlayRect.Height()));
        }
    }
}

void NGraphEditor::Repaint() { Refresh(); }

// ---- Zoom and scroll ------------------------------------------------------------------------------------------

void NGraphEditor::ApplyScrollPosition() {
    auto hold = LockExclusive();
    const double positionY = zoomerY->GetPosition();
    const double pageY = zoomerY->GetPageSize();
    visibleYStart = 1.0 - pageY - positionY;
    visibleYEnd = 1.0 - positionY;
    Refresh();
    for (int32_t i = 0; i < graphs.Count(); ++i) graphs[i]->UpdateTransform(*this);
}

void NGraphEditor::OnZoomerChanged(NOnNotifyParams*) { ApplyScrollPosition(); }

void NGraphEditor::ZoomInAt(int32_t px, int32_t py) {
    {
        auto hold = LockExclusive();
        if ((options & ZoomX) != 0) zoomerX->ZoomInAt(FractionX(px), false);
        if ((options & ZoomY) != 0) zoomerY->ZoomInAt(1.0 - FractionY(py), false);
    }
    ApplyScrollPosition();
}

void NGraphEditor::ZoomOutAt(int32_t px, int32_t py) {
    {
        auto hold = LockExclusive();
        if ((options & ZoomX) != 0) zoomerX->ZoomOutAt(FractionX(px), false);
        if ((options & ZoomY) != 0) zoomerY->ZoomOutAt(1.0 - FractionY(py), false);
    }
    ApplyScrollPosition();
}

void NGraphEditor::ResetVisibleRange() {
    if (GetWindowSystem() == nullptr) return;
    {
        auto hold = LockExclusive();
        if (graphs.IsEmpty()) return;
        zoomerX->SetZoom(1.0, false);
        zoomerY->SetZoom(1.0, false);
    }
    ApplyScrollPosition();
}

// ---- Grid snapping ----------------------------------------------------------------------------------------

double NGraphEditor::SnapToGrid(NGraphGridList& grid, double fraction) {
    NList<double>& list = grid.values;
    if (list.IsEmpty()) return fraction;
    if (!grid.prepared) {
        list.Add(0.0);
        list.Add(1.0);
        std::sort(list.begin(), list.end());  // also known as SortDoubles
        grid.prepared = true;
    }
    const int32_t count = list.Count();
    // The interval [list(i), list(i + 1)] holding the fraction; outside the list the first or the last one.
    // Also known as FindSortedInterval.
    int32_t i = 0;
    while (i < count - 2 && fraction > list[i + 1] + 1e-50) ++i;
    return std::fabs(fraction - list[i]) < std::fabs(list[i + 1] - fraction) ? list[i] : list[i + 1];
}

double NGraphEditor::SnapToGridX(double fraction) {
    auto hold = LockExclusive();
    return SnapToGrid(gridX, fraction);
}

double NGraphEditor::SnapToGridY(double fraction) {
    auto hold = LockExclusive();
    return SnapToGrid(gridY, fraction);
}

// ---- Input ---------------------------------------------------------------------------------------------------

int32_t NGraphEditor::ForwardToGraphs(NSystemEvent& event) {
    auto hold = LockShared();
    if (plotRect.IsEmpty()) return 0;
    // Indices, not iterators: a graph's handler may add graphs.
    for (int32_t i = 0; i < graphs.Count(); ++i) {
        NGraph* graph = graphs[i];
        if (!graph->HasFlags(NGraph::Active | NGraph::Visible)) continue;
        if (int32_t used = graph->OnEvent(*this, event)) return used;
    }
    return 0;
}

namespace {

// Records the mouse buttons pressed on the editor and still held, which graphs read during moves. The event
// routing keeps the same marks (and the capture) around the handler; they are kept here too so that the
// graphs see them whoever hands the editor the event.
void GraphEditorRecordButtons(NGraphEditor& editor, uint32_t type) {
    NControlFlag button = NControlFlag::LeftButtonHeld;
    bool press = true;
    switch (type) {
    case NSystemEvent::LeftDown:
    case NSystemEvent::LeftDoubleClick: break;
    case NSystemEvent::MiddleDown:
    case NSystemEvent::MiddleDoubleClick: button = NControlFlag::MiddleButtonHeld; break;
    case NSystemEvent::RightDown:
    case NSystemEvent::RightDoubleClick: button = NControlFlag::RightButtonHeld; break;
    case NSystemEvent::LeftUp: press = false; break;
    case NSystemEvent::MiddleUp:
        press = false;
        button = NControlFlag::MiddleButtonHeld;
        break;
    case NSystemEvent::RightUp:
        press = false;
        button = NControlFlag::RightButtonHeld;
        break;
    default: return;
    }
    auto hold = editor.LockExclusive();
    editor.SetFlag(button, press);
}

}  // namespace

int32_t NGraphEditor::OnEvent(NSystemEvent* event) {
    GraphEditorRecordButtons(*this, event->type);
    const int32_t px = event->x - windowX;
    const int32_t py = event->y - windowY;
    const bool alt = (event->modifiers & NSystemEvent::Alt) != 0;
    const bool ctrl = (event->modifiers & NSystemEvent::Ctrl) != 0;
    const uint32_t type = event->type;
    if (HasOption(ZoomX | ZoomY)) {
        const bool inside = PointInPlot(px, py);
        switch (type) {
        case NSystemEvent::LeftDown:
            if (alt && inside) {
                {
                    auto hold = LockExclusive();
                    dragStart = dragEnd = NVector2DT<double>{FractionX(px), FractionY(py)};
                    SetOption(ctrl ? Scrolling : ZoomingRectangle, true);
                }
                Invalidate();
                return 1;
            }
            break;
        case NSystemEvent::LeftUp:
            SetOption(Scrolling, false);
            if (HasOption(ZoomingRectangle)) {
                {
                    auto hold = LockExclusive();
                    SetOption(ZoomingRectangle, false);
                    const double startX = std::min(dragStart.x, dragEnd.x);
                    const double endX = std::max(dragStart.x, dragEnd.x);
                    const double startY = std::min(dragStart.y, dragEnd.y);
                    const double endY = std::max(dragStart.y, dragEnd.y);
                    // A rectangle without extent on either axis zooms nowhere.
                    if (endX - startX < 1e-50 || endY - startY < 1e-50) return 1;
                    zoomerX->SetPageSize(endX - startX, false);
                    zoomerX->SetPosition(startX, false);
                    zoomerY->SetPageSize(endY - startY, false);
                    zoomerY->SetPosition(1.0 - endY, false);
                }
                ApplyScrollPosition();
                return 1;
            }
            break;
        case NSystemEvent::LeftDoubleClick:
            if (alt && inside) ZoomOutAt(px, py);
            break;
        case NSystemEvent::RightDoubleClick:
            if (alt && inside) ZoomInAt(px, py);
            break;
        case NSystemEvent::MouseMove:
            if (HasOption(ShowCursorValue)) Invalidate();
            if (HasOption(Scrolling)) {
                {
                    auto hold = LockExclusive();
                    const double fx = FractionX(px);
                    const double fy = FractionY(py);
                    zoomerX->SetPosition(zoomerX->GetPosition() + dragStart.x - fx, false);
                    zoomerY->SetPosition(fy + zoomerY->GetPosition() - dragStart.y, false);
                }
                ApplyScrollPosition();
                auto hold = LockExclusive();
                dragStart = NVector2DT<double>{FractionX(px), FractionY(py)};
                return 1;
            }
            if (HasOption(ZoomingRectangle)) {
                {
                    auto hold = LockExclusive();
                    dragEnd = NVector2DT<double>{FractionX(px), FractionY(py)};
                }
                Invalidate();
                return 1;
            }
            break;
        default: break;
        }
    }
    if (int32_t used = ForwardToGraphs(*event)) {
        if (type != NSystemEvent::KeyDown && type != NSystemEvent::KeyUp && type != NSystemEvent::Character)
            NControl::OnEvent(event);
        return used;
    }
    switch (type) {
    case NSystemEvent::Wheel: {
        const int32_t steps = NSystemEvent::WheelDeltaToSteps(event->wheel);
        // One zoom step per event, whatever the size of the delta.
        if (steps < 0)
            ZoomOutAt(px, py);
        else
            ZoomInAt(px, py);
        return 1;
    }
    case NSystemEvent::KeyDown: {
        const uint32_t key = event->key;
        if (key < NKeyCode::Left || key > NKeyCode::Down) return NControl::OnEvent(event);
        // The zoomers follow their bars through the queued change events, which reach ApplyScrollPosition.
        if (key == NKeyCode::Left) zoomerX->StepBackward(true);
        if (key == NKeyCode::Up) zoomerY->StepBackward(true);
        if (key == NKeyCode::Right) zoomerX->StepForward(true);
        if (key == NKeyCode::Down) zoomerY->StepForward(true);
        return 1;
    }
    case NSystemEvent::KeyUp:
        if (event->key >= NKeyCode::Left && event->key <= NKeyCode::Down) return 1;
        return NControl::OnEvent(event);
    case NSystemEvent::Character: {
        const char16_t c = event->character;
        if (c < u'0' || c > u'9') return 0;
        if (!HasAnyOption(ZoomX | ZoomY)) return 0;
        // '1' shows everything, each further digit 3/4 of the one before, '0' after '9'.
        const int32_t n = c == u'0' ? 9 : c - u'1';
        const double level = std::pow(0.75, n);
        if (HasOption(ZoomX)) zoomerX->SetZoom(level, true);
        if (HasOption(ZoomY)) zoomerY->SetZoom(level, true);
        return 1;
    }
    default: return NControl::OnEvent(event);
    }
}

int32_t NGraphEditor::GetCursorAt(int32_t px, int32_t py, NCursor** custom) {
    {
        auto hold = LockShared();
        if ((options & Scrolling) != 0) return static_cast<int32_t>(NStdCursor::Move);
        if ((options & ZoomingRectangle) != 0) return static_cast<int32_t>(NStdCursor::Cross);
        for (int32_t i = 0; i < graphs.Count(); ++i) {
            NGraph* graph = graphs[i];
            if (!graph->HasFlags(NGraph::Active | NGraph::Visible)) continue;
            const int32_t cursor = graph->GetCursorAt(*this, px, py);
            if (cursor != -1) return cursor;
        }
        if ((options & (ZoomX | ZoomY)) != 0) {
            uint8_t state = 0;
            GetMouseAndModifierState(state);
            if ((state & NSystemEvent::Alt) != 0)
                return static_cast<int32_t>((state & NSystemEvent::Ctrl) != 0 ? NStdCursor::Move : NStdCursor::Cross);
        }
    }
    return NControl::GetCursorAt(px, py, custom);
}

// ---- Help and state ---------------------------------------------------------------------------------------------

void NGraphEditor::GetHelpInfo(NXMLItem& info) {
    NControl::GetHelpInfo(info);
    info.SetAttribute(NString("controlname"), TranslateText(NString("Graph editor")));
    info.SetAttribute(NString("control"),
                      TranslateText(NString("Graph editor will show and edit one or more graphs.")));
    uint32_t shown;
    NList<NGraph*> shownGraphs;
    {
        auto hold = LockShared();
        shown = options;
        shownGraphs = graphs;
    }
    auto addItem = [&info](const char* text) { NGraph::AddHelpParagraph(info, text); };
    if ((shown & (ZoomX | ZoomY)) != 0)
        addItem("<control>Zoomers</control> below and on the right control zoom and position of the view.");
    if ((shown & (ZoomX | ZoomY)) == (ZoomX | ZoomY)) {
        addItem(
            "<control>Mouse wheel</control> zooms in or out. Alternatively you can zoom in using <control>Alt + "
            "right button double click</control> and out using <control>Alt + left button double "
            "click</control>. You can also use keyboard <control>numbers 0 to 9</control> to quickly set zoom "
            "level.");
        addItem(
            "<control>Drag a rectangle using the left mouse button while holding Alt</control> zooms into the "
            "selected rectangle if possible.");
        addItem(
            "<control>Drag using the left mouse button while holding Alt and Ctrl</control> to scroll the view. "
            "This is not possible when zoomed all the way out.");
    }
    for (NGraph* graph : shownGraphs) graph->AddHelpInfo(info);
}

bool NGraphEditor::SaveState(NXMLItem* element) {
    auto hold = LockExclusive();
    bool wrote = NControl::SaveState(element);
    for (int32_t i = 0; i < graphs.Count(); ++i) {
        NXMLItem* item = element->GetOrAddSubItem(GraphItemName(i));
        if (graphs[i]->SaveState(*item)) wrote = true;
    }
    return wrote;
}

void NGraphEditor::LoadState(NXMLItem* element) {
    auto hold = LockExclusive();
    NControl::LoadState(element);
    for (int32_t i = 0; i < graphs.Count(); ++i)
        if (NXMLItem* item = element->FindSubItem(GraphItemName(i))) graphs[i]->LoadState(*item);
    // The restored zoom shows and hit-tests at once: the visible range, the editor and every graph's transform.
    ApplyScrollPosition();
}

// ---- Painting ----------------------------------------------------------------------------------------------------

namespace {

// The colours of one paint, from the state colour "shape".
struct NGraphPaintColours {
    NColor label;
    NColor major;
    NColor minor;
};

// Labels between the two end labels of a generic axis: count - 1 of them where count = extent / spacing.
int32_t GraphLabelCount(int32_t extent, int32_t spacing) { return spacing > 0 ? extent / spacing : 0; }

// The number of generic grid cells over an extent.
int32_t GraphGridCells(int32_t extent, int32_t spacing, int32_t otherSpacing, int32_t subdivisions) {
    if (spacing <= 0 || otherSpacing <= 0) return 0;
    return (extent / spacing) * subdivisions * std::max(spacing / otherSpacing, 1);
}

// The label gap of rendered axes, in pixels.
constexpr int32_t GraphLabelGap = 10;

// Narrows the drawer's clip rectangle for a scope and restores it afterwards.
class GraphClip {
public:
    GraphClip(NDrawer& drawer, const NRect& area) : drawer_(drawer), saved_(drawer.GetClipRect()) {
        drawer.SetClipRect(saved_.Intersected(area));
    }
    ~GraphClip() { drawer_.SetClipRect(saved_); }
    GraphClip(const GraphClip&) = delete;
    GraphClip& operator=(const GraphClip&) = delete;

private:
    NDrawer& drawer_;
    NRect saved_;
};

// Draws a renderer's label in the axis colour and the small font; the renderer keeps its own content, the
// copy takes the colour, the font and (alignment 0 and above) the alignment.
void GraphDrawLabel(NDrawer& drawer, const NAxisRendererList::Item& item, const NColor& colour, int32_t alignment) {
    if (!item.label) return;
    NSharedContent shown = item.label;
    NContentData& content = shown.Edit();
    content.colorIndex = -1;
    content.explicitColor = colour;
    content.font = static_cast<int32_t>(NStdFont::Small);
    if (alignment >= 0) content.alignment = static_cast<uint8_t>(alignment);
    shown->Draw(drawer, item.labelRect);
}

}  // namespace

void NGraphEditor::PaintAxes(NDrawer& drawer, const NRect& inner) {
    const NColor base = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
    NGraphPaintColours colours;
    colours.label = base;
    colours.label.alpha = GraphScaledAlpha(base.alpha, 150, 8);
    colours.major = GraphInverted(base, GraphScaledAlpha(base.alpha, 5, 4));
    colours.minor = GraphInverted(base, GraphScaledAlpha(base.alpha, 25, 8));
    NFont& font = drawer.GetFont(static_cast<int32_t>(NStdFont::Small));
    const NRect& plot = plotRect;

    if ((options & AxisLines) != 0) {
        if ((options & BottomAxis) != 0) {
            drawer.MoveTo(NVector2DT<int>{plot.left, plot.bottom});
            drawer.LineTo(NVector2DT<int>{plot.right, plot.bottom}, colours.label, NColorOp::Alphablend);
        }
        if ((options & (LeftAxis | RightAxis)) != 0) {
            drawer.MoveTo(NVector2DT<int>{plot.left, plot.top});
            drawer.LineTo(NVector2DT<int>{plot.left, plot.bottom}, colours.label, NColorOp::Alphablend);
        }
    }

    gridX.values.RemoveAll();
    gridX.prepared = false;
    gridY.values.RemoveAll();
    gridY.prepared = false;

    // X axis from its renderer: its labels, a major line at every inner label, minor lines between them or
    // at the ticks the layout reports; the grid list gets every line's fraction for snapping.
    if (bottomAxisRenderer != nullptr && visibleXEnd - visibleXStart > 0.1) {
        NAxisLayout layout;
        bottomAxisRenderer->Layout(drawer, NRect{plot.left, plot.bottom + 1, plot.right, inner.bottom},
                                   NAxisRenderer::Horizontal, layout, GraphLabelGap, visibleXStart, visibleXEnd);
        const GraphClip clip(drawer, NRect{plot.left, plot.top, plot.right, inner.bottom});
        if ((options & BottomAxis) != 0)
            for (NAxisRendererList::Item* label : layout.labels) GraphDrawLabel(drawer, *label, colours.label, -1);
        PaintRenderedGrid(drawer, layout, true, colours.major, colours.minor);
    } else {
        // Generic labels at both ends and every label spacing between them, grid cells of a subdivision.
        if ((options & BottomAxis) != 0) {
            const NRect band{plot.left, plot.bottom + 1, plot.right, inner.bottom};
            const double leftValue = ValueX(visibleXStart);
            const double rightValue = ValueX(visibleXEnd);
            drawer.AlignedTextOut(font, band, GetXValueText(leftValue), graphSingleLine | graphAlignMiddle,
                                  colours.label, NColorOp::Alphablend);
            drawer.AlignedTextOut(font, band, GetXValueText(rightValue),
                                  graphSingleLine | graphAlignRight | graphAlignMiddle, colours.label,
                                  NColorOp::Alphablend);
            const int32_t n = plot.right - plot.left + 1;
            const int32_t c = GraphLabelCount(n, labelSpacingX);
            for (int32_t i = 1; i < c; ++i) {
                const int32_t m = plot.left + static_cast<int32_t>((int64_t{i} * n) / c);
                const NRect cell{m - labelSpacingX, band.top, m + labelSpacingX, band.bottom};
                drawer.AlignedTextOut(font, cell, GetXValueText(leftValue + i * (rightValue - leftValue) / c),
                                      graphSingleLine | graphAlignCentre | graphAlignMiddle, colours.label,
                                      NColorOp::Alphablend);
            }
        }
        const int32_t u = plot.right - plot.left + 1;
        const int32_t k = GraphGridCells(u, labelSpacingX, labelSpacingY, gridSubdivisionsX);
        for (int32_t j = 1; j < k; ++j) {
            const int32_t lineX = plot.left + static_cast<int32_t>((int64_t{j} * u) / k);
            const bool major = gridSubdivisionsX > 0 && j % gridSubdivisionsX == 0;
            GraphFillLine(drawer, lineX, plot.top, lineX, plot.bottom, major ? colours.major : colours.minor);
        }
    }

    // Left Y axis.
    const double bottomFraction = visibleYStart;
    const double topFraction = visibleYEnd;
    const int32_t p = plot.bottom - plot.top + 1;
    const int32_t yLabels = GraphLabelCount(p, labelSpacingY);
    const bool renderedY = topFraction - bottomFraction > 0.1;
    if (leftAxisRenderer != nullptr && renderedY) {
        NAxisLayout layout;
        leftAxisRenderer->Layout(drawer, NRect{inner.left, plot.top, plot.left - 4, plot.bottom},
                                 NAxisRenderer::Vertical, layout, GraphLabelGap, bottomFraction, topFraction);
        const GraphClip clip(drawer, NRect{inner.left, plot.top, plot.right, plot.bottom});
        for (NAxisRendererList::Item* label : layout.labels)
            GraphDrawLabel(drawer, *label, colours.label, NAlignment::Right);
        PaintRenderedGrid(drawer, layout, false, colours.major, colours.minor);
    } else {
        if ((options & LeftAxis) != 0) {
            const NRect area{inner.left, plot.top, plot.left - 4, plot.bottom};
            const double bottomValue = ValueY(bottomFraction);
            const double topValue = ValueY(topFraction);
            drawer.AlignedTextOut(font, area, GetYValueText(bottomValue),
                                  graphSingleLine | graphAlignRight | graphAlignBottom, colours.label,
                                  NColorOp::Alphablend);
            drawer.AlignedTextOut(font, area, GetYValueText(topValue), graphSingleLine | graphAlignRight, colours.label,
                                  NColorOp::Alphablend);
            for (int32_t i = 1; i < yLabels; ++i) {
                const int32_t s = plot.bottom - static_cast<int32_t>((int64_t{i} * p) / yLabels);
                const NRect cell{area.left, s - 10, area.right, s + 10};
                drawer.AlignedTextOut(font, cell, GetYValueText(bottomValue + i * (topValue - bottomValue) / yLabels),
                                      graphSingleLine | graphAlignRight | graphAlignMiddle, colours.label,
                                      NColorOp::Alphablend);
            }
        }
        const int32_t k = GraphGridCells(p, labelSpacingY, labelSpacingX, gridSubdivisionsY);
        for (int32_t j = 1; j < k; ++j) {
            const int32_t lineY = plot.bottom - static_cast<int32_t>((int64_t{j} * p) / k);
            const bool major = gridSubdivisionsY > 0 && j % gridSubdivisionsY == 0;
            GraphFillLine(drawer, plot.left, lineY, plot.right, lineY, major ? colours.major : colours.minor);
        }
    }

    // Right Y axis: labels only, from its renderer or from the right-axis range.
    if (rightAxisRenderer != nullptr && renderedY) {
        NAxisLayout layout;
        rightAxisRenderer->Layout(drawer, NRect{plot.right + 4, plot.top, inner.right, plot.bottom},
                                  NAxisRenderer::Vertical, layout, GraphLabelGap, bottomFraction, topFraction);
        const GraphClip clip(drawer, NRect{plot.right, plot.top, inner.right, plot.bottom});
        for (NAxisRendererList::Item* label : layout.labels)
            GraphDrawLabel(drawer, *label, colours.label, NAlignment::Left);
    } else if ((options & RightAxis) != 0) {
        const NRect area{plot.right + 4, plot.top, inner.right, plot.bottom};
        const double bottomValue = rightMinimum + (rightMaximum - rightMinimum) * bottomFraction;
        const double topValue = rightMinimum + (rightMaximum - rightMinimum) * topFraction;
        drawer.AlignedTextOut(font, area, GetRightValueText(bottomValue), graphSingleLine | graphAlignBottom,
                              colours.label, NColorOp::Alphablend);
        drawer.AlignedTextOut(font, area, GetRightValueText(topValue), graphSingleLine, colours.label,
                              NColorOp::Alphablend);
        for (int32_t i = 1; i < yLabels; ++i) {
            const int32_t s = plot.bottom - static_cast<int32_t>((int64_t{i} * p) / yLabels);
            const NRect cell{area.left, s - 10, area.right, s + 10};
            drawer.AlignedTextOut(font, cell, GetRightValueText(bottomValue + i * (topValue - bottomValue) / yLabels),
                                  graphSingleLine | graphAlignMiddle, colours.label, NColorOp::Alphablend);
        }
    }
}

void NGraphEditor::PaintRenderedGrid(NDrawer& drawer, const NAxisLayout& layout, bool vertical, NColor major,
                                     NColor minor) {
    const NRect& plot = plotRect;
    NGraphGridList& grid = vertical ? gridX : gridY;
    const int32_t subdivisions = vertical ? gridSubdivisionsX : gridSubdivisionsY;
    auto line = [&](int64_t at, const NColor& colour) {
        const int32_t c = TruncToInt32(static_cast<double>(at));
        if (vertical)
            GraphFillLine(drawer, c, plot.top, c, plot.bottom, colour);
        else
            GraphFillLine(drawer, plot.left, c, plot.right, c, colour);
    };
    const int32_t count = layout.labels.Count();
    // The end labels sit on the plot's edges: only the inner ones get a major line.
    for (int32_t i = 1; i < count - 1; ++i) {
        const NAxisRendererList::Item& label = *layout.labels[i];
        line(TruncToInt32(label.pixelPosition), major);
        grid.values.Add(label.value);
    }
    if (!layout.ticksFlag) {
        if (subdivisions <= 1) return;
        for (int32_t i = 0; i + 1 < count; ++i) {
            const NAxisRendererList::Item& a = *layout.labels[i];
            const NAxisRendererList::Item& b = *layout.labels[i + 1];
            const int64_t from = TruncToInt32(a.pixelPosition);
            const int64_t span = TruncToInt32(b.pixelPosition - static_cast<double>(from));
            for (int32_t k = 1; k < subdivisions; ++k) {
                line(from + (k * span) / subdivisions, minor);
                grid.values.Add(a.value + k * (b.value - a.value) / subdivisions);
            }
        }
    } else {
        for (const NAxisTick& tick : layout.ticks) {
            line(TruncToInt32(tick.pixelPosition), minor);
            grid.values.Add(tick.value);
        }
    }
}

void NGraphEditor::Paint(NDrawer& drawer) {
    repaintPending = 0;
    auto hold = LockShared();
    if (plotRect.IsEmpty()) return;
    const NRect inner = clientRect;
    PaintAxes(drawer, inner);

    pointText = NString();
    // Drawn from the last graph to the first; OnTop graphs in a second pass over the others.
    bool anyOnTop = false;
    for (int32_t i = graphs.Count() - 1; i >= 0; --i) {
        NGraph* graph = graphs[i];
        if (graph->HasFlags(NGraph::OnTop)) anyOnTop = true;
        if (graph->HasFlags(NGraph::Visible) && !graph->HasAnyFlag(NGraph::Overlay | NGraph::OnTop))
            graph->Draw(*this, drawer);
    }
    if (anyOnTop)
        for (int32_t i = graphs.Count() - 1; i >= 0; --i) {
            NGraph* graph = graphs[i];
            if (graph->HasFlags(NGraph::OnTop | NGraph::Visible) && !graph->HasFlags(NGraph::Overlay))
                graph->Draw(*this, drawer);
        }

    if (!pointText.IsEmpty()) {
        DrawPointText(drawer, pointText, pointTextColor);
    } else if ((options & ShowCursorValue) != 0) {
        int32_t cx = 0;
        int32_t cy = 0;
        GetCursorPosInWindow(cx, cy);
        cx -= windowX;
        cy -= windowY;
        if (PointInPlot(cx, cy)) {
            const NVector2DT<double> value{ValueX(FractionX(cx)), ValueY(FractionY(cy))};
            NColor colour = drawer.GetColor(static_cast<int32_t>(NStdColor::Shape));
            DrawPointText(drawer, GetPointText(value), colour);
        }
    }

    if ((options & ZoomingRectangle) != 0) {
        const double w = plotRect.right - plotRect.left;
        const double h = plotRect.bottom - plotRect.top;
        const double spanX = visibleXEnd - visibleXStart;
        const double spanY = visibleYEnd - visibleYStart;
        // A window without extent would divide by zero and give the rectangle's corners no pixel at all.
        if (spanX != 0.0 && spanY != 0.0) {
            auto pixelX = [&](double f) {
                return static_cast<int32_t>(std::floor((f - visibleXStart) * w / spanX + plotRect.left));
            };
            auto pixelY = [&](double f) {
                return static_cast<int32_t>(std::floor(plotRect.bottom - h * (f - visibleYStart) / spanY));
            };
            const int32_t x1 = pixelX(dragStart.x);
            const int32_t x2 = pixelX(dragEnd.x);
            const int32_t y1 = pixelY(dragStart.y);
            const int32_t y2 = pixelY(dragEnd.y);
            DrawSelectionRectangle(drawer,
                                   NRect{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)},
                                   static_cast<int32_t>(NStdColor::Blue));
        }
    }
}

void NGraphEditor::DrawPointText(NDrawer& drawer, const NString& text, NColor& colour) {
    NFont& font = drawer.GetFont(-1);
    const NVector2DT<int> extent = font.GetTextExtent(text);
    int32_t cx = 0;
    int32_t cy = 0;
    GetCursorPosInWindow(cx, cy);
    cx -= windowX;
    cy -= windowY;
    const int32_t boxWidth = extent.x + 4;
    const int32_t boxHeight = extent.y + 4;
    int32_t left = std::max(cx, plotRect.left) + 20;
    int32_t right = left + boxWidth - 1;
    if (right >= plotRect.right) {
        right = std::min(cx, plotRect.right) - 20;
        left = right - 5 - extent.x;
    }
    // Kept one pixel off the plot's top and bottom lines, at the height the text needs wherever it lies: the
    // graph editor's own description of its point text gives the box the text's height plus 4 in every
    // place, and holds over the shorter account that lets it grow two rows when pushed up from the bottom.
    int32_t top = cy - boxHeight / 2;
    if (top <= plotRect.top) top = plotRect.top + 1;
    int32_t bottom = top + boxHeight - 1;
    if (bottom >= plotRect.bottom) {
        bottom = plotRect.bottom - 1;
        top = bottom - boxHeight + 1;
        if (top <= plotRect.top) top = plotRect.top + 1;
    }
    if (colour.alpha == 0) colour = GraphInvertedShape(drawer);
    const uint32_t grey =
        ((255u - colour.blue) * 7471u + (255u - colour.green) * 38469u + (255u - colour.red) * 19595u) >> 16;
    const NColor box{static_cast<uint8_t>(grey), static_cast<uint8_t>(grey), static_cast<uint8_t>(grey), colour.alpha};
    DrawTextBox(drawer, text, colour, box, font, NRect{left, top, right, bottom});
}

void NGraphEditor::DrawTextBox(NDrawer& drawer, const NString& text, NColor textColour, NColor boxColour, NFont& font,
                               NRect box) {
    if (textColour.alpha == 0) textColour = GraphInvertedShape(drawer);
    drawer.Rectangle(box, boxColour, NColorOp::Alphablend);
    NColor inside = boxColour;
    inside.alpha = GraphScaledAlpha(boxColour.alpha, 100, 8);
    drawer.FillRectangle(NRect{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, inside, NColorOp::Alphablend);
    drawer.AlignedTextOut(font, NRect{box.left + 2, box.top + 2, box.right - 2, box.bottom - 2}, text, 0, textColour,
                          NColorOp::Alphablend);
}

namespace {
constexpr double GraphFarPixel = 536870912.0;
}  // namespace

int32_t NGraphEditor::TruncatedPixel(double pixel) noexcept {
    return TruncToInt32(std::clamp(pixel, -GraphFarPixel, GraphFarPixel));
}

int32_t NGraphEditor::RoundedPixel(double pixel) noexcept {
    return RoundHalfUpToInt32(std::clamp(pixel, -GraphFarPixel, GraphFarPixel));
}
