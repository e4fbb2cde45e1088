#include "shapes/gui/envelopes/NEnvelopeGraph.h"

#include "shapes/gui/envelopes/NEnvelopeGraphMenu.h"

#include "controls/graphs/NGraphEditor.h"
#include "core/threads/NLock.h"
#include "shapes/gui/envelopes/NEnvelopeGraphDrawing.h"
#include "gui/control/NKeyCodes.h"
#include "gui/windows/NWindowSystem.h"
#include "streams/NStorage.h"

namespace {

// The editor's value texts, and the graph's point text.
class EnvelopeGraphEditorTexts final : public NEnvelopeGraphTexts {
public:
    EnvelopeGraphEditorTexts(NEnvelopeGraph& graph, NGraphEditor& editor) noexcept : graph_(graph), editor_(editor) {}
    NString XText(double x) override { return editor_.GetXValueText(x); }
    NString YText(double y) override { return editor_.GetYValueText(y); }
    NString PointText(const NEnvelopePoint& p) override {
        if (graph_.pointTextFunction != nullptr) return graph_.pointTextFunction(graph_, p);
        return editor_.GetPointText(NVector2DT<double>{p.x, p.y});
    }

private:
    NEnvelopeGraph& graph_;
    NGraphEditor& editor_;
};

}  // namespace

double NEnvelopeGraphEditorView::SnapToGridX(double position) { return editor_.SnapToGridX(position); }
double NEnvelopeGraphEditorView::SnapToGridY(double position) { return editor_.SnapToGridY(position); }
void NEnvelopeGraphEditorView::InvalidateView() { editor_.Invalidate(); }

NEnvelopeGraph::NEnvelopeGraph() {
    // Every graph has its menu, also those whose owner sets none (the detector window's curves).
    contextMenuFunction = &NEnvelopeGraphMenu::Open;
    notifyObject_ = this;
    SetFlagWord(InitialFlags);
}

// The change events leave the event queue as they are destroyed (the second first).
NEnvelopeGraph::~NEnvelopeGraph() = default;

void NEnvelopeGraph::UpdateTransform(NGraphEditor& editor) {
    NGraphWithRanges<NEnvelopeGraphModel>::UpdateTransform(editor);
    mapping.offsetX = transform.x.offset;
    mapping.scaleX = transform.x.scale;
    mapping.inverseScaleX = transform.x.inverseScale;
    mapping.originX = transform.x.origin;
    mapping.offsetY = transform.y.offset;
    mapping.scaleY = transform.y.scale;
    mapping.inverseScaleY = transform.y.inverseScale;
    mapping.originY = transform.y.origin;
    mapping.SetRanges(*GetEnvelope());
}

void NEnvelopeGraph::Draw(NGraphEditor& editor, NDrawer& drawer) {
    const NEnvelopeGraphArea area{editor.plotRect, editor.frameRect, editor.overlayRect};
    const NColor item = GetItemColor(colorIndex, drawer);
    EnvelopeGraphEditorTexts texts(*this, editor);
    const NString hint = DrawEnvelopeGraph(*this, drawer, area, item, texts);
    if (!hint.IsEmpty()) {
        editor.pointText = hint;
        editor.pointTextColor = NEnvelopeGraphColors::FromItemColor(item).line;
    }
}

int32_t NEnvelopeGraph::GetCursorAt(NGraphEditor&, int32_t x, int32_t y) {
    uint8_t state = 0;
    NControl::GetMouseAndModifierState(state);
    return ChooseEnvelopeGraphCursor(*this, x, y, state);
}

bool NEnvelopeGraph::SaveToItem(NXMLItem& item) {
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    NEnvelopeGraphBase::LoadFromXML(*GetEnvelope(), NStorage{true, &item});
    return true;
}

void NEnvelopeGraph::LoadFromItem(NXMLItem& item) {
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    NEnvelopeGraphBase::LoadFromXML(*GetEnvelope(), NStorage{false, &item});
}

void NEnvelopeGraph::InsertPointAt(NGraphEditor& editor, int32_t x, int32_t y, int32_t direction) {
    NEnvelopeGraphEditorView view(editor);
    InsertPointAt(view, x, y, direction);
}

void NEnvelopeGraph::DrawPointAt(NGraphEditor& editor, int32_t x, int32_t y, int32_t previousX) {
    NEnvelopeGraphEditorView view(editor);
    DrawPointAt(view, x, y, previousX);
}

bool NEnvelopeGraph::DeletePointAt(NGraphEditor& editor, int32_t x, int32_t y) {
    NEnvelopeGraphEditorView view(editor);
    return DeletePointAt(view, x, y);
}

