#pragma once
// NEnvelopeGraphMenu: the context menu of an envelope graph, a pop-up window of ordinary controls that edits
// the menu's points (chosen by the right click) and the envelope's switches: drawing mode, snapping, locking,
// inserting a point, the step sequencer, distributing, randomising and clearing points, the segment type and
// the smoothing options. Each control applies its change at once through NEnvelopeGraphMenuEdits (under the
// graph's lock, announced through the graph's change events); closing the menu undoes nothing.
//
// Threads: GUI thread. The menu lives while NEnvelopeGraph::OnEvent handles one right-button release.

#include <cstdint>
#include <memory>

#include "core/containers/NList.h"
#include "dialogs/NWindowMenu.h"
#include "shapes/NEnvelopeGraphMenuEdits.h"
#include "shapes/gui/envelopes/NEnvelopeGraph.h"
#include "graphics/bitmaps/NBitmap.h"

class NButton;
class NCheckBox;
class NGraphEditor;
class NSelector;

class NEnvelopeGraphMenu : public NWindowMenu {
public:
    // The modal results of the closing buttons besides OK (1).
    static constexpr int32_t InsertPointResult = 10;
    static constexpr int32_t ClearPointsResult = 12;

    // The window "EnvelopeMenu" for the graph shown by editor, opened by a right release at (x, y) of the
    // editor for the menu's points (the caller's list, kept until the menu is gone); offerInsert adds
    // "Insert point". A failure while building leaves the controls built so far.
    NEnvelopeGraphMenu(NGraphEditor& editor, NEnvelopeGraph& graph, int32_t x, int32_t y,
                       const NList<NEnvelopePoint*>& menuPoints, bool offerInsert);
    ~NEnvelopeGraphMenu() override;

    // Places the menu at the mouse inside the work area, runs it modally for the editor and carries out its
    // closing buttons: "Insert point" inserts at the click position, "Clear points" deletes the menu's
    // points that are neither X- nor Y-fixed. Returns the modal result.
    int32_t ExecuteMenu();
    // Posts both change events of the graph and repaints the editor.
    void NotifyGraphChanged();
    // The window's change notification is the graph's: it announces a change of the menu's points.
    void NotifyChanged() override { NotifyGraphChanged(); }

    // The graph's context menu: builds the menu, runs it and destroys it (NEnvelopeGraph::contextMenuFunction).
    static void Open(NEnvelopeGraph& graph, NGraphEditor& editor, int32_t x, int32_t y,
                     NList<NEnvelopePoint*>& menuPoints, bool offerInsert);

    // Handlers of the controls; each catches every failure (an NException silently, another reported).
    // The envelope's switches from their boxes; a repaint, no change events.
    void OnGlobalChange(NOnNotifyParams* params);
    void OnLockChange(NOnNotifyParams* params);
    void OnLockSidesChange(NOnNotifyParams* params);
    void OnProportionalChange(NOnNotifyParams* params);
    void OnSmoothnessCheckChange(NOnNotifyParams* params);
    void OnCurvatureChange(NOnNotifyParams* params);
    void OnClearCurvature(NOnClickParams* params);
    void OnClearSmoothing(NOnClickParams* params);
    void OnDistribute(NOnClickParams* params);
    void OnRandomize(NOnClickParams* params);
    // The step sequencer window over the graph's kept steps (8 steps at the base value on first use); OK
    // replaces every point by one "Stairs" point per step and closes the menu with result 1.
    void OnStepSequencer(NOnClickParams* params);

    // The picture of a point type (48 x 48, a rising segment of the type on transparent pixels); null
    // outside the types.
    NBitmap* TypePicture(int32_t type) const;

    NGraphEditor* editor;
    NEnvelope* envelope;
    NEnvelopeGraph* graph;
    const NList<NEnvelopePoint*>* menuPoints;
    int32_t clickX;
    int32_t clickY;
    // The controls the handlers read; null where not made.
    NCheckBox* drawingModeBox = nullptr;
    NCheckBox* snapXBox = nullptr;
    NCheckBox* snapYBox = nullptr;
    NCheckBox* lockedBox = nullptr;
    NCheckBox* proportionalBox = nullptr;
    NCheckBox* lockSidesBox = nullptr;
    NCheckBox* fasterSmoothingBox = nullptr;
    NSelector* typeSelector = nullptr;
    std::unique_ptr<NBitmap> typePictures[EnvelopePointTypeCount];
    int32_t lockedCount = 0;
    NButton* okButton = nullptr;

private:
    void Build(bool offerInsert);
    void BuildPointPanels();
    void DrawTypePictures();

    NEnvelopeGraphEditorView view_;
    NEnvelopeGraphMenuEdits edits_;
};
