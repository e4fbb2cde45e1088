#pragma once
// The editing half of the envelope graph: the envelope it shows (its own, or
// an owner's guarded by the owner's lock), the map between envelope values and
// the editor's pixels, the point edits that the mouse and the context menu
// make, and the hit tests that tell what lies under a pixel. The graph that a
// graph editor shows (shapes/gui/envelopes/NEnvelopeGraph.h) builds on it, so all of
// this runs and is tested without a window system.
//
// Threads: GUI thread. Every edit and hit test holds the lock (when set) for
// its whole duration; a lock that cannot be taken throws NException "Could
// not acquire mutex." before anything changes. The change events are posted
// on the global event queue, never called.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/containers/NList.h"
#include "core/containers/NTag.h"
#include "core/threads/NEvent.h"
#include "shapes/NEnvelope.h"
#include "shapes/NEnvelopeComputer.h"

class NSynchronizer;

// Pixel conversions of the graph. Rounded: the floor plus one when the
// fraction is at least 0.5. Truncated: toward zero. Both saturate at
// +-1e9, and NaN gives -1e9, a pixel that no hit test or stroke reaches.
int32_t EnvelopePixelRound(double value) noexcept;
int32_t EnvelopePixelTruncate(double value) noexcept;

// Envelope values to editor pixels and back: pixel = (value + offset) x scale
// + origin; value = (pixel - origin) x inverse scale - offset. Y grows upward
// on the screen. The graph editor sets it for the visible part of the ranges.
struct NEnvelopeTransform {
    double offsetX = 0.0, scaleX = 0.0, inverseScaleX = 0.0, originX = 0.0;
    double offsetY = 0.0, scaleY = 0.0, inverseScaleY = 0.0, originY = 0.0;
    double inverseWidth = 0.0, inverseHeight = 0.0;
    double minX = 0.0, maxX = 1.0, minY = 0.0, maxY = 1.0;

    // Copies the envelope's ranges and their inverse widths (0 for a range without extent: an infinite
    // inverse would snap every edited position to NaN).
    void SetRanges(const NEnvelope& envelope) noexcept;

    double XToPixel(double x) const noexcept { return (x + offsetX) * scaleX + originX; }
    double YToPixel(double y) const noexcept { return (y + offsetY) * scaleY + originY; }
    double PixelToX(double px) const noexcept { return (px - originX) * inverseScaleX - offsetX; }
    double PixelToY(double py) const noexcept { return (py - originY) * inverseScaleY - offsetY; }
};

// What an edit needs of the editor showing the graph.
class NEnvelopeGraphView {
public:
    // A normalised position snapped to the editor's X (Y) grid.
    virtual double SnapToGridX(double position) = 0;
    virtual double SnapToGridY(double position) = 0;
    // Asks the window system to repaint the editor.
    virtual void InvalidateView() = 0;

protected:
    ~NEnvelopeGraphView() = default;
};

// The preset managers' view of an envelope owner.
// Also known as NPresetBase.
class NEnvelopePresetBase {
public:
    // Also known as NPresetBase::GetPresetObject.
    virtual NEnvelope* GetEnvelope() = 0;
    // The lock guarding the envelope's points; null when none is needed.
    // Also known as NPresetBase::GetPresetLock.
    virtual NSynchronizer* GetLock() { return nullptr; }
    // Announces a change made from outside (a loaded preset).
    // Also known as NPresetBase::OnPresetLoaded.
    virtual void EnvelopeChanged() {}

protected:
    ~NEnvelopePresetBase() = default;
};

// The keys and the mouse buttons held on the editor when a mouse event came.
struct NEnvelopeGraphKeys {
    bool ctrl = false;
    bool shift = false;
    bool leftHeld = false;
    bool middleHeld = false;
    bool rightHeld = false;
};

class NEnvelopeGraphModel : public NEnvelopePresetBase {
public:
    // Bits of the graph's flag word that the model reads and writes.
    static constexpr uint32_t EditInProgress = 16;  // a mouse edit is under way
    static constexpr uint32_t ChangePending = 128;  // set instead of posting
    static constexpr uint32_t PostChanges = 1024;   // changes post both events at once
    static constexpr uint32_t OwnsEnvelope = 2048;

    // What the drag in progress changes.
    enum class EditState : int32_t {
        SelectRect = 0,     // a selection rectangle
        MovePoint = 1,      // one point
        MoveSelection = 2,  // all selected points
        Curvature = 3,      // the curvature handle of a segment
        MoveSegment = 4,    // both points of a segment, vertically
        SmoothLeft = 5,     // the left side of a point's smoothing controller
        SmoothRight = 6,    // its right side
    };

    // What lies under a pixel, by the order in which the mouse grabs it.
    enum class HitKind : int32_t { None, Point, CurvatureHandle, SmoothingHandle, Segment };
    struct Hit {
        HitKind kind = HitKind::None;
        int32_t index = -1;     // the point, or a segment's first point
        bool leftSide = false;  // smoothing handle: left of the point
    };