void NEnvelopeGraph::DeletePointsInRange(NGraphEditor& editor, int32_t x, int32_t y, int32_t previousX) {
    NEnvelopeGraphEditorView view(editor);
    DeletePointsInRange(view, x, y, previousX);
}

int32_t NEnvelopeGraph::OnEvent(NGraphEditor& editor, NSystemEvent& event) {
    const int32_t x = event.x - editor.windowX;
    const int32_t y = event.y - editor.windowY;
    NEnvelopeGraphKeys keys;
    keys.ctrl = (event.modifiers & NSystemEvent::Ctrl) != 0;
    keys.shift = (event.modifiers & NSystemEvent::Shift) != 0;
    keys.leftHeld = editor.GetFlag(NControlFlag::LeftButtonHeld);
    keys.middleHeld = editor.GetFlag(NControlFlag::MiddleButtonHeld);
    keys.rightHeld = editor.GetFlag(NControlFlag::RightButtonHeld);
    NEnvelopeGraphEditorView view(editor);
    switch (event.type) {
    case NSystemEvent::LeftDown: {
        auto hold = editor.LockExclusive();
        return PressLeft(view, x, y, editor.clientRect.Contains(x, y), keys) ? 1 : 0;
    }
    case NSystemEvent::RightDown: {
        if (!keys.ctrl) return 0;
        auto hold = editor.LockExclusive();
        StartStroke(view, x, y, true);
        return 1;
    }
    case NSystemEvent::MiddleDown: {
        // The window lock before the graph's: snapping takes the window lock while the graph's is held.
        auto hold = editor.LockExclusive();
        StartStroke(view, x, y, false);
        return 1;
    }
    case NSystemEvent::LeftUp: {
        auto hold = editor.LockExclusive();
        return ReleaseLeft(view, keys) ? 1 : 0;
    }
    case NSystemEvent::RightUp: {
        if (keys.shift || keys.ctrl) return PostPendingChange() ? 1 : 0;
        NList<NEnvelopePoint*> menuPoints;
        const bool offerInsert = ChooseMenuPoints(x, y, menuPoints);
        if (contextMenuFunction != nullptr) contextMenuFunction(*this, editor, x, y, menuPoints, offerInsert);
        return 1;
    }
    case NSystemEvent::MiddleUp: return PostPendingChange() ? 1 : 0;
    case NSystemEvent::LeftDoubleClick: {
        auto hold = editor.LockExclusive();
        return DoubleClickLeft(view, x, y, editor.clientRect.Contains(x, y)) ? 1 : 0;
    }
    case NSystemEvent::MouseMove: {
        auto hold = editor.LockExclusive();
        MoveMouse(view, x, y, keys);
        return 1;
    }
    case NSystemEvent::Wheel: return TurnWheel(view, x, y, NSystemEvent::WheelDeltaToSteps(event.wheel)) ? 1 : 0;
    case NSystemEvent::KeyUp:
        if (event.key == NKeyCode::Delete) return DeleteSelectedPoints(view) ? 1 : 0;
        if (event.key == NKeyCode::A && keys.ctrl) {
            SelectAllPoints(view);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

void NEnvelopeGraph::AddHelpInfo(NXMLItem& help) {
    static const char* const paragraphs[] = {
        "<control>Left mouse button</control> can be used to select points. If there is a <i>point</i>, you can "
        "move it (or the entire selection) by dragging it. Dragging a <i>curvature circle</i> sets the curve "
        "tension, dragging a <i>line</i> moves both its edge points and dragging a <i>smoothing controller</i> "
        "sets its size. Hold <control>Shift</control> to drag more accurately. Hold <control>Ctrl</control> to "
        "create a new point and remove any points above or below.",
        "<control>Left mouse button double click</control> can be used to create a new point. On a <i>point</i> "
        "it removes the point, on a <i>curvature circle</i> it sets zero tension and on a <i>smoothing "
        "controller</i> zero size.",
        "<control>Right mouse button</control> shows a context menu relevant to object under the cursor or the "
        "entire selection. Hold <control>Ctrl</control> to create or remove any points above or below.",
        "<control>Middle mouse button</control> drag creates a new point and removes any points above or below. "
        "It is equal to holding Ctrl and dragging using left mouse button.",
        "<control>Mouse wheel</control> over a point modifies its smoothing controller. If the point is selected, "
        "the entire selection is modified.",
        "<control>Ctrl+A</control> selects all points. <control>Delete</control> deletes all selected points.",
    };
    for (const char* paragraph : paragraphs) AddHelpParagraph(help, paragraph);
}
