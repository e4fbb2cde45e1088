#include "shapes/gui/envelopes/NEnvelopeEditor.h"

#include "controls/buttons/NButton.h"
#include "controls/graphs/NGraphEditor.h"
#include "core/NRounding.h"
#include "core/threads/NLock.h"
#include "shapes/gui/envelopes/NEnvelopeGraphMenu.h"
#include "presets/gui/NPresetWindow.h"

namespace {

constexpr int32_t NEnvelopeEditorAxisStep = 20;

// The graph editor of both containers: at least 300 x 200, the percent axes when given.
NGraphEditor* NEnvelopeEditorMakeGraphEditor(NControl* owner, const char* id, NAxisRenderer* horizontal,
                                             NAxisRenderer* vertical) {
    auto* editor = new NGraphEditor(owner, NString(id));  // owned by the tree
    editor->minimalClientWidth = 300;
    editor->minimalClientHeight = 200;
    editor->bottomAxisRenderer = horizontal;
    editor->leftAxisRenderer = vertical;
    owner->SetClientControl(editor);
    return editor;
}

}  // namespace

void NEnvelopeEditorSetAxes(const NEnvelope* envelope, NAxisRendererPercents& horizontal,
                            NAxisRendererPercents& vertical) {
    if (envelope == nullptr) {
        horizontal.SetRange(0, 100, NEnvelopeEditorAxisStep);
        vertical.SetRange(0, 100, NEnvelopeEditorAxisStep);
        return;
    }
    horizontal.SetRange(RoundHalfUpToInt32(envelope->MinX * 100.0), RoundHalfUpToInt32(envelope->MaxX * 100.0),
                        NEnvelopeEditorAxisStep);
    vertical.SetRange(RoundHalfUpToInt32(envelope->MinY * 100.0), RoundHalfUpToInt32(envelope->MaxY * 100.0),
                      NEnvelopeEditorAxisStep);
}

namespace {

template <class Container>
void NEnvelopeEditorAttachPresets(NPresetManagerT<NEnvelopeGraph>& presets, NEnvelopeGraph& graph, Container* owner) {
    presets.Kind = NString("nenvelope");
    presets.Target = &graph;
    presets.View = owner;
    presets.CreatePresetButtons(owner, true, false);
}

}  // namespace

// ---- The embedded control --------------------------------------------------------------------------------

NEnvelopeEditorControl::NEnvelopeEditorControl(NControl* parentControl, const NString& controlId, NEnvelope* envelope)
    : NControl(parentControl, controlId) {
    NEnvelopeEditorSetAxes(envelope, horizontalAxis, verticalAxis);
    graphEditor = NEnvelopeEditorMakeGraphEditor(this, "Graph", envelope != nullptr ? &horizontalAxis : nullptr,
                                                 envelope != nullptr ? &verticalAxis : nullptr);
    graphEditor->controlType = NControlType::NoBackground;
    SetExternalItemList(envelope);
    NEventBase::ConnectNamedMember(&graph.changeEvent, &changed, &NEventBase::Forward<NOnNotifyParams>);
    graphEditor->AddGraph(&graph, true);
    graph.contextMenuFunction = &NEnvelopeGraphMenu::Open;
    NEnvelopeEditorAttachPresets(presets, graph, this);
}

NEnvelopeEditorControl::~NEnvelopeEditorControl() { DeleteChildren(0); }

void NEnvelopeEditorControl::SetExternalItemList(NEnvelope* envelope) {
    auto hold = LockExclusive();
    if (envelope != nullptr) {
        graph.SetPointList(envelope);
    } else {
        graph.CreatePointList();
    }
    SetEnabled(envelope != nullptr);
    if (graphEditor != nullptr && !graphEditor->graphs.IsEmpty()) {
        // The editor's ranges follow the envelope now shown.
        graphEditor->minimumX = graph.GetMinimumX();
        graphEditor->maximumX = graph.GetMaximumX();
        graphEditor->minimumY = graph.GetMinimumY();
        graphEditor->maximumY = graph.GetMaximumY();
        graph.UpdateTransform(*graphEditor);
        graphEditor->Invalidate();
    }
}

// ---- The modal window ------------------------------------------------------------------------------------

NEnvelopeEditor::NEnvelopeEditor(const NString& name, const NString& title, NEnvelope& envelope)
    : NWindow(nullptr, name), edited_(&envelope) {
    NWindow::InitializeWindow(this, nullptr, title, true, 0, 0, 1, 1, 0);
    NEnvelopeEditorSetAxes(&envelope, horizontalAxis, verticalAxis);
    SetFlag(NControlFlag::SaveSubControlState, false);
    SetCaptionType(NCaptionType::Normal);
    SetCaptionFlags(8);  // the help button in the caption
    savedEnvelope = envelope;
    graph.SetPointList(&envelope);
    NEventBase::ConnectNamedMember(&graph.changeEvent, &changed, &NEventBase::Forward<NOnNotifyParams>);
    graphEditor = NEnvelopeEditorMakeGraphEditor(this, "graph", &horizontalAxis, &verticalAxis);
    graphEditor->AddGraph(&graph, true);
    graph.contextMenuFunction = &NEnvelopeGraphMenu::Open;
    // The OK button is made the window's default control with the row.
    buttons = NControl::AddOkCancelButtons(this, true);
    NEventBase::ConnectMember(&buttons.cancel->clickEvent, this, &NEnvelopeEditor::OnCancel);
    NEnvelopeEditorAttachPresets(presets, graph, this);
}

NEnvelopeEditor::~NEnvelopeEditor() { DeleteChildren(0); }

int32_t NEnvelopeEditor::ShowModal(NControl* owner) {
    restored_ = false;
    const int32_t result = NWindow::ShowModal(owner);
    if (result != int32_t(NModalValue::Ok)) Restore();
    return result;
}

void NEnvelopeEditor::OnCancel(NOnClickParams*) { Restore(); }

void NEnvelopeEditor::Restore() {
    if (restored_) return;
    restored_ = true;
    {
        auto hold = LockExclusive();
        NSynchronizerHolder locked = NSynchronizerHolder::AcquireIfAny(graph.lock);
        edited_->points.Assign(savedEnvelope.points);
        edited_->MinX = savedEnvelope.MinX;
        edited_->MaxX = savedEnvelope.MaxX;
        edited_->MinY = savedEnvelope.MinY;
        edited_->MaxY = savedEnvelope.MaxY;
        edited_->DrawingMode = savedEnvelope.DrawingMode;
        edited_->SnapToGridX = savedEnvelope.SnapToGridX;
        edited_->SnapToGridY = savedEnvelope.SnapToGridY;
        graphEditor->Invalidate();
    }
    // At once: the opener usually destroys the window as soon as ShowModal returns.
    NotifyChanged();
}
