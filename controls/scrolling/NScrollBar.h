#pragma once
// NScrollBar: the horizontal or vertical scroll bar. An integer range [minimum, maximum] (both inclusive)
// of which page size units show at once from position on; moved by the arrow buttons, page clicks on the
// track, dragging the thumb, the wheel and the keyboard. Lists, trees, edits, zoomers and scrollers make
// scroll bars as children and listen to their change event, which every user move posts (queued, so its
// handlers run after the move, outside the window lock).
//
// The bar paints nothing of its own: the style draws it by its control type ("hscrollbar" or
// "vscrollbar") and hands its mouse presses back to HandleMouse, so the geometry of ComputeThumb and
// HandleMouse is shared by the bar and the style.
//
// Every operation runs on the GUI thread and guards the tree with the window lock: exclusive for changes,
// shared for reads.

#include <cstdint>

#include "gui/control/NControl.h"
#include "styles/textured/NStyledControls.h"

class NScrollBar : public NControl, public NScrollBarView {
public:
    // The orientation argument of the constructor and of SetOrientation; any other value is vertical.
    static constexpr int32_t Horizontal = 1;
    static constexpr int32_t Vertical = 2;

    // A bar of parent. The range, page size and step are stored as given (the page size is clipped by the
    // next SetRange only); the position is clamped into the range. Not a tab stop, uses its parent's help,
    // repaints on hover and press, ignores its parent's position offset, and takes the style's default
    // size with no minimal size. The form the definition loader uses gives a vertical bar over 0..100 with
    // page 10 and step 1.
    NScrollBar(NControl* parent, const NString& id, int32_t orientation = Vertical, int32_t minimum = 0,
               int32_t maximum = 100, int32_t position = 0, int32_t pageSize = 10, int32_t step = 1);

    // 1 horizontal (type "hscrollbar", layout ratios 100 and 0), anything else vertical ("vscrollbar", ratios
    // 0 and 100); then the style's default size and no minimal size.
    void SetOrientation(int32_t orientation);
    bool IsVertical() const;

    // Stores the range; page size := min(page size, maximum - minimum + 1), at least 0; position :=
    // min(position, maximum - page size + 1), at least minimum. Enabled exactly when the range is longer
    // than the page. Always invalidates; with notify posts the change event even when nothing changed.
    void SetRange(int32_t minimum, int32_t maximum, int32_t position, int32_t pageSize, bool notify);
    // Clamps to [minimum, maximum - page size + 1] (the minimum wins); only a change invalidates and, with
    // notify, posts the change event.
    void SetPosition(int32_t position, bool notify);
    // SetPosition with position - step, + step, - page size, + page size, the minimum and the maximum.
    void StepBackward(bool notify);
    void StepForward(bool notify);
    void PageBackward(bool notify);
    void PageForward(bool notify);
    void MoveToStart(bool notify);
    void MoveToEnd(bool notify);
    // SetRange(0, 100, 0, 100, notify), then disabled (the focus moves on when the bar held it): for a
    // direction in which nothing needs scrolling.
    void ResetAndDisable(bool notify);

    // Read under the shared lock.
    int32_t GetPosition() const;
    int32_t GetPageSize() const;
    int32_t GetMinimum() const;
    int32_t GetMaximum() const;
    int32_t GetStep() const;

    // The thumb's first and last pixel along the bar (inclusive, from its left or top edge) for arrow
    // buttons of arrowLength pixels and a thumb of at least minimumThumbLength pixels. The style calls it
    // whenever it paints the bar.
    void ComputeThumb(int32_t arrowLength, int32_t minimumThumbLength);
    // The mouse logic the style routes presses, releases and held moves to (event in window coordinates):
    // arrows step, the track pages towards the pointer, the thumb drags. Takes no lock of its own; every
    // move notifies. Returns 1.
    int32_t HandleMouse(int32_t arrowLength, NSystemEvent* event) override;

    // ---- NScrollBarView -----------------------------------------------------------------------------------
    void UpdateLocator(int32_t arrowSize, int32_t minimalLength) override;
    int32_t GetLocatorFirst() override;
    int32_t GetLocatorLast() override;
    bool IsDraggingLocator() override;

    // ---- Overrides -------------------------------------------------------------------------------------------

    // The control keys, then "vertical" (absent or not 0: vertical), "mmin", "mmax", "pagesize", "increase"
    // and "position", stored as read without clamping.
    void LoadFromXML(NXMLItem* element) override;
    // Left press and release go to the style's scroll bar handling (the press captures the mouse and
    // marks the left button held, so held moves follow even off the bar); wheel; the arrow, page, Home and
    // End keys.
    int32_t OnEvent(NSystemEvent* event) override;
    // The style's scroll bar cursor: "move" on the thumb or while dragging, "link" on an arrow, "arrow"
    // elsewhere.
    int32_t GetCursorAt(int32_t x, int32_t y, NCursor** custom = nullptr) override;
    // The control state, then "mmin", "mmax", "pos" and "pagesize".
    bool SaveState(NXMLItem* element) override;
    // The control state, then the same four attributes (current values as defaults) through SetRange
    // without notification.
    void LoadState(NXMLItem* element) override;

    // ---- Fields ------------------------------------------------------------------------------------------

    int32_t position = 0;
    int32_t pageSize = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    int32_t step = 1;  // units an arrow, an arrow key and a wheel notch move
    int32_t thumbStart = 0;
    int32_t thumbEnd = 0;
    int32_t grabOffset = -1;  // the pointer's offset from the thumb start while dragging, else -1
    bool dragging = false;

private:
    // The clamp of every position setter, without lock or side effects.
    int32_t ClampPosition(int64_t wanted) const noexcept;
    // The bar's length along its orientation.
    int32_t Length() const noexcept;
};
