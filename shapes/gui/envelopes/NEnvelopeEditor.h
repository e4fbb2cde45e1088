#pragma once
// The two containers of an envelope graph in a graph editor with percent axes: NEnvelopeEditorControl, a
// control other windows embed to edit an envelope in place, and NEnvelopeEditor, a modal window that edits an
// envelope with OK and Cancel. Both edit the caller's envelope directly (the graph uses it as a foreign
// envelope, so every change is at once in the caller's data), and both pass each change of the graph on as
// their own changed event, posted on the GUI queue. The caller's envelope must outlive the container; the
// containers never free it.
//
// Threads: GUI thread.

#include <cstdint>

#include "controls/graphs/NAxisRenderer.h"
#include "shapes/NEnvelope.h"
#include "shapes/gui/envelopes/NEnvelopeGraph.h"
#include "shapes/gui/envelopes/NEnvelopePresets.h"
#include "gui/control/NControl.h"
#include "presets/NPresetManagerT.h"

class NButton;
class NGraphEditor;

// The percent axes of an envelope's ranges: each bound times 100 rounded half up (RoundHalfUpToInt32), a
// tick every 20; 0 to 100 on both without an envelope.
void NEnvelopeEditorSetAxes(const NEnvelope* envelope, NAxisRendererPercents& horizontal,
                            NAxisRendererPercents& vertical);

// Both keep envelope presets (kind "nenvelope") of their graph, with the preset button row in their caption; an
// applied preset refreshes the container (NPresetView).
class NEnvelopeEditorControl : public NControl, public NPresetView {
public:
    // The graph editor "Graph" (no background, at least 300 x 200, the percent axes with an envelope) fills the
    // control and shows the envelope (SetExternalItemList).
    NEnvelopeEditorControl(NControl* parent, const NString& id, NEnvelope* envelope);
    // The sub-controls go first: the graph editor reads the graph, a member.
    ~NEnvelopeEditorControl() override;

    // With an envelope the graph edits it as a foreign one (an envelope it owned is freed) and the control is
    // enabled; with null the graph gets an own empty envelope and the control is disabled, passing the
    // keyboard focus on when it had it.
    void SetExternalItemList(NEnvelope* envelope);

    NAxisRendererPercents horizontalAxis;
    NAxisRendererPercents verticalAxis;
    NEnvelopeGraph graph;
    NGraphEditor* graphEditor = nullptr;  // a child
    NEnvelopeGraphPresetManager presets;

    void RefreshPresetView() override { Refresh(); }
};

class NEnvelopeEditor : public NWindow, public NPresetView {
public:
    // A top-level window named name with the title (both as given: the caller translates), that edits the
    // envelope: the graph editor "graph" fills it above an OK and a Cancel button. A copy of the envelope
    // (points, ranges and switches) is kept for Cancel.
    NEnvelopeEditor(const NString& name, const NString& title, NEnvelope& envelope);
    ~NEnvelopeEditor() override;

    // Runs the window modally. Any end but OK (the Cancel button, the close box, a loop that quits) restores
    // the envelope from the copy, as OnCancel does.
    int32_t ShowModal(NControl* owner) override;
    // The Cancel button: the caller's envelope gets the copy back (points, ranges, switches), once per
    // showing, and the changed handlers are called at once so that the opener sees the restored envelope too.
    void OnCancel(NOnClickParams* params);

    NOkCancelButtons buttons;
    NEnvelope savedEnvelope;
    NAxisRendererPercents horizontalAxis;
    NAxisRendererPercents verticalAxis;
    NEnvelopeGraph graph;
    NGraphEditor* graphEditor = nullptr;  // a child
    NEnvelopeGraphPresetManager presets;

    void RefreshPresetView() override { Refresh(); }

private:
    void Restore();
    NEnvelope* edited_;
    bool restored_ = false;
};
