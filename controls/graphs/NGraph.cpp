#include "controls/graphs/NGraph.h"

#include <algorithm>
#include <cmath>

#include "controls/graphs/NGraphEditor.h"
#include "graphics/drawing/NDrawer.h"
#include "gui/control/NControlInvalidator.h"
#include "streams/xml/NXMLItem.h"

NGraph::NGraph() { flagWord = Active | Visible; }

NGraph::~NGraph() = default;

NColor NGraph::GetItemColor(int32_t, NDrawer& drawer) {
    NColor colour = ownColor.alpha != 0 ? ownColor : drawer.GetColor(colorIndex);
    // NaN opacity counts as 0: the graph stays faintly visible rather than taking an undefined alpha.
    const double scaled = static_cast<double>(colour.alpha) * static_cast<double>(opacity);
    const double clamped = scaled >= 1.0 ? std::min(scaled, 255.0) : 1.0;
    colour.alpha = static_cast<uint8_t>(clamped);
    return colour;
}

void NGraph::GetRanges(double& minimumX, double& maximumX, double& minimumY, double& maximumY) {
    minimumX = 0.0;
    maximumX = 1.0;
    minimumY = 0.0;
    maximumY = 1.0;
}

void NGraph::Draw(NGraphEditor&, NDrawer&) {}

int32_t NGraph::OnEvent(NGraphEditor&, NSystemEvent&) { return 0; }

int32_t NGraph::GetCursorAt(NGraphEditor&, int32_t, int32_t) { return -1; }

void NGraph::AddHelpInfo(NXMLItem&) {}

void NGraph::AddHelpParagraph(NXMLItem& help, const char* text) {
    help.AddSubItem(NString("controlitem"))->text = TranslateText(NString(text));
}

void NGraph::UpdateTransform(NGraphEditor&) {}

bool NGraph::SaveState(NXMLItem&) { return false; }

void NGraph::LoadState(NXMLItem&) {}

// ---- Overlay painter ----------------------------------------------------------------------------------------

NGraph::NOverlayPainter::NOverlayPainter(NGraphEditor* owner, const NString& id, NGraph* shown)
    : NControl(owner, id), graph(shown), editor(owner) {
    invalidator = NOwnerPointer<NControlInvalidator>(new NControlInvalidator(this), true);
    {
        auto hold = LockExclusive();
        controlType = NControlType::NoBackground;
        Invalidate();
    }
    SetFlag(NControlFlag::Overlay);
    SetFlag(NControlFlag::Passive);
    SetFlag(NControlFlag::ShowsHoverLook, false);
    SetFlag(NControlFlag::TabStop, false);
    SetFlag(NControlFlag::AcceptsInput, false);
}

NGraph::NOverlayPainter::~NOverlayPainter() = default;

int32_t NGraph::NOverlayPainter::OnEvent(NSystemEvent*) { return 0; }

void NGraph::NOverlayPainter::Paint(NDrawer& drawer) {
    repaintPending = 0;
    if (graph == nullptr || editor == nullptr) return;
    // The painter sits at the overlay rectangle's corner: shifting back by that corner lets the graph draw
    // in the editor's coordinates.
    NDrawer shifted(&drawer, -editor->overlayRect.left, -editor->overlayRect.top);
    graph->Draw(*editor, shifted);
}

// ---- Transform ------------------------------------------------------------------------------------------------

namespace {

NGraphAxisMapping GraphAxisMappingOf(double minimum, double maximum, double start, double end, double originPixel,
                                     double otherPixel) {
    const double length = maximum - minimum;
    const double shown = (end - start) * length;
    const double pixels = otherPixel - originPixel;
    NGraphAxisMapping m;
    m.offset = -(start * length + minimum);
    m.origin = originPixel;
    // A plot or window without extent would give infinities or NaN; a zero mapping keeps every pixel finite.
    m.scale = shown != 0.0 ? pixels / shown : 0.0;
    m.inverseScale = pixels != 0.0 ? shown / pixels : 0.0;
    if (!std::isfinite(m.scale) || !std::isfinite(m.inverseScale)) m.scale = m.inverseScale = 0.0;
    // A range without width would store an infinity, and every value normalised by it would be infinite or NaN.
    m.inverseRange = length != 0.0 && std::isfinite(1.0 / length) ? 1.0 / length : 0.0;
    return m;
}

}  // namespace

NGraphTransform ComputeGraphTransform(const NGraphEditor& editor, double minimumX, double maximumX, double minimumY,
                                      double maximumY) {
    const NRect& plot = editor.plotRect;
    NGraphTransform t;
    t.x = GraphAxisMappingOf(minimumX, maximumX, editor.visibleXStart, editor.visibleXEnd, plot.left, plot.right);
    t.y = GraphAxisMappingOf(minimumY, maximumY, editor.visibleYStart, editor.visibleYEnd, plot.bottom, plot.top);
    return t;
}
