#pragma once
// The changes that the envelope graph's context menu makes, apart from its
// window: to the menu's points (chosen by NEnvelopeGraphModel::ChooseMenuPoints)
// and to the envelope as a whole. The menu window calls one of these from each
// control's handler.
//
// Threads: GUI thread. Every change of points holds the graph's lock (a lock
// that cannot be taken throws "Could not acquire mutex." before anything
// changes), applies to locked and fixed points alike, and then posts both
// change events of the graph and repaints the view. A menu point that is no
// longer one of the envelope's points (the owner replaced them while the menu
// was open) is left alone.

#include <cstdint>

#include "core/containers/NList.h"
#include "core/text/NString.h"
#include "shapes/NEnvelopeGraphModel.h"

class NEnvelopeGraphMenuEdits {
public:
    // The graph, the view that shows it and the menu's points (all kept by the caller while this lives).
    NEnvelopeGraphMenuEdits(NEnvelopeGraphModel& graph, NEnvelopeGraphView& view,
                            const NList<NEnvelopePoint*>& menuPoints) noexcept
        : graph_(graph), view_(view), menuPoints_(menuPoints) {}

    // The menu's caption, translated: "Properties of all points" when the menu
    // has as many points as the envelope, else "Point properties" for one and
    // "Properties of {0} points" for more.
    NString Caption() const;
    // The number of menu points with the "Locked" flag.
    int32_t CountLocked() const;

    // The envelope's switches; no lock and no change events, a repaint.
    void SetDrawingMode(bool on);
    void SetSnapToGridX(bool on);
    void SetSnapToGridY(bool on);

    // Sets or clears point flags (Locked, LockSides, Proportional) of every menu point.
    void SetPointFlags(uint32_t flags, bool on);
    // SmoothingType 1 ("faster smoothing") when on, else 0.
    void SetFasterSmoothing(bool on);
    // The segment type of every menu point; a number that names no type changes nothing.
    void SetType(int32_t type);
    // cx and c to 0: a straight segment.
    void ClearCurvature();
    // SmoothX1 and SmoothX2 to 0: no smoothing.
    void ClearSmoothing();
    // Spaces the menu points evenly between the first and the last, which stay.
    void Distribute();
    // Moves the y of every menu point by up to a tenth of the Y range either way,
    // drawn from the shared random sequence, then normalises the points.
    void Randomize();
    // "Clear points": deletes the menu points that are neither X- nor Y-fixed.
    void DeletePoints();

    // What the step sequencer makes: every point replaced by one "Stairs" point
    // per step, step i at X minimum + X range x i / count with the step's value
    // (a value that is no finite number gives the Y minimum). A count outside
    // 0 to 32 is taken as 0 or 32.
    static void ReplaceBySteps(NEnvelopeGraphModel& graph, NEnvelopeGraphView& view, int32_t count,
                               const float* values);

private:
    // Applies change to every menu point still in the envelope, under the lock; then posts and repaints.
    template <class Change>
    void ChangePoints(Change&& change);
    void Changed();

    NEnvelopeGraphModel& graph_;
    NEnvelopeGraphView& view_;
    const NList<NEnvelopePoint*>& menuPoints_;
};