    // An own empty envelope (ranges 0 to 1) and its computer; posting on.
    NEnvelopeGraphModel();
    virtual ~NEnvelopeGraphModel();
    NEnvelopeGraphModel(const NEnvelopeGraphModel&) = delete;
    NEnvelopeGraphModel& operator=(const NEnvelopeGraphModel&) = delete;

    // Replaces the envelope by a new own empty one. Also known as NEnvelopeGraphBase::CreatePointList.
    void CreatePointList();
    // Shows an owner's envelope; the owner keeps it alive while the graph uses it. A null envelope gives an
    // own empty one: stored, it would crash the next paint or edit. Also known as
    // NEnvelopeGraphBase::SetPointList with the owned flag clear (this overload) or set (the next one).
    void SetPointList(NEnvelope* foreign);
    // Shows an envelope that the graph then owns.
    void SetPointList(std::unique_ptr<NEnvelope> own);

    NEnvelope* GetEnvelope() override { return envelope_; }
    NSynchronizer* GetLock() override { return lock; }
    // Posts both change events, whatever the posting bit says.
    void EnvelopeChanged() override;
    // With posting on posts both change events, else sets the pending bit to pending.
    void NotifyChanged(bool pending);

    // The graph's flag word (the derived graph's, so that one word holds every bit).
    virtual uint32_t& FlagWord() noexcept { return ownFlags_; }
    bool HasFlag(uint32_t bit) noexcept { return (FlagWord() & bit) != 0; }
    void SetFlag(uint32_t bit, bool on) noexcept {
        if (on)
            FlagWord() |= bit;
        else
            FlagWord() &= ~bit;
    }

    // The envelope's ranges (the graph's value ranges).
    double GetMinimumX() const noexcept { return envelope_->MinX; }
    double GetMaximumX() const noexcept { return envelope_->MaxX; }
    double GetMinimumY() const noexcept { return envelope_->MinY; }
    double GetMaximumY() const noexcept { return envelope_->MaxY; }
    // The value of a pixel, snapped to the view's grid when the envelope snaps on that axis.
    double SnappedX(NEnvelopeGraphView& view, int32_t px) const;
    double SnappedY(NEnvelopeGraphView& view, int32_t py) const;

    // Editing operations (pixels relative to the editor, Y downward).
    // Inserts a point at the pixel, after points at the same X. direction is 0
    // for a plain insertion; a freehand stroke passes previous x - x, and the
    // point the stroke passed over is then removed when it lies within half a
    // pixel of the line through its neighbours. At the maximum point count
    // nothing is inserted and the edit bit is cleared.
    void InsertPointAt(NEnvelopeGraphView& view, int32_t x, int32_t y, int32_t direction);
    // One step of a freehand stroke from previousX to x: the free points under
    // it go, the fixed or locked ones (all of them on an X-snapped envelope)
    // take the stroke's level, and a point is inserted when none was kept.
    void DrawPointAt(NEnvelopeGraphView& view, int32_t x, int32_t y, int32_t previousX);
    // Deletes the free point under the pixel; false when none was deleted or
    // the envelope has no more than the minimum point count.
    bool DeletePointAt(NEnvelopeGraphView& view, int32_t x, int32_t y);
    // Deletes the free points under a horizontal stroke from previousX to x.
    void DeletePointsInRange(NEnvelopeGraphView& view, int32_t x, int32_t y, int32_t previousX);

    // Hit tests, under the lock, against the positions the graph draws.
    // The first point within 5 pixels on both axes, or -1.
    int32_t FindPointAt(int32_t x, int32_t y);
    // The first segment whose curvature handle lies within 4 pixels, or -1.
    int32_t FindCurvatureHandleAt(int32_t x, int32_t y);
    // The first point whose smoothing controller lies under the pixel, or -1;
    // leftSide tells on which side of the point the pixel is.
    int32_t FindSmoothingHandleAt(int32_t x, int32_t y, bool& leftSide);
    // The segment whose curve passes within 2 pixels vertically, or -1.
    int32_t FindSegmentAt(int32_t x, int32_t y);
    // The grabbable element under the pixel: a point neither fully fixed nor
    // locked, else a curvature handle of an unlocked segment start, else a
    // smoothing controller of an unlocked point, else a segment between two
    // unlocked points.
    Hit FindGrabbableAt(int32_t x, int32_t y);

