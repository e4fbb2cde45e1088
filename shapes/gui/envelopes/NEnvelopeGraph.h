#pragma once
// NEnvelopeGraph: the envelope graph a graph editor shows and edits. The
// envelope, its lock, the edits and the hit tests are the model's
// (shapes/NEnvelopeGraphModel.h); this class adds the editor's side: the
// mapping from the editor's plot and visible window, painting, the cursor,
// the saved state and the edits in an editor's grid.
//
// Threads: GUI thread, under the editor's window lock; the envelope's lock is
// taken as the model describes.

#include <cstdint>

#include "controls/graphs/NGraph.h"
#include "shapes/NEnvelopeGraphModel.h"

class NGraphEditor;

// A graph editor as the envelope model's view: its grid lists and its repaint.
class NEnvelopeGraphEditorView final : public NEnvelopeGraphView {
public:
    explicit NEnvelopeGraphEditorView(NGraphEditor& editor) noexcept : editor_(editor) {}
    double SnapToGridX(double position) override;
    double SnapToGridY(double position) override;
    void InvalidateView() override;

private:
    NGraphEditor& editor_;
};

class NEnvelopeGraph : public NGraphWithRanges<NEnvelopeGraphModel> {
public:
    // The flag word of a new graph: active, visible, filled, the bits 64, 256
    // and 512 of the graph kinds, posting on and an own envelope.
    static constexpr uint32_t InitialFlags = 3939;

    // An own empty envelope; posting on.
    NEnvelopeGraph();
    ~NEnvelopeGraph() override;

    uint32_t& FlagWord() noexcept override { return flagWord; }

    // NGraph: the mapping from the editor's plot and visible window (copied for the model's edits), painting
    // with the drag hint handed to the editor, the cursor, and the envelope's XML form as the saved state.
    void UpdateTransform(NGraphEditor& editor) override;
    void Draw(NGraphEditor& editor, NDrawer& drawer) override;
    int32_t GetCursorAt(NGraphEditor& editor, int32_t x, int32_t y) override;
    bool SaveState(NXMLItem& item) override { return SaveToItem(item); }
    void LoadState(NXMLItem& item) override { LoadFromItem(item); }
    // The envelope's XML form (NEnvelopeGraphBase::LoadFromXML) written into, respectively read from, the
    // item under the graph's lock; reading normalises the points into the envelope's ranges. Saving
    // returns true.
    bool SaveToItem(NXMLItem& item);
    void LoadFromItem(NXMLItem& item);
    // Mouse, wheel and keyboard editing (the model's gestures). Left presses
    // and releases, double clicks, moves and Ctrl right presses hold the
    // editor's window lock exclusively; a lock of the graph that cannot be
    // taken throws "Could not acquire mutex." and the change under way is not
    // made. A right release without Shift or Ctrl chooses the menu's points
    // and hands them to contextMenuFunction.
    int32_t OnEvent(NGraphEditor& editor, NSystemEvent& event) override;
    // Six paragraphs on the graph's mouse and keyboard gestures.
    void AddHelpInfo(NXMLItem& help) override;

    // The model's edits with the editor's grid and repaint.
    using NEnvelopeGraphModel::DeletePointAt;
    using NEnvelopeGraphModel::DeletePointsInRange;
    using NEnvelopeGraphModel::DrawPointAt;
    using NEnvelopeGraphModel::InsertPointAt;
    void InsertPointAt(NGraphEditor& editor, int32_t x, int32_t y, int32_t direction);
    void DrawPointAt(NGraphEditor& editor, int32_t x, int32_t y, int32_t previousX);
    bool DeletePointAt(NGraphEditor& editor, int32_t x, int32_t y);
    void DeletePointsInRange(NGraphEditor& editor, int32_t x, int32_t y, int32_t previousX);

    // The text of a point in drag hints; null: the editor's point text.
    using PointTextFunction = NString (*)(NEnvelopeGraph& graph, const NEnvelopePoint& point);
    PointTextFunction pointTextFunction = nullptr;

    // Opens the context menu of a right click at (x, y) of the editor for the menu's points, offering to insert
    // a point when offerInsert is set; the list lives until the function returns. The graph's own menu
    // (NEnvelopeGraphMenu::Open) unless replaced; null: no menu.
    using ContextMenuFunction = void (*)(NEnvelopeGraph& graph, NGraphEditor& editor, int32_t x, int32_t y,
                                         NList<NEnvelopePoint*>& menuPoints, bool offerInsert);
    ContextMenuFunction contextMenuFunction = nullptr;

    // The steps the context menu's step sequencer edits, kept between its uses: the count (-1 before the
    // first use) and the levels.
    static constexpr int32_t MaxSequencerSteps = 32;
    int32_t stepCount = -1;
    float stepValues[MaxSequencerSteps] = {};
};
