#include "editors/gui/NEnvelopeGraph.h"

#include "controls/graphs/NGraphEditor.h"
#include "core/threads/NLock.h"
#include "editors/gui/NEnvelopeGraphDrawing.h"
#include "gui/NWindowSystem.h"
#include "streams/NStorage.h"

namespace {

// The editor as the model's view: its grid lists and its repaint.
class EnvelopeGraphEditorView final : public NEnvelopeGraphView {
public:
    explicit EnvelopeGraphEditorView(NGraphEditor& editor) noexcept : editor_(editor) {}
    double SnapToGridX(double position) override { return editor_.SnapToGridX(position); }
    double SnapToGridY(double position) override { return editor_.SnapToGridY(position); }
    void InvalidateView() override { editor_.Invalidate(); }

private:
    NGraphEditor& editor_;
};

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

NEnvelopeGraph::NEnvelopeGraph() {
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

int32_t NEnvelopeGraph::GetCursorAt(NGraphEditor& editor, int32_t x, int32_t y) {
    uint8_t state = 0;
    if (NWindowSystem* system = editor.GetWindowSystem()) system->GetInputState(state);
    return ChooseEnvelopeGraphCursor(*this, x, y, state);
}

bool NEnvelopeGraph::SaveState(NXMLItem& item) {
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    NEnvelopeGraphBase::LoadFromXML(*GetEnvelope(), NStorage{true, &item});
    return true;
}

void NEnvelopeGraph::LoadState(NXMLItem& item) {
    NSynchronizerHolder hold = NSynchronizerHolder::AcquireIfAny(lock);
    NEnvelopeGraphBase::LoadFromXML(*GetEnvelope(), NStorage{false, &item});
}

void NEnvelopeGraph::InsertPointAt(NGraphEditor& editor, int32_t x, int32_t y, int32_t direction) {
    EnvelopeGraphEditorView view(editor);
    InsertPointAt(view, x, y, direction);
}

void NEnvelopeGraph::DrawPointAt(NGraphEditor& editor, int32_t x, int32_t y, int32_t previousX) {
    EnvelopeGraphEditorView view(editor);
    DrawPointAt(view, x, y, previousX);
}

bool NEnvelopeGraph::DeletePointAt(NGraphEditor& editor, int32_t x, int32_t y) {
    EnvelopeGraphEditorView view(editor);
    return DeletePointAt(view, x, y);
}

void NEnvelopeGraph::DeletePointsInRange(NGraphEditor& editor, int32_t x, int32_t y, int32_t previousX) {
    EnvelopeGraphEditorView view(editor);
    DeletePointsInRange(view, x, y, previousX);
}