    // Mouse and keyboard editing (pixels relative to the editor, Y downward).
    // Every change of points or flags is made under the lock; the caller holds
    // the editor's window lock for presses, releases and moves.
    //
    // Left press: marks unchanged (with posting on, that posts both change
    // events) and ends any drag; false outside the editor. With Ctrl or in
    // drawing mode one freehand step, otherwise the drag of what FindGrabbableAt
    // finds: a point (the selection with it when it is one of several selected),
    // a curvature handle, a smoothing controller side, a segment, or else a
    // selection rectangle, which first clears the selection unless Shift is held.
    bool PressLeft(NEnvelopeGraphView& view, int32_t x, int32_t y, bool inside, const NEnvelopeGraphKeys& keys);
    // Left release: ends the drag; a selection rectangle selects the points
    // inside it (replacing the selection unless Shift is held). Posts a pending
    // change. Whether it was used: a change was pending or a drag was under way.
    bool ReleaseLeft(NEnvelopeGraphView& view, const NEnvelopeGraphKeys& keys);
    // Posts both change events when a change is pending (the pending bit stays
    // until the next left press); whether one was.
    bool PostPendingChange();
    // Left double click: deletes the free point under the pixel, else resets
    // the curvature of the handle or the smoothing of the controller under it,
    // else inserts a point there and starts dragging it. False outside the editor.
    bool DoubleClickLeft(NEnvelopeGraphView& view, int32_t x, int32_t y, bool inside);
    // The start of a freehand stroke (middle button), or of a deleting stroke (right button with Ctrl).
    void StartStroke(NEnvelopeGraphView& view, int32_t x, int32_t y, bool deleting);
    // Mouse move: the change of the drag under way, else the next step of a
    // freehand stroke (middle button, or left button with Ctrl or in drawing
    // mode) or of a deleting stroke (right button and Ctrl). Remembers the pixel.
    void MoveMouse(NEnvelopeGraphView& view, int32_t x, int32_t y, const NEnvelopeGraphKeys& keys);
    // Wheel steps over a smoothing controller (locked points included), outside
    // drawing mode: 0.05 a step on both sides of its point, or of every selected
    // point when that point is selected. False when there is none.
    bool TurnWheel(NEnvelopeGraphView& view, int32_t x, int32_t y, int32_t steps);
    // Deletes the selected points that are neither X- nor Y-fixed; false when none is selected.
    bool DeleteSelectedPoints(NEnvelopeGraphView& view);
    void SelectAllPoints(NEnvelopeGraphView& view);
    // The points a context menu opened at the pixel edits, appended to menuPoints;
    // returns whether it offers to insert a point. Outside drawing mode: the
    // point under the pixel (the whole selection when it is one of several
    // selected; no insertion), else the first point of the curvature handle's
    // segment, the point of the smoothing controller, or the segment's two
    // points; otherwise (and in drawing mode) CollectMenuPoints.
    bool ChooseMenuPoints(int32_t x, int32_t y, NList<NEnvelopePoint*>& menuPoints);
    // Appends the selected points in order, or every point when none is selected.
    // Also known as NEnvelopeGraph::CollectEditedPoints (the graph's model half keeps it).
    void CollectMenuPoints(NList<NEnvelopePoint*>& menuPoints);
    // The index of a point of the envelope, or -1 when it is not one of them.
    int32_t IndexOfPoint(const NEnvelopePoint* point) const noexcept;

    // Whether the segment starting at a point type has a curvature handle, and where it is.
    static bool HasCurvatureHandle(int32_t type) noexcept;
    bool CurvatureHandlePosition(const NEnvelope& envelope, int32_t segment, double& x, double& y);
    // The positions of a point's two smoothing handles (its smoothing window scaled by SmoothX1, SmoothX2).
    static void SmoothingHandles(const NEnvelopePointList& points, int32_t index, double& left, double& right);

    NEnvelopeTransform mapping;
    // The point the last insertion created or the last deletion found; -1 for none.
    int32_t currentPoint = -1;
    int32_t minimumPointCount = 0;
    int32_t maximumPointCount = 2147483647;
    // Guards the envelope's points; null for none. It must let one thread take it twice.
    NSynchronizer* lock = nullptr;
    // Evaluates the envelope for drawing and the hit tests; rebuilt when the graph draws.
    NEnvelopeComputer computer;
    // Mouse editing: the drag in progress, the segment dragged (MoveSegment),
    // the previous mouse pixel and the selection rectangle's corners in envelope values.
    EditState editState = EditState::SelectRect;
    NEnvelopePoint* segmentEnds[2] = {nullptr, nullptr};
    int32_t lastMouseX = 0;
    int32_t lastMouseY = 0;
    double selectionStartX = 0.0, selectionStartY = 0.0;
    double selectionEndX = 0.0, selectionEndY = 0.0;
    // The level from which the area under the curve is filled.
    double baseValue = 0.0;
    // A change is posted on both, in this order, with (0, the graph).
    NEvent<NOnNotifyParams> changeEvent;
    // Also known as the graph's list of change callbacks.
    NEvent<NOnNotifyParams> secondChangeEvent;
    // An object its user attaches to the graph: one the tag owns is deleted with the graph.
    NTag attached;

protected:
    // The object that change notifications name (the graph).
    NObject* notifyObject_ = nullptr;

private:
    void PostBothChanges();
    void DragCurvature(NEnvelopeGraphView& view, int32_t x, int32_t y);
    void DragSegment(NEnvelopeGraphView& view, int32_t x, int32_t y, bool fine);
    void DragSmoothing(NEnvelopeGraphView& view, int32_t x);
    void DragPoints(NEnvelopeGraphView& view, int32_t x, int32_t y, bool fine);
    void DeleteCollinearNeighbour(NEnvelopeGraphView& view, int32_t index, int32_t x, int32_t y, int32_t direction);

    NEnvelope* envelope_ = nullptr;
    std::unique_ptr<NEnvelope> ownEnvelope_;
    uint32_t ownFlags_ = PostChanges;
};
